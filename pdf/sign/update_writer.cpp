// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/update_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <map>

#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/sign/texts.h"

namespace {

// Cross-reference entries (ISO 32000-1 7.5.4): ten-digit offset, five-digit
// generation, keyword, and a two-byte end of line (here " \n"), 20 bytes.
constexpr int kXrefOffsetDigits = 10;
constexpr int kXrefGenerationDigits = 5;
// The highest generation the format allows. The head of the free list carries it, and a number
// that reaches it is not used again.
constexpr int64_t kXrefFreeGeneration = 65535;
// The source is hashed in pieces of 4 MiB, so it need not be in memory whole.
constexpr size_t kHashChunk = 4u << 20;
// The /ID's second element: this many leading bytes of SHA-256 of the source.
constexpr size_t kIdBytes = 16;
// SigFlags SignaturesExist (1) | AppendOnly (2) (ISO 32000-1 12.7.2, Table 219).
constexpr const char* kSigFlags = "3";
// Both defaults begin with a space because UpdateAcroForm appends them directly to the dictionary
// text. The /Helv named here is the font that the second one defines.
constexpr const char* kDefaultDa = " /DA (0 0 0 rg /Helv 0 Tf)";
constexpr const char* kDefaultDr =
    " /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

std::string Reference(int64_t number) { return FormatInteger(number) + " 0 R"; }

bool HasKey(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  return FindKey(body, key, start, end);
}

// The generation of an existing object's header, 0 when it cannot be read.
int64_t GenerationOf(const SourcePdf& source, int64_t number) {
  int64_t generation = 0;
  if (!ReadObjectGeneration(source, number, generation)) return 0;
  return generation;
}

// The contents of the array object that a reference value names, when it is one.
bool ReferencedArray(std::string_view value, const SourcePdf& source, std::string& content) {
  int64_t number = 0, generation = 0;
  char letter = 0;
  if (ScanReference(value, 0, number, generation, letter) != 3) return false;
  if (letter != 'R' || number < 1 || generation != 0) return false;
  return ReadObjectArray(source, number, content);
}

// The hexadecimal text of the first /ID element as the source writes it.
std::string HexIdElement(std::string_view value) {
  // The digits are returned as written, without decoding: "[<AB> <CD>]" gives "AB". Without a pair
  // of angle brackets the result is empty, and FinishUpdate then uses its own identifier.
  const size_t open = value.find('<');
  if (open == std::string_view::npos) return {};
  const size_t close = value.find('>', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(value.substr(open + 1, close - open - 1));
}

// Sorts a copy, so the writer keeps its entries in the order of appending. Both forms of
// cross-reference data need ascending numbers to merge in the freed ones.
std::vector<XrefEntry> SortedEntries(const UpdateWriter& writer) {
  std::vector<XrefEntry> sorted = writer.entries;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const XrefEntry& a, const XrefEntry& b) { return a.number < b.number; });
  return sorted;
}

// The source's dropped entries as free ones, chained from the head (ISO
// 32000-1 7.5.4): number -> (next free number, generation for reuse).
std::map<int64_t, std::pair<int64_t, int64_t>> FreedEntries(const SourcePdf& source) {
  std::map<int64_t, std::pair<int64_t, int64_t>> freed;
  for (auto at = source.droppedEntries.begin(); at != source.droppedEntries.end(); ++at) {
    const auto next = std::next(at);
    // Each freed number points to the one after it, and the last points back to 0. With 5
    // (generation 0) and 9 (generation 2) dropped, 5 becomes (9, 1) and 9 becomes (0, 3). The
    // generation rises by one so that old references to the number do not match a new object, and
    // it stops at the maximum.
    freed[at->first] = {next == source.droppedEntries.end() ? 0 : next->first,
                        std::min<int64_t>(at->second + 1, kXrefFreeGeneration)};
  }
  return freed;
}

// Without freed numbers the head of the list points to itself, which marks the list as empty.
int64_t FirstFree(const SourcePdf& source) {
  return source.droppedEntries.empty() ? 0 : source.droppedEntries.begin()->first;
}

