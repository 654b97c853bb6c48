#include "pdf/view/poppler_commands.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "crypto/util.h"

namespace {

// pdftoppm's JPEG quality for page images: small files, no visible artefacts on text.
constexpr int32_t kJpegQuality = 90;

std::string Decimal(long value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

}  // namespace

int32_t ClampRenderWidth(int32_t width) {
  return std::clamp(width, kMinRenderWidth, kMaxRenderWidth);
}

std::string ToolPathArgument(const std::string& path) {
  if (!path.empty() && path[0] == '-') return ShellQuote("./" + path);
  return ShellQuote(path);
}

std::string PdfinfoCommand(const std::string& pdfPath) {
  return "pdfinfo " + ToolPathArgument(pdfPath) + " 2>/dev/null";
}

std::string PdftoppmCommand(const std::string& pdfPath, int32_t pageNumber, int32_t width,
                            const std::string& outputBase) {
  const std::string page = Decimal(pageNumber);
  return "pdftoppm -q -singlefile -jpeg -jpegopt quality=" + Decimal(kJpegQuality) + " -f " + page +
         " -l " + page + " -scale-to-x " + Decimal(width) + " -scale-to-y -1 " +
         ToolPathArgument(pdfPath) + " " + ToolPathArgument(outputBase) + " 2>/dev/null";
}

std::string PageImageBase(const std::string& directory, long processId, int32_t pageNumber) {
  return directory + "/lxpdf_" + Decimal(processId) + "_" + Decimal(pageNumber);
}

namespace {

int32_t ParsePagesValue(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  if (i < rest.size() && rest[i] == '+') ++i;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(rest.data() + i, rest.data() + rest.size(), value);
  (void)ptr;
  return ec == std::errc() ? value : 0;
}

}  // namespace

int32_t ParsePdfinfoPages(const std::string& output) {
  static constexpr std::string_view kPagesKey = "Pages:";
  std::string_view text = output;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.substr(0, kPagesKey.size()) == kPagesKey) return ParsePagesValue(line.substr(kPagesKey.size()));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
