// SPDX-License-Identifier: GPL-3.0-or-later
// ReadOcspResponse on any bytes, then its checks against a certificate read
// from the same bytes: never reads past the input, and a failure always says
// why.
#include <cstddef>
#include <cstdint>

#include "revocation/ocsp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes der(data, data + size);
  OcspResponse response;
  std::string error;
  const bool ok = ReadOcspResponse(der, response, error);
  if (!ok && error.empty()) __builtin_trap();
  if (!ok) return 0;
  if (response.tbs.size() > der.size()) __builtin_trap();
  CertFields certificate;
  for (const Bytes& cert : response.certificates) {
    if (ReadCertFields(cert, certificate)) break;
  }
  const OcspCheck check{&certificate, &certificate, {1, 2, 3}, 1};
  OcspVerdict verdict;
  if (!CheckOcspResponse(response, check, verdict, error) && error.empty()) __builtin_trap();
  return 0;
}
