#include "pdf/sign/pdf_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unordered_set>

#include "base/ascii.h"

namespace {

// Bytes read per read() call; large reads keep a gigabyte file fast.
constexpr size_t kReadChunk = 64u << 20;
// Read size past the expected end of a file (and for pipes).
constexpr size_t kSpillChunk = 64u << 10;
// Page trees deeper than this are not walked (depths 0 to 32 are visited).
constexpr int kMaxPageTreeDepth = 33;
// "%PDF-" header (ISO 32000-1 7.5.2) and the shortest file we look at.
constexpr std::string_view kPdfHeader = "%PDF-";
constexpr size_t kMinPdfSize = 8;

// The white space scanf skips (isspace() in the "C" locale).
size_t SkipCSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && IsAsciiSpace(text[pos])) ++pos;
  return pos;
}

size_t SkipPdfSpaceOnly(std::string_view text, size_t pos) {
  while (pos < text.size() && IsPdfSpace(static_cast<uint8_t>(text[pos]))) ++pos;
  return pos;
}

size_t SkipDigits(std::string_view text, size_t pos) {
  while (pos < text.size() && IsAsciiDigit(text[pos])) ++pos;
  return pos;
}

bool StartsWithAt(std::string_view text, size_t pos, std::string_view what) {
  return pos <= text.size() && text.size() - pos >= what.size() &&
         text.compare(pos, what.size(), what) == 0;
}

// A name's characters after the slash run until white space or a delimiter.
size_t SkipNameChars(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    const auto c = static_cast<uint8_t>(text[pos]);
    if (IsPdfSpace(c) || IsDelimiter(c)) break;
    ++pos;
  }
  return pos;
}

// From just after "(": the position after the ")" closing the first level.
size_t SkipLiteral(std::string_view text, size_t pos) {
  int depth = 1;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\\') {
      pos += 2;
      continue;
    }
    ++pos;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return pos;
  }
  return text.size();
}

// From just after "<": the position after the next ">".
size_t SkipHexString(std::string_view text, size_t pos) {
  const size_t close = text.find('>', pos);
  return close == std::string_view::npos ? text.size() : close + 1;
}

// A bare token at `pos`; "12 0 R" as a whole when the token is the number of
// an indirect reference.
size_t SkipToken(std::string_view text, size_t pos) {
  const size_t end = SkipNameChars(text, pos);
  if (end == pos || !IsAsciiDigit(text[pos])) return end;
  size_t p = SkipPdfSpaceOnly(text, end);
  if (p == end) return end;
  const size_t genEnd = SkipDigits(text, p);
  if (genEnd == p) return end;
  p = SkipPdfSpaceOnly(text, genEnd);
  if (p == genEnd || p >= text.size() || text[p] != 'R') return end;
  ++p;
  if (p < text.size() && !IsPdfSpace(static_cast<uint8_t>(text[p])) &&
      !IsDelimiter(static_cast<uint8_t>(text[p])))
    return end;
  return p;
}

// Containers still open while skipping a value.
enum class Open : uint8_t { Dict, Array };

// Steps over the start of one value at `pos` (not white space). Scalars are
// skipped whole; a dictionary or array is opened (pushed) and the position
// after its opening bracket is returned. A byte that cannot start a value
// returns `pos` itself.
size_t StartValue(std::string_view text, size_t pos, std::vector<Open>& open) {
  const char c = text[pos];
  if (c == '<') {
    if (pos + 1 < text.size() && text[pos + 1] == '<') {
      open.push_back(Open::Dict);
      return pos + 2;
    }
    return SkipHexString(text, pos + 1);
  }
  if (c == '(') return SkipLiteral(text, pos + 1);
  if (c == '[') {
    open.push_back(Open::Array);
    return pos + 1;
  }
  if (c == '/') return SkipNameChars(text, pos + 1);
  return SkipToken(text, pos);
}

