// SPDX-License-Identifier: GPL-3.0-or-later
#include "tsp/tsa_client.h"

#include <ctime>

#include "base/decimal.h"
#include "base/moment_text.h"
#include "base/wipe.h"
#include "crypto/sha256.h"
#include "net/http_client.h"
#include "tsp/texts.h"
#include "tsp/timestamp_request.h"

namespace {

// Carries out one exchange with a time-stamp server: digest, nonce, HTTP POST, then the check of
// the answer. TimeStampSignature calls RequestTimeStamp, which hashes the value and calls
// RequestTimeStampForDigest, where the work is done. The same imprint and nonce go into the
// request and into ParseTimeStampResponse, which is what ties the answer to this request.
constexpr const char* kQueryType = "application/timestamp-query";  // RFC 3161 3.4
constexpr const char* kReplyType = "application/timestamp-reply";
constexpr long kHttpOk = 200;
// Adds the prefix and the final period, so `text` must come without them.
bool Fail(std::string& error, const std::string& text) {
  error = tsp_text::Failed(text);
  return false;
}

}  // namespace

bool RequestTimeStamp(const TsaSettings& settings, const Bytes& signatureValue, TimeStampToken& token,
                      std::string& error) {
  return RequestTimeStampForDigest(settings, Sha256(signatureValue), token, error);
}

bool RequestTimeStampForDigest(const TsaSettings& settings, const Bytes& imprint, TimeStampToken& token,
                               std::string& error) {
  token = TimeStampToken{};
  // Checked first because the request and the comparison both read 32 bytes through a bare
  // pointer.
  if (imprint.size() != 32) return Fail(error, tsp_text::kMalformed);
  const Bytes nonce = RandomNonce();
  if (nonce.empty()) return Fail(error, tsp_text::kNoRandom);
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = settings.url;
  request.contentType = kQueryType;
  request.accept = kReplyType;
  request.body = BuildTimeStampRequest(imprint.data(), nonce);
  request.user = settings.user;
  request.password = settings.password;
  request.timeoutMs = settings.timeoutMs;
  request.maxAnswerSize = kMaxTsaAnswerSize;
  request.caFile = settings.caFile;
  HttpAnswer answer;
  HttpError httpError;
  const bool answered = HttpPerform(request, answer, httpError);
  // Done before looking at the result, so the error returns below pass it too. It clears the
  // request's copy; settings.password remains the caller's to wipe.
  Wipe(request.password);
  if (!answered) return Fail(error, HttpErrorText(httpError, request));
  if (answer.status != kHttpOk) {
    return Fail(error, tsp_text::HttpStatus(HttpUrlOrigin(settings.url), Decimal(answer.status)));
  }
  std::string problem;
  // A separate string takes the bare reason, so that Fail can wrap it once.
  if (!ParseTimeStampResponse(answer.body, imprint.data(), nonce, token, problem)) {
    return Fail(error, problem);
  }
  return true;
}

bool TimeStampSignature(const TsaSettings& settings, const Bytes& signatureValue, Bytes& token,
                        std::string& text) {
  TimeStampToken stamp;
  // On failure `text` already holds the error and `token` is left untouched.
  if (!RequestTimeStamp(settings, signatureValue, stamp, text)) return false;
  // Moves out the DER alone; tsaName and genTime are still intact for the note.
  token = std::move(stamp.der);
  text = tsp_text::Stamped(stamp.tsaName, MomentText(stamp.genTime));
  return true;
}
