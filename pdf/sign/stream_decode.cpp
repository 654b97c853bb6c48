// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/stream_decode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "pdf/sign/pdf_lexer.h"

namespace {

// Output floor for tiny inputs: a few hundred bytes of compressed
// cross-reference data may legitimately expand to some kilobytes.
constexpr uint64_t kDecodedFloor = 64u << 10;
constexpr uint64_t kExpansionBound = 1000;
constexpr size_t kInflateChunk = 64u << 10;
// PNG filter types (RFC 2083 6): None, Sub, Up, Average, Paeth.
enum PngFilter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Picks whichever of the three neighbours is nearest to a + b - c. Ties go to a, then b, and this
// order must match the encoder's. For 10, 20 and 15 the estimate is 15, the distances are 5, 5 and
// 0, and c is chosen.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Rows are rebuilt from the top down because each may be predicted from the decoded row above. The
// output loses one filter byte per row, and `data` is replaced only when every row has decoded.
DecodeStatus UndoPng(Bytes& data, size_t rowBytes, size_t pixelBytes) {
  const size_t stride = rowBytes + 1;
  Bytes out;
  out.reserve(data.size() / stride * rowBytes);
  // The row above the first one counts as all zeros.
  Bytes previous(rowBytes, 0);
  // A last row cut short is decoded as far as it goes, as readers do.
  for (size_t at = 0; at < data.size(); at += stride) {
    const uint8_t type = data[at];
    // The loop condition keeps this from going below zero; a lone filter byte at the end gives an
    // empty row.
    const size_t length = std::min(rowBytes, data.size() - at - 1);
    const uint8_t* in = data.data() + at + 1;
    Bytes row(rowBytes, 0);
    for (size_t i = 0; i < length; ++i) {
      // One pixel back is the same component of the neighbour on the left; the first pixel of a
      // row sees zero there.
      const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
      const int up = previous[i];
      const int corner = i >= pixelBytes ? previous[i - pixelBytes] : 0;
      int value = in[i];
      switch (type) {
        case kNone: break;
        case kSub: value += left; break;
        case kUp: value += up; break;
        case kAverage: value += (left + up) / 2; break;
        case kPaeth: value += Paeth(left, up, corner); break;
        default: return DecodeStatus::Corrupt;
      }
      // The sum wraps modulo 256, as PNG filters require: 250 plus 10 is stored as 4.
      row[i] = static_cast<uint8_t>(value);
    }
    out.insert(out.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(length));
    previous = std::move(row);
  }
  data = std::move(out);
  return DecodeStatus::Ok;
}

// The one value of `key`, or the single dictionary of a one-element array.
std::string_view Unwrapped(std::string_view body, std::string_view key) {
  std::string_view value = DictValue(body, key);
  // An array of several names loses its brackets too, but the text left matches no single filter
  // name, so DecodeStream reports it as unsupported. An empty array becomes an empty value, which
  // means no filter.
  if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
    value = TrimSpace(value.substr(1, value.size() - 2));
  return value;
}

int64_t IntegerOr(std::string_view body, std::string_view key, int64_t fallback) {
  int64_t number = 0;
  return DictInteger(body, key, number) ? number : fallback;
}

}  // namespace

uint64_t DecodedLimit(uint64_t inputSize) {
  // Comparing before multiplying keeps a huge size from overflowing. 10 bytes give 10,000, raised
  // to the floor of 65,536; 1,000 bytes give 1,000,000; from 67,109 bytes on the limit is 64 MiB.
  const uint64_t scaled =
      inputSize > kMaxDecodedStream / kExpansionBound ? kMaxDecodedStream : inputSize * kExpansionBound;
  return std::min(kMaxDecodedStream, std::max(scaled, kDecodedFloor));
}

