// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/ink/page_ink.h"

#include <cstdio>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/shell.h"

namespace {

// A rendered page is far smaller; more is no map of ours.
constexpr size_t kLargestMap = 16 * 1024 * 1024;

// Skips white space and comments ("#" to the end of the line) of a PGM header.
void SkipSpace(std::string_view bytes, size_t& at) {
  while (at < bytes.size()) {
    if (bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
    } else if (IsAsciiSpace(bytes[at])) {
      ++at;
    } else {
      return;
    }
  }
}

bool ReadNumber(std::string_view bytes, size_t& at, int64_t& value) {
  SkipSpace(bytes, at);
  const size_t start = at;
  value = 0;
  while (at < bytes.size() && IsAsciiDigit(bytes[at]) && at - start < 9)
    value = value * 10 + (bytes[at++] - '0');
  return at > start;
}

}  // namespace

bool ParsePgmInk(std::string_view bytes, PageInk& ink) {
  ink = {};
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5') return false;
  size_t at = 2;
  int64_t width = 0, height = 0, maxValue = 0;
  if (!ReadNumber(bytes, at, width) || !ReadNumber(bytes, at, height) || !ReadNumber(bytes, at, maxValue)) {
    return false;
  }
  // One white-space byte ends the header; 8-bit samples only.
  if (at >= bytes.size() || !IsAsciiSpace(bytes[at]) || maxValue <= 0 || maxValue > 255 || width <= 0 ||
      height <= 0) {
    return false;
  }
  ++at;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels > kLargestMap || bytes.size() - at < pixels) return false;
  ink.width = static_cast<int32_t>(width);
  ink.height = static_cast<int32_t>(height);
  ink.ink.resize(static_cast<size_t>(pixels));
  const int64_t threshold = kPageInkThreshold * maxValue / 255;
  for (size_t i = 0; i < ink.ink.size(); ++i) {
    ink.ink[i] = static_cast<unsigned char>(bytes[at + i]) < threshold ? 1 : 0;
  }
  return true;
}

bool RenderPageInk(const std::string& pdfPath, size_t pageIndex, PageInk& ink) {
  // A relative path that starts with "-" must not read as an option.
  const std::string path = !pdfPath.empty() && pdfPath[0] == '-' ? "./" + pdfPath : pdfPath;
  const std::string page = Decimal(pageIndex + 1);
  const std::string command = "pdftoppm -q -r " + Decimal(kPageInkResolution) +
                              " -gray -cropbox -singlefile -f " + page + " -l " + page + " " +
                              ShellQuote(path) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string bytes;
  char buffer[65536];
  size_t got = 0;
  // Read to the end whatever comes, so that pdftoppm is never left blocked.
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    if (bytes.size() <= kLargestMap + 64) bytes.append(buffer, got);
  }
  const int status = pclose(pipe);
  return status == 0 && ParsePgmInk(bytes, ink);
}

StampInkFunction PageInkOf(const std::string& pdfPath) {
  return [pdfPath](size_t pageIndex, PageInk& ink) { return RenderPageInk(pdfPath, pageIndex, ink); };
}
