// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/dnie_certificates.h"

#include <charconv>
#include <set>
#include <utility>

#include "base/decimal.h"
#include "card/apdu.h"
#include "card/texts.h"
#include "crypto/hex.h"

namespace {

// At least this many bytes before a file is searched for a certificate.
constexpr size_t kMinCertificateFile = 64;

struct CertFile {
  const char* role;
  Bytes fileId;
};
using FoundFiles = std::vector<std::pair<std::string, Bytes>>;

const std::vector<CertFile>& Gen1Files() {
  static const std::vector<CertFile> files = {
      {kRoleSignature, {0x34, 0x02}}, {kRoleAuthentication, {0x34, 0x01}}, {kRoleEncryption, {0x34, 0x03}}};
  return files;
}
const std::vector<CertFile>& Gen2Files() {
  static const std::vector<CertFile> files = {
      {kRoleSignature, {0x00, 0x1D}}, {kRoleAuthentication, {0x00, 0x1C}}, {kRoleEncryption, {0x00, 0x1B}}};
  return files;
}
// The signature certificate is looked for in CE 82 first, then in 00 1D.
const std::vector<CertFile>& Gen3Files() {
  static const std::vector<CertFile> files = {{kRoleSignature, {0xCE, 0x82}},
                                              {kRoleAuthentication, {0x00, 0x1C}},
                                              {kRoleEncryption, {0x00, 0x1B}},
                                              {kRoleSignature, {0x00, 0x1D}}};
  return files;
}

bool HoldsCertificate(const Bytes& bytes) {
  CertInfo info;
  return bytes.size() >= kMinCertificateFile && FindCertificate(bytes, info);
}

bool IsAccessDenial(int32_t sw) {
  return sw == kSwSecurityNotSatisfied || sw == kSwConditionsNotSatisfied || sw == kSwFunctionNotSupported;
}

// Method A: one SELECT of the EF and plain READ BINARY.
void ReadFileA(CardChannel& channel, const CertFile& file, FoundFiles& found) {
  if (!SelectWithP1(channel, kSelectChildEf, file.fileId, {0x0C, 0x04})) {
    NoteCardProblem(channel.lastSw);
    return;
  }
  Bytes bytes = ReadTransparentFile(channel);
  if (HoldsCertificate(bytes)) {
    found.emplace_back(file.role, std::move(bytes));
  } else if (IsAccessDenial(channel.lastSw)) {
    NoteCardProblem(channel.lastSw);
  }
}

struct MethodB {
  uint8_t p1;
  P2List p2s;
  bool oddFirst;
};

Bytes ReadWithForm(CardChannel& channel, bool odd) {
  return odd ? ReadTransparentFileOdd(channel) : ReadTransparentFile(channel);
}

// Method B: the first READ BINARY form, and the other after a fresh SELECT
// when the first gave no certificate.
void ReadFileB(CardChannel& channel, const CertFile& file, const MethodB& method, FoundFiles& found) {
  Bytes bytes;
  if (SelectWithP1(channel, method.p1, file.fileId, method.p2s)) {
    bytes = ReadWithForm(channel, method.oddFirst);
  } else {
    NoteCardProblem(channel.lastSw);
  }
  if (!HoldsCertificate(bytes)) {
    bytes.clear();
    if (SelectWithP1(channel, method.p1, file.fileId, method.p2s)) {
      bytes = ReadWithForm(channel, !method.oddFirst);
    } else {
      NoteCardProblem(channel.lastSw);
    }
  }
  if (HoldsCertificate(bytes)) found.emplace_back(file.role, std::move(bytes));
}

// A path step that must succeed; a failure is noted and ends the profile.
bool PathStep(CardChannel& channel, bool selected) {
  if (!selected) NoteCardProblem(channel.lastSw);
  return selected;
}

// Single SELECT by name with Le, then the list-driven one when it fails.
bool SelectApplication(CardChannel& channel, const Bytes& aid, uint8_t p2) {
  return SelectOnce(channel, kSelectByDfName, p2, aid, true) || SelectByName(channel, aid, {p2});
}

bool SelectContactPath(CardChannel& channel, DnieGeneration generation) {
  switch (generation) {
    case DnieGeneration::Dnie1:
      return PathStep(channel, SelectByName(channel, DnieAid1(), {0x00})) &&
             PathStep(channel, SelectWithP1(channel, kSelectByFileId, FileIdMaster(), {0x00, 0x04})) &&
             PathStep(channel, SelectWithP1(channel, kSelectByFileId, FileIdGen1CertDir(), {0x00, 0x04}));
    case DnieGeneration::Dnie2:
      return PathStep(channel, SelectByName(channel, DnieAid2(), {0x04, 0x00, 0x0C}));
    case DnieGeneration::Dnie3:
      return PathStep(channel, SelectApplication(channel, DnieAid3(), 0x0C)) &&
             PathStep(channel, SelectApplication(channel, DnieAid2(), 0x04));
    default: return false;
  }
}

bool SelectContactlessPath(CardChannel& channel, DnieGeneration generation) {
  switch (generation) {
    case DnieGeneration::Dnie1:
      return PathStep(channel, SelectByName(channel, DnieAid1(), {0x0C})) &&
             PathStep(channel, SelectWithP1(channel, kSelectChildEf, FileIdMaster(), {0x0C, 0x04})) &&
             PathStep(channel, SelectWithP1(channel, kSelectChildEf, FileIdGen1CertDir(), {0x0C, 0x04}));
    case DnieGeneration::Dnie2: return PathStep(channel, SelectByName(channel, DnieAid2(), {0x04}));
    case DnieGeneration::Dnie3:
      return PathStep(channel, SelectByName(channel, DnieAid3(), {0x0C})) &&
             PathStep(channel, SelectByName(channel, DnieAid2(), {0x04}));
    default: return false;
  }
}

const std::vector<CertFile>& FilesOf(DnieGeneration generation) {
  if (generation == DnieGeneration::Dnie1) return Gen1Files();
  if (generation == DnieGeneration::Dnie2) return Gen2Files();
  return Gen3Files();
}

MethodB ContactMethod(DnieGeneration generation) {
  if (generation == DnieGeneration::Dnie1) return {kSelectByFileId, {0x00, 0x04}, false};
  if (generation == DnieGeneration::Dnie2) return {kSelectChildEf, {0x04, 0x00, 0x0C}, true};
  return {kSelectChildEf, {0x0C, 0x04, 0x00}, false};
}

FoundFiles RunProfile(CardChannel& channel, ReaderKind kind, DnieGeneration generation) {
  FoundFiles found;
  if (kind == ReaderKind::Contactless) {
    if (!SelectContactlessPath(channel, generation)) return found;
    for (const CertFile& file : FilesOf(generation)) ReadFileA(channel, file, found);
  } else {
    if (!SelectContactPath(channel, generation)) return found;
    const MethodB method = ContactMethod(generation);
    for (const CertFile& file : FilesOf(generation)) ReadFileB(channel, file, method, found);
  }
  return found;
}

CardCertEntry MakeEntry(const std::string& role, const CertInfo& cert) {
  CardCertEntry entry;
  entry.roleLabel = CertRoleLabel(cert, role);
  entry.subject = cert.subjectName.empty() ? cert.subjectDn : cert.subjectName;
  entry.issuer = cert.issuerName.empty() ? cert.issuerDn : cert.issuerName;
  entry.serialHex = cert.serialHex;
  entry.subjectDn = cert.subjectDn;
  entry.notBefore = cert.notBefore;
  entry.notAfter = cert.notAfter;
  entry.cert = cert;
  return entry;
}

// Distinct certificates (by serial and subject) in file order.
std::vector<CardCertEntry> DistinctEntries(const FoundFiles& found) {
  std::vector<CardCertEntry> entries;
  std::set<std::string> seen;
  for (const auto& [role, bytes] : found) {
    CertInfo cert;
    if (!FindCertificate(bytes, cert)) continue;
    if (!seen.insert(cert.serialHex + "|" + cert.subjectDn).second) continue;
    entries.push_back(MakeEntry(role, cert));
  }
  return entries;
}

std::string SummaryText(const CardChannel& channel, ReaderKind kind, DnieGeneration generation,
                        size_t count) {
  if (count > 0) {
    return card_text::CertificatesRead(
        GenerationName(generation) + (kind == ReaderKind::Contactless ? " (NFC)" : ""),
        Decimal(static_cast<int64_t>(count)), Decimal(channel.exchanges));
  }
  const std::string problem = TakeCardProblem(channel.lastSw);
  return (problem.empty() ? "" : problem + " ") +
         card_text::NoCertificates(GenerationName(generation), Decimal(channel.exchanges));
}

}  // namespace

