// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decoding of the streams the reader itself needs (cross-reference streams and
// object streams): no filter, or /FlateDecode through zlib, with the PNG
// predictors 10 to 15 and the TIFF predictor 2 of ISO 32000-1 7.4.4.4.
//
// Every decoded stream has an output bound, so a small stream cannot expand
// into gigabytes (a decompression bomb).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"

enum class DecodeStatus {
  Ok,
  Corrupt,      // the data does not decode
  TooLarge,     // the output would pass the bound
  Unsupported,  // a filter or predictor this reader does not decode
};

// Output bound for `inputSize` bytes of compressed data: 1000 times the input
// (deflate itself cannot pass about 1032:1) plus a floor for tiny streams,
// and never more than kMaxDecodedStream (the structure streams of a real file
// are far smaller).
inline constexpr uint64_t kMaxDecodedStream = uint64_t{64} << 20;
uint64_t DecodedLimit(uint64_t inputSize);

// Inflates a zlib stream (RFC 1950) into `out`. Data after the end of the
// deflate stream is ignored; a stream cut short is Corrupt.
DecodeStatus InflateBounded(std::span<const uint8_t> input, uint64_t limit, Bytes& out);

// Undoes a predictor in place. `predictor` 1 does nothing; 2 is TIFF (8 bits
// per component only); 10 to 15 are PNG (each row with its own filter byte).
DecodeStatus UndoPredictor(Bytes& data, int64_t predictor, int64_t colors, int64_t bitsPerComponent,
                           int64_t columns);

// Decodes stream data by the /Filter and /DecodeParms of its dictionary body
// (direct values only). `filter` receives the name of an unsupported filter.
DecodeStatus DecodeStream(std::string_view dictBody, std::span<const uint8_t> raw, Bytes& out,
                          std::string& filter);
