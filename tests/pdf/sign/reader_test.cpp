// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <filesystem>
#include <map>
#include <string>

#include "pdf/sign/pdf_reader.h"
#include "tests/pdf/sign/loaded.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/require.h"

namespace {

using testpdf::AsBytes;
using testpdf::AsText;
using testpdf::MakePdf;
using testpdf::PdfOptions;
using testpdf::PdfPageObject;

using testpdf::Load;
using testpdf::Loaded;

// AsBytes gives Bytes, so the inner call resolves to the imported testpdf::Load and not back to
// this overload.
Loaded Load(const std::string& text) { return Load(AsBytes(text)); }

// A classic file around hand-written objects, so each case can break one thing.
// Every line that starts "N G obj" gets its entry (the last one of a number).
std::string Wrap(const std::string& objects, const std::string& trailer) {
  // The 9-byte header line is part of head, so positions in head are already file offsets: the
  // first object of a case starts at offset 9.
  const std::string head = "%PDF-1.4\n" + objects;
  std::map<int64_t, std::pair<size_t, int64_t>> entries;
  // Walks the start of each line. The break at the foot of the loop has to come before the step,
  // because npos + 1 wraps to 0 and would start the walk again from the top.
  for (size_t line = 0; line < head.size(); line = head.find('\n', line) + 1) {
    const char* end = head.data() + head.size();
    int64_t number = 0, generation = 0;
    // from_chars skips no leading white space, so an object header counts only when its number is
    // the first thing on the line. An indented or quoted "3 0 obj" gets no entry.
    const auto first = std::from_chars(head.data() + line, end, number);
    if (first.ec == std::errc() && first.ptr < end && *first.ptr == ' ') {
      const auto second = std::from_chars(first.ptr + 1, end, generation);
      // Matching just the prefix " obj" lets a case put the whole object on one line, as in "14 0
      // obj <<>> endobj".
      if (second.ec == std::errc() && std::string_view(second.ptr, end - second.ptr).starts_with(" obj"))
        entries[number] = {line, generation};
    }
    if (head.find('\n', line) == std::string::npos) break;
  }
  // Left-pads with zeros to the fixed column widths of a classic entry: 9 at width 10 becomes
  // 0000000009. The min keeps the unsigned subtraction from wrapping when the digits are longer
  // than the width; such a number is written whole.
  auto padded = [](uint64_t value, size_t width) {
    const std::string digits = std::to_string(value);
    return std::string(width - std::min(width, digits.size()), '0') + digits;
  };
  // Entry 0 is the head of the free list, which a classic table starts with; its generation is
  // 65535.
  std::string table = "xref\n0 1\n0000000000 65535 f \n";
  // Each object gets a subsection of its own, so numbers may have gaps and objects may come in any
  // file order. Object 1 at offset 9 yields "1 1", then "0000000009 00000 n ".
  for (const auto& [number, entry] : entries)
    table += std::to_string(number) + " 1\n" + padded(entry.first, 10) + " " +
             padded(static_cast<uint64_t>(entry.second), 5) + " n \n";
  // The table follows head directly, so head.size() is exactly the offset of its "xref" keyword.
  // The trailer keys are taken as given: /Size and /Root are present only if the case passes them.
  return head + table + "trailer\n<<" + trailer + ">>\nstartxref\n" + std::to_string(head.size()) +
         "\n%%EOF\n";
}

// The smallest tree that loads: catalog 1, page tree root 2 and a single page 3. Cases below
// depend on these numbers, and on object 1 landing at offset 9 once wrapped.
const std::string kGoodObjects =
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n";

// The file is a std::string because several cases compute it; name only labels a failed
// expectation.
struct RefusalCase {
  const char* name;
  std::string file;
  std::string message;
};

// Compares whole messages, so a file that is refused by a different step than intended fails here
// even though it is still refused. The name "doc.pdf" in the messages comes from the Load helper,
// not from a file on disk.
TEST(LoadSourcePdf, RefusesWithTheMessageOfTheFirstFailingStep) {
  const std::string catalog = "el catálogo del PDF no es un diccionario legible.";
  const std::string outside = "el 'startxref' del PDF apunta fuera del fichero.";
  // Stops right after the startxref keyword so that each case can append its own number. These are
  // 39 bytes, and a two-digit number plus "\n%%EOF" adds 8: the file is 47 bytes long. Hence
  // size() + 8 is the file size itself, the first offset outside, and size() + 7 is 46, the last
  // one inside.
  const std::string sized = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\nstartxref\n";
  // Neighbouring cases pin the borders between steps. Seven bytes fail at the header while eight
  // pass it and fail at startxref; an offset of 9 points just past the header line, where there is
  // first garbage and then a table with no trailer. The three encrypted cases differ in what is
  // wrong with /Encrypt but share one message, and a /Root of generation 1 counts as no /Root.
  const RefusalCase cases[] = {
      {"7 bytes", "%PDF-1.", "doc.pdf no es un PDF."},
      {"wrong header", "%!PS-Adobe-3.0 startxref 9", "doc.pdf no es un PDF."},
      {"startxref = file size - 1 (an offset inside, not a trailer)",
       sized + std::to_string(sized.size() + 7) + "\n%%EOF",
       "no se pudo leer el trailer del PDF (xref ilegible)."},
      {"8 bytes, no startxref", "%PDF-1.4", "el PDF no tiene 'startxref': no es un PDF válido."},
      {"startxref 0", sized + "0\n%%EOF", outside},
      {"startxref negative", sized + "-5\n%%EOF", outside},
      {"startxref missing number", sized + "x\n%%EOF", outside},
      {"startxref = file size", sized + std::to_string(sized.size() + 8) + "\n%%EOF", outside},
      {"startxref at garbage", "%PDF-1.4\ngarbage here\nstartxref\n9\n%%EOF\n",
       "no se pudo leer el trailer del PDF (xref ilegible)."},
      {"xref without trailer", "%PDF-1.4\nxref\n0 1\nstartxref\n9\n%%EOF\n",
       "no se pudo leer el trailer del PDF (xref ilegible)."},
      {"encrypted, no /Encrypt dictionary", Wrap(kGoodObjects, " /Size 4 /Root 1 0 R /Encrypt 9 0 R"),
       "el PDF está cifrado con una protección que este programa no sabe abrir (solo la estándar, con "
       "contraseña); no se puede firmar."},
      {"encrypted, RC4 key of no bytes",
       Wrap(kGoodObjects + "9 0 obj\n<< /Filter /Standard /V 2 /R 3 /Length 0 /P -4 /O <" +
                std::string(64, 'A') + "> /U <" + std::string(64, 'B') + "> >>\nendobj\n",
            " /Size 10 /Root 1 0 R /Encrypt 9 0 R /ID [<00> <00>]"),
       "el PDF está cifrado con una protección que este programa no sabe abrir (solo la estándar, con "
       "contraseña); no se puede firmar."},
      {"encrypted, AES-256 with a revision 4 key",
       Wrap(kGoodObjects +
                "9 0 obj\n<< /Filter /Standard /V 4 /R 4 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> "
                "/StmF /StdCF /StrF /StdCF /O <" +
                std::string(64, 'A') + "> /U <" + std::string(64, 'B') + "> >>\nendobj\n",
            " /Size 10 /Root 1 0 R /Encrypt 9 0 R /ID [<00> <00>]"),
       "el PDF está cifrado con una protección que este programa no sabe abrir (solo la estándar, con "
       "contraseña); no se puede firmar."},
      {"no /Root", Wrap(kGoodObjects, " /Size 4"), "el trailer del PDF no tiene /Root."},
      {"/Root generation 1", Wrap(kGoodObjects, " /Root 1 1 R"), "el trailer del PDF no tiene /Root."},
      {"no object at all", Wrap("", " /Root 1 0 R"), catalog},
      {"catalog is an array", Wrap("1 0 obj\n[1 2]\nendobj\n", " /Root 1 0 R"),
       "el catálogo del PDF no es un diccionario legible."},
      {"catalog missing, an object stream present",
       Wrap("5 0 obj\n<< /Type /ObjStm /N 3 /First 10 /Length 0 >>\nstream\n\nendstream\nendobj\n",
            " /Root 1 0 R"),
       catalog},
      {"no /Pages reference", Wrap("1 0 obj\n<< /Type /Catalog /Pages [2 0 R] >>\nendobj\n", " /Root 1 0 R"),
       "el catálogo no apunta a /Pages por referencia."},
      {"empty page tree",
       Wrap("1 0 obj\n<< /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] >>\nendobj\n",
            " /Root 1 0 R"),
       "no se localizó ninguna página en el árbol del PDF."},
  };
  // The expectations inside are non-fatal, so one wrong case does not hide the ones after it.
  for (const RefusalCase& c : cases) {
    const Loaded loaded = Load(c.file);
    EXPECT_FALSE(loaded.ok) << c.name;
    EXPECT_EQ(loaded.error, c.message) << c.name;
  }
}

// Here the message carries the full path as it was passed in, followed by the reason.
TEST(LoadSourcePdf, MissingFileCannotBeRead) {
  SourcePdf pdf;
  std::string error;
  EXPECT_FALSE(LoadSourcePdf("/nonexistent/dir/x.pdf", pdf, error));
  EXPECT_EQ(error, "no se pudo leer /nonexistent/dir/x.pdf: no existe.");
}

TEST(LoadSourcePdf, ReadsClassicAndStreamCrossReferences) {
  // Both forms of cross-reference must give the same view of the document; the expectations below
  // branch only where the files themselves differ.
  for (testpdf::Xref xref : {testpdf::Xref::Classic, testpdf::Xref::Stream}) {
    PdfOptions options;
    options.pages = 3;
    options.xref = xref;
    // Hex strings with an odd number of digits. The trailer must come back with them as written,
    // neither padded nor normalised.
    options.trailerExtra = " /ID [<ABC> <DEF>]";
    const Bytes bytes = MakePdf(options);
    const Loaded loaded = Load(bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const SourcePdf& pdf = loaded.pdf;
    const std::string text = AsText(bytes);
    // The startxref of a classic file names the table, while that of a stream file names the
    // object header of the cross-reference stream, here object 10.
    EXPECT_EQ(pdf.startxref,
              static_cast<int64_t>(text.find(xref == testpdf::Xref::Classic ? "xref\n0 1" : "10 0 obj")));
    EXPECT_EQ(pdf.rootObject, 1);
    EXPECT_EQ(pdf.pagesRoot, 2);
    EXPECT_EQ(pdf.pages, (std::vector<int64_t>{PdfPageObject(0), PdfPageObject(1), PdfPageObject(2)}));
    // The cross-reference stream is itself object 10, so it raises the highest number from 9 to
    // 10. /Size is one more than the highest number, which gives 10 and 11.
    EXPECT_EQ(pdf.maxObject, xref == testpdf::Xref::Classic ? 9 : 10);
    EXPECT_EQ(pdf.declaredSize, xref == testpdf::Xref::Classic ? 10 : 11);
    EXPECT_NE(pdf.trailer.find("/ID [<ABC> <DEF>]"), std::string::npos);
    EXPECT_EQ(pdf.acroKind, AcroFormKind::None);
    // With no form dictionary the object number is -1, which cannot be mistaken for a real object.
    EXPECT_EQ(pdf.acroObject, -1);
    EXPECT_TRUE(pdf.signatureNames.empty());
    EXPECT_EQ(pdf.size(), bytes.size());
  }
}

TEST(LoadSourcePdf, ReadsFromTheFileAsFromMemory) {
  PdfOptions options;
  options.pages = 2;
  // Larger than the reader's blocks, so that objects after it sit far away.
  const std::string blob(300000, 'x');
  // Object 21 is a signature field, so the names collected from the file also prove that an object
  // beyond the big stream was read properly.
  options.extraObjects = {
      {20, "<< /Length " + std::to_string(blob.size()) + " >>\nstream\n" + blob + "\nendstream"},
      {21, "<< /FT /Sig /T (Firma) >>"}};
  const Bytes bytes = MakePdf(options);
  const std::string path = testpdf::TempDir() + "/large.pdf";
  testpdf::WriteFile(path, bytes);
  // Loads the same bytes twice, once through the path and once from memory, and compares the
  // results field by field. Any difference comes from how the bytes are fetched, not from the
  // document.
  SourcePdf fromFile;
  std::string error;
  ASSERT_TRUE(LoadSourcePdf(path, fromFile, error)) << error;
  const Loaded copied = Load(bytes);
  ASSERT_TRUE(copied.ok) << copied.error;
  // Compares the complete index, so every object's entry has to agree and not just those the page
  // walk visits.
  EXPECT_EQ(fromFile.index, copied.pdf.index);
  EXPECT_EQ(fromFile.pages, copied.pdf.pages);
  EXPECT_EQ(fromFile.startxref, copied.pdf.startxref);
  EXPECT_EQ(fromFile.trailer, copied.pdf.trailer);
  EXPECT_EQ(fromFile.signatureNames, std::set<std::string>{"Firma"});
  EXPECT_EQ(fromFile.size(), bytes.size());
  std::filesystem::remove(path);
}

// A missing /Size is tolerated, and 0 is how the loader reports it. Code that needs the next free
// number cannot take declaredSize alone: maxObject is kept next to it.
TEST(LoadSourcePdf, TrailerWithoutSizeLoadsWithZero) {
  PdfOptions options;
  options.withSize = false;
  const Loaded loaded = Load(MakePdf(options));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.pdf.declaredSize, 0);
}

TEST(LoadSourcePdf, IncrementalUpdateUsesLastStartxrefAndNewestObjects) {
  const Bytes base = MakePdf({});
  // Replaces the catalog by appending a new object 1; the old one stays in the base bytes, so the
  // file now holds two objects with that number.
  const Bytes updated = testpdf::AppendUpdate(base, {{1, "<< /Type /Catalog /Pages 2 0 R /Lang (es) >>"}}, 1);
  const Loaded loaded = Load(updated);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  const std::string text = AsText(updated);
  // The strings searched for also occur in the base part, so rfind is needed to find the appended
  // copies. A reader that stopped at the first startxref would report the base offsets.
  EXPECT_EQ(loaded.pdf.startxref, static_cast<int64_t>(text.rfind("xref\n0 1")));
  EXPECT_EQ(loaded.pdf.index.at(1).offset, text.rfind("1 0 obj"));
  EXPECT_NE(loaded.pdf.catalog.find("/Lang (es)"), std::string::npos);
  // An update's trailer links to the earlier section with /Prev, so finding the key shows that the
  // newest trailer was the one kept.
  EXPECT_NE(loaded.pdf.trailer.find("/Prev"), std::string::npos);
}

// Text that looks like an object but that no entry points at is never read:
// a content stream quoting the page, a comment, a stamp name.
TEST(LoadSourcePdf, ReadsObjectsOnlyWhereTheCrossReferencePoints) {
  // The text is on one line and each use puts something in front of it ("% ", "(" or "/T ("). No
  // line starts with it, so Wrap writes no entry for a copy.
  const std::string fake = "3 0 obj << /Type /Page /Parent 2 0 R /Fake true >> endobj";
  const std::string content = "% " + fake + "\nBT (" + fake + ") Tj ET";
  // Object 3 is placed before object 2 on purpose: file order and number order differ, and the
  // table alone says where each one is.
  const std::string objects =
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "4 0 obj\n<< /Length " +
      std::to_string(content.size()) + " >>\nstream\n" + content +
      "\nendstream\nendobj\n"
      "5 0 obj\n<< /FT /Sig /T (" +
      fake + ") >>\nendobj\n";
  const Loaded loaded = Load(Wrap(objects, " /Size 6 /Root 1 0 R"));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  std::string page;
  ASSERT_TRUE(ReadObjectDict(loaded.pdf, 3, page));
  // The body is the exact text between the brackets, spaces included, and has no /Fake key.
  EXPECT_EQ(page, " /Type /Page /Parent 2 0 R /Contents 4 0 R ");
  // Changing the trailer text does not move any object, so wrapping again with an empty trailer
  // gives the same offsets. The newline after "obj" tells the real page from the quoted copies,
  // which have a space there.
  EXPECT_EQ(loaded.pdf.index.at(3).offset,
            AsText(AsBytes(Wrap(objects, ""))).find("3 0 obj\n<< /Type /Page /Parent 2 0 R /C"));
  EXPECT_EQ(loaded.pdf.pages, std::vector<int64_t>{3});
}

// Entries that lead nowhere are dropped when nothing refers to their object,
// and stay damage when something does; nesting is bounded where qpdf bounds it.
TEST(LoadSourcePdf, EntriesThatLeadNowhereAndDeepNesting) {
  const std::string damaged =
      "el PDF está dañado (la tabla de referencias cruzadas no lleva a los objetos que "
      "nombra); ábralo y guárdelo de nuevo con su programa de origen antes de firmar.";
  const std::string deep =
      "el PDF está dañado (un objeto tiene más de 500 niveles de listas y diccionarios, uno "
      "dentro de otro); ábralo y guárdelo de nuevo con su programa de origen antes de firmar.";
  // Adds a hand-written subsection after those Wrap produced. The insertion point lies behind the
  // objects and behind the start of the table, so the other entries and the startxref value stay
  // right.
  auto withEntry = [](const std::string& objects, const std::string& line, const std::string& trailer) {
    std::string text = Wrap(objects, trailer);
    text.insert(text.rfind("trailer\n"), line);
    return text;
  };
  // Object 4 is referred to by nothing, so the nesting limit is shown to hold for every indexed
  // object and not just for those reached from the catalog. The limit is inclusive: 500 brackets
  // load and 501 do not.
  auto nested = [](size_t depth) {
    return kGoodObjects + "4 0 obj\n" + std::string(depth, '[') + std::string(depth, ']') + "\nendobj\n";
  };
  // dropped maps an object number to the generation written in its entry, so the line with 00003
  // gives {7, 3}. Offset 9 is where object 1 starts, so an entry for 7 pointing there finds a
  // different number and leads nowhere. In [(7 0 R) 7 0 R] the second item is what makes the file
  // damaged; a mention inside a string or a comment is no reference.
  const struct {
    const char* name;
    std::string file;
    std::string error;  // empty: loads
    std::map<int64_t, int64_t> dropped;
  } cases[] = {
      {"unused, offset 0",
       withEntry(kGoodObjects, "7 1\n0000000000 00000 n \n", " /Size 8 /Root 1 0 R"),
       "",
       {{7, 0}}},
      {"unused, past the end",
       withEntry(kGoodObjects, "7 1\n0099999999 00003 n \n", " /Size 8 /Root 1 0 R"),
       "",
       {{7, 3}}},
      {"unused, at another object",
       withEntry(kGoodObjects, "7 1\n0000000009 00000 n \n", " /Size 8 /Root 1 0 R"),
       "",
       {{7, 0}}},
      {"referenced by the trailer",
       withEntry(kGoodObjects, "7 1\n0000000000 00000 n \n", " /Size 8 /Root 1 0 R /Info 7 0 R"),
       damaged,
       {}},
      {"referenced by an object",
       withEntry(kGoodObjects + "5 0 obj\n<< /Next [(7 0 R) 7 0 R] >>\nendobj\n",
                 "7 1\n0000000000 00000 n \n", " /Size 8 /Root 1 0 R"),
       damaged,
       {}},
      {"only named inside a string and a comment",
       withEntry(kGoodObjects + "5 0 obj\n<< /Note (7 0 R) % 7 0 R\n>>\nendobj\n",
                 "7 1\n0000000000 00000 n \n", " /Size 8 /Root 1 0 R"),
       "",
       {{7, 0}}},
      {"500 levels", Wrap(nested(500), " /Size 5 /Root 1 0 R"), "", {}},
      {"501 levels", Wrap(nested(501), " /Size 5 /Root 1 0 R"), deep, {}},
      {"100000 levels", Wrap(nested(100000), " /Size 5 /Root 1 0 R"), deep, {}},
  };
  for (const auto& c : cases) {
    const Loaded loaded = Load(c.file);
    EXPECT_EQ(loaded.ok, c.error.empty()) << c.name;
    EXPECT_EQ(loaded.error, c.error) << c.name;
    // The fields below are compared for loaded files only; a refused one is judged by its message.
    if (!loaded.ok) continue;
    EXPECT_EQ(loaded.pdf.droppedEntries, c.dropped) << c.name;
    // A dropped entry must leave the index too, or a later lookup of object 7 would follow an
    // offset that leads nowhere.
    EXPECT_EQ(loaded.pdf.index.count(7), 0u) << c.name;
    EXPECT_EQ(loaded.pdf.pages, std::vector<int64_t>{3}) << c.name;
  }
}

// Offsets count from the header when bytes come before it, as viewers count.
TEST(LoadSourcePdf, BytesBeforeTheHeaderShiftEveryOffset) {
  const std::string pdf = Wrap(kGoodObjects, " /Size 4 /Root 1 0 R");
  const std::string lead(1000, 'x');
  // The offsets Wrap wrote count from "%PDF", so object 1, listed at 9, really sits at byte 1009.
  // headerOffset keeps that difference, while size() still counts the leading bytes.
  const Loaded loaded = Load(lead + pdf);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.pdf.headerOffset, 1000u);
  EXPECT_EQ(loaded.pdf.size(), lead.size() + pdf.size());
  EXPECT_EQ(loaded.pdf.pages, std::vector<int64_t>{3});
  // The search for the header is bounded: with 1000 bytes in front it is found, with 1025 the file
  // is no PDF at all.
  EXPECT_EQ(Load(std::string(1025, 'x') + pdf).error, "doc.pdf no es un PDF.");
}

