// SPDX-License-Identifier: GPL-3.0-or-later
// ExtractRsaPublicKey on any bytes: outputs are both set or both empty.
#include <cstddef>
#include <cstdint>

#include "crypto/x509.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes der(data, data + size);
  Bytes modulus, exponent;
  const bool ok = ExtractRsaPublicKey(der, modulus, exponent);
  if (ok != (!modulus.empty() && !exponent.empty())) __builtin_trap();
  if (!ok && (!modulus.empty() || !exponent.empty())) __builtin_trap();
  if (modulus.size() + exponent.size() > size) __builtin_trap();
  return 0;
}