DecodeStatus InflateBounded(std::span<const uint8_t> input, uint64_t limit, Bytes& out) {
  out.clear();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return DecodeStatus::Corrupt;
  DecodeStatus status = DecodeStatus::Ok;
  size_t consumed = 0;
  uint8_t chunk[kInflateChunk];
  while (true) {
    // zlib counts in 32-bit units; feed at most 1 GiB at a time.
    const size_t feed = std::min<size_t>(input.size() - consumed, size_t{1} << 30);
    z.next_in = const_cast<Bytef*>(input.data() + consumed);
    z.avail_in = static_cast<uInt>(feed);
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    const int result = inflate(&z, Z_NO_FLUSH);
    consumed += feed - z.avail_in;
    const size_t produced = sizeof chunk - z.avail_out;
    // Checked before the chunk is appended, so `out` never grows past the limit, not even for a
    // moment.
    if (out.size() + produced > limit) {
      status = DecodeStatus::TooLarge;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (result == Z_STREAM_END) break;
    // Z_BUF_ERROR only says that this call could make no progress; whether the input has run out
    // is decided below.
    if (result != Z_OK && result != Z_BUF_ERROR) {
      status = DecodeStatus::Corrupt;
      break;
    }
    // Input used up is not enough to stop, because zlib may still hold output that did not fit in
    // the chunk.
    if (produced == 0 && consumed == input.size()) {
      // The data ends before the stream's end marker (a /Length a few bytes
      // short, a missing checksum): what came out is kept, and the structure
      // read from it is checked by its reader.
      if (out.empty()) status = DecodeStatus::Corrupt;
      break;
    }
  }
  inflateEnd(&z);
  if (status != DecodeStatus::Ok) out.clear();
  return status;
}

DecodeStatus UndoPredictor(Bytes& data, int64_t predictor, int64_t colors, int64_t bitsPerComponent,
                           int64_t columns) {
  if (predictor == 1) return DecodeStatus::Ok;
  // ISO 32000-1 Table 8: /Colors, /BitsPerComponent (1, 2, 4, 8, 16), /Columns.
  const bool bitsOk = bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 ||
                      bitsPerComponent == 8 || bitsPerComponent == 16;
  // These bounds keep the arithmetic below small: 32 colours of 16 bits in 2^24 columns are 2^33
  // bits, a row of 1 GiB.
  if (!bitsOk || colors < 1 || colors > 32 || columns < 1 || columns > (int64_t{1} << 24))
    return DecodeStatus::Corrupt;
  const uint64_t rowBits = static_cast<uint64_t>(colors * bitsPerComponent) * static_cast<uint64_t>(columns);
  // Rows end on a whole byte: three columns of one 4-bit colour are 12 bits and take 2 bytes.
  const size_t rowBytes = static_cast<size_t>((rowBits + 7) / 8);
  // Pixels smaller than a byte are predicted from the byte before, so the distance is never zero.
  const size_t pixelBytes = static_cast<size_t>(std::max<int64_t>(1, colors * bitsPerComponent / 8));
  if (predictor >= 10 && predictor <= 15) return UndoPng(data, rowBytes, pixelBytes);
  if (predictor != 2) return DecodeStatus::Unsupported;
  if (bitsPerComponent != 8) return DecodeStatus::Unsupported;
  const size_t step = static_cast<size_t>(colors);
  // Works from left to right in place, so the byte one pixel back is already decoded when it is
  // added. The first pixel of each row is stored as it is, and sums wrap modulo 256.
  for (size_t row = 0; row < data.size(); row += rowBytes)
    for (size_t i = row + step; i < std::min(data.size(), row + rowBytes); ++i)
      data[i] = static_cast<uint8_t>(data[i] + data[i - step]);
  return DecodeStatus::Ok;
}

DecodeStatus DecodeStream(std::string_view dictBody, std::span<const uint8_t> raw, Bytes& out,
                          std::string& filter) {
  const std::string_view name = Unwrapped(dictBody, "Filter");
  // A null filter is no filter (ISO 32000-1 7.3.9: null stands for absent).
  if (name.empty() || name == "null") {
    out.assign(raw.begin(), raw.end());
    return DecodeStatus::Ok;
  }
  if (name != "/FlateDecode" && name != "/Fl") {
    filter = std::string(name);
    return DecodeStatus::Unsupported;
  }
  DecodeStatus status = InflateBounded(raw, DecodedLimit(raw.size()), out);
  if (status != DecodeStatus::Ok) return status;
  std::string_view parms = Unwrapped(dictBody, "DecodeParms");
  if (parms.empty() || parms == "null") return DecodeStatus::Ok;
  // The brackets take four characters. A value that is no direct dictionary, such as a reference,
  // ends here with `out` inflated but its predictor still applied, so callers may use `out` only
  // after Ok.
  if (parms.size() < 4 || !parms.starts_with("<<")) return DecodeStatus::Unsupported;
  parms = parms.substr(2, parms.size() - 4);
  // Absent keys take the defaults of the PDF standard; with /Predictor 1 the inflated bytes are
  // already the result.
  status = UndoPredictor(out, IntegerOr(parms, "Predictor", 1), IntegerOr(parms, "Colors", 1),
                         IntegerOr(parms, "BitsPerComponent", 8), IntegerOr(parms, "Columns", 1));
  if (status == DecodeStatus::Unsupported) filter = "/Predictor";
  return status;
}
