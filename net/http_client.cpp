// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/http_client.h"

#include <algorithm>
#include <cstdint>

#include "base/decimal.h"
#include "net/curl_binding.h"
#include "net/texts.h"

namespace {

constexpr long kMaxConnectTimeoutMs = 10000;  // a connection never waits longer than this
constexpr const char* kUserAgent = "Sellora";
constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsHttps(const std::string& url) { return StartsWithNoCase(url, kHttps); }
bool IsHttpUrl(const std::string& url) { return StartsWithNoCase(url, kHttp) || IsHttps(url); }

// Collects the answer up to the limit; one byte more ends the transfer.
struct Sink {
  Bytes* body;
  size_t limit;
  bool overflow = false;
};

size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t length = size * count;
  // The body never grows past the limit, so the subtraction cannot wrap, whereas adding the
  // lengths could. With a limit of 10 and 8 bytes held, 2 more are taken and 3 set `overflow`.
  if (length > sink->limit - sink->body->size()) {
    sink->overflow = true;
    return 0;  // libcurl ends with CURLE_WRITE_ERROR
  }
  sink->body->insert(sink->body->end(), data, data + length);
  return length;
}

// Owns the easy handle and the header list.
class Transfer {
 public:
  explicit Transfer(const CurlBinding& curl) : curl_(curl), handle_(curl.easyInit()) {}
  ~Transfer() {
    // libcurl does not copy the header list, so it has to outlive the transfer; it is freed here
    // and not after SetOptions.
    if (headers_ != nullptr) curl_.slistFreeAll(headers_);
    if (handle_ != nullptr) curl_.easyCleanup(handle_);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void* handle() const { return handle_; }
  void AddHeader(const std::string& line) {
    // A failed append returns null and leaves the old list valid. Keeping the old pointer loses
    // that one header but not the list.
    if (CurlSlist* list = curl_.slistAppend(headers_, line.c_str())) headers_ = list;
  }
  CurlSlist* headers() const { return headers_; }

 private:
  const CurlBinding& curl_;
  void* handle_;
  CurlSlist* headers_ = nullptr;
};

HttpFailure FailureOf(int code, bool overflow) {
  if (overflow || code == curle::kFileSizeExceeded) return HttpFailure::TooLarge;
  switch (code) {
    case curle::kUnsupportedProtocol:
    case curle::kUrlMalformat: return HttpFailure::BadUrl;
    case curle::kCouldntResolveProxy:
    case curle::kCouldntResolveHost:
    case curle::kCouldntConnect:
    case curle::kGotNothing:
    case curle::kSendError:
    case curle::kRecvError: return HttpFailure::Unreachable;
    case curle::kOperationTimedout: return HttpFailure::Timeout;
    case curle::kPeerFailedVerification: return HttpFailure::TlsVerification;
    case curle::kSslConnectError:
    case curle::kSslCertProblem:
    case curle::kSslCacertBadFile: return HttpFailure::Tls;
    default: return HttpFailure::Other;
  }
}

// A libcurl that does not know the string option answers kUnknownOption; the bit mask, 1 | 2 = 3,
// then sets the same restriction.
void SetProtocols(const CurlBinding& curl, void* handle) {
  if (curl.easySetopt(handle, curlopt::kProtocolsStr, "http,https") == curle::kUnknownOption) {
    curl.easySetopt(handle, curlopt::kProtocols, kCurlProtoHttp | kCurlProtoHttps);
  }
}

void SetMethod(const CurlBinding& curl, Transfer& transfer, const HttpRequest& request) {
  void* handle = transfer.handle();
  if (request.method == HttpMethod::Post) {
    // easySetopt is variadic and reads a long for such options, hence the L suffix here and in
    // SetOptions; a plain int may have another size.
    curl.easySetopt(handle, curlopt::kPost, 1L);
    // With the size given, libcurl does not measure the body as a C string, so zero bytes inside
    // it are sent too.
    curl.easySetopt(handle, curlopt::kPostFieldSizeLarge, static_cast<int64_t>(request.body.size()));
    // libcurl keeps this pointer without copying the data: the request's body must not change or
    // go away before easyPerform returns.
    curl.easySetopt(handle, curlopt::kPostFields, request.body.data());
    if (!request.contentType.empty()) transfer.AddHeader("Content-Type: " + request.contentType);
    // Small bodies go at once instead of waiting for "100 Continue".
    transfer.AddHeader("Expect:");
  } else {
    curl.easySetopt(handle, curlopt::kHttpGet, 1L);
  }
  if (!request.accept.empty()) transfer.AddHeader("Accept: " + request.accept);
}

void SetOptions(const CurlBinding& curl, Transfer& transfer, const HttpRequest& request, Sink& sink,
                char* errorBuffer) {
  void* handle = transfer.handle();
  curl.easySetopt(handle, curlopt::kUrl, request.url.c_str());
  curl.easySetopt(handle, curlopt::kErrorBuffer, errorBuffer);
  curl.easySetopt(handle, curlopt::kNoSignal, 1L);
  curl.easySetopt(handle, curlopt::kFollowLocation, 0L);
  SetProtocols(curl, handle);
  curl.easySetopt(handle, curlopt::kUserAgent, kUserAgent);
  curl.easySetopt(handle, curlopt::kTimeoutMs, request.timeoutMs);
  curl.easySetopt(handle, curlopt::kConnectTimeoutMs, std::min(request.timeoutMs, kMaxConnectTimeoutMs));
  curl.easySetopt(handle, curlopt::kSslVerifyPeer, 1L);
  curl.easySetopt(handle, curlopt::kSslVerifyHost, 2L);
  if (!request.caFile.empty()) curl.easySetopt(handle, curlopt::kCaInfo, request.caFile.c_str());
  curl.easySetopt(handle, curlopt::kMaxFileSizeLarge, static_cast<int64_t>(request.maxAnswerSize));
  curl.easySetopt(handle, curlopt::kWriteFunction, &WriteToSink);
  curl.easySetopt(handle, curlopt::kWriteData, &sink);
  if (!request.user.empty()) {
    curl.easySetopt(handle, curlopt::kHttpAuth, kCurlAuthBasic);
    curl.easySetopt(handle, curlopt::kUsername, request.user.c_str());
    curl.easySetopt(handle, curlopt::kPassword, request.password.c_str());
  }
  SetMethod(curl, transfer, request);
  if (transfer.headers() != nullptr) curl.easySetopt(handle, curlopt::kHttpHeader, transfer.headers());
}

bool Fail(HttpError& error, HttpFailure failure, std::string detail = {}) {
  error.failure = failure;
  error.detail = std::move(detail);
  return false;
}

}  // namespace

