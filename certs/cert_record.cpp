// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/cert_record.h"

#include <algorithm>
#include <set>

#include "crypto/hex.h"

bool IsUsableRecord(const CertRecord& record) { return record.cert.valid && !record.cert.der.empty(); }

std::string OriginName(CertOrigin origin) {
  switch (origin) {
    case CertOrigin::Dnie: return "DNIe";
    case CertOrigin::Pkcs12: return "PKCS#12";
    case CertOrigin::Token: return "Token";
    case CertOrigin::Nss: return "Navegador";
  }
  return "?";
}

std::string NssProfileName(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OriginText(const CertRecord& record) {
  switch (record.origin) {
    case CertOrigin::Token: return OriginName(record.origin) + ": " + record.tokenPlace.tokenLabel;
    case CertOrigin::Nss:
      return OriginName(record.origin) + ": " + NssProfileName(record.tokenPlace.nssDirectory);
    default: return OriginName(record.origin);
  }
}

std::string RecordIdentifier(const CertRecord& record) {
  switch (record.origin) {
    case CertOrigin::Token:
      return "token:" + record.tokenPlace.tokenLabel + "/" + HexEncode(record.tokenPlace.keyId);
    case CertOrigin::Nss:
      return "nss:" + NssProfileName(record.tokenPlace.nssDirectory) + "/" + record.nickname;
    default: return {};
  }
}

bool CertRecordLess(const CertRecord& a, const CertRecord& b) {
  const bool aExpired = IsExpired(a.cert);
  const bool bExpired = IsExpired(b.cert);
  if (aExpired != bExpired) return !aExpired;
  // Compared as numbers, so an origin value outside the enum still gets a fixed place: 1 would
  // sort between Dnie (0) and Pkcs12 (3).
  return static_cast<int32_t>(a.origin) < static_cast<int32_t>(b.origin);
}

void SortCertRecords(std::vector<CertRecord>& records) {
  std::stable_sort(records.begin(), records.end(), CertRecordLess);
}

std::string DuplicateKey(const CertRecord& record) {
  return record.cert.issuerDn + "|" + record.cert.serialHex;
}

void RemoveDuplicateRecords(std::vector<CertRecord>& records) {
  std::set<std::string> seen, cards;
  for (const CertRecord& record : records) {
    if (record.origin == CertOrigin::Dnie) cards.insert(DuplicateKey(record));
  }
  std::vector<CertRecord> kept;
  kept.reserve(records.size());
  for (CertRecord& record : records) {
    const bool card = record.origin == CertOrigin::Dnie;
    if (record.origin == CertOrigin::Token && cards.count(DuplicateKey(record)) != 0) continue;
    if (card || seen.insert(DuplicateKey(record)).second) kept.push_back(std::move(record));
  }
  records = std::move(kept);
}
