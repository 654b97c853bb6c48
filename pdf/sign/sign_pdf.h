// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signing engine's single entry point: a copy of a PDF with one more PAdES
// signature (SubFilter ETSI.CAdES.detached) appended as an incremental update.
// The source is only read; the output appears complete and self-checked, or
// not at all (it is written as an unnamed file in its folder and linked under
// its name only then, never replacing an existing entry).
#include <cstdint>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/sha256.h"
#include "crypto/x509.h"
#include "pdf/sign/stamp.h"  // StampPlacement, StampMode
#include "pdf/sign/texts.h"
#include "pdf/sign/update_writer.h"

// Receives the finished signature value and returns an RFC 3161 time-stamp
// token (a whole ContentInfo) over it, already checked, or false with a
// Spanish reason in `text`. On success `text` may carry a note. Called at
// most once per SignPdf, only after the signer has signed.
using TimestampCallback = std::function<bool(const Bytes& signatureValue, Bytes& token, std::string& text)>;

// Makes the objects that join the update before the signature's own (the
// values of a filled form), for the source as loaded, new ones numbered from
// `firstFree`. False with a Spanish reason in `error`: nothing is signed or
// written then.
using FormObjectsCallback =
    std::function<bool(const SourcePdf& source, int64_t firstFree, FormObjects& objects, std::string& error)>;
// Receives the SHA-256 of the byte range (32 bytes) and returns an RFC 3161
// token over it, already checked, or false with a Spanish reason in `text`.
using DocumentTimestampCallback = std::function<bool(const Bytes& digest, Bytes& token, std::string& text)>;

// Signature options; empty texts take the defaults below.
struct SignOptions {
  std::string name;      // /Name and the stamp; default: the certificate's subjectName
  std::string location;  // /Location; default kDefaultSignLocation
  std::string reason;    // /Reason; default kDefaultSignReason
  // False: the signature states no place at all (no /Location), as when the
  // signer left the place empty.
  bool statesLocation = true;
  // When set, the signature is time-stamped (PAdES B-T): the token goes into
  // the SignerInfo's unsigned attributes. Empty: no time-stamp (B-B).
  TimestampCallback timestamp = nullptr;
  // The visible stamp also shows the reason and location (those the user gave).
  bool stampReasonAndLocation = false;
  // DER certificates the CMS carries after the signer's: its chain
  // (intermediates, root), so validators can build the path without fetching.
  std::vector<Bytes> extraCertificates;
  // An RSA key signs with RSASSA-PSS (SHA-256, MGF1-SHA-256, salt 32) instead
  // of PKCS#1 v1.5; the signer must then return such a signature. EC keys
  // always sign with ECDSA.
  bool rsaPss = false;
  // When set, the update is a document time-stamp instead of a signature
  // (/Type /DocTimeStamp, /SubFilter /ETSI.RFC3161, PAdES B-LTA): an
  // invisible field whose /Contents is the token over the byte range. No
  // certificate or signer is needed; the texts above are not written.
  DocumentTimestampCallback documentTimestamp = nullptr;
};

inline constexpr const char* kDefaultSignLocation = "sellora.pe";
inline constexpr const char* kDefaultSignReason = sign_text::kDefaultReason;

// Receives the DER of the CMS signed attributes and returns the signature of
// exactly those bytes with SHA-256: RSA PKCS#1 v1.5 (or PSS when the options
// ask for it) as long as the modulus, or DER ECDSA for an EC key; or
// empty bytes with an optional Spanish reason in `text`. On success `text` may
// carry a note. Called at most once per SignPdf; an empty function means that
// nothing can sign.
using SignCallback = std::function<Bytes(const Bytes& data, std::string& text)>;

struct SignResult {
  bool isSigned = false;   // the output exists and passed the self-check
  bool isWritten = false;  // always equal to isSigned
  uint64_t size = 0;       // bytes of the output file
  std::string info;        // note on earlier signatures, then the callback's text
  std::string error;       // the first failure; empty on success
  std::string warning;     // a page list that selected nothing; a stamp left out or made smaller
  std::string outputPath;  // the name the signed copy was given
  std::string timestamp;   // the time-stamp callback's note; empty without a time-stamp
};

// Final files of this size or more are refused: the /ByteRange numbers are
// written in ten digits each.
inline constexpr uint64_t kMaxSignedFileSize = 10'000'000'000ULL;
// The least reservation for the CMS in /Contents, in bytes.
inline constexpr uint64_t kMinCmsReservation = 16384;
// Room added to the CMS estimate for a time-stamp token. Empirical: tokens of
// public servers with their certificate chain weigh 3 to 7 KiB; a larger one
// is refused, since the byte range is fixed before anything is signed.
inline constexpr uint64_t kTimestampReservation = 12288;

// The largest CMS the signer is asked for by default (so the reservation is
// kMinCmsReservation).
inline constexpr uint64_t kDefaultCmsLimit = 8192;

