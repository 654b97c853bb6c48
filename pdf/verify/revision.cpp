// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/revision.h"

#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/pdf_objects.h"
#include "pdf/sign/stream_decode.h"
#include "pdf/verify/file_scan.h"

namespace {

// References followed in a row before a value counts as unreadable.
constexpr int kMaxIndirection = 8;

// One loop serves arrays and dictionaries, as both keep their values in `items`. The parser's
// depth limit bounds the recursion.
bool HasReferences(const PdfValue& value) {
  if (value.kind == PdfKind::Reference) return true;
  for (const PdfValue& item : value.items)
    if (HasReferences(item)) return true;
  return false;
}

// The startxref of the revision that ends at `end`: the number after the last
// "startxref" before it.
bool StartxrefBefore(const SourceFile& file, uint64_t end, uint64_t& startxref) {
  // The number is read from just behind the 9 letters of the keyword, in a window of at most 64
  // bytes that stops at `end`: with `end` 1000 and the keyword at 980, 11 bytes are read.
  const uint64_t at = FindBackward(file, 0, end, "startxref");
  if (at == kNotFound) return false;
  const std::string text =
      ReadSourceText(file, at + 9, static_cast<size_t>(std::min<uint64_t>(64, end - at - 9)));
  size_t pos = 0;
  int64_t value = 0;
  if (!ScanInteger(text, pos, value) || value <= 0) return false;
  startxref = static_cast<uint64_t>(value);
  // A cross-reference section must begin inside its own revision, so an offset at or past the end
  // is refused.
  return startxref < end;
}

// The body comes without its delimiters, which the parser needs. If it doesn't parse, the trailer
// is a Null value, on which Get finds no key.
PdfValue ParseTrailer(const std::string& body) {
  PdfValue trailer;
  if (!ParsePdfValue("<<" + body + ">>", trailer)) trailer = PdfValue{};
  return trailer;
}

}  // namespace

std::shared_ptr<const ParsedObject> ParsedObjects::Find(const Key& key) const {
  const auto found = objects_.find(key);
  return found == objects_.end() ? nullptr : found->second;
}

void ParsedObjects::Keep(const Key& key, std::shared_ptr<const ParsedObject> object) {
  objects_[key] = std::move(object);
}

Revision::Revision(std::shared_ptr<const SourceFile> file, ObjectIndex index,
                   std::shared_ptr<const ObjectStore> store, std::shared_ptr<const DocumentCrypt> crypt,
                   ParsedObjects& cache)
    : file_(std::move(file)),
      index_(std::move(index)),
      store_(std::move(store)),
      crypt_(std::move(crypt)),
      cache_(cache) {}

// Objects are read where the entries point: in the file from its header on.
Revision::Revision(const SourcePdf& pdf, ParsedObjects& cache)
    : Revision(pdf.structure ? pdf.structure : pdf.file, pdf.index, pdf.objects, pdf.crypt, cache) {
  // Set after the delegated constructor, which leaves the trailer to its callers; Open does the
  // same.
  trailer_ = ParseTrailer(pdf.trailer);
}

bool Revision::Open(const SourcePdf& pdf, uint64_t end, ParsedObjects& cache,
                    std::unique_ptr<Revision>& out) {
  // `end` counts from the start of the file, the revision's offsets from its header.
  if (end < pdf.headerOffset) return false;
  // The prefix ends where the revision ended, so later updates stay out of view. With `end` 1000
  // and the header at 100 it is 900 bytes long, and offsets inside it count from the header.
  auto prefix = std::make_shared<const PrefixSourceFile>(pdf.structure ? pdf.structure : pdf.file,
                                                         end - pdf.headerOffset);
  uint64_t startxref = 0;
  XrefChain chain;
  std::string error;
  if (!StartxrefBefore(*prefix, prefix->Size(), startxref) ||
      !ReadXrefChain(*prefix, startxref, chain, error) || chain.sections.empty())
    return false;
  // Every revision of a document shares its key (its /Encrypt and /ID).
  auto store = pdf.crypt ? std::make_shared<const ObjectStore>(prefix, pdf.crypt, pdf.encryptObject)
                         : std::make_shared<const ObjectStore>(prefix);
  const std::string trailer = chain.sections.front().trailer;
  out.reset(new Revision(prefix, std::move(chain.index), std::move(store), pdf.crypt, cache));
  out->trailer_ = ParseTrailer(trailer);
  return true;
}

