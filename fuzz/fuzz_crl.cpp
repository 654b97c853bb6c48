// SPDX-License-Identifier: GPL-3.0-or-later
// ReadCrl and ReadCertFields on any bytes: never read past the input; a CRL
// that reads keeps its pieces inside it, and a failure says why.
#include <cstddef>
#include <cstdint>

#include "revocation/crl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes der(data, data + size);
  CertFields fields;
  if (ReadCertFields(der, fields) && fields.der.size() > der.size()) __builtin_trap();
  Crl crl;
  std::string error;
  const bool ok = ReadCrl(der, crl, error);
  if (!ok && error.empty()) __builtin_trap();
  if (ok && (crl.der.size() > der.size() || crl.tbs.size() > crl.der.size())) __builtin_trap();
  if (ok) {
    CheckCrl(crl, fields, 1, error);
    FindRevoked(crl, fields.serial);
  }
  return 0;
}
