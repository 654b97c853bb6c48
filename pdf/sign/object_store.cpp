// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/object_store.h"

#include <string_view>

#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/pdf_objects.h"
#include "pdf/sign/reader_messages.h"
#include "pdf/sign/stream_decode.h"

namespace {

using namespace reader_text;

// Decoded object streams kept at once.
constexpr uint64_t kCacheBytes = uint64_t{64} << 20;

// The "N1 off1 N2 off2 ..." header of an object stream (7.5.7).
bool ReadStreamHeader(std::string_view header, int64_t count, uint64_t first, uint64_t dataSize,
                      std::vector<std::pair<int64_t, uint64_t>>& objects) {
  // The caller must have checked that `first` is at most `dataSize`, or the unsigned subtraction
  // below would wrap, and must have bounded `count`, which sizes the reservation.
  size_t pos = 0;
  objects.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    int64_t number = 0, offset = 0;
    if (!ScanInteger(header, pos, number) || !ScanInteger(header, pos, offset)) return false;
    // Offsets count from `first`. With 100 bytes of data and `first` 20, offset 79 is kept as
    // position 99 and 80 is refused. The sign is tested before the cast, which would turn a
    // negative offset into a huge one.
    if (number < 1 || number > kMaxObjectNumber || offset < 0 ||
        static_cast<uint64_t>(offset) >= dataSize - first)
      return false;
    objects.emplace_back(number, first + static_cast<uint64_t>(offset));
  }
  return true;
}

}  // namespace

bool ObjectStore::PlainText(int64_t number, const ObjectLocation& location, std::string& text,
                            std::string& error) const {
  IndirectObject object;
  if (location.offset >= file_->Size()) {
    error = Damaged(kXrefOutside);
    return false;
  }
  // Number and generation must both match the entry, so a stale offset that lands on some other
  // object fails instead of returning that object's text.
  if (ReadIndirectObject(*file_, location.offset, object) != ObjectRead::Ok || object.number != number ||
      object.generation != location.generation) {
    error = Damaged(kObjectMissing);
    return false;
  }
  // Strings are decrypted under the object's own number and generation. The /Encrypt dictionary is
  // left out because its strings are stored in the clear.
  text = crypt_ && number != encryptObject_
             ? DecryptObjectText(*crypt_, number, object.generation, object.value)
             : std::move(object.value);
  return true;
}