// Writes the classic table by merging two ascending lists, the written objects and the freed
// numbers. Each number gets a subsection of its own, "12 1" for object 12, so gaps between numbers
// need no special handling.
void AppendXrefSection(UpdateWriter& writer, const SourcePdf& source) {
  const std::vector<XrefEntry> sorted = SortedEntries(writer);
  const auto freed = FreedEntries(source);
  writer.text += "xref\n0 1\n";
  writer.text += FormatPadded(static_cast<uint64_t>(FirstFree(source)), kXrefOffsetDigits) + " 65535 f \n";
  auto line = [&](int64_t number, uint64_t field, int64_t generation, char kind) {
    writer.text += FormatInteger(number) + " 1\n";
    writer.text += FormatPadded(field, kXrefOffsetDigits) + " " +
                   FormatPadded(static_cast<uint64_t>(generation), kXrefGenerationDigits) + " " + kind +
                   " \n";
  };
  auto free = freed.begin();
  for (const XrefEntry& entry : sorted) {
    for (; free != freed.end() && free->first < entry.number; ++free)
      line(free->first, static_cast<uint64_t>(free->second.first), free->second.second, 'f');
    // Offsets in the file count from the PDF header, not from the first byte: with the header at
    // 10, an object at 1010 is listed as 0000001000.
    line(entry.number, entry.offset - writer.headerOffset, entry.generation, 'n');
  }
  for (; free != freed.end(); ++free)
    line(free->first, static_cast<uint64_t>(free->second.first), free->second.second, 'f');
}

// Writes exactly `width` bytes, highest first: 0x1234 in three bytes is 00 12 34. Higher bits that
// do not fit are dropped, so the caller must choose a sufficient width.
void AppendBigEndian(std::string& out, uint64_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The cross-reference stream (ISO 32000-1 7.5.8) of the update, listing itself
// too, uncompressed; `dictionary` holds the trailer entries. Returns its offset.
uint64_t AppendXrefStream(UpdateWriter& writer, const SourcePdf& source, int64_t number,
                          const std::string& dictionary) {
  const uint64_t offset = writer.baseLength + writer.text.size();
  // The stream has to be in the list before the sort, and its offset must be taken before its
  // header is added to the text.
  writer.entries.push_back({number, offset, 0});
  const std::vector<XrefEntry> sorted = SortedEntries(writer);
  const auto freed = FreedEntries(source);
  // The middle column holds offsets and next free numbers, so it must fit the larger of the two.
  // This stream starts after all text so far, which makes its offset the greatest. A largest value
  // of 70,000 needs three bytes, since two reach only 65,535. Stopping at 8 keeps the shift below
  // 64 bits.
  uint64_t largest = offset - writer.headerOffset;
  if (!freed.empty()) largest = std::max(largest, static_cast<uint64_t>(freed.rbegin()->first));
  int width = 1;
  while (width < 8 && (largest >> (8 * width)) != 0) ++width;
  // Type, offset (or next free number), generation; the free-list head first.
  std::string data;
  // Each row in `data` belongs to a pair of first number and count in `index`, so both must grow
  // in the same order. This pair stands for object 0.
  std::string index = "0 1";
  auto row = [&](int type, uint64_t field, int64_t generation) {
    AppendBigEndian(data, static_cast<uint64_t>(type), 1);
    AppendBigEndian(data, field, width);
    AppendBigEndian(data, static_cast<uint64_t>(generation), 2);
  };
  row(0, static_cast<uint64_t>(FirstFree(source)), kXrefFreeGeneration);
  auto free = freed.begin();
  // Writes the freed numbers below the bound and remembers where it stopped, so successive calls
  // continue along the list.
  auto freeRows = [&](int64_t below) {
    for (; free != freed.end() && free->first < below; ++free) {
      row(0, static_cast<uint64_t>(free->second.first), free->second.second);
      index += " " + FormatInteger(free->first) + " 1";
    }
  };
  for (const XrefEntry& entry : sorted) {
    freeRows(entry.number);
    row(1, entry.offset - writer.headerOffset, entry.generation);
    index += " " + FormatInteger(entry.number) + " 1";
  }
  // A bound above the highest object number lets through the freed numbers that follow the last
  // written object.
  freeRows(kMaxObjectNumber + 1);
  // Written here and not through AppendObject, which would encrypt the body: a cross-reference
  // stream has to be readable before any key is known.
  writer.text += ObjectHeader(number);
  writer.text += "<< /Type /XRef" + dictionary + " /W [1 " + FormatInteger(width) + " 2] /Index [" + index +
                 "] /Length " + FormatInteger(static_cast<int64_t>(data.size())) + " >>\nstream\n";
  writer.text += data;
  writer.text += "\nendstream\nendobj\n";
  return offset;
}

// These keys are either written anew by FinishUpdate or describe the old cross-reference stream.
// Carried over, they would appear twice or give the new stream wrong properties.
bool IsRewrittenTrailerKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      "Size", "Root", "Prev", "ID", "XRefStm",
      // A cross-reference stream's own keys (ISO 32000-1 Tables 5 and 17).
      "Type", "W", "Index", "Length", "Filter", "DecodeParms", "F", "FFilter", "FDecodeParms", "DL"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

}  // namespace

