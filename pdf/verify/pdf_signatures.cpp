// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/pdf_signatures.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "crypto/x509.h"
#include "pdf/sign/encryption.h"
#include "pdf/sign/pdf_objects.h"
#include "pdf/sign/pdf_strings.h"

namespace {

// A signature dictionary read from the file: the window it was found in, its
// body within it, and where the body starts in the file.
struct Located {
  // `body` points into this string, so a Located must stay where it was filled: moving it or
  // reassigning `window` can leave `body` dangling.
  std::string window;
  std::string_view body;
  uint64_t bodyStart = 0;
  int64_t number = 0, generation = 0;  // of the object's header
};

// TooLong means that the header and "<<" were found but the dictionary does not close within
// kMaxObjectText; FindSignatureFields still lists such a signature, while it drops a Missing one.
enum class Locate { Ok, Missing, TooLong };

// The dictionary of the object whose header starts at `offset` ("N G obj <<"),
// read in a window that grows until the dictionary closes inside it (or the
// window holds the rest of the file).
Locate LocateDictionary(const SourceFile& file, uint64_t offset, Located& out) {
  if (offset >= file.Size()) return Locate::Missing;
  // Windows start at 64 KiB and grow fourfold (64, 256, 1024 KiB and so on) up to kMaxObjectText,
  // so a usual dictionary costs one small read. Each round reads again from `offset` and scans
  // from the start.
  for (size_t window = size_t{64} << 10;; window = std::min(window * 4, kMaxObjectText)) {
    out.window = ReadSourceText(file, offset, window);
    const std::string_view text = out.window;
    // Fewer bytes than asked for means the window reached the end of the file, so a larger one
    // would bring nothing new.
    const bool wholeRest = text.size() < window;
    bool found = false, closed = false;
    size_t pos = 0, end = 0;
    int64_t number = 0, generation = 0;
    if (ScanInteger(text, pos, number) && ScanInteger(text, pos, generation)) {
      pos = SkipSpace(text, pos);
      if (text.compare(pos, 3, "obj") == 0) {
        pos = SkipSpace(text, pos + 3);
        if (text.compare(pos, 2, "<<") == 0) {
          end = SkipValue(text, pos);
          found = true;
          // A few bytes of margin: the value's end is the same as in the
          // whole file only when the scan stopped short of the window's end.
          closed = end + 16 < text.size();
        }
      }
    }
    // A header that fails well inside the window fails in the whole file too.
    if (!found && SkipSpace(text, pos) + 32 < text.size()) return Locate::Missing;
    // An open end is accepted only when the window holds the rest of the file. Otherwise the scan
    // is repeated with more text, until the largest window has been tried.
    if (!closed && !wholeRest) {
      if (window >= kMaxObjectText) return found ? Locate::TooLong : Locate::Missing;
      continue;
    }
    // The shortest dictionary, "<<>>", takes four bytes; the check also keeps the length computed
    // below from going under zero.
    if (!found || end < pos + 4 || end > text.size()) return Locate::Missing;
    // A file offset, not a window offset. With the header "12 0 obj <<" at 1000, `pos` is 9 and
    // the body starts at 1011.
    out.bodyStart = offset + pos + 2;
    out.body = text.substr(pos + 2, end - 2 - (pos + 2));
    out.number = number;
    out.generation = generation;
    return Locate::Ok;
  }
}

// A signature dictionary lies in the file as written (never compressed: its
// byte range points into it).
Locate LocatePlain(const SourcePdf& pdf, const SourceFile& file, int64_t number, Located& out) {
  const auto found = pdf.index.find(number);
  // An object held in an object stream has no file offset of its own, so it counts as Missing
  // here.
  if (found == pdf.index.end() || found->second.kind != ObjectKind::Plain) return Locate::Missing;
  // Entries count from the header, the byte range from the start of the file.
  return LocateDictionary(file, found->second.offset + pdf.headerOffset, out);
}

// The value of `key` without surrounding white space, as a view into `body`; empty when the key is
// absent. The result must not outlive the text behind `body`.
std::string_view Value(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return {};
  return TrimSpace(body.substr(start, end - start));
}

// "/Name" -> "Name"; anything else -> "".
std::string NameOf(std::string_view value) {
  if (value.size() < 2 || value[0] != '/') return "";
  return std::string(value.substr(1));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hexadecimal string's content (ISO 32000-1 7.3.4.3): white space ignored,
// a final odd digit counts as followed by 0. False for other bytes.
bool DecodeHexString(std::string_view content, Bytes& out) {
  // "41 5" gives the bytes 0x41 0x50. On false, `out` still holds the bytes decoded before the bad
  // character, so callers must go by the result and not by whether `out` is empty.
  out.clear();
  out.reserve(content.size() / 2);
  // -1 means that no first digit is waiting for its partner.
  int high = -1;
  for (char c : content) {
    if (IsPdfSpace(static_cast<uint8_t>(c))) continue;
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) out.push_back(static_cast<uint8_t>(high * 16));
  return true;
}

// The bytes of a literal or hexadecimal string value.
bool StringBytes(std::string_view value, std::string& out) {
  out.clear();
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
    out = PdfDecodeLiteral(value.substr(1, value.size() - 2));
    return true;
  }
  // A dictionary "<<...>>" also passes this test, but its inner "<" is no hexadecimal digit, so
  // decoding refuses it.
  if (value.size() >= 2 && value.front() == '<' && value.back() == '>') {
    Bytes bytes;
    if (!DecodeHexString(value.substr(1, value.size() - 2), bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
  }
  return false;
}

// An absent key, a value that is no string and an empty string all give "", so the caller cannot
// tell them apart.
std::string TextValue(std::string_view body, std::string_view key) {
  std::string bytes;
  return StringBytes(Value(body, key), bytes) ? PdfTextToUtf8(bytes) : "";
}

// Appends one code point in one to four bytes, by its size: 0xE9 becomes C3 A9, and 0x20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Accepts an array made only of integers, such as "[0 840 960 240]". Neither their count nor their
// signs are checked: "[]" reads as true with no numbers. On false, `out` may hold the numbers
// before the one that failed.
bool ReadByteRange(std::string_view value, std::vector<int64_t>& out) {
  out.clear();
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') return false;
  const std::string_view inside = value.substr(1, value.size() - 2);
  size_t pos = 0;
  int64_t number = 0;
  while (ScanInteger(inside, pos, number)) out.push_back(number);
  // Scanning stops at the first thing that is no integer; only white space may be left there.
  return SkipSpace(inside, pos) == inside.size();
}

// ISO 32000-1 12.8.2.2: /Reference [ << /TransformMethod /DocMDP
// /TransformParams << /P n >> >> ]; P defaults to 2.
int DocMdpPermission(const SourcePdf& pdf, std::string_view signature) {
  const std::string_view references = Value(signature, "Reference");
  // Only an array written in place is searched; for any other value the result is 0, as for a
  // signature without certification.
  if (references.size() < 2 || references.front() != '[') return 0;
  const std::string_view inside = references.substr(1, references.size() - 2);
  for (size_t pos = SkipSpace(inside, 0); pos < inside.size();) {
    const size_t end = SkipValue(inside, pos);
    // A value that takes no bytes would keep the loop at the same place for ever.
    if (end <= pos) break;
    std::string_view item = inside.substr(pos, end - pos);
    std::string referenced;
    int64_t number = 0, generation = 0;
    char letter = 0;
    // An entry may be a reference or a dictionary in place. Both end up as a body without "<<" and
    // ">>", the form that Value searches. `referenced` is declared outside the branch because
    // `item` points into it.
    if (ScanReference(item, 0, number, generation, letter) == 3 && letter == 'R' &&
        ReadObjectDict(pdf, number, referenced)) {
      item = referenced;
    } else if (item.size() >= 4 && item.substr(0, 2) == "<<") {
      item = item.substr(2, item.size() - 4);
    } else {
      item = {};
    }
    if (Value(item, "TransformMethod") == "/DocMDP") {
      std::string_view params = Value(item, "TransformParams");
      if (params.size() >= 4 && params.substr(0, 2) == "<<") params = params.substr(2, params.size() - 4);
      size_t at = 0;
      int64_t p = 2;
      const std::string_view pValue = Value(params, "P");
      // `p` is set again because a failed scan may have touched it.
      if (!pValue.empty() && !ScanInteger(pValue, at, p)) p = 2;
      // The first DocMDP entry decides, and a number outside 1 to 3 counts as 2: "/P 7" gives 2.
      return p >= 1 && p <= 3 ? static_cast<int>(p) : 2;
    }
    pos = SkipSpace(inside, end);
  }
  return 0;
}

// Works on two texts of the same dictionary: `body`, decrypted where needed, for names and texts,
// and `raw`, as it lies in the file, for whatever is tied to file offsets.
void ReadSignatureDictionary(const SourcePdf& pdf, const Located& dict, PdfSignatureField& out) {
  // The texts of a protected document's signature are encrypted; its
  // /ByteRange and /Contents are read as they lie in the file.
  std::string decrypted;
  if (pdf.crypt) {
    // The brackets are put back so that a whole object is decrypted, and are cut off again below.
    // The object and generation numbers come from the header found in the file.
    const std::string text =
        DecryptObjectText(*pdf.crypt, dict.number, dict.generation, "<<" + std::string(dict.body) + ">>");
    decrypted = text.substr(2, text.size() - 4);
  }
  // `body` may point into `decrypted`, which is therefore declared at function level.
  const std::string_view body = pdf.crypt ? std::string_view(decrypted) : dict.body;
  out.type = NameOf(Value(body, "Type"));
  out.filter = NameOf(Value(body, "Filter"));
  out.subFilter = NameOf(Value(body, "SubFilter"));
  out.name = TextValue(body, "Name");
  out.reason = TextValue(body, "Reason");
  out.location = TextValue(body, "Location");
  out.contactInfo = TextValue(body, "ContactInfo");
  std::string date;
  if (StringBytes(Value(body, "M"), date)) {
    // The text is kept even when it cannot be parsed; `signingTime` is then 0.
    out.dateText = date;
    out.signingTime = ParsePdfDate(date);
  }
  // Decryption can change lengths, so positions found in `body` would not fit `bodyStart`.
  const std::string_view raw = dict.body;
  out.byteRangeRead = ReadByteRange(Value(raw, "ByteRange"), out.byteRange);
  size_t start = 0, end = 0;
  if (FindKey(raw, "Contents", start, end)) {
    const size_t open = SkipSpace(raw, start);
    // Only a hexadecimal string in place is taken. For anything else `contentsRead` stays false
    // and both offsets stay 0.
    if (open < end && raw[open] == '<' && raw[end - 1] == '>' && end - open >= 2) {
      // The range includes both angle brackets: with the body at 1011, `open` 50 and `end` 62, it
      // runs from 1061 to 1073 and holds ten digits, or five bytes.
      out.contentsStart = dict.bodyStart + open;
      out.contentsEnd = dict.bodyStart + end;
      out.contentsRead = DecodeHexString(raw.substr(open + 1, end - open - 2), out.contents);
    }
  }
  out.docMdpPermission = DocMdpPermission(pdf, body);
}

// Returns `fallback` when the text ends too early or when the two characters are not wholly a
// number; the pointer check refuses "1x", where from_chars would stop after the 1.
int TwoDigits(std::string_view text, size_t at, int fallback) {
  if (at + 2 > text.size()) return fallback;
  int value = 0;
  const auto result = std::from_chars(text.data() + at, text.data() + at + 2, value);
  return result.ec == std::errc() && result.ptr == text.data() + at + 2 ? value : fallback;
}

}  // namespace

// "D:20240301120000+02'00'" is noon two hours ahead of UTC, so the result is 10:00 UTC,
// 1709287200.
int64_t ParsePdfDate(std::string_view text) {
  if (text.substr(0, 2) == "D:") text.remove_prefix(2);
  int year = 0;
  if (text.size() < 4) return 0;
  const auto parsed = std::from_chars(text.data(), text.data() + 4, year);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + 4) return 0;
  // Missing parts take the earliest value: "D:2024" is midnight on 1 January 2024.
  const int month = TwoDigits(text, 4, 1), day = TwoDigits(text, 6, 1);
  const int hour = TwoDigits(text, 8, 0), minute = TwoDigits(text, 10, 0);
  const int second = TwoDigits(text, 12, 0);
  // Second 60 is let through for leap seconds.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return 0;
  int64_t seconds = DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) * 86400 +
                    hour * 3600 + minute * 60 + second;
  // Without a sign at this place, as with "Z" or a shorter text, the time is taken as UTC.
  if (text.size() > 14 && (text[14] == '+' || text[14] == '-')) {
    // Offset minutes start at 18 because an apostrophe stands at 17, after the two hour digits.
    const int offset = TwoDigits(text, 15, 0) * 3600 + TwoDigits(text, 18, 0) * 60;
    // Local time ahead of UTC ("+") has to be moved back, hence the reversed sign.
    seconds += text[14] == '+' ? -offset : offset;
  }
  return seconds;
}