TEST(ReadObjectDict, TakesTheDictionaryOfDictionariesAndStreamsOnly) {
  // One object of each shape: a dictionary, an array, a stream, an empty dictionary, a number, and
  // a dictionary of generation 3. Number 19, asked for below, has no entry.
  const std::string objects = kGoodObjects +
                              "11 0 obj << /A (x>>) /B << /C 1 >> >> endobj\n"
                              "12 0 obj [1 2] endobj\n"
                              "13 0 obj << /Length 3 >>\nstream\nabc\nendstream endobj\n"
                              "14 0 obj <<>> endobj\n"
                              "15 0 obj 7 endobj\n"
                              "16 3 obj << /Gen 3 >> endobj\n";
  const Loaded loaded = Load(Wrap(objects, " /Root 1 0 R"));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  const SourcePdf& pdf = loaded.pdf;
  std::string body;
  ASSERT_TRUE(ReadObjectDict(pdf, 11, body));
  // Neither the ">>" inside the string nor the one closing the nested /B ends the outer
  // dictionary.
  EXPECT_EQ(body, " /A (x>>) /B << /C 1 >> ");
  EXPECT_FALSE(ReadObjectDict(pdf, 12, body));
  ASSERT_TRUE(ReadObjectDict(pdf, 13, body));
  // For a stream the result is its dictionary; the data after it is not part of the body.
  EXPECT_EQ(body, " /Length 3 ");
  ASSERT_TRUE(ReadObjectDict(pdf, 14, body));
  // An empty dictionary is a success with an empty body, so callers must test the return value and
  // not whether the text is empty.
  EXPECT_EQ(body, "");
  EXPECT_FALSE(ReadObjectDict(pdf, 15, body));
  EXPECT_FALSE(ReadObjectDict(pdf, 19, body));
  int64_t generation = -1;
  ASSERT_TRUE(ReadObjectGeneration(pdf, 16, generation));
  EXPECT_EQ(generation, 3);
  std::string content;
  ASSERT_TRUE(ReadObjectArray(pdf, 12, content));
  // The array body comes without its brackets, whereas ResolveValue below returns the value with
  // them.
  EXPECT_EQ(content, "1 2");
  EXPECT_FALSE(ReadObjectArray(pdf, 11, content));
  // A value that is a reference as a whole is replaced by the object it names, and the spaces
  // around it do not matter. A reference inside an array is left alone.
  EXPECT_EQ(ResolveValue(pdf, " 12 0 R "), "[1 2]");
  EXPECT_EQ(ResolveValue(pdf, "[12 0 R]"), "[12 0 R]");
}

