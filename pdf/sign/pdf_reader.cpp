// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/pdf_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_set>

#include "pdf/sign/encryption.h"
#include "pdf/sign/object_store.h"
#include "pdf/sign/reader_messages.h"
#include "pdf/sign/texts.h"

namespace {

using namespace reader_text;

// Page trees deeper than this are refused (depths 0 to 32 are walked).
constexpr int kMaxPageTreeDepth = 33;
// Arrays and dictionaries nested deeper than this are refused: qpdf ignores
// anything below 500 levels.
constexpr size_t kMaxNesting = 500;
// "%PDF-" header (ISO 32000-1 7.5.2) and the shortest file we look at.
constexpr std::string_view kPdfHeader = "%PDF-";
constexpr size_t kMinPdfSize = 8;
// How far into the file the header is looked for: mail gateways and download
// scripts leave a few lines before it, and viewers skip up to this many bytes.
constexpr size_t kHeaderSearch = 1024;
// The tail is searched for "startxref" backwards in pieces of this size.
constexpr size_t kTailPiece = 64u << 10;
constexpr std::string_view kStartxref = "startxref";

std::string NotReadable(const std::string& path) { return sign_text::CannotRead(path); }
std::string NotPdf(const std::string& path) { return sign_text::NotPdf(path); }

// Offset of the last "startxref" keyword, searched from the end of the file
// (anything may follow the last %%EOF).
bool FindLastStartxref(const SourceFile& file, uint64_t& at) {
  const uint64_t size = file.Size();
  uint64_t end = size;
  while (end > 0) {
    // With a 100000-byte file the first piece is [34464, 100000) and the second [0, 34472): eight
    // bytes of overlap, so a keyword starting at 34463 is still seen whole.
    const uint64_t begin = end > kTailPiece ? end - kTailPiece : 0;
    // The piece overlaps the next one by the keyword's length, so that a
    // keyword across the border is found.
    const uint64_t stop = std::min(size, end + kStartxref.size() - 1);
    const std::string piece = ReadSourceText(file, begin, static_cast<size_t>(stop - begin));
    // Pieces run from the end backwards and rfind takes the last hit in a piece, so the first
    // piece with a hit holds the last keyword of the file.
    const size_t hit = piece.rfind(kStartxref);
    if (hit != std::string::npos) {
      at = begin + hit;
      return true;
    }
    end = begin;
  }
  return false;
}

// Finds the header; offsets of the structure count from it, as qpdf and
// poppler count them.
bool FindHeader(SourcePdf& pdf) {
  const std::string head = ReadSourceText(*pdf.file, 0, kHeaderSearch + kPdfHeader.size());
  const size_t at = head.find(kPdfHeader);
  if (at == std::string::npos || at > kHeaderSearch || head.size() - at < kMinPdfSize) return false;
  pdf.headerOffset = at;
  pdf.structure = ShiftedSourceFile(pdf.file, at);
  pdf.objects = std::make_shared<const ObjectStore>(pdf.structure);
  return true;
}

// The standard security handler, when the newest trailer names /Encrypt:
// from now on objects are read decrypted.
bool OpenEncryption(SourcePdf& pdf, std::string_view password, std::string& error) {
  const std::string_view value = DictValue(pdf.trailer, "Encrypt");
  if (value.empty()) return true;
  int64_t number = 0;
  if (GetReference(pdf.trailer, "Encrypt", number)) pdf.encryptObject = number;
  std::string encrypt;
  if (!DictBodyAt(ResolveValue(pdf, value), 0, encrypt)) return error = kEncryptedUnsupported, false;
  switch (OpenDocumentCrypt(encrypt, pdf.trailer, password, pdf.crypt)) {
    case CryptOpen::Opened: break;
    case CryptOpen::NeedsPassword: return error = kNeedsPassword, false;
    case CryptOpen::WrongPassword: return error = kWrongPassword, false;
    case CryptOpen::Unsupported: return error = kEncryptedUnsupported, false;
  }
  pdf.objects = std::make_shared<const ObjectStore>(pdf.structure, pdf.crypt, pdf.encryptObject);
  return true;
}

bool LoadTrailer(SourcePdf& pdf, const std::string& path, std::string_view password, std::string& error) {
  if (!FindHeader(pdf)) return error = NotPdf(path), false;
  const SourceFile& file = *pdf.structure;
  uint64_t keyword = 0;
  if (!FindLastStartxref(file, keyword)) return error = kNoStartxref, false;
  const std::string tail = ReadSourceText(file, keyword + kStartxref.size(), 64);
  size_t p = SkipSpace(tail, 0);
  int64_t startxref = 0;
  if (!ScanInteger(tail, p, startxref) || startxref <= 0 || static_cast<uint64_t>(startxref) >= file.Size())
    return error = kBadStartxref, false;
  pdf.startxref = startxref;
  XrefChain chain;
  if (!ReadXrefChain(file, static_cast<uint64_t>(startxref), chain, error)) return false;
  pdf.sections = std::move(chain.sections);
  pdf.index = std::move(chain.index);
  pdf.trailer = pdf.sections.front().trailer;
  if (!OpenEncryption(pdf, password, error)) return false;
  if (!GetReference(pdf.trailer, "Root", pdf.rootObject)) return error = kNoRoot, false;
  pdf.declaredSize = 0;
  size_t start = 0, end = 0;
  if (FindKey(pdf.trailer, "Size", start, end)) {
    size_t q = start;
    int64_t size = 0;
    if (ScanInteger(std::string_view(pdf.trailer).substr(0, end), q, size)) pdf.declaredSize = size;
  }
  if (pdf.declaredSize > kMaxObjectNumber + 1) return error = kTooManyObjects, false;
  pdf.maxObject = pdf.index.empty() ? 0 : pdf.index.rbegin()->first;
  return true;
}

// A literal /T of a signature field's own dictionary, when it has one.
void NoteSignatureName(std::string_view text, std::set<std::string>& names) {
  if (!text.starts_with("<<")) return;
  std::string body;
  if (!DictBodyAt(text, 0, body) || DictValue(body, "FT") != "/Sig") return;
  const std::string_view name = DictValue(body, "T");
  // Only the "(...)" form is recorded, without its outer parentheses and with escapes left as
  // written. A hexadecimal "<...>" name is not noted.
  if (name.size() >= 2 && name.front() == '(' && name.back() == ')')
    names.emplace(name.substr(1, name.size() - 2));
}

// Every object in use is read once: damage is found now, not half-way
// through writing. An entry that does not lead to its object is dropped when
// nothing refers to that object (writers leave such entries of objects they
// no longer use, at offset 0 or past the end, and viewers open the files);
// a referenced object that cannot be found is damage.
bool CheckObjects(SourcePdf& pdf, std::string& error) {
  const std::string notFound[] = {Damaged(kObjectMissing), Damaged(kXrefOutside),
                                  Damaged(kObjectStreamUnreadable)};
  std::map<int64_t, std::string> lost;
  std::unordered_set<int64_t> referenced;
  for (int64_t number : ScanValueFacts(pdf.trailer).references) referenced.insert(number);
  std::string text;
  for (const auto& [number, location] : pdf.index) {
    if (!pdf.objects->Text(pdf.index, number, text, error)) {
      if (error.empty()) error = notFound[0];
      if (std::find(std::begin(notFound), std::end(notFound), error) == std::end(notFound)) return false;
      lost.emplace(number, error);
      continue;
    }
    const ValueFacts facts = ScanValueFacts(text);
    // Deeper structures are cut off by other readers, which would then see
    // another document than the one signed.
    if (facts.depth > kMaxNesting) return error = Damaged(kNestedTooDeep), false;
    referenced.insert(facts.references.begin(), facts.references.end());
    NoteSignatureName(text, pdf.signatureNames);
  }
  for (const auto& [number, why] : lost) {
    if (referenced.count(number) != 0) return error = why, false;
    const auto entry = pdf.index.find(number);
    pdf.droppedEntries.emplace(number,
                               entry->second.kind == ObjectKind::Plain ? entry->second.generation : 0);
    pdf.index.erase(entry);
  }
  error.clear();
  return true;
}

// State shared by the whole recursion. `pages` and `attributes` refer to the vectors of the
// SourcePdf being loaded and grow together, so one index serves both. `visited` spans the entire
// tree, not just the current branch.
struct PageWalk {
  const SourcePdf& pdf;
  std::vector<int64_t>& pages;
  std::vector<PageAttributes>& attributes;
  std::unordered_set<int64_t> visited;
  std::string error;
};

// Records the cause and returns false, so that a visitor can refuse and unwind in one statement.
bool Refuse(PageWalk& walk, const char* cause) {
  walk.error = Damaged(cause);
  return false;
}

// Overwrites only the attributes the node states itself; the others keep the value handed down by
// the parent. References are resolved here, so a /MediaBox of "12 0 R" is stored as the text of
// object 12.
void Inherit(const SourcePdf& pdf, std::string_view body, PageAttributes& attributes) {
  const std::pair<const char*, std::string*> keys[] = {
      {"MediaBox", &attributes.mediaBox}, {"CropBox", &attributes.cropBox}, {"Rotate", &attributes.rotate}};
  for (const auto& [key, value] : keys) {
    const std::string_view own = DictValue(body, key);
    if (!own.empty()) *value = ResolveValue(pdf, own);
  }
}

bool VisitPageNode(PageWalk& walk, int64_t number, int depth, PageAttributes inherited, int64_t& leaves);

// Visits the kids in array order, which is the page order. `kids` must be trimmed already, since
// its first and last bytes have to be the brackets.
bool VisitKids(PageWalk& walk, std::string_view kids, int depth, const PageAttributes& inherited,
               int64_t& leaves) {
  if (kids.size() < 2 || kids.front() != '[' || kids.back() != ']') return Refuse(walk, kPageTreeStranger);
  const std::string_view inner = kids.substr(1, kids.size() - 2);
  size_t p = 0;
  while ((p = SkipSpace(inner, p)) < inner.size()) {
    int64_t number = 0, generation = 0;
    char letter = 0;
    const size_t next = SkipValue(inner, p);
    // The text is cut at `next` so that the scan cannot borrow numbers from the following item. In
    // "12 0 R 15 0 R" the first item is [0, 6) and the second [7, 13).
    if (ScanReference(inner.substr(0, next), p, number, generation, letter) != 3 || letter != 'R' ||
        number < 1)
      return Refuse(walk, kPageTreeStranger);
    // `inherited` is passed by value, so what one kid overrides never reaches its siblings.
    if (!VisitPageNode(walk, number, depth + 1, inherited, leaves)) return false;
    p = next;
  }
  return true;
}

bool VisitPageNode(PageWalk& walk, int64_t number, int depth, PageAttributes inherited, int64_t& leaves) {
  if (depth >= kMaxPageTreeDepth) return Refuse(walk, kPageTreeDeep);
  // A node reached twice is a loop or a node shared by two parents; either
  // way viewers would disagree on the pages.
  if (!walk.visited.insert(number).second) return Refuse(walk, kPageTreeLoop);
  std::string body;
  if (!ReadObjectDict(walk.pdf, number, body)) return Refuse(walk, kPageTreeStranger);
  Inherit(walk.pdf, body, inherited);
  const std::string_view type = DictValue(body, "Type");
  const std::string_view kidsValue = DictValue(body, "Kids");
  if (type == "/Page") {
    walk.pages.push_back(number);
    walk.attributes.push_back(std::move(inherited));
    ++leaves;
    return true;
  }
  if (type != "/Pages" && !(type.empty() && !kidsValue.empty())) return Refuse(walk, kPageTreeStranger);
  int64_t below = 0;
  if (!kidsValue.empty() &&
      !VisitKids(walk, TrimSpace(ResolveValue(walk.pdf, kidsValue)), depth, inherited, below))
    return false;
  const std::string_view count = DictValue(body, "Count");
  if (!count.empty()) {
    size_t pos = 0;
    int64_t declared = 0;
    if (!ScanInteger(count, pos, declared) || declared != below) return Refuse(walk, kPageCount);
  }
  leaves += below;
  return true;
}

// The walk appends straight to the vectors of `pdf`, so they must be empty at the start.
bool LoadPages(SourcePdf& pdf, std::string& error) {
  PageWalk walk{pdf, pdf.pages, pdf.pageAttributes, {}, {}};
  int64_t leaves = 0;
  if (!VisitPageNode(walk, pdf.pagesRoot, 0, PageAttributes{}, leaves)) {
    error = walk.error;
    return false;
  }
  if (pdf.pages.empty()) return error = kNoPages, false;
  return true;
}

// Tries a reference first, then a dictionary written inside the catalog. The form is optional, so
// nothing here fails the load: a reference that leads to no dictionary leaves the kind at None.
void LoadAcroForm(SourcePdf& pdf) {
  pdf.acroKind = AcroFormKind::None;
  pdf.acroObject = -1;
  pdf.acroForm.clear();
  int64_t number = 0;
  std::string body;
  if (GetReference(pdf.catalog, "AcroForm", number) && ReadObjectDict(pdf, number, body)) {
    pdf.acroKind = AcroFormKind::Indirect;
    pdf.acroObject = number;
    pdf.acroForm = std::move(body);
    return;
  }
  size_t start = 0, end = 0;
  if (!FindKey(pdf.catalog, "AcroForm", start, end)) return;
  const size_t open = SkipSpace(pdf.catalog, start);
  // An empty "<<>>" ends exactly at open + 4 and thus counts as no form.
  if (open < end && StartsWithAt(pdf.catalog, open, "<<") && end > open + 4) {
    pdf.acroKind = AcroFormKind::Inline;
    pdf.acroForm = pdf.catalog.substr(open + 2, end - 2 - (open + 2));
  }
}

// The order matters: the catalog gives the page tree's root, and both the page walk and the form
// rest on objects already checked.
bool LoadObjects(SourcePdf& pdf, std::string& error) {
  if (!CheckObjects(pdf, error)) return false;
  if (!ReadObjectDict(pdf, pdf.rootObject, pdf.catalog)) return error = kBadCatalog, false;
  if (!GetReference(pdf.catalog, "Pages", pdf.pagesRoot)) return error = kNoPagesRef, false;
  if (!LoadPages(pdf, error)) return false;
  LoadAcroForm(pdf);
  return true;
}

}  // namespace

