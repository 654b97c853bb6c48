// SPDX-License-Identifier: GPL-3.0-or-later
// FindCertificate on any bytes: bounded work, the certificate found lies inside.
#include <cstddef>
#include <cstdint>

#include "crypto/x509.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes buffer(data, data + size);
  CertInfo info;
  if (FindCertificate(buffer, info) && (!info.valid || info.der.size() > size)) __builtin_trap();
  return 0;
}