// The position after a closing bracket of the innermost container at `pos`,
// or 0 when the byte there does not close it.
size_t CloseValue(std::string_view text, size_t pos, Open innermost) {
  if (innermost == Open::Array) return text[pos] == ']' ? pos + 1 : 0;
  if (text[pos] != '>') return 0;
  return (pos + 1 < text.size() && text[pos + 1] == '>') ? pos + 2 : pos + 1;
}

// Dictionary body [open + 2, end - 2) of the "<<" at `open`, when it spans at
// least "<<>>".
bool DictBodyAt(std::string_view text, size_t open, std::string& body) {
  if (!StartsWithAt(text, open, "<<")) return false;
  const size_t end = SkipValue(text, open);
  if (end < open + 4) return false;
  body.assign(text.substr(open + 2, end - 2 - (open + 2)));
  return true;
}

// Position right after "N G obj" of the indexed header, and its generation.
bool HeaderEnd(std::string_view bytes, const ObjectIndex& index, int64_t number,
               size_t& after, int64_t& generation) {
  const auto found = index.find(number);
  if (found == index.end() || found->second >= bytes.size()) return false;
  size_t p = SkipDigits(bytes, found->second);
  p = SkipPdfSpaceOnly(bytes, p);
  const size_t genStart = p;
  p = SkipDigits(bytes, p);
  const auto parsed = std::from_chars(bytes.data() + genStart, bytes.data() + p, generation);
  if (parsed.ec != std::errc() || parsed.ptr != bytes.data() + p) generation = 0;
  p = SkipPdfSpaceOnly(bytes, p);
  if (!StartsWithAt(bytes, p, "obj")) return false;
  after = p + 3;
  return true;
}

// Candidate object header ending just before the "obj" at `objPos`: the
// offset of its first digit and its number, or false.
bool HeaderBefore(std::string_view b, size_t objPos, size_t& start, int64_t& number) {
  auto space = [&](size_t i) { return IsPdfSpace(static_cast<uint8_t>(b[i])); };
  auto digit = [&](size_t i) { return IsAsciiDigit(b[i]); };
  size_t i = objPos;
  while (i > 0 && space(i - 1)) --i;
  if (i == 0) return false;
  const size_t genEnd = i;
  while (i > 0 && digit(i - 1)) --i;
  if (i == genEnd || i == 0) return false;
  const size_t genStart = i;
  while (i > 0 && space(i - 1)) --i;
  if (i == genStart || i == 0) return false;
  const size_t numEnd = i;
  while (i > 0 && digit(i - 1)) --i;
  if (i == numEnd) return false;
  if (i > 0) {
    const auto before = static_cast<uint8_t>(b[i - 1]);
    const bool separated = IsPdfSpace(before) || IsDelimiter(before) ||
                           (i >= 5 && b.compare(i - 5, 5, "%%EOF") == 0) ||
                           (i >= 6 && b.compare(i - 6, 6, "endobj") == 0);
    if (!separated) return false;
  }
  const auto parsed = std::from_chars(b.data() + i, b.data() + numEnd, number);
  if (parsed.ec != std::errc() || number < 1) return false;
  start = i;
  return true;
}

struct PageWalk {
  std::string_view bytes;
  const ObjectIndex& index;
  std::vector<int64_t>& pages;
  std::unordered_set<int64_t> visited;
};

void VisitPageNode(PageWalk& walk, int64_t number, int depth);

void VisitKids(PageWalk& walk, std::string_view kids, int depth) {
  size_t p = (!kids.empty() && kids[0] == '[') ? 1 : 0;
  while (true) {
    p = SkipSpace(kids, p);
    if (p >= kids.size() || kids[p] == ']') return;
    int64_t number = 0, generation = 0;
    char letter = 0;
    if (ScanReference(kids, p, number, generation, letter) == 3 && letter == 'R' && number >= 1)
      VisitPageNode(walk, number, depth + 1);
    const size_t next = SkipValue(kids, p);
    if (next <= p || next >= kids.size()) return;
    p = next;
  }
}