uint64_t SourcePdf::size() const { return file ? file->Size() : 0; }

XrefForm SourcePdf::newestForm() const { return sections.empty() ? XrefForm::Table : sections.front().form; }

bool ReadObjectText(const SourcePdf& source, int64_t number, std::string& text) {
  if (!source.objects) return false;
  std::string error;
  return source.objects->Text(source.index, number, text, error);
}

bool ReadObjectDict(const SourcePdf& source, int64_t number, std::string& body) {
  std::string text;
  return ReadObjectText(source, number, text) && DictBodyAt(text, 0, body);
}

bool ReadObjectStream(const SourcePdf& source, int64_t number, Bytes& data) {
  return source.objects && source.objects->StreamData(source.index, number, data);
}

bool ReadObjectArray(const SourcePdf& source, int64_t number, std::string& content) {
  std::string text;
  if (!ReadObjectText(source, number, text) || text.size() < 2 || text.front() != '[' || text.back() != ']')
    return false;
  content = text.substr(1, text.size() - 2);
  return true;
}

bool ReadObjectGeneration(const SourcePdf& source, int64_t number, int64_t& generation) {
  const auto found = source.index.find(number);
  if (found == source.index.end()) return false;
  // Only a Plain entry carries its own generation; other kinds report 0, which PDF fixes for
  // objects kept in object streams.
  generation = found->second.kind == ObjectKind::Plain ? found->second.generation : 0;
  return true;
}