// Everything one signature needs. A plain record: a new need is one more
// field with a default, and callers name only what they set.
// PAdES baseline levels (ETSI EN 319 142-1 6): B-B a signature, B-T with a
// signature time-stamp, B-LT with the validation data in a DSS, B-LTA with a
// document time-stamp over that.
enum class SignatureLevel { BB, BT, BLT, BLTA };

struct SignRequest {
  std::string sourcePath;
  // The names the copy may take, tried in order: the first that is free when
  // the copy is complete is claimed, so concurrent runs get distinct names.
  // One name for an exact output (which must not exist).
  std::vector<std::string> outputCandidates;
  CertInfo cert;
  uint64_t cmsLimit = kDefaultCmsLimit;
  SignCallback signer;
  SignOptions options;
  StampPlacement placement;
  // Seconds since the epoch (UTC); 0 takes the time of the call. Tests fix it
  // to build identical outputs.
  std::time_t signingTime = 0;
  // The password that opens an encrypted document (UTF-8: its user or owner
  // password); empty for one that opens without. Used only to load it.
  std::string documentPassword = {};
  // When set, its objects go into the same update, before the signature's,
  // so that the signature covers them (a form filled before signing).
  FormObjectsCallback formObjects = nullptr;
  // SignPdf writes B-B, or B-T when options.timestamp is set; B-LT and B-LTA
  // are SignPdfAtLevel's (app/sign_level.h), which extends what SignPdf wrote.
  SignatureLevel level = SignatureLevel::BB;
  // What each page draws, so a corner stamp covers none of it; none: the
  // stamp goes exactly where chosen.
  StampInkFunction stampInk = nullptr;
  // For a signer whose key is still being opened: when set, the source is
  // read, copied and hashed first, and only then is this asked for the
  // certificate (in place of `cert`) and for the options that follow from it
  // (it may wait). False stops the signature with its `error`.
  std::function<bool(CertInfo& cert, SignOptions& options, std::string& error)> completeSigner = nullptr;
};

// Where the stamp of the signature `request` describes would go, by the same
// rules as SignPdf (earlier stamps, the page's ink): its first stamped page
// (0-based), that page as displayed (points) with its ink when known, and the
// stamp's rectangle in displayed points from the lower left. `visible` is
// false for an invisible signature, a stamp that does not fit, or a document
// that cannot be read. Nothing is written and no signer is asked.
struct StampPreview {
  bool visible = false;
  size_t page = 0;
  double pageWidth = 0, pageHeight = 0;
  PageBox stamp;
  bool coversContent = false;
  PageInk ink;
};
StampPreview PreviewStamp(const SignRequest& request);

// Signs `request.sourcePath` into the first free output candidate;
// `outputPath` of the result names the one taken. Never throws for bad
// documents or certificates; every failure ends in `error` with both flags
// false and no file at any candidate.
SignResult SignPdf(const SignRequest& request);

// --- Building blocks of SignPdf, exposed for their tests --------------------

// "%y%m%d%H%M%SZ" of the time in UTC (13 characters).
std::string UtcSigningText(std::time_t time);
// "D:20" + the first twelve characters of the UTC text + "+00'00'".
std::string PdfSigningDate(const std::string& utc);
// "Signature" + the smallest N >= 1 not among the names; "Signature" alone
// should N reach 100000.
std::string SignatureFieldName(const std::set<std::string>& existingNames);
// The signature dictionary with a zero /ByteRange placeholder and 2R zeros in
// /Contents. `byteRangeAt` and `contentsAt` receive the body offsets of the
// placeholder's first digit and of the "<" that opens /Contents.
std::string SignatureDictionaryBody(const SignOptions& options, const std::string& pdfDate,
                                    uint64_t reservation, size_t& byteRangeAt, size_t& contentsAt);
// The document time-stamp's dictionary, with the same placeholders.
std::string DocTimeStampDictionaryBody(uint64_t reservation, size_t& byteRangeAt, size_t& contentsAt);
// The four numbers as "%010lu %010lu %010lu %010lu" (43 characters when each
// fits ten digits).
std::string FormatByteRange(uint64_t a, uint64_t b, uint64_t c, uint64_t d);
// The read-back check of a written file: the last "/ByteRange [" found within
// the final `tailLength` bytes (where the update put it), its four numbers
// a b c d, a = 0, b, c, d > 0, c >= b, b <= size, c + d = size, and SHA-256
// of [0, b) + [c, c + d) equal to `digest`. The file is streamed, not loaded.
bool CheckSignedFile(int fd, uint64_t tailLength, const Bytes& digest);

// The running SHA-256 state after the first `length` bytes of the file, when
// a leading part was already checked against what is on disk (the copied
// source, compared byte for byte with the chunks that were hashed).
struct ReadBackPrefix {
  Sha256Context context{};
  uint64_t length = 0;
};
// The same check, going on from `prefix` when the first span covers it.
bool CheckSignedFile(int fd, uint64_t tailLength, const Bytes& digest, const ReadBackPrefix& prefix);