// Walks the keys at the top level of the trailer. SkipValue steps over each value, so names inside
// nested dictionaries are not taken for keys. Each kept entry begins with a space and can be
// appended directly: "/Size 20 /Extra 7" gives " /Extra 7".
std::string CarriedTrailerEntries(std::string_view trailer) {
  std::string carried;
  size_t p = 0;
  while ((p = SkipSpace(trailer, p)) < trailer.size()) {
    if (trailer[p] != '/') {
      const size_t next = SkipValue(trailer, p);
      // Moves on by at least one character, so malformed text cannot hold the loop in place.
      p = next > p ? next : p + 1;
      continue;
    }
    size_t nameEnd = p + 1;
    while (nameEnd < trailer.size() && !IsPdfSpace(static_cast<uint8_t>(trailer[nameEnd])) &&
           !IsDelimiter(static_cast<uint8_t>(trailer[nameEnd])))
      ++nameEnd;
    const std::string_view key = trailer.substr(p + 1, nameEnd - p - 1);
    const size_t valueEnd = SkipValue(trailer, nameEnd);
    const std::string_view value = TrimSpace(trailer.substr(nameEnd, valueEnd - nameEnd));
    if (!key.empty() && !value.empty() && !IsRewrittenTrailerKey(key))
      carried += " /" + std::string(key) + " " + std::string(value);
    p = valueEnd > p ? valueEnd : p + 1;
  }
  return carried;
}

std::span<const uint8_t> UpdateWriter::bytes() const {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The declared size can be lower than the numbers really in use: with /Size 20 and an object 25,
// the first free number is 26.
int64_t FirstFreeNumber(const SourcePdf& source) {
  return std::max(source.declaredSize, source.maxObject + 1);
}

// Hands out consecutive numbers before anything is written, so objects can refer to each other in
// any order. From 20, with no form, two stamped pages, a visible stamp and no extras: form 20,
// field 21, widgets 22 and 23, font 24, appearance 25, signature 26, and 27 for a cross-reference
// stream.
ObjectNumbers AllocateObjectNumbers(const SourcePdf& source, size_t stampedPages, bool visible,
                                    size_t extraStampObjects, int64_t firstFree) {
  ObjectNumbers numbers;
  // `firstFree` can only raise the start, so numbers the source uses are never given out.
  int64_t next = std::max(FirstFreeNumber(source), firstFree);
  switch (source.acroKind) {
    case AcroFormKind::Indirect: numbers.acroForm = source.acroObject; break;
    // The form lives inside the catalog and has no object of its own; UpdateAcroForm rewrites the
    // catalog instead.
    case AcroFormKind::Inline: numbers.acroForm = -1; break;
    case AcroFormKind::None: numbers.acroForm = next++; break;
  }
  numbers.field = next++;
  // With fewer than two stamped pages the list of widgets stays empty.
  if (stampedPages >= 2)
    for (size_t i = 0; i < stampedPages; ++i) numbers.widgets.push_back(next++);
  if (visible) {
    numbers.font = next++;
    numbers.appearance = next++;
    // The extra objects take the numbers right after the appearance; they are reserved here but
    // not recorded.
    next += static_cast<int64_t>(extraStampObjects);
  }
  // Has to stay after the numbers above: FinishUpdate derives /Size from this one and the
  // stream's, taking them for the highest.
  numbers.signature = next++;
  // The update keeps the form of the source's newest section. A positive number here is what makes
  // FinishUpdate write a stream and not a table.
  if (source.newestForm() == XrefForm::Stream) numbers.xrefStream = next;
  return numbers;
}

UpdateWriter BeginUpdate(const SourcePdf& source) {
  UpdateWriter writer;
  writer.baseLength = source.size();
  writer.headerOffset = source.headerOffset;
  writer.crypt = source.crypt;
  // Keeps the first appended header off the source's last line.
  uint8_t last = '\n';
  // The added line break is part of the text, so it counts in every later offset.
  if (writer.baseLength > 0 && source.file->Read(writer.baseLength - 1, {&last, 1}) && last != '\r' &&
      last != '\n')
    writer.text = "\n";
  return writer;
}

std::string ObjectHeader(int64_t number, int64_t generation) {
  return FormatInteger(number) + " " + FormatInteger(generation) + " obj\n";
}

// The offset is the source's length plus the text so far, taken before the header is added,
// because cross-reference entries point to the header. `positions` is handed on only when the body
// is encrypted; otherwise the body goes in unchanged and the vector is left alone.
uint64_t AppendObject(UpdateWriter& writer, int64_t number, std::string_view body, int64_t generation,
                      std::vector<size_t>* positions) {
  const uint64_t offset = writer.baseLength + writer.text.size();
  writer.entries.push_back({number, offset, generation});
  writer.text += ObjectHeader(number, generation);
  if (writer.crypt)
    writer.text += EncryptObjectBody(*writer.crypt, number, generation, body, positions);
  else
    writer.text += body;
  writer.text += "\nendobj\n";
  return offset;
}

std::string WrapDict(std::string_view body) {
  if (body.empty()) return "<< >>";
  // A body that already has its opening brackets passes unchanged, so wrapping twice does no harm.
  if (body.starts_with("<<")) return std::string(body);
  return "<<" + std::string(body) + ">>";
}

// Adds to an array whatever shape the key's value has. A missing key gets a new array, a direct
// array gains an element before its closing bracket, and any other value becomes the first element
// of a new array. Adding 9 to "[5 0 R]" gives "[5 0 R 9 0 R ]".
std::string AddReference(std::string_view body, std::string_view key, int64_t number,
                         const SourcePdf& source) {
  const std::string r = Reference(number);
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return std::string(body) + " /" + std::string(key) + " [ " + r + " ]";
  const std::string before(body.substr(0, start));
  const std::string after(body.substr(end));
  const std::string_view value = TrimSpace(body.substr(start, end - start));
  if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
    return before + " " + std::string(value.substr(0, value.size() - 1)) + " " + r + " ]" + after;
  std::string array;
  // The contents of a referenced array are copied into this dictionary and the array object itself
  // is not rewritten, so anything else that refers to it does not see the addition.
  if (ReferencedArray(value, source, array)) {
    const std::string_view content = TrimSpace(array);
    if (content.empty()) return before + " [ " + r + " ]" + after;
    return before + " [ " + std::string(content) + " " + r + " ]" + after;
  }
  return before + " [ " + std::string(value) + " " + r + " ]" + after;
}

// Replaces the value where it stands, or appends the key when it is absent. The added space keeps
// the value apart from the name before it.
std::string SetKey(std::string_view body, std::string_view key, std::string_view value) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end))
    return std::string(body) + " /" + std::string(key) + " " + std::string(value);
  return std::string(body.substr(0, start)) + " " + std::string(value) + std::string(body.substr(end));
}

