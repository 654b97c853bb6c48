// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/discovery.h"

#include <charconv>
#include <cstdio>

#include "base/decimal.h"
#include "card/dnie_certificates.h"
#include "card/readers.h"
#include "certs/pkcs12.h"
#include "certs/texts.h"

namespace {

// The settings' reader, else the one PickDefaultReader chooses, else empty.
std::string ChooseReader(const SignerSettings& settings) {
  std::string unused;
  const std::vector<std::string> readers = EnumerateReaders(unused);
  if (!settings.reader.empty()) return settings.reader;
  const int index = PickDefaultReader(readers);
  // An index outside the list yields an empty name, which AddCardRecords reports as no reader;
  // with two readers only 0 and 1 pass.
  if (index < 0 || static_cast<size_t>(index) >= readers.size()) return {};
  return readers[static_cast<size_t>(index)];
}

// A record of the card or of a file (no token fields).
CertRecord SimpleRecord(CertOrigin origin, std::string label, std::string reader, const CertInfo& cert,
                        bool hasKey) {
  CertRecord record;
  record.origin = origin;
  record.label = std::move(label);
  record.readerName = std::move(reader);
  record.cert = cert;
  record.hasPrivateKey = hasKey;
  return record;
}

std::string CardLabel(const CertInfo& cert) {
  if (!cert.subjectName.empty()) return certs_text::CardLabel(cert.subjectName);
  if (!cert.subjectDn.empty()) return certs_text::CardLabel(cert.subjectDn);
  return certs_text::kCardLabelNoName;
}

void AddCardRecords(const SignerSettings& settings, std::vector<CertRecord>& records, std::string& status) {
  const std::string reader = ChooseReader(settings);
  if (reader.empty()) {
    status += certs_text::kCardNoReader;
    return;
  }
  std::vector<CardCertEntry> entries;
  CardReadStatus readStatus;
  std::string info;
  ReadDnieCertificates(reader, entries, readStatus, info);
  size_t added = 0;
  for (const CardCertEntry& entry : entries) {
    if (entry.cert.isCa) continue;  // issuing authorities are not for signing
    records.push_back(SimpleRecord(CertOrigin::Dnie, CardLabel(entry.cert), reader, entry.cert, true));
    ++added;
  }
  if (!entries.empty()) {
    status += certs_text::CardSigningCount(Decimal(added));
  } else {
    status += info.empty() ? std::string(certs_text::kCardNone) : certs_text::CardNoneBecause(info);
  }
}

// Only learns whether the key can be had; it is dropped from memory at once.
bool Pkcs12KeyUsable(const SignerSettings& settings, std::string& error) {
  Pkcs12Key key;
  key.ExpectSignatures(0);  // nothing is signed with it: no tool started ahead
  return key.Open(settings.p12Path, settings.p12Password, error);
}

void AddPkcs12Records(const SignerSettings& settings, std::vector<CertRecord>& records, std::string& status) {
  std::string error;
  const std::vector<Bytes> blocks = ReadPkcs12Certificates(settings.p12Path, settings.p12Password, error);
  std::string part;
  if (!error.empty()) {
    part = error;
  } else {
    std::string keyError;
    const bool hasKey = Pkcs12KeyUsable(settings, keyError);
    const std::string label = certs_text::Pkcs12Label(PathFileName(settings.p12Path));
    for (const Bytes& block : blocks) {
      CertInfo cert;
      if (ParseCertificate(block, cert))
        records.push_back(SimpleRecord(CertOrigin::Pkcs12, label, "", cert, hasKey));
    }
    part = hasKey ? certs_text::Pkcs12Count(Decimal(blocks.size()))
                  : certs_text::Pkcs12CountNoKey(Decimal(blocks.size()), keyError);
  }
  status += certs_text::Pkcs12Status(part);
}

std::string SubjectOf(const CertInfo& cert) {
  if (!cert.subjectName.empty()) return cert.subjectName;
  return cert.subjectDn.empty() ? std::string(certs_text::kNoName) : cert.subjectDn;
}

// Tokens of the registered and named PKCS#11 modules and NSS databases. Said
// in the status only when there is something to say.
void AddTokenRecords(const SignerSettings& settings, std::vector<CertRecord>& records, std::string& status) {
  TokenSources sources;
  sources.registered = settings.registeredModules;
  sources.modules = settings.pkcs11Modules;
  sources.nssFolders = settings.nssFolders;
  if (settings.browserStores) {
    for (const std::string& folder : FindNssFolders()) sources.nssFolders.push_back(folder);
  }
  if (!sources.registered && sources.modules.empty() && sources.nssFolders.empty()) return;
  std::vector<std::string> problems;
  const std::vector<TokenListing> tokens = ListTokens(sources, problems);
  size_t added = 0;
  for (const TokenListing& token : tokens) {
    for (const TokenCertificate& found : token.certificates) {
      CertRecord record = TokenRecord(token, found);
      // An authority's certificate beside the user's (a chain imported with
      // it) is left out unless its key is seen to be there.
      if (!ParseCertificate(found.der, record.cert) || (record.cert.isCa && !found.keyConfirmed)) continue;
      record.label = certs_text::TokenLabel(
          record.origin == CertOrigin::Nss ? certs_text::kBrowserLabel : token.token.tokenLabel,
          SubjectOf(record.cert));
      records.push_back(std::move(record));
      ++added;
    }
  }
  if (tokens.empty() && problems.empty()) return;
  status += certs_text::TokenStatus(Decimal(added));
  std::string joined;
  for (const std::string& problem : problems) joined += (joined.empty() ? "" : "; ") + problem;
  if (!joined.empty()) status += certs_text::TokenProblems(joined);
}

}  // namespace

CertRecord TokenRecord(const TokenListing& token, const TokenCertificate& found) {
  CertRecord record;
  record.origin = token.token.nssDirectory.empty() ? CertOrigin::Token : CertOrigin::Nss;
  record.hasPrivateKey = true;
  record.tokenPlace = found.place;
  record.nickname = found.label;
  record.rsaPssOnly = token.rsaPssOnly;
  record.needsPin = token.loginRequired && !token.protectedPath;
  record.pinState = token.pin;
  return record;
}

std::string PathFileName(const std::string& path) {
  // Both separators count: "dir/a\b.p12" gives "b.p12", and a path ending in a separator gives an
  // empty name.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<CertRecord> DiscoverCertificates(const SignerSettings& settings, std::string& status) {
  std::vector<CertRecord> records;
  status.clear();
  AddCardRecords(settings, records, status);
  if (!settings.p12Path.empty()) AddPkcs12Records(settings, records, status);
  AddTokenRecords(settings, records, status);
  RemoveDuplicateRecords(records);
  SortCertRecords(records);
  return records;
}