// Builds a chain root -> ... -> page with `levels` intermediate nodes.
std::string DeepTree(int levels) {
  std::string objects = "1 0 obj\n<< /Pages 2 0 R >>\nendobj\n";
  // Node 2 + i lists just node 3 + i, so the page ends up as object 2 + levels. The nodes have
  // neither /Type nor /Count, and the walk must accept them without.
  for (int i = 0; i < levels; ++i)
    objects += std::to_string(2 + i) + " 0 obj\n<< /Kids [" + std::to_string(3 + i) + " 0 R] >>\nendobj\n";
  objects += std::to_string(2 + levels) + " 0 obj\n<< /Type /Page >>\nendobj\n";
  return Wrap(objects, " /Root 1 0 R");
}

// Depth counts from 0 at the tree root. With 32 intermediate nodes the page is object 34 at depth
// 32, the 33rd level and the last one allowed. One node more must be an error, not a list with the
// page left out.
TEST(CollectPages, WalksAtMost33LevelsAndRefusesDeeperTrees) {
  const Loaded found = Load(DeepTree(32));  // page at depth 32
  ASSERT_TRUE(found.ok) << found.error;
  EXPECT_EQ(found.pdf.pages, std::vector<int64_t>{34});
  const Loaded tooDeep = Load(DeepTree(33));  // page at depth 33
  EXPECT_FALSE(tooDeep.ok);
  EXPECT_NE(tooDeep.error.find("más de 33 niveles"), std::string::npos) << tooDeep.error;
}

