// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asking an RFC 3161 time-stamp server (a TSA) over HTTP(S) for a token on a
// signature value: the request goes as "application/timestamp-query", the
// answer is checked as ParseTimeStampResponse checks it.
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "tsp/timestamp_token.h"

struct TsaSettings {
  std::string url;       // http:// or https://
  std::string user;      // HTTP basic authentication when not empty (https only)
  std::string password;  // wiped by whoever filled it
  long timeoutMs = 20000;
  std::string caFile;  // PEM CA bundle instead of the system store; empty = system
};

// The largest answer taken from a server: far above a real token, which must
// also fit the signature's reservation.
inline constexpr size_t kMaxTsaAnswerSize = 64 * 1024;

// A token for SHA-256(`signatureValue`) with a fresh nonce. False with a
// Spanish message (ending in a period) naming the server in `error`.
bool RequestTimeStamp(const TsaSettings& settings, const Bytes& signatureValue, TimeStampToken& token,
                      std::string& error);

// The same for a SHA-256 digest made by the caller (32 bytes): a document
// time-stamp stamps the digest of its byte range.
bool RequestTimeStampForDigest(const TsaSettings& settings, const Bytes& imprint, TimeStampToken& token,
                               std::string& error);

// RequestTimeStamp in the shape of the signing engine's time-stamp callback:
// the token's DER in `token`, and in `text` the note "sello de tiempo de
// <TSA>: <moment>." (base/moment_text.h) on success or the error.
bool TimeStampSignature(const TsaSettings& settings, const Bytes& signatureValue, Bytes& token,
                        std::string& text);
