// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One revision of a signed document, read as the signer saw it: the file's
// bytes up to the revision's end, through that revision's own
// cross-reference chain (object streams included). Objects are parsed into
// values once per file and shared by every revision that holds the same
// bytes, so comparing each signature's revision with the whole document
// costs little more than reading the document once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "pdf/sign/encryption.h"
#include "pdf/sign/object_store.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/source_file.h"
#include "pdf/sign/xref.h"
#include "pdf/verify/pdf_value.h"

// An object as parsed.
struct ParsedObject {
  bool parsed = false;  // `value` holds it; otherwise `text` is all there is
  PdfValue value;
  std::string text;
  bool isStream = false;
  bool hasReferences = false;  // any reference inside the value
};

// Parsed objects of one file, by where their bytes lie: identical bytes read
// for two revisions are parsed once.
class ParsedObjects {
 public:
  using Key =
      std::pair<uint64_t, int64_t>;  // a plain object's offset and -1, or an object stream's and the index
  std::shared_ptr<const ParsedObject> Find(const Key& key) const;
  void Keep(const Key& key, std::shared_ptr<const ParsedObject> object);

 private:
  std::map<Key, std::shared_ptr<const ParsedObject>> objects_;
};

// The bytes of `file` before `end`.
class PrefixSourceFile final : public SourceFile {
 public:
  PrefixSourceFile(std::shared_ptr<const SourceFile> file, uint64_t end)
      : file_(std::move(file)), end_(end < file_->Size() ? end : file_->Size()) {}
  uint64_t Size() const override { return end_; }
  bool Read(uint64_t offset, std::span<uint8_t> out) const override {
    return offset <= end_ && out.size() <= end_ - offset && file_->Read(offset, out);
  }

 private:
  std::shared_ptr<const SourceFile> file_;
  uint64_t end_;
};

class Revision {
 public:
  // The whole document as the reader loaded it.
  Revision(const SourcePdf& pdf, ParsedObjects& cache);
  // The revision of `pdf`'s file whose bytes end at `end` (decrypted as
  // `pdf` is); false when its cross-reference cannot be read.
  static bool Open(const SourcePdf& pdf, uint64_t end, ParsedObjects& cache, std::unique_ptr<Revision>& out);

  const PdfValue& Trailer() const { return trailer_; }
  // Object `number`, or null when it does not exist or cannot be read.
  const ParsedObject* Object(int64_t number) const;
  // `value`, or the object it refers to (references to references followed
  // a few times); null for a reference to nothing.
  const PdfValue* Resolve(const PdfValue& value) const;
  // Whether object `number` is the very same bytes here and in `other`.
  bool SameBytes(int64_t number, const Revision& other) const;
  // Where the newest version of object `number` lies in the file (for a
  // compressed one, its object stream); 0 when unknown.
  uint64_t Offset(int64_t number) const;
  // The data of stream object `number`: decoded when its filters can be,
  // else as stored (`decoded` false). False when it cannot be read.
  bool StreamData(int64_t number, Bytes& data, bool& decoded) const;

 private:
  Revision(std::shared_ptr<const SourceFile> file, ObjectIndex index,
           std::shared_ptr<const ObjectStore> store, std::shared_ptr<const DocumentCrypt> crypt,
           ParsedObjects& cache);
  bool KeyOf(int64_t number, ParsedObjects::Key& key) const;

  std::shared_ptr<const SourceFile> file_;
  ObjectIndex index_;
  std::shared_ptr<const ObjectStore> store_;
  std::shared_ptr<const DocumentCrypt> crypt_;  // null for a document in the clear
  ParsedObjects& cache_;
  PdfValue trailer_;
};