TEST(CollectPages, KeepsKidsOrderAndInheritsPageAttributes) {
  // Each object bends one rule. Node 3 has no /Type and keeps its /Kids in a separate array;
  // object 4 is a page in spite of its /Kids, so the nonexistent 9 is not visited; the kid 8 is
  // listed with generation 1 although the object has 0; and its "/Type/Page" has no space.
  const std::string objects =
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /MediaBox [0 0 100 200] /Rotate 90 >>\nendobj\n"
      "3 0 obj\n<< /Kids 10 0 R /CropBox 11 0 R >>\nendobj\n"
      "4 0 obj\n<< /Type /Page /Kids [9 0 R] /Rotate 0 >>\nendobj\n"
      "5 0 obj\n<< /Type /Page /MediaBox [0 0 1 1] >>\nendobj\n"
      "6 0 obj\n<< /Type /Pages /Kids [ 7 0 R 8 1 R ] >>\nendobj\n"
      "7 0 obj\n<< /Type /Page >>\nendobj\n"
      "8 0 obj\n<< /Type/Page >>\nendobj\n"
      "10 0 obj\n[5 0 R 6 0 R]\nendobj\n"
      "11 0 obj\n[1 1 50 50]\nendobj\n";
  const Loaded loaded = Load(Wrap(objects, " /Root 1 0 R"));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  // The walk is depth first in /Kids order: node 3 gives 5, then node 6 gives 7 and 8, and 4 comes
  // last. Sorting by object number would put 4 first.
  EXPECT_EQ(loaded.pdf.pages, (std::vector<int64_t>{5, 7, 8, 4}));
  const auto& attributes = loaded.pdf.pageAttributes;
  // pageAttributes runs parallel to pages, so index 0 is object 5 and index 3 is object 4.
  ASSERT_EQ(attributes.size(), 4u);
  // Object 5 has a /MediaBox of its own, which wins over the one on the root. Its crop box is
  // inherited from node 3 and arrives resolved, as the array in object 11 and not as the
  // reference.
  EXPECT_EQ(attributes[0].mediaBox, "[0 0 1 1]");
  EXPECT_EQ(attributes[0].cropBox, "[1 1 50 50]");
  // Object 7 sets nothing, so its box and rotation come from the root, two nodes above its direct
  // parent.
  EXPECT_EQ(attributes[1].mediaBox, "[0 0 100 200]");
  EXPECT_EQ(attributes[1].rotate, "90");
  // An explicit 0 overrides the inherited 90. The crop box is empty because node 3 is a sibling of
  // this page and not an ancestor.
  EXPECT_EQ(attributes[3].rotate, "0");
  EXPECT_EQ(attributes[3].cropBox, "");
}