void AddPageAnnotation(UpdateWriter& writer, const SourcePdf& source, int64_t page, int64_t annotation,
                       std::string_view fallbackBody) {
  // Each call starts from the page as the source has it. Two calls for one page would give two
  // versions, the second without the first annotation; several annotations for a page must go
  // together to AddPageAnnotations.
  AddPageAnnotations(writer, source, page, {annotation}, fallbackBody);
}

void AddPageAnnotations(UpdateWriter& writer, const SourcePdf& source, int64_t page,
                        const std::vector<int64_t>& annotations, std::string_view fallbackBody) {
  std::string body;
  if (!ReadObjectDict(source, page, body)) body = fallbackBody;
  // Each pass works on the result of the one before, so the annotations add up and the page is
  // written once.
  for (int64_t annotation : annotations) body = AddReference(body, "Annots", annotation, source);
  // The page keeps its number and generation, because existing references to it carry both.
  AppendObject(writer, page, WrapDict(body), GenerationOf(source, page));
}

// Adds the signature field to the form, then rewrites as few objects as the form's place in the
// source allows. The changes are made on the dictionary text before the choice of object, so they
// are the same for all three kinds.
void UpdateAcroForm(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers) {
  std::string form = source.acroKind == AcroFormKind::None ? std::string() : source.acroForm;
  form = AddReference(form, "Fields", numbers.field, source);
  form = SetKey(form, "SigFlags", kSigFlags);
  size_t start = 0, end = 0;
  // With this flag on, readers redraw the fields themselves. It is turned off only when no widget
  // depends on that. `widgetsDrawn` is asked first because the other test may read every object of
  // the source.
  if (FindKey(form, "NeedAppearances", start, end) &&
      TrimSpace(std::string_view(form).substr(start, end - start)) == "true" &&
      (writer.widgetsDrawn || EveryWidgetHasAppearance(source)))
    form = SetKey(form, "NeedAppearances", "false");
  // A default is added only when the key is absent, so the document's own choices stay.
  if (!HasKey(form, "DA")) form += kDefaultDa;
  if (!HasKey(form, "DR")) form += kDefaultDr;
  const int64_t catalogGeneration = GenerationOf(source, source.rootObject);
  switch (source.acroKind) {
    case AcroFormKind::Inline: {
      // The form is written into the catalog, so the catalog is the only object replaced.
      const std::string catalog = SetKey(source.catalog, "AcroForm", WrapDict(form));
      AppendObject(writer, source.rootObject, WrapDict(catalog), catalogGeneration);
      break;
    }
    case AcroFormKind::None: {
      // A new form needs two objects: the catalog that points to it and the form itself.
      const std::string catalog = SetKey(source.catalog, "AcroForm", Reference(numbers.acroForm));
      AppendObject(writer, source.rootObject, WrapDict(catalog), catalogGeneration);
      AppendObject(writer, numbers.acroForm, WrapDict(form));
      break;
    }
    case AcroFormKind::Indirect:
      // The catalog already refers to this number, so replacing the form is enough.
      AppendObject(writer, numbers.acroForm, WrapDict(form), GenerationOf(source, numbers.acroForm));
      break;
  }
}