void ReadDnieCertificatesOn(CardChannel& channel, ReaderKind kind, const Bytes& atr,
                            std::vector<CardCertEntry>& entries, CardReadStatus& status,
                            std::string& message) {
  entries.clear();
  const DnieGeneration generation = kind == ReaderKind::Contactless ? IdentifyContactlessCard(channel, atr)
                                                                    : IdentifyContactCard(channel, atr);
  if (generation == DnieGeneration::Unidentified) {
    NoteCardProblem(channel.lastSw);
    const std::string problem = TakeCardProblem(channel.lastSw);
    message = card_text::kNotDnieCheckInsertion;
    if (!problem.empty()) message += " " + problem;
    status.error = message;
    return;
  }
  entries = DistinctEntries(RunProfile(channel, kind, generation));
  message = SummaryText(channel, kind, generation, entries.size());
}

void ReadDnieCertificates(const std::string& readerName, std::vector<CardCertEntry>& entries,
                          CardReadStatus& status, std::string& message) {
  entries.clear();
  message.clear();
  status = CardReadStatus{};
  ClearCardProblem();
  if (readerName.empty()) {
    message = card_text::kChooseReader;
    return;
  }
  CardConnection connection;
  const std::string openError = OpenCardConnection(connection, readerName);
  if (!openError.empty()) {
    message = openError;
    status.error = openError;
    return;
  }
  DWORD protocol = 0;
  PcscStatus(connection.card, status.atrHex, protocol);
  const Bytes atr = HexDecode(status.atrHex);
  PcscCardTransport transport(connection);
  CardChannel channel(transport);
  ReadDnieCertificatesOn(channel, ClassifyReader(readerName), atr, entries, status, message);
  connection.Close();
}