// A key names a place in the file, not an object number, so revisions of one document can share
// the cache: an object left alone by an update has the same key in both.
bool Revision::KeyOf(int64_t number, ParsedObjects::Key& key) const {
  const auto found = index_.find(number);
  if (found == index_.end()) return false;
  const ObjectLocation& at = found->second;
  if (at.kind == ObjectKind::Plain) {
    // The -1 keeps an object stream apart from its contents: a stream at 5000 has the key {5000,
    // -1}, the object with index 0 inside it {5000, 0}.
    key = {at.offset, -1};
    return true;
  }
  const auto stream = index_.find(at.stream);
  // The containing stream must itself be a plain object, which also stops an entry from pointing
  // through a second stream.
  if (stream == index_.end() || stream->second.kind != ObjectKind::Plain) return false;
  key = {stream->second.offset, at.index};
  return true;
}

uint64_t Revision::Offset(int64_t number) const {
  ParsedObjects::Key key;
  // 0 means not found. For an object inside an object stream this is the stream's offset.
  return KeyOf(number, key) ? key.first : 0;
}

bool Revision::SameBytes(int64_t number, const Revision& other) const {
  ParsedObjects::Key mine, theirs;
  // An object missing from either revision is never the same, even when both lack it.
  return KeyOf(number, mine) && other.KeyOf(number, theirs) && mine == theirs;
}

const ParsedObject* Revision::Object(int64_t number) const {
  ParsedObjects::Key key;
  if (!KeyOf(number, key)) return nullptr;
  if (auto known = cache_.Find(key)) return known.get();
  auto object = std::make_shared<ParsedObject>();
  if (key.second < 0) {
    // The object found at the offset must carry the number and generation the index expects, or a
    // wrong entry would pass off another object under this number.
    IndirectObject read;
    if (ReadIndirectObject(*file_, key.first, read) != ObjectRead::Ok || read.number != number ||
        read.generation != index_.at(number).generation)
      return nullptr;
    object->isStream = read.isStream;
    std::string error;
    // The store decrypts the strings of an encrypted document.
    if (crypt_ == nullptr) {
      object->text = std::move(read.value);
    } else if (!store_->Text(index_, number, object->text, error)) {
      return nullptr;
    }
  } else {
    std::string error;
    if (!store_->Text(index_, number, object->text, error)) return nullptr;
  }
  // Text that doesn't parse is kept as well, with `parsed` false, so callers must test that before
  // using the value.
  object->parsed = ParsePdfValue(object->text, object->value);
  object->hasReferences = object->parsed && HasReferences(object->value);
  // A stream's dictionary is all a value needs; the data is read on demand.
  const ParsedObject* kept = object.get();
  // The plain pointer was taken before this move empties `object`. It stays good only as long as
  // the cache holds the entry.
  cache_.Keep(key, std::move(object));
  return kept;
}

const PdfValue* Revision::Resolve(const PdfValue& value) const {
  const PdfValue* at = &value;
  // Follows up to 8 references; a ninth in a row gives nullptr, which also ends a loop of objects
  // that refer to each other. A value that is no reference is returned itself, so the result may
  // live only as long as the argument.
  for (int step = 0; at->kind == PdfKind::Reference; ++step) {
    const ParsedObject* object = step < kMaxIndirection ? Object(at->object) : nullptr;
    if (object == nullptr || !object->parsed) return nullptr;
    at = &object->value;
  }
  return at;
}

bool Revision::StreamData(int64_t number, Bytes& data, bool& decoded) const {
  data.clear();
  decoded = false;
  const auto found = index_.find(number);
  // The format doesn't allow streams inside object streams, so only plain objects qualify.
  if (found == index_.end() || found->second.kind != ObjectKind::Plain) return false;
  IndirectObject read;
  std::string dict;
  if (ReadIndirectObject(*file_, found->second.offset, read) != ObjectRead::Ok || !read.isStream ||
      !DictBodyAt(read.value, 0, dict))
    return false;
  // -1 tells ReadStreamData that no usable length is known. /Length may be a reference, hence the
  // parsed object and Resolve.
  int64_t length = -1;
  const ParsedObject* object = Object(number);
  if (object != nullptr && object->parsed) {
    const PdfValue* given = object->value.Get("Length");
    const PdfValue* resolved = given != nullptr ? Resolve(*given) : nullptr;
    if (resolved != nullptr && resolved->kind == PdfKind::Number && resolved->number >= 0)
      length = static_cast<int64_t>(resolved->number);
  }
  Bytes raw;
  if (!ReadStreamData(*file_, read, length, raw)) return false;
  // Decryption has to come before decoding: PDF writers apply the filters first and encrypt the
  // result.
  if (crypt_ != nullptr) {
    const std::string clear = crypt_->DecryptStream(
        number, read.generation, std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    raw.assign(clear.begin(), clear.end());
  }
  std::string filter;
  if (DecodeStream(dict, raw, data, filter) == DecodeStatus::Ok) {
    decoded = true;
    return true;
  }
  // Data that can't be decoded is still handed out raw with `decoded` false, so true as a result
  // means only that the bytes could be read.
  data = std::move(raw);
  return true;
}