TEST(LoadSourcePdf, RefusesDamagedPageTrees) {
  const std::string catalog = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  const std::string page = "3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n";
  // A node that lists itself and its parent, and one listed many times:
  // refused at once, without walking the exponential number of paths.
  std::string looped = catalog + "2 0 obj\n<< /Kids [4 0 R] >>\nendobj\n";
  // Nodes 4 to 39 each list the next node eight times, alternating with the root. That makes 8^36
  // ways down to page 40 before the loops back to 2 are even counted.
  for (int n = 4; n < 40; ++n) {
    std::string kids;
    for (int k = 0; k < 8; ++k) kids += std::to_string(n + 1) + " 0 R 2 0 R ";
    looped += std::to_string(n) + " 0 obj\n<< /Kids [" + kids + "] >>\nendobj\n";
  }
  looped += "40 0 obj\n<< /Type /Page >>\nendobj\n";
  // cause is the part of the message that has to appear. The exponential case accepts any
  // complaint about the page tree, since it breaks more than one rule at once. In the last case
  // the root's /Count of 1 is right and node 4's count of 2 is wrong, so counts are checked at
  // inner nodes as well as at the root.
  const struct {
    const char* name;
    std::string objects;
    const char* cause;
  } cases[] = {
      {"self loop", catalog + "2 0 obj\n<< /Type /Pages /Kids [2 0 R] /Count 1 >>\nendobj\n",
       "forma un bucle"},
      {"exponential loop", looped, "árbol de páginas"},
      {"page listed twice",
       catalog + page + "2 0 obj\n<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>\nendobj\n",
       "forma un bucle"},
      {"kid is the catalog",
       catalog + page + "2 0 obj\n<< /Type /Pages /Kids [3 0 R 1 0 R] /Count 2 >>\nendobj\n",
       "no es una página"},
      {"kid does not exist",
       catalog + page + "2 0 obj\n<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>\nendobj\n",
       "no es una página"},
      {"kid is no reference",
       catalog + "2 0 obj\n<< /Type /Pages /Kids [<< /Type /Page >>] /Count 1 >>\nendobj\n",
       "no es una página"},
      {"huge count",
       catalog + page + "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 9223372036854775807 >>\nendobj\n",
       "(/Count) no coincide"},
      {"count of a subtree",
       catalog + page +
           "2 0 obj\n<< /Type /Pages /Kids [4 0 R] /Count 1 >>\nendobj\n4 0 obj\n<< /Type /Pages /Kids [3 0 "
           "R] /Count 2 >>\nendobj\n",
       "(/Count) no coincide"},
  };
  for (const auto& c : cases) {
    const Loaded loaded = Load(Wrap(c.objects, " /Root 1 0 R"));
    EXPECT_FALSE(loaded.ok) << c.name;
    EXPECT_NE(loaded.error.find(c.cause), std::string::npos) << c.name << ": " << loaded.error;
    // All these refusals share one opening, with the specific cause in the brackets that follow.
    EXPECT_TRUE(loaded.error.starts_with("el PDF está dañado (")) << c.name << ": " << loaded.error;
  }
}