std::string PdfTextToUtf8(std::string_view bytes) {
  std::string out;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
    // An odd last byte is no full unit and is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      uint32_t unit = (static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1]);
      if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
        const uint32_t low = (static_cast<uint8_t>(bytes[i + 2]) << 8) | static_cast<uint8_t>(bytes[i + 3]);
        if (low >= 0xDC00 && low < 0xE000) {
          // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
          // 0x1F600. The extra step below skips the low half.
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      AppendUtf8(out, unit);
    }
    return out;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  // The cast to an unsigned byte comes first; a negative char would otherwise widen into a huge
  // code.
  for (char c : bytes) AppendUtf8(out, static_cast<uint8_t>(c));
  return out;
}

std::vector<PdfSignatureField> FindSignatureFields(const SourcePdf& pdf, std::string_view text) {
  const ViewSourceFile file(text);
  return FindSignatureFields(pdf, file);
}

// Goes through every object of the index rather than the form's field tree, so a signature field
// is found even when the form does not list it.
std::vector<PdfSignatureField> FindSignatureFields(const SourcePdf& pdf, const SourceFile& file) {
  std::vector<PdfSignatureField> fields;
  std::set<int64_t> seen;
  for (const auto& [number, location] : pdf.index) {
    std::string field;
    if (!ReadObjectDict(pdf, number, field) || Value(field, "FT") != "/Sig") continue;
    int64_t value = 0;
    Located dict;
    // Fields that share one signature dictionary give a single entry, under the first field met.
    if (!GetReference(field, "V", value) || !seen.insert(value).second) continue;
    const Locate located = LocatePlain(pdf, file, value, dict);
    if (located == Locate::Missing) continue;
    PdfSignatureField out;
    out.fieldName = TextValue(field, "T");
    out.dictionaryObject = value;
    // at() cannot fail here: LocatePlain has already found this number in the index.
    out.dictionaryOffset = pdf.index.at(value).offset + pdf.headerOffset;
    // Too long to read: still listed, so that it shows as broken rather than
    // not at all.
    if (located == Locate::Ok) ReadSignatureDictionary(pdf, dict, out);
    fields.push_back(std::move(out));
  }
  // The index is not in file order, and callers are promised the order of the dictionaries in the
  // file.
  std::sort(fields.begin(), fields.end(), [](const PdfSignatureField& a, const PdfSignatureField& b) {
    return a.dictionaryOffset < b.dictionaryOffset;
  });
  return fields;
}