void VisitPageNode(PageWalk& walk, int64_t number, int depth) {
  if (depth >= kMaxPageTreeDepth) return;
  if (!walk.visited.insert(number).second) return;  // loops and repeated kids
  std::string body;
  if (!ReadObjectDict(walk.bytes, walk.index, number, body)) return;
  size_t start = 0, end = 0;
  if (FindKey(body, "Type", start, end) &&
      TrimSpace(std::string_view(body).substr(start, end - start)) == "/Page") {
    walk.pages.push_back(number);
    return;
  }
  if (!FindKey(body, "Kids", start, end)) return;
  const std::string_view kids = TrimSpace(std::string_view(body).substr(start, end - start));
  if (!kids.empty()) VisitKids(walk, kids, depth);
}

std::string_view ValueOf(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return {};
  return TrimSpace(body.substr(start, end - start));
}

// Messages of the loader, in step order.
std::string NotReadable(const std::string& path) { return "no se pudo leer " + path + "."; }
std::string NotPdf(const std::string& path) { return path + " no es un PDF."; }
constexpr const char* kNoStartxref = "el PDF no tiene 'startxref': no es un PDF valido.";
constexpr const char* kBadStartxref = "el 'startxref' del PDF apunta fuera del fichero.";
constexpr const char* kNoTrailer = "no se pudo leer el trailer del PDF (xref ilegible).";
constexpr const char* kEncrypted = "el PDF esta cifrado; este motor no firma documentos cifrados.";
constexpr const char* kNoRoot = "el trailer del PDF no tiene /Root.";
constexpr const char* kObjectStreams =
    "el PDF no contiene objetos legibles (probablemente todo el arbol esta en un ObjStm).";
constexpr const char* kBadCatalog = "el catalogo del PDF no es un diccionario legible.";
constexpr const char* kNoPagesRef = "el catalogo no apunta a /Pages por referencia.";
constexpr const char* kNoPages = "no se localizo ninguna pagina en el arbol del PDF.";

// Steps 2 to 7: header, startxref, trailer, /Root, /Size.
bool LoadTrailer(SourcePdf& pdf, const std::string& path, std::string& error) {
  const std::string_view text = pdf.text();
  if (text.size() < kMinPdfSize || !text.starts_with(kPdfHeader)) return error = NotPdf(path), false;
  const size_t keyword = text.rfind("startxref");
  if (keyword == std::string_view::npos) return error = kNoStartxref, false;
  size_t p = SkipSpace(text, keyword + 9);
  int64_t startxref = 0;
  if (!ScanInteger(text, p, startxref) || startxref <= 0 ||
      static_cast<uint64_t>(startxref) >= text.size())
    return error = kBadStartxref, false;
  pdf.startxref = startxref;
  if (!ReadTrailerDict(text, static_cast<uint64_t>(startxref), pdf.trailer))
    return error = kNoTrailer, false;
  // An update in the clear beside encrypted objects could not be opened.
  size_t start = 0, end = 0;
  if (FindKey(pdf.trailer, "Encrypt", start, end)) return error = kEncrypted, false;
  if (!GetReference(pdf.trailer, "Root", pdf.rootObject)) return error = kNoRoot, false;
  pdf.declaredSize = 0;
  if (FindKey(pdf.trailer, "Size", start, end)) {
    size_t q = start;
    int64_t size = 0;
    if (ScanInteger(std::string_view(pdf.trailer).substr(0, end), q, size)) pdf.declaredSize = size;
  }
  return true;
}

void LoadAcroForm(SourcePdf& pdf) {
  pdf.acroKind = AcroFormKind::None;
  pdf.acroObject = -1;
  pdf.acroForm.clear();
  int64_t number = 0;
  std::string body;
  if (GetReference(pdf.catalog, "AcroForm", number) &&
      ReadObjectDict(pdf.text(), pdf.index, number, body)) {
    pdf.acroKind = AcroFormKind::Indirect;
    pdf.acroObject = number;
    pdf.acroForm = std::move(body);
    return;
  }
  size_t start = 0, end = 0;
  if (!FindKey(pdf.catalog, "AcroForm", start, end)) return;
  const size_t open = SkipSpace(pdf.catalog, start);
  if (open < end && StartsWithAt(pdf.catalog, open, "<<") && end > open + 4) {
    pdf.acroKind = AcroFormKind::Inline;
    pdf.acroForm = pdf.catalog.substr(open + 2, end - 2 - (open + 2));
  }
}

