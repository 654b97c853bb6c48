// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small HTTP(S) client over libcurl: one request, one answer held in
// memory, with a time limit and a size limit. Certificate verification is
// always on against the system's CA store (or one CA file given instead);
// proxies come from the environment (http_proxy, https_proxy, no_proxy) as
// libcurl reads them. Redirects are not followed and only http:// and
// https:// URLs are accepted.
#include <cstddef>
#include <string>

#include "base/bytes.h"

enum class HttpMethod { Get, Post };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::string contentType;  // of the body, for POST
  std::string accept;       // Accept header; empty = none
  Bytes body;               // for POST
  // HTTP basic authentication when `user` is not empty; refused over plain
  // http://, where the password would travel in the clear.
  std::string user;
  std::string password;
  long timeoutMs = 15000;          // the whole exchange
  size_t maxAnswerSize = 1 << 20;  // larger answers fail with TooLarge
  std::string caFile;              // PEM CA bundle used instead of the system store
};

struct HttpAnswer {
  long status = 0;          // HTTP status code
  std::string contentType;  // as the server sent it; empty when none
  Bytes body;
};

enum class HttpFailure {
  None,
  NoLibrary,     // libcurl could not be loaded
  BadUrl,        // not an http:// or https:// URL
  InsecureAuth,  // credentials over plain http://
  UserInUrl,     // user information inside the URL
  Unreachable,   // name not resolved, connection refused, nothing answered
  Timeout,
  TooLarge,
  TlsVerification,  // the server's certificate was not accepted
  Tls,              // another TLS failure
  Other,
};

struct HttpError {
  HttpFailure failure = HttpFailure::None;
  std::string detail;  // libcurl's own text, when it gave one
};

// Performs the request. True when an HTTP answer arrived (whatever its
// status); false with `error` set otherwise. Never throws.
bool HttpPerform(const HttpRequest& request, HttpAnswer& answer, HttpError& error);

// The error as a Spanish sentence naming the URL's host (never its user
// information), without a final period.
std::string HttpErrorText(const HttpError& error, const HttpRequest& request);

// Whether the URL carries user information ("https://usuario:clave@host/"):
// such a URL would send its password as plain HTTP basic authentication and
// leave it wherever the URL is shown or kept, so it is refused.
bool UrlHasUserInfo(const std::string& url);

// "scheme://host[:port]" of the URL, without user information, path or query:
// what may be shown. Empty when it is no http(s) URL.
std::string HttpUrlOrigin(const std::string& url);
