// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/xref.h"

#include <algorithm>
#include <set>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/pdf_objects.h"
#include "pdf/sign/reader_messages.h"
#include "pdf/sign/stream_decode.h"

namespace {

using namespace reader_text;

// Free entries are listed too, with `inUse` false, because a free entry must hide an older one in
// use. The location counts only when `inUse` is true.
struct Entry {
  bool inUse = false;
  ObjectLocation location;
};
using Entries = std::vector<std::pair<int64_t, Entry>>;

constexpr size_t kFirstWindow = 64u << 10;
// A table of every allowed object (20 bytes an entry) and its trailer.
constexpr uint64_t kMaxTableText = 20 * uint64_t{kMaxObjectNumber + 1} + (64u << 10);
// ISO 32000-1 7.5.8.2: a /W field is at most a few bytes; 8 holds any offset.
constexpr int64_t kMaxFieldWidth = 8;
constexpr int64_t kMaxGeneration = 65535;
// Where an entry with a negative offset points: outside every file.
constexpr uint64_t kNoOffset = ~uint64_t{0};

enum class Parse { Done, Failed, More };

// Integers of a direct array value "[a b c ...]".
bool ReadIntegerArray(std::string_view value, std::vector<int64_t>& out) {
  // A missing key (empty value) and a reference such as "5 0 R" both fail here, having no
  // brackets. Numbers are appended, so `out` must come in empty.
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') return false;
  const std::string_view inner = value.substr(1, value.size() - 2);
  size_t pos = 0;
  while (SkipSpace(inner, pos) < inner.size()) {
    int64_t number = 0;
    if (!ScanInteger(inner, pos, number)) return false;
    out.push_back(number);
  }
  return true;
}

// The entries of a classic table and its trailer body, from the text at the
// section's offset. More: the window ended before the trailer did.
Parse ParseTable(std::string_view text, bool wholeRest, Entries& entries, std::string& trailer,
                 std::string& error) {
  size_t p = SkipSpace(text, 0);
  if (!StartsWithAt(text, p, "xref")) return Parse::Failed;
  const size_t keyword = text.find("trailer", p + 4);
  if (keyword == std::string_view::npos) return wholeRest ? Parse::Failed : Parse::More;
  const size_t open = SkipSpace(text, keyword + 7);
  if (SkipValue(text, open) >= text.size() && !wholeRest) return Parse::More;
  if (!DictBodyAt(text, open, trailer)) return Parse::Failed;
  const std::string_view table = text.substr(0, keyword);
  p += 4;
  while ((p = SkipSpace(table, p)) < table.size()) {
    int64_t first = 0, count = 0;
    if (!ScanInteger(table, p, first) || !ScanInteger(table, p, count) || first < 0 || count < 0)
      return Parse::Failed;
    if (first > kMaxObjectNumber || count > kMaxObjectNumber + 1 - first) {
      error = kTooManyObjects;
      return Parse::Failed;
    }
    for (int64_t i = 0; i < count; ++i) {
      int64_t offset = 0, generation = 0;
      if (!ScanInteger(table, p, offset) || !ScanInteger(table, p, generation)) return Parse::Failed;
      p = SkipPdfSpaceOnly(table, p);
      if (p >= table.size() || (table[p] != 'n' && table[p] != 'f')) return Parse::Failed;
      Entry entry;
      entry.inUse = table[p++] == 'n';
      if (entry.inUse) {
        if (generation < 0 || generation > kMaxGeneration) return Parse::Failed;
        // An offset outside the file is kept: the loader decides whether
        // anything needs the object (writers leave entries of unused objects
        // at 0 or beyond the end).
        entry.location.offset = offset < 0 ? kNoOffset : static_cast<uint64_t>(offset);
        entry.location.generation = generation;
      }
      entries.emplace_back(first + i, entry);
    }
  }
  return Parse::Done;
}

bool ReadTableSection(const SourceFile& file, uint64_t offset, Entries& entries, std::string& trailer,
                      std::string& error) {
  const uint64_t rest = file.Size() - offset;
  uint64_t window = kFirstWindow;
  while (true) {
    const std::string text = ReadSourceText(file, offset, static_cast<size_t>(std::min(window, rest)));
    entries.clear();
    const Parse parse = ParseTable(text, window >= rest, entries, trailer, error);
    if (parse != Parse::More) return parse == Parse::Done;
    if (window >= kMaxTableText) return false;
    window = std::min(window * 4, kMaxTableText);
  }
}

// Bytes 01 02 give 258. Width 0 gives 0, the default for an omitted second or third field. The
// value fits because widths above kMaxFieldWidth are refused beforehand.
uint64_t BigEndian(const uint8_t* data, int64_t width) {
  uint64_t value = 0;
  for (int64_t i = 0; i < width; ++i) value = (value << 8) | data[i];
  return value;
}

// The rows of a decoded cross-reference stream (ISO 32000-1 Table 18).
bool StreamEntries(std::string_view dict, std::span<const uint8_t> data, Entries& entries,
                   std::string& error) {
  int64_t size = 0;
  if (!DictInteger(dict, "Size", size) || size < 0) return false;
  if (size > kMaxObjectNumber + 1) {
    error = kTooManyObjects;
    return false;
  }
  std::vector<int64_t> w, index;
  if (!ReadIntegerArray(DictValue(dict, "W"), w) || w.size() != 3) return false;
  for (int64_t width : w)
    if (width < 0 || width > kMaxFieldWidth) return false;
  if (DictValue(dict, "Index").empty())
    index = {0, size};
  else if (!ReadIntegerArray(DictValue(dict, "Index"), index) || index.size() % 2 != 0)
    return false;
  const uint64_t rowWidth = static_cast<uint64_t>(w[0] + w[1] + w[2]);
  if (rowWidth == 0) return false;
  uint64_t row = 0;
  const uint64_t rows = data.size() / rowWidth;
  for (size_t pair = 0; pair < index.size(); pair += 2) {
    const int64_t first = index[pair], count = index[pair + 1];
    if (first < 0 || count < 0) return false;
    if (first > kMaxObjectNumber || count > kMaxObjectNumber + 1 - first) {
      error = kTooManyObjects;
      return false;
    }
    if (static_cast<uint64_t>(count) > rows - row) return false;  // data ends too soon
    for (int64_t i = 0; i < count; ++i, ++row) {
      const uint8_t* at = data.data() + row * rowWidth;
      const uint64_t type = w[0] == 0 ? 1 : BigEndian(at, w[0]);
      const uint64_t second = BigEndian(at + w[0], w[1]);
      const uint64_t third = BigEndian(at + w[0] + w[1], w[2]);
      Entry entry;
      if (type == 1) {
        if (third > static_cast<uint64_t>(kMaxGeneration)) return false;
        entry.inUse = true;
        entry.location.offset = second;
        entry.location.generation = static_cast<int64_t>(third);
      } else if (type == 2) {
        // A stream number no object can have (0, or past the limit) is kept
        // like an offset outside the file: the loader drops the entry when
        // nothing refers to its object. The index is only a hint.
        entry.inUse = true;
        entry.location.kind = ObjectKind::Compressed;
        entry.location.stream = static_cast<int64_t>(std::min<uint64_t>(second, kMaxObjectNumber + 1));
        entry.location.index = static_cast<int64_t>(std::min<uint64_t>(third, kMaxObjectNumber));
      }
      // Type 0 is free; other types stand for the null object (7.5.8.3).
      entries.emplace_back(first + i, entry);
    }
  }
  return true;
}

// The cross-reference stream object at `offset`: its dictionary body and
// entries. `isStream` is false when no such object is there at all.
bool ReadStreamSection(const SourceFile& file, uint64_t offset, std::string& dict, Entries& entries,
                       std::string& error, bool& isStream) {
  isStream = false;
  IndirectObject object;
  if (ReadIndirectObject(file, offset, object) != ObjectRead::Ok || !object.isStream ||
      !DictBodyAt(object.value, 0, dict) || DictValue(dict, "Type") != "/XRef")
    return false;
  isStream = true;
  int64_t length = -1;
  if (!DictInteger(dict, "Length", length)) length = -1;
  Bytes raw, data;
  if (!ReadStreamData(file, object, length, raw)) return false;
  std::string filter;
  switch (DecodeStream(dict, raw, data, filter)) {
    case DecodeStatus::Ok: break;
    case DecodeStatus::TooLarge: error = kBomb; return false;
    case DecodeStatus::Unsupported: error = Unsupported(filter); return false;
    case DecodeStatus::Corrupt: return false;
  }
  return StreamEntries(dict, data, entries, error);
}

// A hybrid section: the table's entries in use win; the stream adds the
// objects the table leaves free or out (ISO 32000-1 7.5.8.4).
void MergeHybrid(Entries& table, const Entries& stream) {
  std::map<int64_t, size_t> position;
  // `emplace` keeps the first position of a repeated number, in line with ReadXrefChain, where the
  // first entry wins.
  for (size_t i = 0; i < table.size(); ++i) position.emplace(table[i].first, i);
  for (const auto& [number, entry] : stream) {
    const auto found = position.find(number);
    if (found == position.end()) {
      position.emplace(number, table.size());
      table.emplace_back(number, entry);
    } else if (!table[found->second].second.inUse && entry.inUse) {
      // If the table lists object 7 as free and the stream places it in an object stream, the
      // stream's location is taken. An entry in use in the table is left as it is.
      table[found->second].second = entry;
    }
  }
}

bool OffsetValue(std::string_view trailer, std::string_view key, uint64_t fileSize, uint64_t& offset,
                 std::string& error) {
  int64_t value = 0;
  if (!DictInteger(trailer, key, value)) return error = Damaged(kXrefUnreadable), false;
  if (value <= 0 || static_cast<uint64_t>(value) >= fileSize) return error = Damaged(kXrefOutside), false;
  offset = static_cast<uint64_t>(value);
  return true;
}

// One section at `offset`, hybrid streams included.
bool ReadSection(const SourceFile& file, uint64_t offset, bool newest, XrefSection& section, Entries& entries,
                 std::string& error) {
  section.offset = offset;
  const std::string head = ReadSourceText(file, offset, 64);
  const bool table = StartsWithAt(head, SkipSpace(head, 0), "xref");
  auto unreadable = [&] {
    if (error.empty()) error = newest ? std::string(kNoTrailer) : Damaged(kXrefUnreadable);
    return false;
  };
  if (!table) {
    bool isStream = false;
    section.form = XrefForm::Stream;
    if (!ReadStreamSection(file, offset, section.trailer, entries, error, isStream)) return unreadable();
    return true;
  }
  section.form = XrefForm::Table;
  if (!ReadTableSection(file, offset, entries, section.trailer, error)) return unreadable();
  if (DictValue(section.trailer, "XRefStm").empty()) return true;
  uint64_t streamOffset = 0;
  if (!OffsetValue(section.trailer, "XRefStm", file.Size(), streamOffset, error)) return false;
  std::string dict;
  Entries stream;
  bool isStream = false;
  if (!ReadStreamSection(file, streamOffset, dict, stream, error, isStream)) {
    if (error.empty()) error = Damaged(kXrefUnreadable);
    return false;
  }
  MergeHybrid(entries, stream);
  section.form = XrefForm::Hybrid;
  return true;
}

}  // namespace

bool ReadXrefChain(const SourceFile& file, uint64_t startxref, XrefChain& out, std::string& error) {
  out = XrefChain{};
  error.clear();
  std::set<uint64_t> visited;
  std::unordered_set<int64_t> seen;  // numbers already decided by a newer section
  uint64_t offset = startxref;
  while (true) {
    if (!visited.insert(offset).second) return error = Damaged(kXrefLoop), false;
    XrefSection section;
    Entries entries;
    if (!ReadSection(file, offset, out.sections.empty(), section, entries, error)) return false;
    for (const auto& [number, entry] : entries) {
      if (number == 0 || !seen.insert(number).second) continue;
      if (entry.inUse) out.index.emplace(number, entry.location);
    }
    const bool hasPrev = !DictValue(section.trailer, "Prev").empty();
    out.sections.push_back(std::move(section));
    if (!hasPrev) return true;
    if (!OffsetValue(out.sections.back().trailer, "Prev", file.Size(), offset, error)) return false;
  }
}
