// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders of cross-reference streams and object streams over arbitrary
// dictionaries and data. Input: one mode byte, the dictionary keys, a NUL,
// then the stream data. Every read stays within the file and every result
// is consistent with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/sign/object_store.h"
#include "pdf/sign/stream_decode.h"
#include "pdf/sign/xref.h"

namespace {

// Object 1 starts right after this header, so its length doubles as the offset of that object in
// both file-based modes.
constexpr std::string_view kHead = "%PDF-1.7\n";

// The fuzzed keys sit between a fixed /Type and a /Length that matches the data, so the decoders
// get past the framing and reach the interesting code.
std::string StreamFile(std::string_view type, std::string_view keys, std::string_view data) {
  return std::string(kHead) + "1 0 obj\n<< /Type /" + std::string(type) + " " + std::string(keys) +
         " /Length " + std::to_string(data.size()) + " >>\nstream\n" + std::string(data) +
         "\nendstream\nendobj\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t nul = input.find('\0');
  const std::string_view keys = input.substr(0, nul == std::string_view::npos ? input.size() : nul);
  const std::string_view body = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  const uint8_t mode = data[0] % 3;
  if (mode == 0) {
    const std::string file = StreamFile("XRef", keys, body);
    const auto source = MemorySourceFile(Bytes(file.begin(), file.end()));
    XrefChain chain;
    std::string error;
    if (ReadXrefChain(*source, kHead.size(), chain, error)) {
      const ObjectStore store(source);
      for (const auto& [number, location] : chain.index) {
        if (number < 1 || number > kMaxObjectNumber) __builtin_trap();
        // An entry leading outside the file is kept for the loader to judge;
        // reading it must fail, and say why.
        if (location.kind == ObjectKind::Plain && location.offset >= file.size()) {
          std::string text, why;
          if (store.Text(chain.index, number, text, why) || why.empty()) __builtin_trap();
        }
      }
    } else if (error.empty()) {
      __builtin_trap();  // a refusal always says why
    }
  } else if (mode == 1) {
    const std::string file = StreamFile("ObjStm", keys, body);
    const auto source = MemorySourceFile(Bytes(file.begin(), file.end()));
    ObjectIndex index;
    index[1] = ObjectLocation{ObjectKind::Plain, kHead.size(), 0, 0, 0};
    for (int64_t i = 0; i < 8; ++i) index[2 + i] = ObjectLocation{ObjectKind::Compressed, 0, 0, 1, i};
    index[10] = ObjectLocation{ObjectKind::Compressed, 0, 0, 10, 0};  // a stream inside itself
    const ObjectStore store(source);
    std::string text, error;
    for (int64_t n = 2; n <= 10; ++n) store.Text(index, n, text, error);
  } else {
    Bytes decoded;
    std::string filter;
    DecodeStream(keys, Bytes(body.begin(), body.end()), decoded, filter);
    if (decoded.size() > kMaxDecodedStream) __builtin_trap();
    Bytes rows(body.begin(), body.end());
    UndoPredictor(rows, static_cast<int64_t>(data[1]) % 16, data[1] / 16 % 5, 8, 1 + size % 7);
  }
  return 0;
}