TEST(LoadSourcePdf, FindsTheFormDictionary) {
  // object is -1 unless the form is an object of its own, and body is the text between the
  // brackets. A form that cannot be used (a dangling reference, an array, an empty inline
  // dictionary) is not an error: the file loads as if it had none.
  struct Case {
    const char* name;
    std::string catalogExtra;
    std::vector<std::pair<int64_t, std::string>> extra;
    AcroFormKind kind;
    int64_t object;
    std::string body;
  } cases[] = {
      {"inline", " /AcroForm << /Fields [ ] >>", {}, AcroFormKind::Inline, -1, " /Fields [ ] "},
      {"indirect",
       " /AcroForm 20 0 R",
       {{20, "<< /Fields [] /DA (x) >>"}},
       AcroFormKind::Indirect,
       20,
       " /Fields [] /DA (x) "},
      {"dangling reference", " /AcroForm 21 0 R", {}, AcroFormKind::None, -1, ""},
      {"reference to an array", " /AcroForm 20 0 R", {{20, "[1 2]"}}, AcroFormKind::None, -1, ""},
      {"too short inline", " /AcroForm <<>>", {}, AcroFormKind::None, -1, ""},
  };
  for (const Case& c : cases) {
    PdfOptions options;
    options.catalogExtra = c.catalogExtra;
    options.extraObjects = c.extra;
    const Loaded loaded = Load(MakePdf(options));
    ASSERT_TRUE(loaded.ok) << c.name << ": " << loaded.error;
    EXPECT_EQ(loaded.pdf.acroKind, c.kind) << c.name;
    EXPECT_EQ(loaded.pdf.acroObject, c.object) << c.name;
    EXPECT_EQ(loaded.pdf.acroForm, c.body) << c.name;
  }
}

