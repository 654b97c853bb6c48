// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A certificate the user can choose for signing, and the order in which lists
// of them are shown.
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/x509.h"
#include "token/pkcs11_tokens.h"

// Where a certificate and its private key live; lists show them in this
// Other values may arrive in a record (they are carried unchanged) and have
// the display name "?".
enum class CertOrigin : int32_t {
  Dnie = 0,    // national identity card in a smart card reader
  Pkcs12 = 3,  // a PKCS#12 file handled by the openssl tool
  Token = 4,   // a token or card of another kind, through its PKCS#11 module
  Nss = 5,     // the browser's certificate store (an NSS database)
};

// One selectable certificate. Plain value; it carries no secret (the PIN and
// the PKCS#12 password travel in the signer settings).
struct CertRecord {
  CertOrigin origin = CertOrigin::Dnie;
  std::string label;       // "DNIe · ...", "PFX · ...", "<token> · ..."
  std::string readerName;  // the card reader for Dnie records, else empty
  CertInfo cert;           // parsed certificate with its DER
  bool hasPrivateKey = false;
  // Token and Nss records: where the key lives, and whether the token signs
  // RSA only with PSS.
  TokenKeyPlace tokenPlace{};
  std::string nickname{};  // the certificate's CKA_LABEL (NSS: its nickname)
  bool rsaPssOnly = false;
  bool needsPin = false;             // the token wants a login and has no PIN pad
  PinState pinState = PinState::Ok;  // as the token said when it was listed
};

// "DNIe", "PKCS#12", "Token", "Navegador"; "?" otherwise.
std::string OriginName(CertOrigin origin);
// What the lists show as the record's origin: OriginName, and for a token
// or an NSS database which one ("Token: <etiqueta>", "Navegador: <perfil>").
std::string OriginText(const CertRecord& record);
// The stable name of a token or NSS record ("token:<etiqueta>/<CKA_ID hex>",
// "nss:<perfil>/<apodo>"), by which "firmar --certificado" finds it again;
// empty for other records.
std::string RecordIdentifier(const CertRecord& record);
// The profile's name of an NSS database folder (its last path element).
std::string NssProfileName(const std::string& folder);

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
// records are always kept, and a token record of a card our DNIe path read
// is dropped (the card is listed once, by our path).
void RemoveDuplicateRecords(std::vector<CertRecord>& records);
