// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/dnie_certificates.h"

#include <charconv>
#include <set>
#include <utility>

#include "base/decimal.h"
#include "card/apdu.h"
#include "card/pcsc_transport.h"
#include "card/texts.h"
#include "crypto/hex.h"

namespace {

// At least this many bytes before a file is searched for a certificate.
constexpr size_t kMinCertificateFile = 64;

using FoundFiles = std::vector<std::pair<std::string, Bytes>>;

// The length is tested first, so an empty or short read, say 10 bytes where 64 are needed, is
// turned down without parsing. The parsed details are dropped here; DistinctEntries parses the
// bytes again.
bool HoldsCertificate(const Bytes& bytes) {
  CertInfo info;
  return bytes.size() >= kMinCertificateFile && FindCertificate(bytes, info);
}

bool IsAccessDenial(int32_t sw) {
  return sw == kSwSecurityNotSatisfied || sw == kSwConditionsNotSatisfied || sw == kSwFunctionNotSupported;
}

// Contactless: one SELECT of the EF and plain READ BINARY.
void ReadContactlessFile(CardChannel& channel, const CertificateFile& file, const P2List& p2s,
                         FoundFiles& found) {
  if (!SelectWithP1(channel, kSelectChildEf, file.fileId, p2s)) {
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

Bytes ReadWithForm(CardChannel& channel, bool odd) {
  return odd ? ReadTransparentFileOdd(channel) : ReadTransparentFile(channel);
}

// Contact: the first READ BINARY form, and the other after a fresh SELECT
// when the first gave no certificate.
void ReadContactFile(CardChannel& channel, const CertificateFile& file, const ContactReadMethod& method,
                     FoundFiles& found) {
  Bytes bytes;
  if (SelectWithP1(channel, method.p1, file.fileId, method.p2s)) {
    bytes = ReadWithForm(channel, method.oddReadFirst);
  } else {
    NoteCardProblem(channel.lastSw);
  }
  if (!HoldsCertificate(bytes)) {
    bytes.clear();
    if (SelectWithP1(channel, method.p1, file.fileId, method.p2s)) {
      bytes = ReadWithForm(channel, !method.oddReadFirst);
    } else {
      NoteCardProblem(channel.lastSw);
    }
  }
  if (HoldsCertificate(bytes)) found.emplace_back(file.role, std::move(bytes));
}

// Every step must succeed; a failure is noted and ends the profile.
bool SelectPath(CardChannel& channel, const std::vector<SelectStep>& path) {
  for (const SelectStep& step : path) {
    if (!RunSelectStep(channel, step)) {
      NoteCardProblem(channel.lastSw);
      return false;
    }
  }
  return true;
}

FoundFiles RunProfile(CardChannel& channel, ReaderKind kind, const DnieProfile& profile) {
  FoundFiles found;
  if (kind == ReaderKind::Contactless) {
    if (!SelectPath(channel, profile.contactlessPath)) return found;
    for (const CertificateFile& file : profile.files) {
      ReadContactlessFile(channel, file, profile.contactlessFileP2s, found);
    }
  } else {
    if (!SelectPath(channel, profile.contactPath)) return found;
    for (const CertificateFile& file : profile.files)
      ReadContactFile(channel, file, profile.contactRead, found);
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
    // insert gives false for a key already present, so the first file holding a certificate
    // decides its role. Serial 0A and subject CN=X make the key 0A|CN=X.
    if (!seen.insert(cert.serialHex + "|" + cert.subjectDn).second) continue;
    entries.push_back(MakeEntry(role, cert));
  }
  return entries;
}

std::string SummaryText(const CardChannel& channel, ReaderKind kind, DnieGeneration generation,
                        size_t count) {
  // The exchange count shown in both texts includes identification, retries and GET RESPONSE,
  // because the channel counts every transmission.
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
  const DnieGeneration generation = IdentifyDnie(channel, kind, atr);
  const DnieProfile* profile = FindDnieProfile(generation);
  if (profile == nullptr) {
    NoteCardProblem(channel.lastSw);
    const std::string problem = TakeCardProblem(channel.lastSw);
    message = card_text::kNotDnieCheckInsertion;
    if (!problem.empty()) message += " " + problem;
    status.error = message;
    return;
  }
  entries = DistinctEntries(RunProfile(channel, kind, *profile));
  message = SummaryText(channel, kind, generation, entries.size());
}

void ReadDnieCertificates(const std::string& readerName, std::vector<CardCertEntry>& entries,
                          CardReadStatus& status, std::string& message) {
  // Results of an earlier read go first. Noted card problems are kept outside the channel, so
  // without the clearing they could turn up in this card's message.
  entries.clear();
  message.clear();
  status = CardReadStatus{};
  ClearCardProblem();
  // A missing reader name is told in message alone, while a failed open below also fills
  // status.error.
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
  // An ATR that equals none of the known ones does not end the read; identification then probes
  // with SELECT.
  const Bytes atr = HexDecode(status.atrHex);
  // The transport copies the card handle and protocol, so it must be built after the connection is
  // open and not be used after Close.
  PcscCardTransport transport(connection);
  CardChannel channel(transport);
  ReadDnieCertificatesOn(channel, ClassifyReader(readerName), atr, entries, status, message);
  connection.Close();
}
