// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Run-time binding to libcurl. The library is opened with dlopen on first use,
// once per process; when it is missing or lacks an entry point the table stays
// without functions and every request fails with HttpFailure::NoLibrary.
//
// The few libcurl types and numbers used are declared here from its stable
// ABI (curl/curl.h), so that building needs no curl headers.
#include <array>
#include <cstddef>
#include <string>

#include "base/library_loader.h"

struct CurlSlist;

// The library names tried, in this order; the first that opens is used.
inline constexpr std::array<const char*, 2> kCurlLibraryCandidates = {"libcurl.so.4", "libcurl-gnutls.so.4"};

// The process-wide table of entry points; each null when not found.
struct CurlBinding {
  void* library = nullptr;
  int (*globalInit)(long flags) = nullptr;
  void* (*easyInit)() = nullptr;
  int (*easySetopt)(void* handle, int option, ...) = nullptr;
  int (*easyPerform)(void* handle) = nullptr;
  int (*easyGetinfo)(void* handle, int info, ...) = nullptr;
  void (*easyCleanup)(void* handle) = nullptr;
  const char* (*easyStrerror)(int code) = nullptr;
  CurlSlist* (*slistAppend)(CurlSlist* list, const char* text) = nullptr;
  void (*slistFreeAll)(CurlSlist* list) = nullptr;
  bool complete = false;  // every entry point found and curl_global_init succeeded
};

// The binding, loaded on the first call; safe to call from several threads.
const CurlBinding& Curl();

// Test seam: forgets the binding (without closing anything) and makes the
// next use load it again through `loader`, over the same candidate list.
void ResetCurlBindingForTest(const LibraryLoader& loader);

// --- libcurl's numbers (curl/curl.h) ----------------------------------------

// CURLoption = type base + number: LONG 0, OBJECTPOINT 10000,
// FUNCTIONPOINT 20000, OFF_T 30000.
namespace curlopt {
inline constexpr int kWriteData = 10001;
inline constexpr int kUrl = 10002;
inline constexpr int kErrorBuffer = 10010;
inline constexpr int kWriteFunction = 20011;
inline constexpr int kPostFields = 10015;
inline constexpr int kUserAgent = 10018;
inline constexpr int kHttpHeader = 10023;
inline constexpr int kFollowLocation = 52;
inline constexpr int kPost = 47;
inline constexpr int kHttpGet = 80;
inline constexpr int kSslVerifyPeer = 64;
inline constexpr int kCaInfo = 10065;
inline constexpr int kSslVerifyHost = 81;
inline constexpr int kNoSignal = 99;
inline constexpr int kHttpAuth = 107;
inline constexpr int kMaxFileSizeLarge = 30117;
inline constexpr int kPostFieldSizeLarge = 30120;
inline constexpr int kTimeoutMs = 155;
inline constexpr int kConnectTimeoutMs = 156;
inline constexpr int kUsername = 10173;
inline constexpr int kPassword = 10174;
inline constexpr int kProtocols = 181;       // bit mask, before 7.85
inline constexpr int kProtocolsStr = 10318;  // "http,https", 7.85 and later
}  // namespace curlopt

// CURLINFO = type base + number: STRING 0x100000, LONG 0x200000.
inline constexpr int kCurlInfoResponseCode = 0x200000 + 2;
inline constexpr int kCurlInfoContentType = 0x100000 + 18;

inline constexpr long kCurlGlobalDefault = 3;  // CURL_GLOBAL_SSL | CURL_GLOBAL_WIN32
inline constexpr long kCurlAuthBasic = 1;      // CURLAUTH_BASIC
inline constexpr long kCurlProtoHttp = 1;      // CURLPROTO_HTTP
inline constexpr long kCurlProtoHttps = 2;     // CURLPROTO_HTTPS
inline constexpr size_t kCurlErrorSize = 256;  // CURL_ERROR_SIZE

// CURLcode values.
namespace curle {
inline constexpr int kOk = 0;
inline constexpr int kUnsupportedProtocol = 1;
inline constexpr int kUrlMalformat = 3;
inline constexpr int kCouldntResolveProxy = 5;
inline constexpr int kCouldntResolveHost = 6;
inline constexpr int kCouldntConnect = 7;
inline constexpr int kWriteError = 23;
inline constexpr int kOperationTimedout = 28;
inline constexpr int kSslConnectError = 35;
inline constexpr int kUnknownOption = 48;
inline constexpr int kGotNothing = 52;
inline constexpr int kSendError = 55;
inline constexpr int kRecvError = 56;
inline constexpr int kSslCertProblem = 58;
inline constexpr int kPeerFailedVerification = 60;
inline constexpr int kFileSizeExceeded = 63;
inline constexpr int kSslCacertBadFile = 77;
}  // namespace curle