TEST(LoadSourcePdf, CollectsLiteralNamesOfSignatureFields) {
  PdfOptions options;
  // Objects 20 and 21 share a name, which the set keeps once. The hex name of 22 is left out, as
  // is the text field 23. Object 24 has no /FT itself, and the type is not looked up through its
  // /Parent.
  options.extraObjects = {
      {20, "<< /FT /Sig /T (Signature1) >>"},
      {21, "<< /FT /Sig /T (Signature1) /V 30 0 R >>"},
      {22, "<< /FT /Sig /T <FEFF0041> >>"},
      {23, "<< /FT /Tx /T (Nombre) >>"},
      {24, "<< /Subtype /Widget /Parent 20 0 R /T (Hijo) >>"},
      {25, "<< /FT /Sig /T (Firma \\(2\\)) >>"},
  };
  const Loaded loaded = Load(MakePdf(options));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  // Names keep their backslashes as written in the file; they are not unescaped. Whoever compares
  // a new field name with these must use the same form.
  EXPECT_EQ(loaded.pdf.signatureNames, (std::set<std::string>{"Signature1", "Firma \\(2\\)"}));
}

TEST(FindKey, SeesTopLevelKeysOnly) {
  const std::string body = " /Type /Annot /Subtype /Widget /AP << /N 5 0 R >> /Rect [1 2 3 4]";
  size_t start = 0, end = 0;
  ASSERT_TRUE(FindKey(body, "Subtype", start, end));
  // The range start to end is the raw value and includes the space before it, so callers have to
  // trim.
  EXPECT_EQ(body.substr(start, end - start), " /Widget");
  // Keys and values alternate, so a name in value position such as /Annot is not a key. The /N
  // inside /AP belongs to the nested dictionary, and a key must match in full, not by its
  // beginning.
  EXPECT_FALSE(FindKey(body, "Annot", start, end));
  EXPECT_FALSE(FindKey(body, "N", start, end));
  EXPECT_FALSE(FindKey(body, "Typ", start, end));
  ASSERT_TRUE(FindKey(body, "Rect", start, end));
  EXPECT_EQ(body.substr(start, end - start), " [1 2 3 4]");
  // Without any spaces, /B is the value of /A and /C is the next key. Its value starts at 6,
  // straight after "/A/B/C".
  ASSERT_TRUE(FindKey("/A/B/C 1", "C", start, end));
  EXPECT_EQ(start, 6u);
  // A key at the very end with nothing after it has no value and counts as not found.
  EXPECT_FALSE(FindKey(" /Key", "Key", start, end));
  EXPECT_FALSE(FindKey(") ] } > { /Key", "Nope", start, end));  // stray bytes terminate
}

TEST(GetReference, NeedsGenerationZeroAndAPositiveNumber) {
  // number is compared only where ok is true. The refused bodies include a missing space before R,
  // another generation, object 0, a negative number and a reference inside an array; the last
  // accepted one separates its parts with a newline, a tab and a carriage return.
  struct Case {
    const char* body;
    bool ok;
    int64_t number;
  } cases[] = {
      {"/P 12 0 R", true, 12}, {"/P 12 0R", false, 0},    {"/P 12 1 R", false, 0},
      {"/P 0 0 R", false, 0},  {"/P 12 0 obj", false, 0}, {"/P [12 0 R]", false, 0},
      {"/P 12", false, 0},     {"/P -4 0 R", false, 0},   {"/P\n7\t0\rR", true, 7},
  };
  for (const Case& c : cases) {
    int64_t number = 0;
    EXPECT_EQ(GetReference(c.body, "P", number), c.ok) << c.body;
    if (c.ok) {
      EXPECT_EQ(number, c.number) << c.body;
    }
  }
}

