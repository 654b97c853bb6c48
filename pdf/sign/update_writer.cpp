#include "pdf/sign/update_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "pdf/sign/pdf_strings.h"

namespace {

// Cross-reference entries (ISO 32000-1 7.5.4): ten-digit offset, five-digit
// generation, keyword, and a two-byte end of line (here " \n"), 20 bytes.
constexpr int kXrefOffsetDigits = 10;
constexpr int kXrefGenerationDigits = 5;
constexpr const char* kXrefFreeHead = "0 1\n0000000000 65535 f \n";
// The /ID's second element: this many leading bytes of SHA-256 of the source.
constexpr size_t kIdBytes = 16;
// SigFlags SignaturesExist (1) | AppendOnly (2) (ISO 32000-1 12.7.2, Table 219).
constexpr const char* kSigFlags = "3";
constexpr const char* kDefaultDa = " /DA (0 0 0 rg /Helv 0 Tf)";
constexpr const char* kDefaultDr =
    " /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

std::string Reference(int64_t number) { return FormatInteger(number) + " 0 R"; }

bool HasKey(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  return FindKey(body, key, start, end);
}

// The generation of an existing object's header, 0 when it cannot be read.
int64_t GenerationOf(const SourcePdf& source, int64_t number) {
  int64_t generation = 0;
  if (!ReadObjectGeneration(source.text(), source.index, number, generation)) return 0;
  return generation;
}

// The contents of the array object that a reference value names, when it is one.
bool ReferencedArray(std::string_view value, const SourcePdf& source, std::string& content) {
  int64_t number = 0, generation = 0;
  char letter = 0;
  if (ScanReference(value, 0, number, generation, letter) != 3) return false;
  if (letter != 'R' || number < 1 || generation != 0) return false;
  return ReadObjectArray(source.text(), source.index, number, content);
}

// The hexadecimal text of the first /ID element as the source writes it.
std::string HexIdElement(std::string_view value) {
  const size_t open = value.find('<');
  if (open == std::string_view::npos) return {};
  const size_t close = value.find('>', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(value.substr(open + 1, close - open - 1));
}

void AppendXrefSection(UpdateWriter& writer) {
  std::vector<XrefEntry> sorted = writer.entries;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const XrefEntry& a, const XrefEntry& b) { return a.number < b.number; });
  writer.text += "xref\n";
  writer.text += kXrefFreeHead;
  for (const XrefEntry& entry : sorted) {
    writer.text += FormatInteger(entry.number) + " 1\n";
    writer.text += FormatPadded(entry.offset, kXrefOffsetDigits) + " " +
                   FormatPadded(static_cast<uint64_t>(entry.generation), kXrefGenerationDigits) +
                   " n \n";
  }
}

}  // namespace

std::span<const uint8_t> UpdateWriter::bytes() const {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

ObjectNumbers AllocateObjectNumbers(const SourcePdf& source, size_t stampedPages, bool visible) {
  ObjectNumbers numbers;
  int64_t next = std::max(source.declaredSize, source.maxObject + 1);
  switch (source.acroKind) {
    case AcroFormKind::Indirect: numbers.acroForm = source.acroObject; break;
    case AcroFormKind::Inline: numbers.acroForm = -1; break;
    case AcroFormKind::None: numbers.acroForm = next++; break;
  }
  numbers.field = next++;
  if (stampedPages >= 2)
    for (size_t i = 0; i < stampedPages; ++i) numbers.widgets.push_back(next++);
  if (visible) {
    numbers.font = next++;
    numbers.appearance = next++;
  }
  numbers.signature = next;
  return numbers;
}

UpdateWriter BeginUpdate(const SourcePdf& source) {
  UpdateWriter writer;
  const std::string_view text = source.text();
  writer.baseLength = text.size();
  // Keeps the first appended header off the source's last line.
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') writer.text = "\n";
  return writer;
}

std::string ObjectHeader(int64_t number, int64_t generation) {
  return FormatInteger(number) + " " + FormatInteger(generation) + " obj\n";
}

uint64_t AppendObject(UpdateWriter& writer, int64_t number, std::string_view body,
                      int64_t generation) {
  const uint64_t offset = writer.baseLength + writer.text.size();
  writer.entries.push_back({number, offset, generation});
  writer.text += ObjectHeader(number, generation);
  writer.text += body;
  writer.text += "\nendobj\n";
  return offset;
}

std::string WrapDict(std::string_view body) {
  if (body.empty()) return "<< >>";
  if (body.starts_with("<<")) return std::string(body);
  return "<<" + std::string(body) + ">>";
}

std::string AddReference(std::string_view body, std::string_view key, int64_t number,
                         const SourcePdf& source) {
  const std::string r = Reference(number);
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end))
    return std::string(body) + " /" + std::string(key) + " [ " + r + " ]";
  const std::string before(body.substr(0, start));
  const std::string after(body.substr(end));
  const std::string_view value = TrimSpace(body.substr(start, end - start));
  if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
    return before + " " + std::string(value.substr(0, value.size() - 1)) + " " + r + " ]" + after;
  std::string array;
  if (ReferencedArray(value, source, array)) {
    const std::string_view content = TrimSpace(array);
    if (content.empty()) return before + " [ " + r + " ]" + after;
    return before + " [ " + std::string(content) + " " + r + " ]" + after;
  }
  return before + " [ " + std::string(value) + " " + r + " ]" + after;
}

