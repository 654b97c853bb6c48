// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A certificate the user can choose for signing, and the order in which lists
// of them are shown.
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/x509.h"

// Where a certificate and its private key live; lists show them in this
// order. Further sources (a PKCS#11 token) join with a value of their own.
// Other values may arrive in a record (they are carried unchanged) and have
// the display name "?".
enum class CertOrigin : int32_t {
  Dnie = 0,    // national identity card in a smart card reader
  Pkcs12 = 3,  // a PKCS#12 file handled by the openssl tool
};

// One selectable certificate. Plain value; it carries no secret (the PIN and
// the PKCS#12 password travel in the signer settings).
struct CertRecord {
  CertOrigin origin = CertOrigin::Dnie;
  std::string label;       // "DNIe · ..." or "PFX · ..."
  std::string readerName;  // the card reader for Dnie records, else empty
  CertInfo cert;           // parsed certificate with its DER
  bool hasPrivateKey = false;
};

// "DNIe", "PKCS#12"; "?" otherwise.
std::string OriginName(CertOrigin origin);

// True when the record may be handed to a signer: its certificate parsed and
// its DER is not empty.
bool IsUsableRecord(const CertRecord& record);

// List order: certificates that are not expired (IsExpired, against the
// current time) before expired ones; within each group by ascending origin.
bool CertRecordLess(const CertRecord& a, const CertRecord& b);
// Stable sort with CertRecordLess: equal keys keep the discovery order.
void SortCertRecords(std::vector<CertRecord>& records);

// Key under which non-card records are de-duplicated: issuerDn + "|" + serialHex.
std::string DuplicateKey(const CertRecord& record);
// Walks the list in order and drops every non-Dnie record whose DuplicateKey
// was seen before (the first of several equal certificates stays). Dnie
// records are always kept.
void RemoveDuplicateRecords(std::vector<CertRecord>& records);
