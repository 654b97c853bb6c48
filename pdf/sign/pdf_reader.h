// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the facts the signing engine needs from an existing PDF: the
// cross-reference chain and the newest trailer, the catalog, the pages in
// document order with the attributes they inherit, the form dictionary and
// the names of the signature fields already there.
//
// Objects are found only through the cross-reference chain (xref.h) and read
// through ObjectStore (object_store.h); the file is read where needed, never
// held whole (source_file.h). Dictionaries are handled as their body text
// (between "<<" and the matching ">>"), from which values are cut by key
// (pdf_lexer.h).
//
// A damaged file is refused while loading, with one message for the user,
// before anything is written: a broken cross-reference chain, an entry that
// does not lead to its object, a page tree with a loop, a stranger node, a
// wrong /Count or more than 33 levels. Encrypted files are read through
// their standard security handler (encryption.h).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/source_file.h"
#include "pdf/sign/xref.h"

class DocumentCrypt;
class ObjectStore;

// Where the catalog's interactive form dictionary is.
enum class AcroFormKind {
  None,      // no usable /AcroForm
  Indirect,  // a reference to an object that could be read
  Inline,    // a dictionary written directly in the catalog
};

// Attributes a page inherits from its ancestors (ISO 32000-1 7.7.3.4), as
// value text with a reference followed once; empty when neither the page nor
// an ancestor has the key.
struct PageAttributes {
  std::string mediaBox;
  std::string cropBox;
  std::string rotate;
};

struct SourcePdf {
  std::shared_ptr<const SourceFile> file;  // the whole file, as copied and hashed
  // The file from its "%PDF-" header on: what cross-reference offsets count
  // from (the same as `file` unless bytes come before the header).
  std::shared_ptr<const SourceFile> structure;
  uint64_t headerOffset = 0;                   // bytes before "%PDF-"
  std::shared_ptr<const ObjectStore> objects;  // reads objects decrypted when `crypt` is set
  // The security of an encrypted document (null when it is not), and the
  // number of its /Encrypt dictionary (0 when that is direct or absent).
  std::shared_ptr<const DocumentCrypt> crypt;
  int64_t encryptObject = 0;
  int64_t startxref = 0;              // offset after the last "startxref" (the new /Prev)
  std::string trailer;                // body of the newest trailer or cross-reference stream dict
  std::vector<XrefSection> sections;  // the chain, newest first
  int64_t rootObject = 0;             // /Root
  int64_t declaredSize = 0;           // /Size of the newest section, 0 when absent or unreadable
  ObjectIndex index;                  // every object in use, by its newest entry
  int64_t maxObject = 0;              // largest key of `index`
  // Entries that lead to no object and that nothing refers to, dropped from
  // `index`: number -> the entry's generation. The update lists them as free.
  std::map<int64_t, int64_t> droppedEntries;
  std::string catalog;                         // body of the catalog
  int64_t pagesRoot = 0;                       // /Pages of the catalog
  std::vector<int64_t> pages;                  // page object numbers in document order
  std::vector<PageAttributes> pageAttributes;  // one per page, same order
  AcroFormKind acroKind = AcroFormKind::None;
  int64_t acroObject = -1;               // the form dictionary's number when Indirect
  std::string acroForm;                  // its body when Indirect or Inline
  std::set<std::string> signatureNames;  // literal /T of existing signature fields

  uint64_t size() const;
  // The form of the newest cross-reference section (what the update follows).
  XrefForm newestForm() const;
};

// Loads `path`. False with one Spanish message for the user in `error`. An
// encrypted file opens with `password` (its user or owner password, UTF-8),
// or without one when it has only an owner password.
bool LoadSourcePdf(const std::string& path, SourcePdf& out, std::string& error,
                   std::string_view password = {});
// The same over bytes in memory (taken over); `path` only appears in messages.
bool LoadSourcePdfBytes(Bytes bytes, const std::string& path, SourcePdf& out, std::string& error,
                        std::string_view password = {});
// The same over an open source.
bool LoadSourcePdfFile(std::shared_ptr<const SourceFile> file, const std::string& path, SourcePdf& out,
                       std::string& error, std::string_view password = {});

// --- Objects of a loaded source ---------------------------------------------

// The value text of object `number` (for a stream its dictionary only).
bool ReadObjectText(const SourcePdf& source, int64_t number, std::string& text);
// The dictionary body of object `number`.
bool ReadObjectDict(const SourcePdf& source, int64_t number, std::string& body);
// The decoded data of stream object `number`; false when it is not a stream
// or cannot be decoded.
bool ReadObjectStream(const SourcePdf& source, int64_t number, Bytes& data);
// The content between "[" and "]" of an object that is an array, untrimmed.
bool ReadObjectArray(const SourcePdf& source, int64_t number, std::string& content);
// The generation of the object's newest revision (0 inside object streams).
bool ReadObjectGeneration(const SourcePdf& source, int64_t number, int64_t& generation);
// `value` itself, or when it is a reference "N G R" the text of object N.
std::string ResolveValue(const SourcePdf& source, std::string_view value);
