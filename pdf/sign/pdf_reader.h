#pragma once
// Reads the few facts the signing engine needs from an existing PDF: the last
// cross-reference offset and trailer, the catalog, the pages in document order,
// the form dictionary and the names of the signature fields already there.
//
// The file is held once, as bytes. Objects are located by scanning for object
// headers ("12 0 obj"), not through the cross-reference table; dictionaries are
// handled as their body text (between "<<" and the matching ">>"), from which
// values are cut by key. Streams are never decoded, so files whose objects
// live only in compressed object streams are refused.
//
// Every read checks the end of its input first; nothing here throws or reads
// past the bytes it was given. Numbers are read without the C locale.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/bytes.h"

// Object number -> offset of the first digit of its newest header in the file.
// Ordered by number; callers that walk all objects rely on that order.
using ObjectIndex = std::map<int64_t, uint64_t>;

// Where the catalog's interactive form dictionary is.
enum class AcroFormKind {
  None,      // no usable /AcroForm
  Indirect,  // a reference to an object that could be read
  Inline,    // a dictionary written directly in the catalog
};

struct SourcePdf {
  // The whole file, held once (read into memory, or mapped read-only for
  // large files) and shared by copies of this record; `data` views it.
  std::shared_ptr<const void> storage;
  std::span<const uint8_t> data;
  int64_t startxref = 0;       // offset after the last "startxref" (the new /Prev)
  std::string trailer;         // body of the last trailer or cross-reference stream dict
  int64_t rootObject = 0;      // /Root
  int64_t declaredSize = 0;    // /Size, 0 when absent or unreadable
  ObjectIndex index;           // every object header found
  int64_t maxObject = 0;       // largest key of `index`
  std::string catalog;         // body of the catalog
  int64_t pagesRoot = 0;       // /Pages of the catalog
  std::vector<int64_t> pages;  // page object numbers in document order
  AcroFormKind acroKind = AcroFormKind::None;
  int64_t acroObject = -1;     // the form dictionary's number when Indirect
  std::string acroForm;        // its body when Indirect or Inline
  std::set<std::string> signatureNames;  // literal /T of existing signature fields

  std::span<const uint8_t> bytes() const;
  std::string_view text() const;  // the same bytes as text
  uint64_t size() const;
};

// Loads `path`. False with one Spanish message for the user in `error`.
// Regular files of kMapThreshold bytes or more are mapped instead of copied
// (the file must then not be truncated while the record lives).
inline constexpr uint64_t kMapThreshold = uint64_t{16} << 20;
bool LoadSourcePdf(const std::string& path, SourcePdf& out, std::string& error);
// The same over bytes already in memory (taken over, not copied); `path` only
// appears in messages.
bool LoadSourcePdfBytes(Bytes bytes, const std::string& path, SourcePdf& out,
                        std::string& error);

// Reads a whole file. False when it cannot be opened or read. An empty file is
// read as zero bytes.
bool ReadWholeFile(const std::string& path, Bytes& out);

// --- Lexical operations on dictionary bodies and file text -----------------

// NUL, HT, LF, FF, CR, SP (ISO 32000-1 7.2.2, Table 1).
bool IsPdfSpace(uint8_t c);
// ( ) < > [ ] { } / % (ISO 32000-1 7.2.2, Table 2).
bool IsDelimiter(uint8_t c);
// First position at or after `pos` that is neither white space nor inside a
// comment; text.size() at the end.
size_t SkipSpace(std::string_view text, size_t pos);
// Position just after the value starting at the first non-space byte at or
// after `pos` (a dictionary, string, array, name, bare token or a whole
// "12 0 R" reference). text.size() at the end. Always progresses on
// non-empty input after `pos`.
size_t SkipValue(std::string_view text, size_t pos);
// Finds a top-level key (name without the slash, compared byte for byte). The
// value range [start, end) begins right after the name, so it may start with
// white space.
bool FindKey(std::string_view body, std::string_view key, size_t& start, size_t& end);
// The value of `key` as "N 0 R" with N >= 1.
bool GetReference(std::string_view body, std::string_view key, int64_t& number);
std::string_view TrimSpace(std::string_view text);

// --- Numbers, read as the C library's scanf patterns read them -------------
// Leading C white space (SP HT LF VT FF CR) is skipped; no locale is used.

// "%ld": optional sign and decimal digits. Advances `pos` on success; fails on
// no digits or overflow.
bool ScanInteger(std::string_view text, size_t& pos, int64_t& value);
// "%lf" for the numbers PDF writes: optional sign, digits with an optional
// dot and fraction, an optional exponent.
bool ScanReal(std::string_view text, size_t& pos, double& value);
// "%ld %ld %c": the number of items read (0 to 3), as sscanf would return.
int ScanReference(std::string_view text, size_t pos, int64_t& number, int64_t& generation,
                  char& letter);

// --- Objects ----------------------------------------------------------------

// Every object header "N G obj" in the file (N >= 1); later headers of the
// same number replace earlier ones.
ObjectIndex ScanObjects(std::string_view bytes);
// The dictionary body of object `number` (only the dictionary of a stream).
bool ReadObjectDict(std::string_view bytes, const ObjectIndex& index, int64_t number,
                    std::string& body);
// The generation number written in the object's indexed header.
bool ReadObjectGeneration(std::string_view bytes, const ObjectIndex& index, int64_t number,
                          int64_t& generation);
// The content between "[" and "]" of an object that is an array, untrimmed.
bool ReadObjectArray(std::string_view bytes, const ObjectIndex& index, int64_t number,
                     std::string& content);
// The trailer body for the cross-reference section at `offset`: a classic
// "xref" table's trailer, or the dictionary of a cross-reference stream.
bool ReadTrailerDict(std::string_view bytes, uint64_t offset, std::string& body);
// Page objects below `root`, depth first in /Kids order, at most 33 levels;
// no object is visited twice.
std::vector<int64_t> CollectPages(std::string_view bytes, const ObjectIndex& index,
                                  int64_t root);
// Literal /T names of objects whose own /FT is /Sig (escapes kept).
std::set<std::string> CollectSignatureNames(std::string_view bytes, const ObjectIndex& index);
