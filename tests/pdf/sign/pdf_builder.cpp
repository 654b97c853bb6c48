// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/pdf/sign/pdf_builder.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace testpdf {
namespace {

// Writes PDF files byte by byte for the tests, from numbered object bodies to cross-reference data
// and trailer. PdfBuilder::Build writes objects plainly with a table or a cross-reference stream,
// and BuildPacked moves chosen ones into an object stream. AppendUpdate and AppendPackedUpdate
// keep the given bytes and add an incremental update that points back through /Prev. They all note
// out.size() just before an object is appended, so the cross-reference data can be written only
// after the objects it lists.
std::string Num(int64_t value) { return std::to_string(value); }

// Zeros on the left up to the width: 15 in width 10 gives 0000000015. A longer number is not cut.
std::string Padded(uint64_t value, size_t width) {
  std::string digits = std::to_string(value);
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Big-endian field of an uncompressed cross-reference stream row.
void AppendField(std::string& row, uint64_t value, int width) {
  // Highest byte first: 258 in width 4 becomes 00 00 01 02. Bits above the width are dropped.
  for (int i = width - 1; i >= 0; --i) row += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Each object gets a subsection of its own, \"number 1\", so gaps between the numbers need no
// care. Entries must be exactly 20 bytes long, which is why a space stands before the newline.
std::string ClassicXref(const std::map<int64_t, std::pair<uint64_t, int64_t>>& offsets) {
  std::string xref = "xref\n0 1\n0000000000 65535 f \n";
  for (const auto& [number, entry] : offsets)
    xref += Num(number) + " 1\n" + Padded(entry.first, 10) + " " + Padded(entry.second, 5) + " n \n";
  return xref;
}

// Rows of `width` bytes with a predictor applied (ISO 32000-1 7.4.4.4).
std::string Predict(const std::string& rows, size_t width, int predictor) {
  if (predictor == 1) return rows;
  std::string out;
  // The row above the first one counts as zeros, so the first row is stored unchanged.
  std::string previous(width, '\0');
  for (size_t at = 0; at + width <= rows.size(); at += width) {
    const std::string row = rows.substr(at, width);
    // One tag byte before each row, which /Columns does not count: rows of 7 bytes take 8 here.
    if (predictor >= 10) out += '\x02';  // PNG Up
    for (size_t i = 0; i < width; ++i) {
      // From 10 up the base is the byte above, otherwise the byte to the left. A char may be
      // negative, so both sides are cast to uint8_t and the difference wraps at 256: 05 minus 90
      // gives 75.
      const int base = predictor >= 10 ? previous[i] : (i > 0 ? row[i - 1] : 0);
      out += static_cast<char>(static_cast<uint8_t>(row[i]) - static_cast<uint8_t>(base));
    }
    // The raw row, not the differences, because the next row is predicted from the decoded bytes.
    previous = row;
  }
  return out;
}

// Dictionary keys and data of a stream that may be compressed.
std::string StreamObject(const std::string& keys, const std::string& data, bool compress,
                         const std::string& parms = "") {
  // /Length must count the bytes as stored, so compression comes first. The newline before
  // endstream is not part of it.
  const std::string stored = compress ? Deflate(data) : data;
  return "<<" + keys + (compress ? " /Filter /FlateDecode" + parms : "") + " /Length " +
         Num(static_cast<int64_t>(stored.size())) + " >>\nstream\n" + stored + "\nendstream";
}

// What the two numbers mean depends on the type: for 1 the byte offset and generation, for 2 the
// number of the object stream and the index inside it, for 0 a free entry.
struct Row {
  int type;
  uint64_t second;
  uint64_t third;
};

// A cross-reference stream object with W [1 4 2] over `rows` (by number).
std::string XrefStreamObject(const std::map<int64_t, Row>& rows, const std::string& keys, bool compress,
                             int predictor) {
  std::string data, index;
  for (const auto& [number, row] : rows) {
    // The widths 1 + 4 + 2 have to agree with /W and add up to the 7 used for /Columns and
    // Predict.
    AppendField(data, static_cast<uint64_t>(row.type), 1);
    AppendField(data, row.second, 4);
    AppendField(data, row.third, 2);
    index += " " + Num(number) + " 1";
  }
  // StreamObject writes these parameters only when it compresses, just as the predictor is applied
  // only then, so an uncompressed stream doesn't announce one.
  const std::string parms =
      predictor == 1 ? "" : " /DecodeParms << /Predictor " + Num(predictor) + " /Columns 7 >>";
  return StreamObject(" /Type /XRef /W [1 4 2] /Index [" + index + " ]" + keys,
                      compress ? Predict(data, 7, predictor) : data, compress, parms);
}

// The object stream of `objects` (ISO 32000-1 7.5.7).
std::string ObjectStream(const std::vector<std::pair<int64_t, std::string>>& objects, bool compress) {
  std::string header, bodies;
  for (const auto& [number, body] : objects) {
    // The offset is counted from /First, where the bodies begin, so it is taken before the body is
    // added. With <<>> as the body of objects 4 and 5 the header is \"4 0 5 5 \" and /First is 8.
    header += Num(number) + " " + Num(static_cast<int64_t>(bodies.size())) + " ";
    bodies += body + "\n";
  }
  return StreamObject(" /Type /ObjStm /N " + Num(static_cast<int64_t>(objects.size())) + " /First " +
                          Num(static_cast<int64_t>(header.size())),
                      header + bodies, compress);
}

}  // namespace

std::string Deflate(const std::string& data) {
  // Capacity on the way in, real length on the way out; the resize below cuts off the unused rest.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
               static_cast<uLong>(data.size())) != Z_OK)
    throw std::runtime_error("compress failed");
  out.resize(size);
  return out;
}