// Steps 8 to 13: objects, catalog, pages, form, signatures.
bool LoadObjects(SourcePdf& pdf, std::string& error) {
  const std::string_view text = pdf.text();
  pdf.index = ScanObjects(text);
  if (pdf.index.empty()) return error = kObjectStreams, false;
  pdf.maxObject = pdf.index.rbegin()->first;
  // A compressed file is better told so than called damaged.
  const bool objectStreams = text.find("/ObjStm") != std::string_view::npos;
  auto fail = [&](const char* message) {
    error = objectStreams ? kObjectStreams : message;
    return false;
  };
  if (!ReadObjectDict(text, pdf.index, pdf.rootObject, pdf.catalog)) return fail(kBadCatalog);
  if (!GetReference(pdf.catalog, "Pages", pdf.pagesRoot)) return fail(kNoPagesRef);
  pdf.pages = CollectPages(text, pdf.index, pdf.pagesRoot);
  if (pdf.pages.empty()) return fail(kNoPages);
  LoadAcroForm(pdf);
  pdf.signatureNames = CollectSignatureNames(text, pdf.index);
  return true;
}

bool LoadFrom(SourcePdf pdf, const std::string& path, SourcePdf& out, std::string& error) {
  if (!LoadTrailer(pdf, path, error) || !LoadObjects(pdf, error)) return false;
  out = std::move(pdf);
  return true;
}

// A read-only private mapping, unmapped with its last owner.
struct Mapping {
  void* address = MAP_FAILED;
  size_t length = 0;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  Mapping(void* a, size_t n) : address(a), length(n) {}
  ~Mapping() {
    if (address != MAP_FAILED) ::munmap(address, length);
  }
};

// Maps a regular file of at least kMapThreshold bytes: no copy and no
// zero-filled buffer for the large files where that time counts.
bool MapLargeFile(const std::string& path, SourcePdf& pdf) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  void* address = MAP_FAILED;
  size_t length = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<uint64_t>(info.st_size) >= kMapThreshold) {
    length = static_cast<size_t>(info.st_size);
    address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  }
  ::close(fd);  // the mapping stays valid
  if (address == MAP_FAILED) return false;
  auto mapping = std::make_shared<const Mapping>(address, length);
  pdf.data = std::span<const uint8_t>(static_cast<const uint8_t*>(address), length);
  pdf.storage = std::move(mapping);
  return true;
}

}  // namespace

std::span<const uint8_t> SourcePdf::bytes() const { return data; }

