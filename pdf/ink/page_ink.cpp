// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/ink/page_ink.h"

#include <cstdio>
#include <utility>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/shell.h"

namespace {

// A rendered page is far smaller; more is no map of ours.
constexpr size_t kLargestMap = 16 * 1024 * 1024;
// A header of pdftoppm's is some twenty bytes; comments never make it this long.
constexpr size_t kLongestHeader = 4096;
// Pages this few apart are rendered in one run, the pages between them
// thrown away: cheaper than another pdftoppm reading the whole document.
constexpr size_t kLargestGap = 8;

enum class Header { Complete, Incomplete, Bad };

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

// A number of the header; Incomplete when the bytes end in or before it.
Header ReadNumber(std::string_view bytes, size_t& at, int64_t& value) {
  SkipSpace(bytes, at);
  const size_t start = at;
  value = 0;
  while (at < bytes.size() && IsAsciiDigit(bytes[at]) && at - start < 9)
    value = value * 10 + (bytes[at++] - '0');
  if (at == bytes.size()) return Header::Incomplete;
  return at > start ? Header::Complete : Header::Bad;
}

// The header of the PGM at the start of `bytes`: its size and the image's.
Header ReadHeader(std::string_view bytes, size_t& headerSize, int64_t& width, int64_t& height,
                  int64_t& maxValue) {
  if (bytes.size() < 2) return bytes.empty() || bytes[0] == 'P' ? Header::Incomplete : Header::Bad;
  if (bytes[0] != 'P' || bytes[1] != '5') return Header::Bad;
  size_t at = 2;
  for (int64_t* value : {&width, &height, &maxValue}) {
    const Header got = ReadNumber(bytes, at, *value);
    if (got != Header::Complete) return got;
  }
  // One white-space byte ends the header (ReadNumber left one there); 8-bit
  // samples only.
  if (!IsAsciiSpace(bytes[at]) || maxValue <= 0 || maxValue > 255 || width <= 0 || height <= 0)
    return Header::Bad;
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kLargestMap) return Header::Bad;
  headerSize = at + 1;
  return Header::Complete;
}

void ToInk(std::string_view samples, int64_t width, int64_t height, int64_t maxValue, PageInk& ink) {
  ink.width = static_cast<int32_t>(width);
  ink.height = static_cast<int32_t>(height);
  ink.ink.resize(samples.size());
  const int64_t threshold = kPageInkThreshold * maxValue / 255;
  for (size_t i = 0; i < samples.size(); ++i)
    ink.ink[i] = static_cast<unsigned char>(samples[i]) < threshold ? 1 : 0;
}

}  // namespace

bool ParsePgmInk(std::string_view bytes, PageInk& ink) {
  ink = {};
  size_t header = 0;
  int64_t width = 0, height = 0, maxValue = 0;
  if (ReadHeader(bytes, header, width, height, maxValue) != Header::Complete) return false;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (bytes.size() - header < pixels) return false;
  ToInk(bytes.substr(header, static_cast<size_t>(pixels)), width, height, maxValue, ink);
  return true;
}

bool PgmInkSplitter::Feed(std::string_view bytes, const Take& take) {
  if (broken_) return false;
  pending_.append(bytes);
  size_t used = 0;
  PageInk ink;
  while (used < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(used);
    size_t header = 0;
    int64_t width = 0, height = 0, maxValue = 0;
    const Header got = ReadHeader(rest, header, width, height, maxValue);
    if (got == Header::Bad || (got == Header::Incomplete && rest.size() > kLongestHeader)) {
      broken_ = true;
      pending_.clear();
      return false;
    }
    const size_t pixels = static_cast<size_t>(width * height);
    if (got == Header::Incomplete || rest.size() - header < pixels) break;
    ToInk(rest.substr(header, pixels), width, height, maxValue, ink);
    take(ink);
    used += header + pixels;
  }
  pending_.erase(0, used);
  return true;
}

size_t RenderPagesInk(const std::string& pdfPath, size_t first, size_t last, const PageInkTaker& take) {
  if (last < first) return 0;
  // A relative path that starts with "-" must not read as an option.
  const std::string path = !pdfPath.empty() && pdfPath[0] == '-' ? "./" + pdfPath : pdfPath;
  // Without a file name pdftoppm writes every page to its standard output,
  // one image after the other.
  const std::string command = "pdftoppm -q -r " + Decimal(kPageInkResolution) + " -gray -cropbox -f " +
                              Decimal(first + 1) + " -l " + Decimal(last + 1) + " " + ShellQuote(path) +
                              " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  PgmInkSplitter splitter;
  size_t taken = 0;
  const PgmInkSplitter::Take next = [&](const PageInk& ink) {
    if (first + taken <= last) take(first + taken, ink);
    ++taken;
  };
  char buffer[65536];
  size_t got = 0;
  // Read to the end whatever comes, so that pdftoppm is never left blocked.
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) splitter.Feed({buffer, got}, next);
  pclose(pipe);
  return std::min(taken, last - first + 1);
}

bool RenderPageInk(const std::string& pdfPath, size_t pageIndex, PageInk& ink) {
  return RenderPagesInk(pdfPath, pageIndex, pageIndex, [&ink](size_t, const PageInk& page) { ink = page; }) ==
         1;
}

StampInkFunction PageInkOf(const std::string& pdfPath) {
  return [pdfPath](const std::vector<size_t>& pageIndices, const PageInkTaker& take) {
    for (size_t i = 0; i < pageIndices.size();) {
      size_t j = i;
      while (j + 1 < pageIndices.size() && pageIndices[j + 1] > pageIndices[j] &&
             pageIndices[j + 1] - pageIndices[j] <= kLargestGap)
        ++j;
      size_t wanted = i;
      RenderPagesInk(pdfPath, pageIndices[i], pageIndices[j], [&](size_t page, const PageInk& ink) {
        if (wanted <= j && pageIndices[wanted] == page) {
          take(page, ink);
          ++wanted;
        }
      });
      i = j + 1;
    }
  };
}
