// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small PDFs made in the tests.
//
// MakePdf numbering: 1 catalog, 2 page tree root, 3 the page font, then for
// page i (0-based) the page object PdfPageObject(i) = 4 + 2i and its content
// stream 5 + 2i. Extra objects should use numbers from PdfFirstFreeObject(n)
// upward (n = page count).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace testpdf {

enum class Xref {
  Classic,  // "xref" table + "trailer"
  Stream,   // an uncompressed cross-reference stream (/Type /XRef)
};

struct PdfOptions {
  int pages = 1;
  Xref xref = Xref::Classic;
  std::string mediaBox = "[0 0 595 842]";  // on every page; empty: none
  std::string pageExtra;                   // appended inside every page dictionary
  std::string catalogExtra;                // appended inside the catalog, e.g. " /AcroForm 20 0 R"
  std::string trailerExtra;                // appended inside the trailer, e.g. " /ID [<AB> <CD>]"
  bool withSize = true;                    // write /Size in the trailer
  bool finalNewline = true;                // a LF after the last %%EOF
  // Further objects: number and the body after "N 0 obj\n" (a dictionary,
  // array, or dictionary + stream).
  std::vector<std::pair<int64_t, std::string>> extraObjects;
};

inline int64_t PdfPageObject(int index) { return 4 + 2 * index; }
inline int64_t PdfFirstFreeObject(int pages) { return 4 + 2 * pages; }

Bytes MakePdf(const PdfOptions& options = {});

// Lower level: objects in the order added, then the chosen cross-reference
// form and a trailer naming `root`.
class PdfBuilder {
 public:
  void Add(int64_t number, std::string body, int64_t generation = 0);
  // `trailerExtra` is appended inside the trailer dictionary.
  Bytes Build(int64_t root, Xref xref, const std::string& trailerExtra = "", bool withSize = true,
              bool finalNewline = true) const;

  struct Object {
    int64_t number;
    int64_t generation;
    std::string body;
  };
  const std::vector<Object>& objects() const { return objects_; }

 private:
  std::vector<Object> objects_;
};

// How BuildPacked writes the cross-reference of an object stream.
struct PackedOptions {
  bool hybrid = false;   // a classic table with /XRefStm instead of a stream only
  bool compress = true;  // Flate for the object stream and the cross-reference stream
  int predictor = 12;    // on the cross-reference stream: 1, 2 (TIFF) or 10..15 (PNG Up)
  std::string trailerExtra;
};

// Lower level: objects whose numbers are in `packed` go into one object
// stream, the others are written plainly; a cross-reference stream (or a
// hybrid table) lists them all.
Bytes BuildPacked(const PdfBuilder& builder, int64_t root, const std::vector<int64_t>& packed,
                  const PackedOptions& options = {});

// Appends an incremental update that replaces (or adds) objects, with a
// classic cross-reference section and /Prev to the previous one. `trailer` is
// the new trailer's extra content besides /Size, /Prev and /Root.
Bytes AppendUpdate(const Bytes& pdf, const std::vector<std::pair<int64_t, std::string>>& objects,
                   int64_t root, const std::string& trailerExtra = "");
// How AppendPackedUpdate writes, with the habits of some writers.
struct PackedUpdateOptions {
  bool compress = true;     // Flate (the cross-reference stream with PNG Up)
  bool filterNull = false;  // uncompressed, and both streams say /Filter null
  int64_t indexShift = 0;   // added to the position each entry gives within the object stream
  // The cross-reference stream is named by /XRefStm of an empty classic
  // table ("xref 0 0"), which startxref points at.
  bool hybridEmptyTable = false;
};
// The same update with its objects in an object stream (streams written
// plainly beside it) and a compressed cross-reference stream (how tools that
// write xref streams append).
Bytes AppendPackedUpdate(const Bytes& pdf, const std::vector<std::pair<int64_t, std::string>>& objects,
                         int64_t root, const std::string& trailerExtra = "",
                         const PackedUpdateOptions& options = {});
// zlib's compress() of the bytes (for fixtures of compressed streams).
std::string Deflate(const std::string& data);

// Test file helpers (no error return: a failure fails the test by exception).
std::string TempDir();  // a fresh directory under the build tree's temp area
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
std::string AsText(const Bytes& bytes);
Bytes AsBytes(const std::string& text);

}  // namespace testpdf
