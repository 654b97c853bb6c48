// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sample/text_pdf.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>

#include "base/decimal.h"

namespace sample {
namespace {

// Turns pages of text runs and boxes into the bytes of a PDF file. BuildTextPdf adds the objects
// in a fixed order to an ObjectWriter, which numbers them as they come and notes their offsets for
// the cross-reference table. PageContent writes the drawing operators of one page, passing its
// text through ToWinAnsi and then LiteralString. Object numbers are worked out in advance from
// that order, so the calls to Add and the numbers inside the objects must change together.
std::string Number(double value) {
  char buffer[32];
  // Fixed notation, because PDF numbers have no exponent form; to_chars also writes a point
  // whatever the locale.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  (void)ec;
  std::string text(buffer, end);
  while (!text.empty() && text.back() == '0') text.pop_back();
  // The point has stopped the removal of zeros, so "100.00" becomes "100" and not "1"; "0.50"
  // becomes "0.5".
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// WinAnsi bytes 0x80-0x9F that differ from ISO 8859-1 and appear in our texts.
char WinAnsiOf(uint32_t codePoint) {
  switch (codePoint) {
    case 0x20AC: return '\x80';  // euro sign
    case 0x2026: return '\x85';  // ellipsis
    case 0x2018: return '\x91';
    case 0x2019: return '\x92';
    case 0x201C: return '\x93';
    case 0x201D: return '\x94';
    case 0x2022: return '\x95';  // bullet
    case 0x2013: return '\x96';  // en dash
    case 0x2014: return '\x97';  // em dash
    default: break;
  }
  // In these two ranges the WinAnsi byte equals the code point. Control characters, and whatever
  // else has no byte here, become "?".
  if ((codePoint >= 0x20 && codePoint < 0x7F) || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<char>(codePoint);
  }
  return '?';
}

// Decodes one UTF-8 character at text[i]; malformed bytes count as one "?".
uint32_t NextCodePoint(const std::string& text, size_t& i) {
  // Read as unsigned, since a signed char would extend its sign and spoil the shifts and
  // comparisons below.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  size_t length = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return '?';
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9, length is 2 and the mask 0x1F, so
  // value starts at 3 and ends as 3 << 6 | 0x29 = 0xE9.
  uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is given up, so the byte that broke the sequence is decoded again on
      // its own.
      ++i;
      return '?';
    }
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  i += length;
  return value;
}

// A literal string (ISO 32000-1, 7.3.4.2) with ( ) \ escaped.
std::string LiteralString(const std::string& winAnsi) {
  std::string out = "(";
  for (char c : winAnsi) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// "rg" sets the fill colour, which serves boxes and letters alike.
std::string ColorOperator(const Rgb& c) {
  return Number(c.red) + " " + Number(c.green) + " " + Number(c.blue) + " rg\n";
}

// Boxes are written before the runs because later operators paint over earlier ones.
std::string PageContent(const TextPage& page) {
  std::string out;
  for (const FilledBox& box : page.boxes) {
    out += ColorOperator(box.color) + Number(box.x) + " " + Number(box.y) + " " + Number(box.width) + " " +
           Number(box.height) + " re f\n";
  }
  for (const TextRun& run : page.runs) {
    // Each run has its own BT and ET, which resets the text position, so Td takes page coordinates
    // rather than a step from the last run. F1 and F2 must be the names in the page's /Resources.
    out += "BT\n" + ColorOperator(run.color) + (run.bold ? "/F2 " : "/F1 ") + Number(run.size) + " Tf\n" +
           Number(run.x) + " " + Number(run.y) + " Td\n" + LiteralString(ToWinAnsi(run.text)) + " Tj\nET\n";
  }
  return out;
}

// Collects the file in memory. An object's number is its place in offsets_ plus one, and Finish
// must come last, once.
class ObjectWriter {
 public:
  void Add(const std::string& body) {
    // The offset is noted before the object is appended; the new size of offsets_ is then its
    // number, starting at 1.
    offsets_.push_back(file_.size());
    file_ += Decimal(static_cast<long>(offsets_.size())) + " 0 obj\n" + body + "\nendobj\n";
  }
  void AddStream(const std::string& data) {
    // /Length counts the bytes of data alone, so data is expected to end with its own line break,
    // as PageContent's does.
    Add("<< /Length " + Decimal(static_cast<long>(data.size())) + " >>\nstream\n" + data + "endstream");
  }
  // Cross-reference table and trailer (ISO 32000-1, 7.5.4 and 7.5.5).
  std::string Finish(long rootObject, long infoObject) {
    const size_t xref = file_.size();
    // One more than the objects added, for the free entry 0 that heads the table.
    const long size = static_cast<long>(offsets_.size()) + 1;
    file_ += "xref\n0 " + Decimal(size) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets_) {
      std::string digits = Decimal(static_cast<long>(offset));
      // Entries must be exactly 20 bytes long, hence the padding and the space before the line
      // break. The first object follows 15 bytes of header and gets "0000000015 00000 n ".
      file_ += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    file_ += "trailer\n<< /Size " + Decimal(size) + " /Root " + Decimal(rootObject) + " 0 R /Info " +
             Decimal(infoObject) + " 0 R >>\nstartxref\n" + Decimal(static_cast<long>(xref)) + "\n%%EOF\n";
    return file_;
  }

 private:
  // The bytes above 0x7F in the second line mark the file as binary for tools that would otherwise
  // treat it as text.
  std::string file_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets_;
};

}  // namespace

std::string ToWinAnsi(const std::string& utf8) {
  std::string out;
  // NextCodePoint moves i on by at least one byte, so the loop ends on malformed input too.
  for (size_t i = 0; i < utf8.size();) out += WinAnsiOf(NextCodePoint(utf8, i));
  return out;
}

std::vector<std::string> WrapText(const std::string& utf8, size_t columns) {
  std::vector<std::string> lines;
  std::istringstream words(utf8);
  std::string word, line;
  size_t lineLength = 0;
  while (words >> word) {
    // Counted in WinAnsi bytes, one per character, so that accented letters do not count twice as
    // they would in UTF-8.
    const size_t wordLength = ToWinAnsi(word).size();
    // The 1 is the joining space: with 10 columns, "hola mundo" fits as 4 + 1 + 5. A word longer
    // than a line is not split but stands on a line of its own.
    if (!line.empty() && lineLength + 1 + wordLength > columns) {
      lines.push_back(line);
      line.clear();
      lineLength = 0;
    }
    if (!line.empty()) {
      line += ' ';
      ++lineLength;
    }
    line += word;
    lineLength += wordLength;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Objects: 1 catalog, 2 page tree, 3 and 4 fonts, 5 info, then page and content pairs.
std::string BuildTextPdf(const std::vector<TextPage>& pages, const std::string& title) {
  // One more than the number of objects added before the first page; a further fixed object would
  // shift it.
  constexpr long kFirstPageObject = 6;
  ObjectWriter writer;
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i)
    kids += Decimal(kFirstPageObject + 2 * static_cast<long>(i)) + " 0 R ";
  writer.Add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.Add("<< /Type /Pages /Kids [" + kids + "] /Count " + Decimal(static_cast<long>(pages.size())) +
             " >>");
  writer.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  writer.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  writer.Add("<< /Title " + LiteralString(ToWinAnsi(title)) + " /Producer (Sellora) >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    const TextPage& page = pages[i];
    // Page i is object 6 + 2i and its content the next one: the second page is 8 and draws from 9,
    // matching the kids list above.
    writer.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.width) + " " +
               Number(page.height) + "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
               Decimal(kFirstPageObject + 2 * static_cast<long>(i) + 1) + " 0 R >>");
    writer.AddStream(PageContent(page));
  }
  return writer.Finish(1, 5);
}

}  // namespace sample
