#pragma once
// A certificate the user can choose for signing, the order in which lists of
// them are shown, and the answers of the operating system's certificate store
// (which does not exist on Linux).
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/bytes.h"
#include "crypto/x509.h"

// Where a certificate and its private key live. Other values may arrive in a
// record (they are carried unchanged) and have the display name "?".
enum class CertOrigin : int32_t {
  Dnie = 0,             // national identity card in a smart card reader
  WindowsPersonal = 1,  // the OS personal store (never populated on Linux)
  Keychain = 2,         // the OS keychain (never populated on Linux)
  Pkcs12 = 3,           // a PKCS#12 file handled by the openssl tool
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

// "DNIe", "Windows (Personal)", "Keychain (macOS)", "PKCS#12"; "?" otherwise.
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

// The lister of the OS personal store: on Linux appends nothing and sets
// `error` to "Linux no tiene almacen del sistema: use un fichero PKCS#12 (.pfx).".
void SystemStoreCertificates(std::vector<CertRecord>& records, std::string& error);

// The signer of the OS store: on Linux returns no signature and sets `error` to
// "Linux no tiene minidriver: firme con el PIN del DNIe o con un PKCS#12.";
// none of the other inputs is read.
Bytes SignWithSystemStore(const CertInfo& cert, const Bytes& data, const std::string& pin,
                          bool storeOption, std::string& error);
