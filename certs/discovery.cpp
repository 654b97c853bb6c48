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
  if (index < 0 || static_cast<size_t>(index) >= readers.size()) return {};
  return readers[static_cast<size_t>(index)];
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
    records.push_back({CertOrigin::Dnie, CardLabel(entry.cert), reader, entry.cert, true});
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
      if (ParseCertificate(block, cert)) records.push_back({CertOrigin::Pkcs12, label, "", cert, hasKey});
    }
    part = hasKey ? certs_text::Pkcs12Count(Decimal(blocks.size()))
                  : certs_text::Pkcs12CountNoKey(Decimal(blocks.size()), keyError);
  }
  status += certs_text::Pkcs12Status(part);
}

}  // namespace

std::string PathFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<CertRecord> DiscoverCertificates(const SignerSettings& settings, std::string& status) {
  std::vector<CertRecord> records;
  status.clear();
  AddCardRecords(settings, records, status);
  if (!settings.p12Path.empty()) AddPkcs12Records(settings, records, status);
  RemoveDuplicateRecords(records);
  SortCertRecords(records);
  return records;
}