std::string_view SourcePdf::text() const {
  return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

uint64_t SourcePdf::size() const { return data.size(); }

bool ReadWholeFile(const std::string& path, Bytes& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A regular file is read straight into a buffer of its size; anything past
  // that (a file that grew, a pipe) is appended in small steps.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) out.resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  bool ok = true;
  while (ok) {
    uint8_t spill[kSpillChunk];
    const bool intoBuffer = filled < out.size();
    uint8_t* target = intoBuffer ? out.data() + filled : spill;
    const size_t want = intoBuffer ? std::min(out.size() - filled, kReadChunk) : sizeof spill;
    const ssize_t got = ::read(fd, target, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (!intoBuffer) out.insert(out.end(), spill, spill + got);
    filled += static_cast<size_t>(got);
  }
  ::close(fd);
  out.resize(ok ? filled : 0);
  return ok;
}

bool IsPdfSpace(uint8_t c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDelimiter(uint8_t c) {
  switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']':
    case '{': case '}': case '/': case '%':
      return true;
    default:
      return false;
  }
}

size_t SkipSpace(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    const auto c = static_cast<uint8_t>(text[pos]);
    if (IsPdfSpace(c)) {
      ++pos;
    } else if (c == '%') {
      const size_t eol = text.find_first_of("\r\n", pos);
      if (eol == std::string_view::npos) return text.size();
      pos = eol;
    } else {
      return pos;
    }
  }
  return text.size();
}

size_t SkipValue(std::string_view text, size_t pos) {
  size_t p = SkipSpace(text, pos);
  if (p >= text.size()) return text.size();
  // An explicit stack instead of recursion: deeply nested input cannot
  // exhaust the call stack.
  std::vector<Open> open;
  p = StartValue(text, p, open);
  while (!open.empty()) {
    p = SkipSpace(text, p);
    if (p >= text.size()) return text.size();
    const size_t closed = CloseValue(text, p, open.back());
    if (closed != 0) {
      open.pop_back();
      p = closed;
      continue;
    }
    const size_t next = StartValue(text, p, open);
    p = next > p ? next : p + 1;  // a stray byte is passed over
  }
  return std::min(p, text.size());
}

bool FindKey(std::string_view body, std::string_view key, size_t& start, size_t& end) {
  size_t p = 0;
  while (true) {
    p = SkipSpace(body, p);
    if (p >= body.size()) return false;
    size_t from = p;
    if (body[p] == '/') {
      const size_t nameEnd = SkipNameChars(body, p + 1);
      if (body.substr(p + 1, nameEnd - p - 1) == key) {
        start = nameEnd;
        end = SkipValue(body, nameEnd);
        return end > start;
      }
      from = nameEnd;
    }
    const size_t next = SkipValue(body, from);
    p = next > from ? next : from + 1;
  }
}

bool GetReference(std::string_view body, std::string_view key, int64_t& number) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return false;
  int64_t n = 0, generation = 0;
  char letter = 0;
  if (ScanReference(body.substr(start, end - start), 0, n, generation, letter) != 3) return false;
  if (letter != 'R' || n < 1 || generation != 0) return false;
  number = n;
  return true;
}