std::string SetKey(std::string_view body, std::string_view key, std::string_view value) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end))
    return std::string(body) + " /" + std::string(key) + " " + std::string(value);
  return std::string(body.substr(0, start)) + " " + std::string(value) +
         std::string(body.substr(end));
}

void AddPageAnnotation(UpdateWriter& writer, const SourcePdf& source, int64_t page,
                       int64_t annotation, std::string_view fallbackBody) {
  std::string body;
  if (!ReadObjectDict(source.text(), source.index, page, body)) body = fallbackBody;
  body = WrapDict(AddReference(body, "Annots", annotation, source));
  AppendObject(writer, page, body, GenerationOf(source, page));
}

void UpdateAcroForm(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers) {
  std::string form = source.acroKind == AcroFormKind::None ? std::string() : source.acroForm;
  form = AddReference(form, "Fields", numbers.field, source);
  form = SetKey(form, "SigFlags", kSigFlags);
  if (!HasKey(form, "DA")) form += kDefaultDa;
  if (!HasKey(form, "DR")) form += kDefaultDr;
  const int64_t catalogGeneration = GenerationOf(source, source.rootObject);
  switch (source.acroKind) {
    case AcroFormKind::Inline: {
      const std::string catalog = SetKey(source.catalog, "AcroForm", WrapDict(form));
      AppendObject(writer, source.rootObject, WrapDict(catalog), catalogGeneration);
      break;
    }
    case AcroFormKind::None: {
      const std::string catalog = SetKey(source.catalog, "AcroForm", Reference(numbers.acroForm));
      AppendObject(writer, source.rootObject, WrapDict(catalog), catalogGeneration);
      AppendObject(writer, numbers.acroForm, WrapDict(form));
      break;
    }
    case AcroFormKind::Indirect:
      AppendObject(writer, numbers.acroForm, WrapDict(form), GenerationOf(source, numbers.acroForm));
      break;
  }
}

std::string FirstIdElement(std::string_view trailer) {
  size_t start = 0, end = 0;
  if (!FindKey(trailer, "ID", start, end)) return {};
  const std::string_view value = TrimSpace(trailer.substr(start, end - start));
  // Some producers write the identifiers as literal strings; their bytes, not
  // their text, become the hexadecimal element.
  const size_t first = value.starts_with("[") ? SkipSpace(value, 1) : value.size();
  if (first < value.size() && value[first] == '(') {
    const size_t close = SkipValue(value, first);
    if (close < first + 2 || value[close - 1] != ')') return {};
    const std::string bytes = PdfDecodeLiteral(value.substr(first + 1, close - first - 2));
    return HexEncode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return HexIdElement(value);
}

void FinishUpdate(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers) {
  const std::span<const uint8_t> all = source.bytes();
  const Bytes digest = Sha256(all.data(), all.size());
  FinishUpdate(writer, source, numbers, digest);
}

void FinishUpdate(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers,
                  std::span<const uint8_t> sourceDigest) {
  const uint64_t xrefOffset = writer.baseLength + writer.text.size();
  AppendXrefSection(writer);
  const std::string second = HexEncode(sourceDigest.data(), std::min(kIdBytes, sourceDigest.size()));
  std::string first = FirstIdElement(source.trailer);
  if (first.empty()) first = second;
  writer.text += "trailer\n";
  writer.text += "<< /Size " + FormatInteger(numbers.signature + 1) + " /Root " +
                 Reference(source.rootObject) + " /Prev " + FormatInteger(source.startxref) +
                 " /ID [<" + first + "> <" + second + ">] >>\n";
  writer.text += "startxref\n" + FormatInteger(static_cast<int64_t>(xrefOffset)) + "\n%%EOF\n";
}

bool WriteAllToFd(int fd, std::span<const uint8_t> bytes) {
  // Linux transfers at most about 2 GiB per write(); stay well below.
  constexpr size_t kWriteChunk = 256u << 20;
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t want = std::min(bytes.size() - done, kWriteChunk);
    const ssize_t wrote = ::write(fd, bytes.data() + done, want);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

bool WriteFilePieces(const std::string& path, std::span<const uint8_t> first,
                     std::span<const uint8_t> second, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "no se pudo abrir " + path + " para escritura.";
    return false;
  }
  const bool written = WriteAllToFd(fd, first) && WriteAllToFd(fd, second);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = "escritura incompleta de " + path + ".";
    return false;
  }
  return true;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  return WriteFilePieces(path, bytes, {}, error);
}
