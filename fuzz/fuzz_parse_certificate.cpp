// SPDX-License-Identifier: GPL-3.0-or-later
// ParseCertificate on any bytes: never reads past them; a success keeps only
// bytes of the input.
#include <cstddef>
#include <cstdint>

#include "crypto/x509.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CertInfo info;
  const bool ok = ParseCertificate(data, size, info);
  if (ok != info.valid) __builtin_trap();
  if (ok && (info.der.size() > size || info.subjectDn.empty())) __builtin_trap();
  if (!ok && !info.der.empty()) __builtin_trap();
  (void)FormatExpiry(info);
  (void)IsExpired(info);
  return 0;
}
