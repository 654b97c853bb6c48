// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/cert_record.h"

#include <algorithm>
#include <set>

bool IsUsableRecord(const CertRecord& record) { return record.cert.valid && !record.cert.der.empty(); }

std::string OriginName(CertOrigin origin) {
  switch (origin) {
    case CertOrigin::Dnie: return "DNIe";
    case CertOrigin::Pkcs12: return "PKCS#12";
  }
  return "?";
}

bool CertRecordLess(const CertRecord& a, const CertRecord& b) {
  const bool aExpired = IsExpired(a.cert);
  const bool bExpired = IsExpired(b.cert);
  if (aExpired != bExpired) return !aExpired;
  return static_cast<int32_t>(a.origin) < static_cast<int32_t>(b.origin);
}

void SortCertRecords(std::vector<CertRecord>& records) {
  std::stable_sort(records.begin(), records.end(), CertRecordLess);
}

std::string DuplicateKey(const CertRecord& record) {
  return record.cert.issuerDn + "|" + record.cert.serialHex;
}

void RemoveDuplicateRecords(std::vector<CertRecord>& records) {
  std::set<std::string> seen;
  std::vector<CertRecord> kept;
  kept.reserve(records.size());
  for (CertRecord& record : records) {
    if (record.origin == CertOrigin::Dnie || seen.insert(DuplicateKey(record)).second) {
      kept.push_back(std::move(record));
    }
  }
  records = std::move(kept);
}
