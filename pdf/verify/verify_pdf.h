// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Verification of every signature in a PDF: integrity of the signed bytes,
// the signer's certificate and its chain to a trust anchor, what changed after
// each signature, and one verdict with its reason per signature.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/verify/certificate_check.h"
#include "pdf/verify/later_changes.h"
#include "revocation/revocation_check.h"

// Its words: VerdictText() (verify_text::kVerdict...).
enum class Verdict {
  Valid,
  Untrusted,  // valid, but the certificate is not trusted
  Altered,    // changed after signing in a way not allowed
  Broken,
  Unverifiable,  // an algorithm we do not check
  // Valid, but allowed later changes (annotations, new fields) show on the
  // page: it no longer looks exactly as signed.
  VisibleChanges,
  // The certificate was revoked before the signing time (the time-stamp's
  // when one holds): no signature of it can be valid.
  Revoked,
};

const char* VerdictText(Verdict verdict);
// Stable identifiers for JSON: "valida", "no_confiable", "alterada", "rota",
// "no_verificable", "valida_con_cambios_visibles", "revocada".
const char* VerdictKey(Verdict verdict);

struct SignatureReport {
  int number = 0;  // 1-based, in file order
  std::string fieldName;
  std::string subFilter;
  bool documentTimeStamp = false;
  Verdict verdict = Verdict::Broken;
  std::string verdictReason;  // one line
  // Signer and the dictionary's texts.
  std::string signerName, signerDn, signerSerial, issuerName, issuerDn;
  std::string reason, location;
  std::string dateText;     // /M as written
  int64_t signingTime = 0;  // /M (or signingTime) as UTC seconds, 0 unknown
  // The time a valid time-stamp vouches for (a document time-stamp's genTime,
  // or a valid signature time-stamp token's), 0 when none.
  int64_t timeStampTime = 0;
  // The signature time-stamp token (unsigned attribute), when there is one:
  // what it claims and whether it holds. Only a valid one sets timeStampTime.
  bool hasTimeStampToken = false;
  bool timeStampValid = false;
  int64_t timeStampTokenTime = 0;  // its genTime, shown even when not valid; 0 unreadable
  std::string timeStampAuthority;  // the TSA certificate's name
  std::string timeStampProblem;    // why it is not valid (no final period)
  // Integrity.
  bool byteRangeOk = false;
  bool digestOk = false;
  bool signatureOk = false;
  bool certificateAttributeOk = false;  // signing-certificate(-v2) matches, or absent
  bool hasCertificateAttribute = false;
  std::string digestAlgorithm;  // "SHA-256"
  bool weakDigest = false;      // SHA-1
  std::string integrityProblem;
  // Coverage.
  bool coversWholeFile = false;
  uint64_t signedEnd = 0;           // where the signed bytes end (0 when the range is not well formed)
  int revision = 0, revisions = 0;  // the revision the range ends at, of how many
  std::vector<ChangeKind> laterChangeKinds;  // in the table's order
  std::vector<std::string> laterChanges;     // their texts
  bool laterChangesAllowed = true;
  bool pageChanged = false;                   // a later change shows on a page
  std::vector<VisibleChange> visibleChanges;  // allowed ones that show
  // Certificate.
  bool certificateFound = false;
  bool validAtSigningTime = false;
  bool validNow = false;
  bool keyUsageOk = false;
  bool trusted = false;
  std::string trustProblem;
  std::vector<std::string> chain;  // subject names, the signer first
  // Revocation of the signer's certificate: from the document's DSS, else
  // asked online when that was wanted.
  enum class Revocation { NotChecked, Good, Revoked };
  Revocation revocation = Revocation::NotChecked;
  bool revocationOnline = false;
  bool revocationFromCrl = false;   // else OCSP
  std::string revocationProducer;   // the responder's or the CRL issuer's name
  int64_t revocationCheckedAt = 0;  // the answer's thisUpdate
  int64_t revokedAt = 0;
  std::string revocationProblem;  // why an online check failed
  // "B-B", "B-T", "B-LT" or "B-LTA" (PAdES baseline); empty for a document
  // time-stamp.
  std::string level;
  std::string vriKey;  // upper-case hex SHA-1 of /Contents
  // DocMDP of a certification signature (0 when this is not one).
  int docMdpPermission = 0;
  bool docMdpBroken = false;
};

struct FileReport {
  std::string path;
  bool readable = false;
  std::string error;  // why the file could not be read, or that it is cut short
  // The file stops inside an update after the last revision that could be
  // read: what it added (perhaps another signature) cannot be verified.
  bool cutShort = false;
  // Unreadable, yet it holds a signature's byte range: a signed file that
  // was damaged or changed, which the window must not show as unsigned.
  bool looksSigned = false;
  std::vector<SignatureReport> signatures;
};

// True when every signature is valid and trusted (and there is at least one),
// in a file that is not cut short.
bool AllValid(const FileReport& report);

// Verifies `path` against `store`, judging "now" at `now` (seconds since the
// epoch). Never throws; damaged files give readable = false and a message.
// A protected document opens with `password` (or without, when it has only an
// owner password).
FileReport VerifyPdfFile(const std::string& path, const TrustStore& store, int64_t now,
                         std::string_view password = {});

// How revocation is checked: always from the document's DSS; online (the
// OCSP responder or CRL the certificate names) only when asked, never by
// default. `password` opens a protected document.
struct VerifyOptions {
  bool online = false;
  RevocationSettings revocation;
  std::string password;
};
FileReport VerifyPdfFile(const std::string& path, const TrustStore& store, int64_t now,
                         const VerifyOptions& options);
// The same over bytes held in memory (fuzzing, tests).
FileReport VerifyPdfBytes(Bytes bytes, const std::string& path, const TrustStore& store, int64_t now);

// --- Presentation (the same texts in the command line and the window) ------

// Text from a certificate or a document as it may be shown: control
// characters, invalid bytes and direction controls escaped ("\x1b", "\u202e").
std::string DisplayText(const std::string& text);
// A moment of a report as MomentText writes it; "fecha desconocida" for 0.
std::string ReportMoment(int64_t seconds);
// The block of one signature: verdict line first, then signer, date,
// coverage, certificate, each line ending in "\n".
std::string SignatureText(const SignatureReport& signature);
// "documento.pdf: 2 firmas, todas válidas" and the like, without "\n".
std::string SummaryLine(const FileReport& report);
// One JSON object for the file (keys documented in the README).
std::string ReportJson(const FileReport& report);

// Before signing a document whose signatures are broken or altered: the note
// for the certificate dialog and the question its Firmar button then asks
// (both empty when no signature is broken or altered).
std::string SigningWarning(const FileReport& report);
std::string SigningQuestion(const FileReport& report);

// The window's bar: which colour and what text.
// Changed: every signature holds, but the page shows later changes.
enum class BarLevel { None, Good, Warning, Changed, Bad };
struct BarState {
  BarLevel level = BarLevel::None;
  std::string text;
};
BarState SignatureBar(const FileReport& report);