std::string_view TrimSpace(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsPdfSpace(static_cast<uint8_t>(text[begin]))) ++begin;
  while (end > begin && IsPdfSpace(static_cast<uint8_t>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

bool ScanInteger(std::string_view text, size_t& pos, int64_t& value) {
  size_t p = SkipCSpace(text, pos);
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  const size_t digitsEnd = SkipDigits(text, p);
  if (digitsEnd == p) return false;
  uint64_t magnitude = 0;
  const auto parsed = std::from_chars(text.data() + p, text.data() + digitsEnd, magnitude);
  if (parsed.ec != std::errc()) return false;
  constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
  if (magnitude > kMax + (negative ? 1 : 0)) return false;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  pos = digitsEnd;
  return true;
}

bool ScanReal(std::string_view text, size_t& pos, double& value) {
  size_t p = SkipCSpace(text, pos);
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // from_chars takes no sign of its own here; a second sign is no number.
  if (p >= text.size() || text[p] == '+' || text[p] == '-') return false;
  double parsed = 0;
  const auto result = std::from_chars(text.data() + p, text.data() + text.size(), parsed,
                                      std::chars_format::general);
  if (result.ec != std::errc()) return false;
  value = negative ? -parsed : parsed;
  pos = static_cast<size_t>(result.ptr - text.data());
  return true;
}

int ScanReference(std::string_view text, size_t pos, int64_t& number, int64_t& generation,
                  char& letter) {
  if (!ScanInteger(text, pos, number)) return 0;
  if (!ScanInteger(text, pos, generation)) return 1;
  pos = SkipCSpace(text, pos);
  if (pos >= text.size()) return 2;
  letter = text[pos];
  return 3;
}

ObjectIndex ScanObjects(std::string_view bytes) {
  ObjectIndex index;
  if (bytes.size() < 4) return index;
  // Looks for the 'j' of "obj" with memchr: one byte rarely seen in PDF text
  // outside that keyword, found far faster than a three-byte pattern.
  size_t from = 2;
  while (from + 1 < bytes.size()) {
    const void* hit = std::memchr(bytes.data() + from, 'j', bytes.size() - 1 - from);
    if (hit == nullptr) break;
    const size_t j = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
    from = j + 1;
    if (bytes[j - 2] != 'o' || bytes[j - 1] != 'b') continue;
    const size_t objPos = j - 2;  // followed by at least one byte: j + 1 < size
    size_t start = 0;
    int64_t number = 0;
    if (HeaderBefore(bytes, objPos, start, number)) index[number] = start;
  }
  return index;
}

bool ReadObjectDict(std::string_view bytes, const ObjectIndex& index, int64_t number,
                    std::string& body) {
  size_t after = 0;
  int64_t generation = 0;
  if (!HeaderEnd(bytes, index, number, after, generation)) return false;
  return DictBodyAt(bytes, SkipSpace(bytes, after), body);
}

bool ReadObjectGeneration(std::string_view bytes, const ObjectIndex& index, int64_t number,
                          int64_t& generation) {
  size_t after = 0;
  return HeaderEnd(bytes, index, number, after, generation);
}

bool ReadObjectArray(std::string_view bytes, const ObjectIndex& index, int64_t number,
                     std::string& content) {
  size_t after = 0;
  int64_t generation = 0;
  if (!HeaderEnd(bytes, index, number, after, generation)) return false;
  const size_t open = SkipSpace(bytes, after);
  if (open >= bytes.size() || bytes[open] != '[') return false;
  const size_t end = SkipValue(bytes, open);
  if (end < open + 2 || bytes[end - 1] != ']') return false;
  content.assign(bytes.substr(open + 1, end - 1 - (open + 1)));
  return true;
}

bool ReadTrailerDict(std::string_view bytes, uint64_t offset, std::string& body) {
  if (offset >= bytes.size()) return false;
  size_t p = SkipSpace(bytes, static_cast<size_t>(offset));
  if (StartsWithAt(bytes, p, "xref")) {
    const size_t keyword = bytes.find("trailer", p);
    if (keyword == std::string_view::npos) return false;
    return DictBodyAt(bytes, SkipSpace(bytes, keyword + 7), body);
  }
  // A cross-reference stream object: its dictionary carries /Root, /Size, /ID.
  const size_t start = p;
  int64_t number = 0;
  if (!ScanInteger(bytes, p, number) || number < 1) return false;
  const ObjectIndex one{{number, start}};
  return ReadObjectDict(bytes, one, number, body);
}

std::vector<int64_t> CollectPages(std::string_view bytes, const ObjectIndex& index,
                                  int64_t root) {
  std::vector<int64_t> pages;
  PageWalk walk{bytes, index, pages, {}};
  VisitPageNode(walk, root, 0);
  return pages;
}

std::set<std::string> CollectSignatureNames(std::string_view bytes, const ObjectIndex& index) {
  std::set<std::string> names;
  std::string body;
  for (const auto& [number, offset] : index) {
    if (!ReadObjectDict(bytes, index, number, body)) continue;
    if (ValueOf(body, "FT") != "/Sig") continue;
    const std::string_view name = ValueOf(body, "T");
    if (name.size() >= 2 && name.front() == '(' && name.back() == ')')
      names.emplace(name.substr(1, name.size() - 2));
  }
  return names;
}

bool LoadSourcePdfBytes(Bytes bytes, const std::string& path, SourcePdf& out,
                        std::string& error) {
  auto storage = std::make_shared<const Bytes>(std::move(bytes));
  SourcePdf pdf;
  pdf.data = std::span<const uint8_t>(storage->data(), storage->size());
  pdf.storage = std::move(storage);
  return LoadFrom(std::move(pdf), path, out, error);
}

bool LoadSourcePdf(const std::string& path, SourcePdf& out, std::string& error) {
  SourcePdf pdf;
  if (MapLargeFile(path, pdf)) return LoadFrom(std::move(pdf), path, out, error);
  Bytes bytes;
  if (!ReadWholeFile(path, bytes)) {
    error = NotReadable(path);
    return false;
  }
  return LoadSourcePdfBytes(std::move(bytes), path, out, error);
}
