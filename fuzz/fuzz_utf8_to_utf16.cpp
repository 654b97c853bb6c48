// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as UTF-8 text: the UTF-16 units, the text strings built on
// them and the stamp's Windows-1252 form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/sign/pdf_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<uint16_t> units = Utf8ToUtf16(text);
  if (units.size() > size) __builtin_trap();  // never more units than bytes
  const std::string hex = PdfUtf16HexString(text);
  if (hex.size() != 6 + 4 * units.size()) __builtin_trap();
  PdfTextString(text);
  const std::string winAnsi = Utf8ToWinAnsi(text);
  if (winAnsi.size() > size) __builtin_trap();
  return 0;
}