namespace {

// Only marked-content brackets, their tags and graphics-state saves.
bool DrawsNothing(const Bytes& content) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  for (size_t at = SkipSpace(text, 0); at < text.size(); at = SkipSpace(text, at)) {
    size_t end = at;
    while (end < text.size() && !IsPdfSpace(static_cast<uint8_t>(text[end])) && text[end] != '%') ++end;
    const std::string_view token = text.substr(at, end - at);
    // "/Tx BMC q Q EMC" passes whole, while "/Tx BMC BT" fails at BT. Any name counts as a tag. An
    // empty token, found at a '%', fails as well, so each pass that goes on has moved forward.
    // Empty content draws nothing.
    if (token != "BMC" && token != "EMC" && token != "q" && token != "Q" &&
        !(token.size() > 1 && token[0] == '/'))
      return false;
    at = end;
  }
  return true;
}

}  // namespace

bool WidgetHasAppearance(const SourcePdf& source, std::string_view body) {
  size_t start = 0, end = 0;
  std::string appearance;
  if (!FindKey(body, "AP", start, end)) return false;
  const std::string_view value = TrimSpace(body.substr(start, end - start));
  int64_t apObject = 0;
  // /AP may be a dictionary in place or a reference to one; in both cases `appearance` receives
  // the text between the brackets.
  if (value.starts_with("<<") && value.ends_with(">>") && value.size() >= 4) {
    appearance = std::string(value.substr(2, value.size() - 4));
  } else if (!GetReference(body, "AP", apObject) || !ReadObjectDict(source, apObject, appearance)) {
    return false;
  }
  if (!FindKey(appearance, "N", start, end)) return false;
  // Office suites give text fields a placeholder "/Tx BMC EMC" and leave the
  // drawing of the value to the reader: that is no appearance.
  int64_t normal = 0;
  Bytes content;
  // Only a referenced stream that can be read and draws nothing counts as missing. A dictionary of
  // states under /N, as check boxes have, or a stream that cannot be read counts as an appearance.
  return !(GetReference(appearance, "N", normal) && ReadObjectStream(source, normal, content) &&
           DrawsNothing(content));
}

bool EveryWidgetHasAppearance(const SourcePdf& source) {
  std::string body;
  // Goes through all indexed objects, not the page tree, and stops at the first widget without an
  // appearance. Objects that are no dictionary are passed over, and a document without widgets
  // gives true.
  for (const auto& [number, offset] : source.index) {
    if (!ReadObjectDict(source, number, body)) continue;
    size_t start = 0, end = 0;
    if (!FindKey(body, "Subtype", start, end) ||
        TrimSpace(std::string_view(body).substr(start, end - start)) != "/Widget")
      continue;
    if (!WidgetHasAppearance(source, body)) return false;
  }
  return true;
}