TEST(SkipValue, EndsAfterTheWholeValue) {
  // end is the offset just past the value, with leading space and comments counted in: "  12 0 R]
  // x" gives 2 + 6 = 8. In "12 0 Rx" the R is not a word of its own, so the value is the number 12
  // and ends at 2. An unterminated value runs to the end of the text. A stray ")" at the start
  // gives 0, so a loop over values has to check that it moved on.
  struct Case {
    std::string text;
    size_t end;
  } cases[] = {
      {"(a\\)b (c) d) rest", 12},
      {"<< /A << /B 1 >> /C [(x]) 2] >> tail", 31},
      {"[1 0 R] x", 7},
      {"  12 0 R] x", 8},
      {"12 0 Rx", 2},
      {"<414243> x", 8},
      {"/Name/Next", 5},
      {"% comment\n true false", 15},
      {"<< /A (unterminated", 19},
      {"", 0},
      {") x", 0},
      {"<< ) ] } { /A 1 >>", 18},
  };
  for (const Case& c : cases) EXPECT_EQ(SkipValue(c.text, 0), c.end) << c.text;
  // Deep nesting is walked without recursion.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // Covers 200000 levels in both directions: the end must be the matching last bracket.
  EXPECT_EQ(SkipValue(deep, 0), deep.size());
}

TEST(SkipSpace, StepsOverWhiteSpaceAndComments) {
  // The length is passed explicitly because a string_view built from the literal alone would stop
  // at the leading NUL, which PDF counts as white space. Six white-space bytes precede the x.
  EXPECT_EQ(SkipSpace(std::string_view("\0\t\n\f\r x", 7), 0), 6u);
  // A comment runs to the end of its line, and another may follow at once: 5 bytes for the first
  // with its CR LF, 3 for the second.
  EXPECT_EQ(SkipSpace("% c\r\n%d\nx", 0), 8u);
  EXPECT_EQ(SkipSpace("  % no end", 0), 10u);
  EXPECT_EQ(SkipSpace("\v", 0), 0u);  // VT is no PDF white space
  EXPECT_EQ(TrimSpace(" \r\n/Sig\t"), "/Sig");
  EXPECT_EQ(TrimSpace("  "), "");
}

TEST(ScanNumbers, ReadLikeScanfWithoutTheLocale) {
  // GTK sets the locale from the environment; a Spanish one writes 0,5.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copies the name, since the pointer setlocale returns may refer to storage that the next call
  // overwrites.
  const std::string saved = previous ? previous : "C";
  // A null result means the locale is not installed, and the current one stays in force. The
  // checks still run in that case, and the last line of the test reports it.
  const bool spanish = std::setlocale(LC_ALL, "es_ES.UTF-8") != nullptr;
  size_t pos = 0;
  double real = 0;
  EXPECT_TRUE(ScanReal(" 595.5 842", pos, real));
  EXPECT_EQ(real, 595.5);
  // pos is moved just past the number, so a caller can read several in a row: after " 595.5" it is
  // 6.
  EXPECT_EQ(pos, 6u);
  struct Real {
    const char* text;
    bool ok;
    double value;
  } reals[] = {{".5", true, 0.5}, {"-3", true, -3}, {"+4.", true, 4}, {"1e2", true, 100},
               {"--1", false, 0}, {"x", false, 0},  {"", false, 0},   {"0,5", true, 0}};
  // "0,5" reads as 0 and stops at the comma, even under a locale whose decimal sign is the comma.
  // A parser that followed the locale would return 0.5.
  for (const Real& r : reals) {
    pos = 0;
    EXPECT_EQ(ScanReal(r.text, pos, real), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(real, r.value) << r.text;
    }
  }
  // A number beyond the 64-bit range is refused and not clamped, while the smallest representable
  // value is still accepted. A sign must touch its digits.
  struct Integer {
    const char* text;
    bool ok;
    int64_t value;
  } integers[] = {{"\n 42x", true, 42},
                  {"-7", true, -7},
                  {"+7", true, 7},
                  {"- 7", false, 0},
                  {"99999999999999999999", false, 0},
                  {"-9223372036854775808", true, INT64_MIN}};
  for (const Integer& i : integers) {
    pos = 0;
    int64_t value = 0;
    EXPECT_EQ(ScanInteger(i.text, pos, value), i.ok) << i.text;
    if (i.ok) {
      EXPECT_EQ(value, i.value) << i.text;
    }
  }
  int64_t number = 0, generation = 0;
  char letter = 0;
  // The result counts the parts read, as scanf does: number, generation, then one letter. Only 3
  // means that all outputs were filled, and the letter still has to be compared with R.
  EXPECT_EQ(ScanReference("5 0 R", 0, number, generation, letter), 3);
  EXPECT_EQ(letter, 'R');
  EXPECT_EQ(ScanReference("5 0 ", 0, number, generation, letter), 2);
  EXPECT_EQ(ScanReference("5 x", 0, number, generation, letter), 1);
  EXPECT_EQ(ScanReference("x", 0, number, generation, letter), 0);
  // The locale belongs to the whole process, so it is put back before the requirement below, which
  // can then end the test without affecting others.
  std::setlocale(LC_ALL, saved.c_str());
  SELLORA_REQUIRE(spanish, "es_ES.UTF-8 locale not installed; checked in the C locale only");
}

}  // namespace
