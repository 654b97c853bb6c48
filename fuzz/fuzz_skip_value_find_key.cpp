// SPDX-License-Identifier: GPL-3.0-or-later
// Lexical walks over arbitrary dictionary bodies: every result stays within
// the text and every walk ends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/sign/update_writer.h"

// Feeds the input, taken as one dictionary body, to the lexical helpers and traps on a position
// outside the text or a reference below 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The stride grows with the input, so at most 16 starts are tried: 100 bytes give a stride of 7
  // and 15 starts.
  for (size_t pos = 0; pos < text.size(); pos += 1 + text.size() / 16) {
    const size_t end = SkipValue(text, pos);
    if (end > text.size() || (end < pos && end != text.size())) __builtin_trap();
    if (SkipSpace(text, pos) > text.size()) __builtin_trap();
  }
  static constexpr std::string_view kKeys[] = {"Type", "Kids", "ID", "Annots", "A", ""};
  for (std::string_view key : kKeys) {
    size_t start = 0, end = 0;
    if (FindKey(text, key, start, end) && (start >= end || end > text.size())) __builtin_trap();
    int64_t number = 0;
    if (GetReference(text, key, number) && number < 1) __builtin_trap();
  }
  SourcePdf none;
  // Results from here on are dropped; these calls only have to return without crashing.
  AddReference(text, "Annots", 12, none);
  SetKey(text, "SigFlags", "3");
  FirstIdElement(text);
  PdfDecodeLiteral(text);
  CarriedTrailerEntries(text);
  return 0;
}