std::string FirstIdElement(std::string_view trailer) {
  size_t start = 0, end = 0;
  if (!FindKey(trailer, "ID", start, end)) return {};
  const std::string_view value = TrimSpace(trailer.substr(start, end - start));
  // Some producers write the identifiers as literal strings; their bytes, not
  // their text, become the hexadecimal element.
  const size_t first = value.starts_with("[") ? SkipSpace(value, 1) : value.size();
  if (first < value.size() && value[first] == '(') {
    const size_t close = SkipValue(value, first);
    // The shortest literal is "()", so the length taken below cannot go under zero. A string left
    // open gives no identifier.
    if (close < first + 2 || value[close - 1] != ')') return {};
    // Escapes are decoded first, so the hexadecimal text stands for the real bytes: "(ab)" becomes
    // 6162.
    const std::string bytes = PdfDecodeLiteral(value.substr(first + 1, close - first - 2));
    return HexEncode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return HexIdElement(value);
}

void FinishUpdate(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers) {
  Sha256Context context;
  Sha256Init(context);
  Bytes chunk(kHashChunk);
  // Only the last piece can be shorter than the chunk, so a step of a full chunk ends the loop
  // correctly.
  for (uint64_t done = 0; done < source.size(); done += chunk.size()) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(chunk.size(), source.size() - done));
    if (!source.file->Read(done, std::span<uint8_t>(chunk.data(), piece))) break;
    Sha256Update(context, chunk.data(), piece);
  }
  FinishUpdate(writer, source, numbers, Sha256Finish(context));
}

// Must be the last call on the writer: it fixes the offsets and lists the objects appended so far,
// and an object added later would not be found. A caller that already has the digest of the source
// uses this form and avoids reading it again.
void FinishUpdate(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers,
                  std::span<const uint8_t> sourceDigest) {
  // The identifier depends on the source's bytes alone, so signing the same file again gives the
  // same value. Sixteen bytes make 32 hexadecimal digits.
  const std::string second = HexEncode(sourceDigest.data(), std::min(kIdBytes, sourceDigest.size()));
  std::string first = FirstIdElement(source.trailer);
  // A source without a readable identifier gets the same value in both places.
  if (first.empty()) first = second;
  // Numbers were given out in ascending order, so one of these two is the highest. With signature
  // 26 and no stream, /Size is 27.
  const int64_t highest = std::max(numbers.signature, numbers.xrefStream);
  const std::string entries = " /Size " + FormatInteger(highest + 1) + " /Root " +
                              Reference(source.rootObject) + " /Prev " + FormatInteger(source.startxref) +
                              " /ID [<" + first + "> <" + second + ">]" +
                              CarriedTrailerEntries(source.trailer);
  uint64_t xrefOffset = 0;
  if (numbers.xrefStream > 0) {
    xrefOffset = AppendXrefStream(writer, source, numbers.xrefStream, entries);
  } else {
    // The table's offset is that of its "xref" keyword, so it is taken before the section is
    // appended.
    xrefOffset = writer.baseLength + writer.text.size();
    AppendXrefSection(writer, source);
    writer.text += "trailer\n<<" + entries + " >>\n";
  }
  // Counts from the PDF header like the entries themselves.
  writer.text +=
      "startxref\n" + FormatInteger(static_cast<int64_t>(xrefOffset - writer.headerOffset)) + "\n%%EOF\n";
}

bool WriteAllToFd(int fd, std::span<const uint8_t> bytes) {
  // Linux transfers at most about 2 GiB per write(); stay well below.
  constexpr size_t kWriteChunk = 256u << 20;
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t want = std::min(bytes.size() - done, kWriteChunk);
    const ssize_t wrote = ::write(fd, bytes.data() + done, want);
    // A signal interrupted the call before anything was written, so the same piece is tried again.
    if (wrote < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure too; otherwise the loop could run without end.
    if (wrote <= 0) return false;
    // A write may take fewer bytes than asked; the next pass continues from there.
    done += static_cast<size_t>(wrote);
  }
  return true;
}

bool WriteFilePieces(const std::string& path, std::span<const uint8_t> first, std::span<const uint8_t> second,
                     std::string& error) {
  // An existing file loses its contents as soon as this succeeds. The umask narrows the
  // permissions, and the descriptor is not passed on to programs started later.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = sign_text::CannotWrite(path);
    return false;
  }
  const bool written = WriteAllToFd(fd, first) && WriteAllToFd(fd, second);
  // Closing happens even after a failed write, so the descriptor is not left open. Its result
  // counts because some file systems report a write error only at this point. After a failure the
  // incomplete file stays at `path`.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = sign_text::IncompleteWrite(path);
    return false;
  }
  return true;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  // The second piece is empty, and WriteAllToFd succeeds on it without a system call.
  return WriteFilePieces(path, bytes, {}, error);
}