// Follows one reference, one step only. The value must be the reference and nothing more; a direct
// value, or a reference that cannot be read, comes back as its own trimmed text.
std::string ResolveValue(const SourcePdf& source, std::string_view value) {
  value = TrimSpace(value);
  int64_t number = 0, generation = 0;
  char letter = 0;
  std::string text;
  if (SkipValue(value, 0) == value.size() && ScanReference(value, 0, number, generation, letter) == 3 &&
      letter == 'R' && ReadObjectText(source, number, text))
    return text;
  return std::string(value);
}

bool LoadSourcePdfFile(std::shared_ptr<const SourceFile> file, const std::string& path, SourcePdf& out,
                       std::string& error, std::string_view password) {
  SourcePdf pdf;
  pdf.file = std::move(file);
  if (!LoadTrailer(pdf, path, password, error) || !LoadObjects(pdf, error)) return false;
  out = std::move(pdf);
  return true;
}

bool LoadSourcePdfBytes(Bytes bytes, const std::string& path, SourcePdf& out, std::string& error,
                        std::string_view password) {
  return LoadSourcePdfFile(MemorySourceFile(std::move(bytes)), path, out, error, password);
}

bool LoadSourcePdf(const std::string& path, SourcePdf& out, std::string& error, std::string_view password) {
  auto file = OpenSourceFile(path);
  if (!file) {
    // The window's words for the same case: the file is not there at all.
    error = access(path.c_str(), F_OK) != 0 && errno == ENOENT ? sign_text::CannotReadMissing(path)
                                                               : NotReadable(path);
    return false;
  }
  return LoadSourcePdfFile(std::move(file), path, out, error, password);
}
