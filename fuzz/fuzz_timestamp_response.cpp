// SPDX-License-Identifier: GPL-3.0-or-later
// ParseTimeStampResponse on any bytes: the first 32 bytes are the imprint the
// token must hold, the rest is the server's answer. Never reads past the
// input; a success keeps a token that lies inside it.
#include <cstddef>
#include <cstdint>

#include "tsp/timestamp_token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 32) return 0;
  const Bytes answer(data + 32, data + size);
  TimeStampToken token;
  std::string error;
  const bool ok = ParseTimeStampResponse(answer, data, {}, token, error);
  if (!ok && error.empty()) __builtin_trap();
  if (ok && (token.der.empty() || token.der.size() > answer.size())) __builtin_trap();
  if (!ok && !token.der.empty()) __builtin_trap();
  return 0;
}
