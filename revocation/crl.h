// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Certificate revocation lists (RFC 5280 5): read with our DER reader and
// checked against their issuer before any entry is believed.
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "revocation/cert_fields.h"

struct CrlEntry {
  Bytes serial;  // INTEGER content
  int64_t revocationTime = 0;
};

struct Crl {
  Bytes der;
  Bytes tbs;     // the whole TBSCertList
  Bytes issuer;  // the whole Name
  std::string issuerName;
  int64_t thisUpdate = 0;
  int64_t nextUpdate = 0;  // 0 when absent
  std::vector<CrlEntry> revoked;
  Bytes signatureAlgorithm;  // the AlgorithmIdentifier, whole
  Bytes signature;
};

// False with a Spanish reason (no final period) when it is no CRL. Never
// throws and never reads outside `der`.
bool ReadCrl(const Bytes& der, Crl& out, std::string& error);

// The CRL names `issuer` as its issuer and `issuer`'s key signed it; with
// `now` not 0, thisUpdate is not in the future and nextUpdate not past.
bool CheckCrl(const Crl& crl, const CertFields& issuer, int64_t now, std::string& error);

// The entry of `serial`, or null when the CRL does not list it.
const CrlEntry* FindRevoked(const Crl& crl, const Bytes& serial);