Bytes BuildPacked(const PdfBuilder& builder, int64_t root, const std::vector<int64_t>& packed,
                  const PackedOptions& options) {
  Bytes out;
  Append(out, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  int64_t maxNumber = 0;
  for (const auto& object : builder.objects()) maxNumber = std::max(maxNumber, object.number);
  // The two extra streams take the numbers after the highest one in use, so they can't collide
  // with the builder's objects.
  const int64_t stream = maxNumber + 1, xref = maxNumber + 2;
  std::map<int64_t, Row> rows{{0, {0, 0, 65535}}};
  std::map<int64_t, std::pair<uint64_t, int64_t>> plain;
  std::vector<std::pair<int64_t, std::string>> inside;
  for (const auto& object : builder.objects()) {
    if (std::find(packed.begin(), packed.end(), object.number) != packed.end()) {
      // The size before the object is added is its index in the object stream.
      rows[object.number] = {2, static_cast<uint64_t>(stream), inside.size()};
      inside.emplace_back(object.number, object.body);
      continue;
    }
    rows[object.number] = {1, out.size(), static_cast<uint64_t>(object.generation)};
    plain[object.number] = {out.size(), object.generation};
    Append(out, Num(object.number) + " " + Num(object.generation) + " obj\n" + object.body + "\nendobj\n");
  }
  rows[stream] = {1, out.size(), 0};
  plain[stream] = {out.size(), 0};
  Append(out, Num(stream) + " 0 obj\n" + ObjectStream(inside, options.compress) + "\nendobj\n");
  const uint64_t xrefAt = out.size();
  // The cross-reference stream lists itself, so its row must be there before the rows are turned
  // into bytes.
  rows[xref] = {1, xrefAt, 0};
  const std::string trailer =
      " /Size " + Num(xref + 1) + " /Root " + Num(root) + " 0 R" + options.trailerExtra;
  if (!options.hybrid) {
    Append(out, Num(xref) + " 0 obj\n" +
                    XrefStreamObject(rows, trailer, options.compress, options.predictor) +
                    "\nendobj\nstartxref\n" + Num(static_cast<int64_t>(xrefAt)) + "\n%%EOF\n");
    return out;
  }
  // Hybrid: the hidden stream lists the packed objects; the table the rest.
  std::map<int64_t, Row> hidden;
  // Type 2 rows have no form in a classic table, so they go into the stream that /XRefStm names.
  for (const auto& [number, row] : rows)
    if (row.type == 2) hidden[number] = row;
  Append(out, Num(xref) + " 0 obj\n" +
                  XrefStreamObject(hidden, " /Size " + Num(xref + 1), options.compress, options.predictor) +
                  "\nendobj\n");
  // In the hybrid file startxref points at the table, and the table's trailer leads on to the
  // stream.
  const uint64_t tableAt = out.size();
  Append(out, ClassicXref(plain) + "trailer\n<<" + trailer + " /XRefStm " +
                  Num(static_cast<int64_t>(xrefAt)) + " >>\nstartxref\n" +
                  Num(static_cast<int64_t>(tableAt)) + "\n%%EOF\n");
  return out;
}

Bytes AppendPackedUpdate(const Bytes& pdf, const std::vector<std::pair<int64_t, std::string>>& objects,
                         int64_t root, const std::string& trailerExtra, const PackedUpdateOptions& options) {
  const std::string text = AsText(pdf);
  const size_t keyword = text.rfind("startxref");
  if (keyword == std::string::npos) throw std::runtime_error("no startxref");
  // The last startxref belongs to the newest revision. The keyword has 9 letters, and stoll skips
  // the line break after it.
  const int64_t prev = std::stoll(text.substr(keyword + 9));
  const size_t size = text.rfind("/Size ");
  // Starts from the last /Size, or 1 without one, and is raised above the numbers being written,
  // so that the two new streams don't replace any of these objects.
  int64_t next = size == std::string::npos ? 1 : std::stoll(text.substr(size + 6));
  for (const auto& [number, body] : objects) next = std::max(next, number + 1);
  Bytes out = pdf;
  // This comes before the first offset is taken, because the added byte moves what follows.
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  const int64_t stream = next, xref = next + 1;
  // A null filter means that the data is stored as it is, so it rules out compression.
  const bool compress = options.compress && !options.filterNull;
  std::map<int64_t, Row> rows;
  // Streams cannot go into an object stream: they are written as they are.
  std::vector<std::pair<int64_t, std::string>> packed;
  for (const auto& [number, body] : objects) {
    if (body.find("\nstream\n") == std::string::npos) {
      // With indexShift 0 this is the object's true index; another value makes the row point
      // beside it.
      rows[number] = {2, static_cast<uint64_t>(stream),
                      packed.size() + static_cast<uint64_t>(options.indexShift)};
      packed.emplace_back(number, body);
    } else {
      rows[number] = {1, out.size(), 0};
      Append(out, Num(number) + " 0 obj\n" + body + "\nendobj\n");
    }
  }
  rows[stream] = {1, out.size(), 0};
  std::string objectStream = ObjectStream(packed, compress);
  // Position 2 is just behind the opening <<. The stream data and its /Length stay the same.
  if (options.filterNull) objectStream.insert(2, " /Filter null");
  Append(out, Num(stream) + " 0 obj\n" + objectStream + "\nendobj\n");
  const uint64_t xrefAt = out.size();
  rows[xref] = {1, xrefAt, 0};
  const std::string trailer =
      " /Size " + Num(xref + 1) + " /Root " + Num(root) + " 0 R /Prev " + Num(prev) + trailerExtra;
  // With an empty table the root and /Prev go into the table's trailer, and the stream keeps just
  // its /Size. Predictor 12 is used when compressing, 1 (none) otherwise.
  std::string xrefStream = XrefStreamObject(
      rows, options.hybridEmptyTable ? " /Size " + Num(xref + 1) : trailer, compress, compress ? 12 : 1);
  if (options.filterNull) xrefStream.insert(2, " /Filter null");
  Append(out, Num(xref) + " 0 obj\n" + xrefStream + "\nendobj\n");
  if (!options.hybridEmptyTable) {
    Append(out, "startxref\n" + Num(static_cast<int64_t>(xrefAt)) + "\n%%EOF\n");
    return out;
  }
  const uint64_t tableAt = out.size();
  // The table lists no object, so the updated ones can be found only through /XRefStm.
  Append(out, "xref\n0 0\ntrailer\n<<" + trailer + " /XRefStm " + Num(static_cast<int64_t>(xrefAt)) +
                  " >>\nstartxref\n" + Num(static_cast<int64_t>(tableAt)) + "\n%%EOF\n");
  return out;
}

void PdfBuilder::Add(int64_t number, std::string body, int64_t generation) {
  // Objects are written in the order they were added. If a number is added twice, Build writes
  // both, but the cross-reference entry keeps the later offset.
  objects_.push_back({number, generation, std::move(body)});
}

Bytes PdfBuilder::Build(int64_t root, Xref xref, const std::string& trailerExtra, bool withSize,
                        bool finalNewline) const {
  Bytes out;
  Append(out, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  std::map<int64_t, std::pair<uint64_t, int64_t>> offsets;
  int64_t maxNumber = 0;
  for (const Object& object : objects_) {
    offsets[object.number] = {out.size(), object.generation};
    maxNumber = std::max(maxNumber, object.number);
    Append(out, Num(object.number) + " " + Num(object.generation) + " obj\n" + object.body + "\nendobj\n");
  }
  const uint64_t xrefOffset = out.size();
  // The cross-reference stream is an object too and takes one more number: with objects up to 5,
  // /Size is 6 for the table and 7 for the stream.
  const std::string size = withSize ? " /Size " + Num(maxNumber + 1 + (xref == Xref::Stream)) : "";
  if (xref == Xref::Classic) {
    Append(out, ClassicXref(offsets));
    Append(out, "trailer\n<<" + size + " /Root " + Num(root) + " 0 R" + trailerExtra + " >>\n");
  } else {
    const int64_t self = maxNumber + 1;
    // Entered before the loop, so that the stream's row for itself is of type 1.
    offsets[self] = {xrefOffset, 0};
    std::string rows;
    AppendField(rows, 0, 1), AppendField(rows, 0, 4), AppendField(rows, 65535, 2);
    // One row per number without gaps, as /Index [0 n] promises; a number nobody added becomes a
    // free row of zeros.
    for (int64_t n = 1; n <= self; ++n) {
      const auto found = offsets.find(n);
      AppendField(rows, found == offsets.end() ? 0 : 1, 1);
      AppendField(rows, found == offsets.end() ? 0 : found->second.first, 4);
      AppendField(rows, found == offsets.end() ? 0 : found->second.second, 2);
    }
    Append(out, Num(self) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Index [0 " + Num(self + 1) + "]" + size +
                    " /Root " + Num(root) + " 0 R" + trailerExtra + " /Length " +
                    Num(static_cast<int64_t>(rows.size())) + " >>\nstream\n" + rows +
                    "\nendstream\nendobj\n");
  }
  Append(out, "startxref\n" + Num(static_cast<int64_t>(xrefOffset)) + "\n%%EOF");
  if (finalNewline) Append(out, "\n");
  return out;
}

Bytes MakePdf(const PdfOptions& options) {
  PdfBuilder builder;
  std::string kids;
  // The catalog, page tree and font are always 1, 2 and 3. A page's content has the number right
  // after the page, so PdfPageObject must leave that one free.
  for (int i = 0; i < options.pages; ++i) kids += (i ? " " : "") + Num(PdfPageObject(i)) + " 0 R";
  builder.Add(1, "<< /Type /Catalog /Pages 2 0 R" + options.catalogExtra + " >>");
  builder.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + Num(options.pages) + " >>");
  builder.Add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < options.pages; ++i) {
    const std::string box = options.mediaBox.empty() ? "" : " /MediaBox " + options.mediaBox;
    builder.Add(PdfPageObject(i), "<< /Type /Page /Parent 2 0 R" + box +
                                      " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                                      Num(PdfPageObject(i) + 1) + " 0 R" + options.pageExtra + " >>");
    const std::string content = "BT /F1 24 Tf 72 700 Td (Pagina " + Num(i + 1) + ") Tj ET";
    builder.Add(PdfPageObject(i) + 1, "<< /Length " + Num(static_cast<int64_t>(content.size())) +
                                          " >>\nstream\n" + content + "\nendstream");
  }
  // Added last, so an extra object with the number of one above takes its place in the
  // cross-reference data.
  for (const auto& [number, body] : options.extraObjects) builder.Add(number, body);
  return builder.Build(1, options.xref, options.trailerExtra, options.withSize, options.finalNewline);
}

Bytes AppendUpdate(const Bytes& pdf, const std::vector<std::pair<int64_t, std::string>>& objects,
                   int64_t root, const std::string& trailerExtra) {
  const std::string text = AsText(pdf);
  const size_t keyword = text.rfind("startxref");
  if (keyword == std::string::npos) throw std::runtime_error("no startxref");
  // The update's /Prev is the offset that the file's last startxref gave, which keeps the older
  // objects reachable.
  const int64_t prev = std::stoll(text.substr(keyword + 9));
  Bytes out = pdf;
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  std::map<int64_t, std::pair<uint64_t, int64_t>> offsets;
  int64_t maxNumber = 0;
  for (const auto& [number, body] : objects) {
    offsets[number] = {out.size(), 0};
    maxNumber = std::max(maxNumber, number);
    Append(out, Num(number) + " 0 obj\n" + body + "\nendobj\n");
  }
  const uint64_t xrefOffset = out.size();
  Append(out, ClassicXref(offsets));
  Append(out, "trailer\n<< /Size " + Num(maxNumber + 1) + " /Root " + Num(root) + " 0 R /Prev " + Num(prev) +
                  trailerExtra + " >>\nstartxref\n" + Num(static_cast<int64_t>(xrefOffset)) + "\n%%EOF\n");
  return out;
}

std::string TempDir() {
  static std::atomic<int> counter{0};
  const std::filesystem::path dir =
      std::filesystem::path(SELLORA_BINARY_DIR) / "test-tmp" /
      ("pdfsign_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Without this check a missing file would read as an empty one.
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Byte for byte, zeros included, so a position found in the text is also an offset in the file.
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace testpdf
