// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/pdf_objects.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "pdf/sign/pdf_lexer.h"

namespace {

constexpr size_t kFirstWindow = 1024;
// How far around the end given by /Length the "endstream" keyword is looked
// for, and how far it is looked for without a /Length.
constexpr uint64_t kLengthSlack = 256;
constexpr uint64_t kEndstreamSearch = uint64_t{16} << 20;
constexpr std::string_view kEndstream = "endstream";

// "N G obj" at `pos`: the numbers and the position after "obj".
bool ParseHeader(std::string_view text, size_t pos, int64_t& number, int64_t& generation, size_t& after) {
  if (!ScanInteger(text, pos, number) || number < 0) return false;
  const size_t genStart = pos;
  if (genStart >= text.size() || !IsPdfSpace(static_cast<uint8_t>(text[genStart]))) return false;
  if (!ScanInteger(text, pos, generation) || generation < 0) return false;
  const size_t p = SkipPdfSpaceOnly(text, pos);
  if (p == pos || !StartsWithAt(text, p, "obj")) return false;
  after = p + 3;
  // "objx" is no header; "obj<<" is.
  if (after < text.size() && !IsPdfSpace(static_cast<uint8_t>(text[after])) &&
      !IsDelimiter(static_cast<uint8_t>(text[after])))
    return false;
  return true;
}

// Where the stream data starts after the value ending at `end`, when the
// keyword "stream" follows.
bool StreamStart(std::string_view text, size_t end, size_t& data) {
  const size_t p = SkipSpace(text, end);
  if (!StartsWithAt(text, p, "stream")) return false;
  size_t q = p + 6;
  // ISO 32000-1 7.3.8.1: CRLF or LF; a lone CR is taken as well.
  if (StartsWithAt(text, q, "\r\n"))
    q += 2;
  else if (q < text.size() && (text[q] == '\n' || text[q] == '\r'))
    q += 1;
  data = q;
  return true;
}

bool EndstreamAt(const SourceFile& file, uint64_t at) {
  const std::string tail = ReadSourceText(file, at, 32);
  return StartsWithAt(tail, SkipPdfSpaceOnly(tail, 0), kEndstream);
}

bool ReadRange(const SourceFile& file, uint64_t offset, uint64_t length, Bytes& raw) {
  raw.resize(static_cast<size_t>(length));
  return file.Read(offset, raw);
}

}  // namespace

ObjectRead ReadIndirectObject(const SourceFile& file, uint64_t offset, IndirectObject& out) {
  if (offset >= file.Size()) return ObjectRead::NoHeader;
  size_t window = kFirstWindow;
  while (true) {
    const std::string text = ReadSourceText(file, offset, window);
    const bool wholeRest = text.size() < window;
    const size_t start = SkipPdfSpaceOnly(text, 0);
    size_t after = 0;
    if (!ParseHeader(text, start, out.number, out.generation, after)) return ObjectRead::NoHeader;
    const size_t valueStart = SkipSpace(text, after);
    const size_t valueEnd = SkipValue(text, valueStart);
    size_t data = 0;
    // The value, and "stream" with its line end after it, must lie inside
    // the window unless the window reached the end of the file.
    const bool closed = valueEnd + 16 < text.size();
    if (closed || wholeRest) {
      if (valueStart >= text.size() || valueEnd <= valueStart) return ObjectRead::Unreadable;
      out.offset = offset + start;
      out.value.assign(text, valueStart, valueEnd - valueStart);
      out.isStream = StreamStart(text, valueEnd, data);
      out.dataOffset = offset + data;
      return ObjectRead::Ok;
    }
    if (window >= kMaxObjectText) return ObjectRead::Unreadable;
    window = std::min(window * 4, kMaxObjectText);
  }
}

bool ReadStreamData(const SourceFile& file, const IndirectObject& object, int64_t length, Bytes& raw) {
  if (!object.isStream) return false;
  const uint64_t size = file.Size();
  const uint64_t start = object.dataOffset;
  if (start > size) return false;
  if (length >= 0 && static_cast<uint64_t>(length) <= size - start &&
      EndstreamAt(file, start + static_cast<uint64_t>(length)))
    return ReadRange(file, start, static_cast<uint64_t>(length), raw);
  // Find "endstream" near where /Length says, or from the start without one.
  const uint64_t from = length >= 0 && static_cast<uint64_t>(length) > kLengthSlack
                            ? std::min(size, start + static_cast<uint64_t>(length) - kLengthSlack)
                            : start;
  const uint64_t span = length >= 0 ? 2 * kLengthSlack + kEndstream.size() : kEndstreamSearch;
  const std::string around = ReadSourceText(file, from, static_cast<size_t>(span));
  const size_t hit = around.find(kEndstream);
  if (hit == std::string::npos) return false;
  uint64_t end = from + hit;
  // The end-of-line marker before "endstream" is not data (ISO 32000-1 7.3.8.1).
  const std::string_view before = std::string_view(around).substr(0, hit);
  if (before.ends_with("\r\n"))
    end -= 2;
  else if (before.ends_with("\n") || before.ends_with("\r"))
    end -= 1;
  if (end < start) return false;
  return ReadRange(file, start, end - start, raw);
}
