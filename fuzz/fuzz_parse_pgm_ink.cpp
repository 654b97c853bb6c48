// SPDX-License-Identifier: GPL-3.0-or-later
// ParsePgmInk on any bytes: never reads past them; a map it accepts has one
// sample per pixel, and the stamp's questions stay inside it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/ink/page_ink.h"
#include "pdf/sign/stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PageInk ink;
  if (!ParsePgmInk(std::string_view(reinterpret_cast<const char*>(data), size), ink)) return 0;
  if (!ink.Usable()) __builtin_trap();
  const InkMap map(ink, 595, 842);
  double x = 0, y = 0;
  map.FindBlank(160, 40, 12, 50, 40, {}, x, y);
  map.Covers({-10, -10, 700, 900});
  return 0;
}