bool ObjectStore::RawStream(const IndirectObject& object, std::string_view dict, const ObjectIndex& index,
                            Bytes& raw) const {
  if (!ReadStreamData(*file_, object, StreamLength(index, dict), raw)) return false;
  // Cross-reference streams are never encrypted, nor is metadata the
  // document keeps in the clear (ISO 32000-1 7.6.1, 7.6.3.1).
  const std::string_view type = DictValue(dict, "Type");
  if (!crypt_ || object.number == encryptObject_ || type == "/XRef" ||
      (type == "/Metadata" && !crypt_->encryptMetadata))
    return true;
  // The result replaces `raw` as a whole, since its length can differ from the stored one: AES
  // data carries an initialization vector and padding.
  const std::string plain =
      crypt_->DecryptStream(object.number, object.generation,
                            std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
  raw.assign(plain.begin(), plain.end());
  return true;
}

int64_t ObjectStore::StreamLength(const ObjectIndex& index, std::string_view dict) const {
  int64_t length = -1;
  if (DictInteger(dict, "Length", length)) return length;
  // An indirect /Length must be a plain number object, so that reading it
  // never needs another object stream.
  int64_t lengthObject = 0;
  // A /Length that is no reference and one whose object has no entry both end up as index.end(),
  // so one test below covers them.
  const auto entry = GetReference(dict, "Length", lengthObject) ? index.find(lengthObject) : index.end();
  std::string text, ignored;
  size_t pos = 0;
  // A failure here is not reported: its message is dropped and the length just counts as unknown.
  if (entry == index.end() || entry->second.kind != ObjectKind::Plain ||
      !PlainText(lengthObject, entry->second, text, ignored) || !ScanInteger(text, pos, length))
    return -1;
  return length;
}

bool ObjectStore::StreamData(const ObjectIndex& index, int64_t number, Bytes& data) const {
  data.clear();
  // A stream is always a plain object (7.3.8: never inside an object stream).
  const auto found = index.find(number);
  if (found == index.end() || found->second.kind != ObjectKind::Plain) return false;
  IndirectObject object;
  std::string dict, filter;
  Bytes raw;
  // The order of the chain matters, as each step fills what the next one reads: the object, its
  // dictionary, the raw bytes, then the decoded data. Nothing is cached here, so each call reads
  // and decodes again.
  return ReadIndirectObject(*file_, found->second.offset, object) == ObjectRead::Ok &&
         object.number == number && object.generation == found->second.generation && object.isStream &&
         DictBodyAt(object.value, 0, dict) && RawStream(object, dict, index, raw) &&
         DecodeStream(dict, raw, data, filter) == DecodeStatus::Ok;
}

std::shared_ptr<const ObjectStore::Decoded> ObjectStore::DecodeObjectStream(const ObjectIndex& index,
                                                                            int64_t number,
                                                                            std::string& error) const {
  {
    // The lock covers only the lookup. Decoding runs without it, so a slow stream does not hold up
    // other readers, though two threads may decode the same one at once.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto cached = streams_.find(number);
    if (cached != streams_.end()) return cached->second;
  }
  // Set ahead so that the plain failure returns below carry a message; the switch puts a more
  // exact one in its place, and success clears it.
  error = Damaged(kObjectStreamUnreadable);
  // An object stream is itself a plain object (7.5.7: never inside another).
  const auto found = index.find(number);
  if (found == index.end() || found->second.kind != ObjectKind::Plain) return nullptr;
  IndirectObject object;
  std::string dict;
  if (ReadIndirectObject(*file_, found->second.offset, object) != ObjectRead::Ok || object.number != number ||
      object.generation != found->second.generation || !object.isStream ||
      !DictBodyAt(object.value, 0, dict) || DictValue(dict, "Type") != "/ObjStm")
    return nullptr;
  int64_t count = 0, first = 0;
  // Negative values are refused here because both are cast to unsigned further down.
  if (!DictInteger(dict, "N", count) || !DictInteger(dict, "First", first) || count < 0 || first < 0)
    return nullptr;
  Bytes raw, data;
  if (!RawStream(object, dict, index, raw)) return nullptr;
  std::string filter;
  switch (DecodeStream(dict, raw, data, filter)) {
    case DecodeStatus::Ok: break;
    case DecodeStatus::TooLarge: error = kBomb; return nullptr;
    case DecodeStatus::Unsupported: error = Unsupported(filter); return nullptr;
    case DecodeStatus::Corrupt: return nullptr;
  }
  // /Extends only groups streams into collections; every object is found
  // through its own entry, so it is not followed.
  auto decoded = std::make_shared<Decoded>();
  decoded->data.assign(data.begin(), data.end());
  const uint64_t firstOffset = static_cast<uint64_t>(first);
  // Bounds `count` by the room the header has before anything is reserved for it: a /First of 10
  // allows at most 6 objects, however large /N claims to be.
  if (firstOffset > decoded->data.size() || static_cast<uint64_t>(count) > firstOffset / 2 + 1)
    return nullptr;
  // The header ends at /First, so a count that is too high fails there instead of reading object
  // data as number pairs.
  const std::string_view header = std::string_view(decoded->data).substr(0, firstOffset);
  if (!ReadStreamHeader(header, count, firstOffset, decoded->data.size(), decoded->objects)) return nullptr;
  error.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  // The cache is emptied as a whole, not entry by entry: with 60 MiB held, a 10 MiB stream clears
  // it and leaves 10. Callers still using a dropped stream keep it alive through their shared_ptr.
  // A stream above the bound by itself is still stored.
  if (cachedBytes_ + decoded->data.size() > kCacheBytes) {
    streams_.clear();
    cachedBytes_ = 0;
  }
  cachedBytes_ += decoded->data.size();
  streams_[number] = decoded;
  return decoded;
}

bool ObjectStore::Text(const ObjectIndex& index, int64_t number, std::string& text,
                       std::string& error) const {
  error.clear();
  const auto found = index.find(number);
  // The error stays empty here, which is how a caller tells an absent object from a damaged one.
  if (found == index.end()) return false;
  const ObjectLocation& location = found->second;
  if (location.kind == ObjectKind::Plain) return PlainText(number, location, text, error);
  const auto stream = DecodeObjectStream(index, location.stream, error);
  if (stream == nullptr) return false;
  // The entry's index is a hint: writers of updates get it wrong, and
  // readers then find the object by its number in the stream's header.
  const auto& objects = stream->objects;
  size_t at = static_cast<size_t>(location.index);
  // The sign is tested on the original index, since the cast has already made a negative one huge.
  // If the entry says 3 but the object is listed at 5, the search from 0 finds it there.
  if (location.index < 0 || at >= objects.size() || objects[at].first != number) {
    at = 0;
    while (at < objects.size() && objects[at].first != number) ++at;
    if (at == objects.size()) {
      error = Damaged(kObjectMissing);
      return false;
    }
  }
  const std::string_view data = stream->data;
  const size_t start = SkipSpace(data, static_cast<size_t>(objects[at].second));
  const size_t end = SkipValue(data, start);
  // Only white space after the offset, or no value that can be skipped, counts as damage.
  if (start >= data.size() || end <= start) {
    error = Damaged(kObjectStreamUnreadable);
    return false;
  }
  // No string decryption here, unlike in PlainText: RawStream decrypted the containing stream as a
  // whole, and a second pass would garble the strings. The copy also lets the text outlive the
  // cached stream.
  text.assign(data.substr(start, end - start));
  return true;
}