bool HttpPerform(const HttpRequest& request, HttpAnswer& answer, HttpError& error) {
  answer = HttpAnswer{};
  error = HttpError{};
  if (!IsHttpUrl(request.url)) return Fail(error, HttpFailure::BadUrl);
  if (UrlHasUserInfo(request.url)) return Fail(error, HttpFailure::UserInUrl);
  if (!request.user.empty() && !IsHttps(request.url)) return Fail(error, HttpFailure::InsecureAuth);
  const CurlBinding& curl = Curl();
  if (!curl.complete) return Fail(error, HttpFailure::NoLibrary);
  Transfer transfer(curl);
  if (transfer.handle() == nullptr) return Fail(error, HttpFailure::Other);
  Sink sink{&answer.body, request.maxAnswerSize};
  char errorBuffer[kCurlErrorSize] = {};
  SetOptions(curl, transfer, request, sink, errorBuffer);
  const int code = curl.easyPerform(transfer.handle());
  if (code != curle::kOk) {
    answer.body.clear();
    const std::string detail = errorBuffer[0] != '\0' ? errorBuffer : curl.easyStrerror(code);
    return Fail(error, FailureOf(code, sink.overflow), detail);
  }
  curl.easyGetinfo(transfer.handle(), kCurlInfoResponseCode, &answer.status);
  const char* type = nullptr;
  if (curl.easyGetinfo(transfer.handle(), kCurlInfoContentType, &type) == curle::kOk && type) {
    answer.contentType = type;
  }
  return true;
}

bool UrlHasUserInfo(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  const size_t hostStart = scheme + 3;
  const size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
  return url.find('@', hostStart) < hostEnd;
}

std::string HttpUrlOrigin(const std::string& url) {
  if (!IsHttpUrl(url)) return {};
  const size_t hostStart = url.find("://") + 3;
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = url.size();
  std::string authority = url.substr(hostStart, hostEnd - hostStart);
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  return url.substr(0, hostStart) + authority;
}

std::string HttpErrorText(const HttpError& error, const HttpRequest& request) {
  const std::string where = HttpUrlOrigin(request.url);
  switch (error.failure) {
    case HttpFailure::None: return {};
    case HttpFailure::NoLibrary: return net_text::kNoLibcurl;
    case HttpFailure::BadUrl: return net_text::kBadUrl;
    case HttpFailure::InsecureAuth: return net_text::kInsecureAuth;
    case HttpFailure::UserInUrl: return net_text::kUserInUrl;
    case HttpFailure::Unreachable: return net_text::Unreachable(where, error.detail);
    case HttpFailure::Timeout:
      return net_text::Timeout(where, request.timeoutMs % 1000 == 0 ? Decimal(request.timeoutMs / 1000) + " s"
                                                                    : Decimal(request.timeoutMs) + " ms");
    case HttpFailure::TooLarge:
      return net_text::TooLarge(where, Decimal(static_cast<long>(request.maxAnswerSize)));
    case HttpFailure::TlsVerification: return net_text::UntrustedCertificate(where, error.detail);
    case HttpFailure::Tls: return net_text::TlsFailure(where, error.detail);
    case HttpFailure::Other: break;
  }
  return net_text::HttpFailed(where, error.detail);
}