int RevisionsUpTo(std::string_view text, uint64_t end) {
  return CountRevisions(ViewSourceFile(text), end).upTo;
}

bool EndsRevision(const SourceFile& file, uint64_t end) {
  if (end > file.Size()) return false;
  // Back over the end-of-line bytes, a piece at a time.
  uint64_t stop = end;
  std::string piece;
  while (stop > 0) {
    // Each round looks at up to 4096 bytes before `stop`. A piece made only of line ends moves
    // `stop` to its start and the loop goes on; the first other byte ends it.
    const uint64_t at = stop > 4096 ? stop - 4096 : 0;
    piece = ReadSourceText(file, at, static_cast<size_t>(stop - at));
    if (piece.size() != stop - at) return false;
    size_t keep = piece.size();
    while (keep > 0 && (piece[keep - 1] == '\n' || piece[keep - 1] == '\r')) --keep;
    stop = at + keep;
    if (keep > 0) break;
  }
  // With "%%EOF" at 1000 and CR LF after it, `end` 1007 brings `stop` to 1005, and bytes 1000 to
  // 1004 are compared. A space after the marker gives false.
  return stop >= 5 && ReadSourceText(file, stop - 5, 5) == "%%EOF";
}

bool EndsRevision(std::string_view text, uint64_t end) { return EndsRevision(ViewSourceFile(text), end); }
