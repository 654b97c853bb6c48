// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PDF side of verification: the signature fields with a value, their
// signature dictionaries as written, where each signed byte range ends, and
// what later incremental updates changed. Built on the signing engine's
// reader (object index, dictionary bodies, lexical operations).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/verify/file_scan.h"

struct PdfSignatureField {
  std::string fieldName;  // /T of the field, decoded to UTF-8
  int64_t dictionaryObject = 0;
  uint64_t dictionaryOffset = 0;  // of the signature dictionary's header
  std::string type;               // /Type without the slash ("Sig", "DocTimeStamp")
  std::string filter, subFilter;
  std::string name, reason, location, contactInfo;  // decoded to UTF-8
  std::string dateText;                             // /M as written
  int64_t signingTime = 0;                          // /M in seconds since the epoch, UTC; 0 when unreadable
  bool byteRangeRead = false;
  std::vector<int64_t> byteRange;
  bool contentsRead = false;
  Bytes contents;                               // the /Contents string's bytes (padding included)
  uint64_t contentsStart = 0, contentsEnd = 0;  // the string's "<" and just after ">"
  int docMdpPermission = 0;                     // 1..3 for a certification signature, else 0
};

// Fields in the order of their signature dictionaries in the file. `file`
// (or `text`) is the whole file: each signature dictionary is read from it
// where the index puts it, in a window that grows until the dictionary closes
// (up to kMaxObjectText; a longer one gives a field with nothing read).
std::vector<PdfSignatureField> FindSignatureFields(const SourcePdf& pdf, const SourceFile& file);
std::vector<PdfSignatureField> FindSignatureFields(const SourcePdf& pdf, std::string_view text);

// Number of revisions (ends of "%%EOF" lines) up to and including `end`, and in
// the whole file (CountRevisions for a file).
int RevisionsUpTo(std::string_view text, uint64_t end);

// True when the bytes before `end` finish a revision: "%%EOF" followed only
// by end-of-line bytes.
bool EndsRevision(const SourceFile& file, uint64_t end);
bool EndsRevision(std::string_view text, uint64_t end);

// "D:YYYYMMDDHHmmSSOHH'mm'" (parts after the year optional) as UTC seconds; 0
// when unreadable.
int64_t ParsePdfDate(std::string_view text);

// A PDF text string's bytes (UTF-16BE with BOM, UTF-8 with BOM, or
// PDFDocEncoding taken as Latin-1) as UTF-8.
std::string PdfTextToUtf8(std::string_view bytes);
