// SPDX-License-Identifier: GPL-3.0-or-later
// PDF values parsed from arbitrary text: parsing ends, a parsed value equals
// itself, and a dictionary's keys stay sorted and unique.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/verify/pdf_value.h"

namespace {

void Check(const PdfValue& value, int depth) {
  if (depth > kMaxPdfValueDepth + 1) __builtin_trap();
  if (value.kind == PdfKind::Dict) {
    if (value.keys.size() != value.items.size()) __builtin_trap();
    for (size_t i = 1; i < value.keys.size(); ++i)
      if (!(value.keys[i - 1] < value.keys[i])) __builtin_trap();
    for (const std::string& key : value.keys)
      if (value.Get(key) == nullptr) __builtin_trap();
  }
  for (const PdfValue& item : value.items) Check(item, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PdfValue value;
  if (ParsePdfValue(text, value)) {
    if (!SameValue(value, value)) __builtin_trap();
    Check(value, 0);
  }
  return 0;
}
