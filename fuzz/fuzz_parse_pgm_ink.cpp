// SPDX-License-Identifier: GPL-3.0-or-later
// ParsePgmInk and PgmInkSplitter on any bytes: never read past them; a map
// they accept has one sample per pixel, and the stamp's questions stay
// inside it. The splitter is fed in pieces of a size the input chooses, as a
// pipe cuts a stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/ink/page_ink.h"
#include "pdf/sign/stamp.h"

namespace {

void Ask(const PageInk& ink) {
  if (!ink.Usable()) __builtin_trap();
  const InkMap map(ink, 595, 842);
  double x = 0, y = 0;
  map.FindBlank(160, 40, 12, 50, 40, {}, x, y);
  map.Covers({-10, -10, 700, 900});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PageInk ink;
  if (ParsePgmInk(bytes, ink)) Ask(ink);
  if (bytes.empty()) return 0;
  const size_t piece = static_cast<unsigned char>(bytes[0]) + size_t{1};
  PgmInkSplitter splitter;
  for (size_t at = 1; at < bytes.size(); at += piece)
    if (!splitter.Feed(bytes.substr(at, piece), Ask)) break;
  return 0;
}
