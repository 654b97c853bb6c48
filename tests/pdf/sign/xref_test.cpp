// SPDX-License-Identifier: GPL-3.0-or-later
// The reader over cross-reference streams, object streams and hybrid files,
// and its refusals of damaged chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/stream_decode.h"
#include "pdf/sign/update_writer.h"
#include "tests/pdf/sign/loaded.h"
#include "tests/pdf/sign/pdf_builder.h"

namespace {

using testpdf::AsBytes;
using testpdf::AsText;

using testpdf::Load;
using testpdf::Loaded;

// Catalog 1, pages 2, pages 3 and 4 with contents 5 and 6, info 7.
testpdf::PdfBuilder TwoPages(const std::string& firstText = "Importe a pagar: 100 EUR") {
  testpdf::PdfBuilder builder;
  builder.Add(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] >> >>");
  // /MediaBox sits on the page tree node and neither page repeats it, so a test that reads a box
  // for page 3 or 4 proves it was inherited. /Rotate, in contrast, is page 4's own.
  builder.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 595 842] >>");
  builder.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  builder.Add(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Rotate 90 >>");
  const std::string first = "BT /F1 12 Tf 72 700 Td (" + firstText + ") Tj ET";
  // /Length counts just the bytes between "stream\n" and "\nendstream", so it is computed from the
  // text and stays right for whatever firstText is passed.
  builder.Add(5, "<< /Length " + std::to_string(first.size()) + " >>\nstream\n" + first + "\nendstream");
  builder.Add(6, "<< /Length 0 >>\nstream\n\nendstream");
  builder.Add(7, "<< /Title (Contrato) /Author (Ana) >>");
  return builder;
}

TEST(PackedSources, ObjectsInObjectStreamsAreRead) {
  // Objects 5 and 6 are left out because PDF does not allow a stream object inside an object
  // stream. They stay plain, which the kind check on object 5 below relies on.
  const std::vector<int64_t> packed = {1, 2, 3, 4, 7};
  struct Case {
    const char* name;
    testpdf::PackedOptions options;
  } cases[] = {
      {"uncompressed", {false, false, 1, ""}},
      {"flate", {false, true, 1, ""}},
      {"flate with PNG Up", {false, true, 12, ""}},
      {"flate with TIFF", {false, true, 2, ""}},
      {"hybrid", {true, true, 12, ""}},
  };
  // The loop variable is a non-const reference because the body fills in trailerExtra before
  // building.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.options.trailerExtra = " /Info 7 0 R";
    const Loaded loaded = Load(testpdf::BuildPacked(TwoPages(), 1, packed, c.options));
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const SourcePdf& pdf = loaded.pdf;
    EXPECT_EQ(pdf.newestForm(), c.options.hybrid ? XrefForm::Hybrid : XrefForm::Stream);
    EXPECT_EQ(pdf.pages, (std::vector<int64_t>{3, 4}));
    EXPECT_EQ(pdf.index.at(3).kind, ObjectKind::Compressed);
    EXPECT_EQ(pdf.index.at(5).kind, ObjectKind::Plain);
    EXPECT_EQ(pdf.acroKind, AcroFormKind::Inline);
    // pageAttributes follows the order of pages, so index 1 is page 4: the box comes from its
    // parent, the rotation from itself.
    EXPECT_EQ(pdf.pageAttributes[1].mediaBox, "[0 0 595 842]");
    EXPECT_EQ(pdf.pageAttributes[1].rotate, "90");
    std::string body;
    ASSERT_TRUE(ReadObjectDict(pdf, 4, body));
    // ReadObjectDict hands back what lies between "<<" and ">>" with its spaces kept, so the
    // comparison is exact down to the blank at each end.
    EXPECT_EQ(body, " /Type /Page /Parent 2 0 R /Contents 6 0 R /Rotate 90 ");
    // /Size is one more than the highest object number: 10 means the packed file uses numbers 8
    // and 9 beyond the seven objects of TwoPages.
    EXPECT_EQ(pdf.declaredSize, 10);
  }
}

// The page the user sees is the page that is signed: only the newest entry
// of each object counts, wherever older or fake copies sit.
TEST(PackedSources, TheNewestEntryWinsOverPlainCopiesAndFakeHeaders) {
  // The new page 3 names object 20 as its contents, a number that no cross-reference entry
  // defines. The stray object below carries that number to tempt a reader that scans for "N 0 obj"
  // headers.
  const std::string changed = "<< /Type /Page /Parent 2 0 R /Contents 20 0 R >>";
  const std::string content = "BT (Importe a pagar: 1.000.000 EUR) Tj ET";
  const Bytes base = TwoPages().Build(1, testpdf::Xref::Classic);
  // Newest revision of page 3 inside an object stream, its old plain copy earlier.
  const Bytes packedUpdate = testpdf::AppendPackedUpdate(base, {{3, changed}}, 1, "");
  // Plain object 20 appended after the update, listed by no entry.
  Bytes stray = packedUpdate;
  // Two decoys in one piece: a well-formed object 20, and a second "3 0 obj" placed later in the
  // file than the real revision. A reader that let the last header win would return /Fake.
  const std::string fake = "\n20 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                           content + "\nendstream\nendobj\n3 0 obj\n<< /Type /Page /Fake 1 >>\nendobj\n";
  // rfind picks the update's keyword; the base file has an earlier one. Inserting just before it
  // leaves all offsets recorded in the file unchanged.
  const size_t tail = AsText(stray).rfind("startxref");
  stray.insert(stray.begin() + static_cast<std::ptrdiff_t>(tail), fake.begin(), fake.end());
  // (startxref still holds: the cross-reference stream lies before the insertion.)
  const Loaded loaded = Load(stray);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  std::string page;
  ASSERT_TRUE(ReadObjectDict(loaded.pdf, 3, page));
  EXPECT_EQ(page, " /Type /Page /Parent 2 0 R /Contents 20 0 R ");
  EXPECT_EQ(loaded.pdf.index.count(20), 0u);  // the stray object does not exist
  EXPECT_EQ(loaded.pdf.index.at(3).kind, ObjectKind::Compressed);
  EXPECT_EQ(loaded.pdf.newestForm(), XrefForm::Stream);
}

TEST(PackedSources, FreeEntriesHideOlderRevisions) {
  testpdf::PdfBuilder builder = TwoPages();
  builder.Add(8, "<< /FT /Sig /T (Vieja) >>");
  const Bytes base = builder.Build(1, testpdf::Xref::Classic);
  // An update whose table frees object 8.
  std::string text = AsText(base);
  const size_t keyword = text.rfind("startxref");
  // The 9 skips the word "startxref", and stoll skips the line end before the number. The result
  // is where the base table starts, which the update needs for /Prev.
  const std::string prev = std::to_string(std::stoll(text.substr(keyword + 9)));
  // Object 8 gets an "f" entry in the newer section, which must win over the "n" entry reached
  // through /Prev. The update is appended right at the end of text, so text.size() is the offset
  // of its "xref" keyword. Each table entry has to be 20 bytes long, which is why there is a blank
  // before its line end.
  const std::string update =
      "xref\n0 1\n0000000000 65535 f \n8 1\n0000000000 00001 f \ntrailer\n<< /Size 9 /Root 1 0 R /Prev " +
      prev + " >>\nstartxref\n" + std::to_string(text.size()) + "\n%%EOF\n";
  const Loaded loaded = Load(AsBytes(text + update));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.pdf.index.count(8), 0u);
  EXPECT_TRUE(loaded.pdf.signatureNames.empty());
}

TEST(UpdateWriter, FollowsTheSourceCrossReferenceAndCarriesTheTrailer) {
  struct Case {
    const char* name;
    Bytes source;
    bool stream;
  } cases[] = {
      {"classic", TwoPages().Build(1, testpdf::Xref::Classic, " /Info 7 0 R /ID [<AB> <CD>]"), false},
      {"stream", testpdf::BuildPacked(TwoPages(), 1, {1, 3}, {false, true, 12, " /Info 7 0 R"}), true},
      {"hybrid", testpdf::BuildPacked(TwoPages(), 1, {1, 3}, {true, true, 12, " /Info 7 0 R"}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded loaded = Load(c.source);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const ObjectNumbers numbers = AllocateObjectNumbers(loaded.pdf, 0, false);
    // A number for a cross-reference stream is allocated just when the source's newest section is
    // a pure stream. Classic and hybrid sources both continue with a table.
    EXPECT_EQ(numbers.xrefStream > 0, c.stream);
    // The writer is used in a fixed order: BeginUpdate, then the changed and new objects, then
    // FinishUpdate, which needs the objects in place to write their entries and the trailer.
    UpdateWriter writer = BeginUpdate(loaded.pdf);
    AddPageAnnotation(writer, loaded.pdf, 3, numbers.field, "");
    AppendObject(writer, numbers.field,
                 "<< /FT /Sig /T (Signature1) /V " + std::to_string(numbers.signature) + " 0 R >>");
    AppendObject(writer, numbers.signature, "<< /Type /Sig >>");
    FinishUpdate(writer, loaded.pdf, numbers);
    Bytes out = c.source;
    // writer.text holds the appended part alone. The source bytes go first and untouched, since an
    // incremental update must leave the earlier revision as it was.
    out.insert(out.end(), writer.text.begin(), writer.text.end());
    const Loaded again = Load(out);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.pdf.newestForm(), c.stream ? XrefForm::Stream : XrefForm::Table);
    EXPECT_EQ(DictValue(again.pdf.trailer, "Info"), "7 0 R");
    // The new section links back to the source's newest one, so objects the update does not
    // rewrite are still found.
    EXPECT_EQ(DictValue(again.pdf.trailer, "Prev"), std::to_string(loaded.pdf.startxref));
    // /XRefStm belongs to the one section that carries it. Copied from the hybrid source, it would
    // attach the old stream's entries to the new table.
    EXPECT_EQ(DictValue(again.pdf.trailer, "XRefStm"), "");
    EXPECT_EQ(again.pdf.signatureNames, std::set<std::string>{"Signature1"});
    EXPECT_EQ(again.pdf.pages, loaded.pdf.pages);
    std::string page;
    ASSERT_TRUE(ReadObjectDict(again.pdf, 3, page));
    EXPECT_NE(page.find("/Annots [ " + std::to_string(numbers.field) + " 0 R ]"), std::string::npos);
    EXPECT_EQ(again.pdf.index.at(3).kind, ObjectKind::Plain);  // rewritten as a plain object
  }
}

// Dropped are the keys an update writes itself (/Size, /Root, /Prev, /ID), /XRefStm, and those
// that describe a cross-reference stream. Values must be skipped whole: /Columns inside
// /DecodeParms goes with its parent, while the nested array in /Custom survives.
TEST(CarriedTrailerEntries, KeepsAllButRewrittenAndStreamKeys) {
  EXPECT_EQ(CarriedTrailerEntries(" /Size 9 /Root 1 0 R /Info 7 0 R /Prev 10 /ID [<A> <B>] /XRefStm 5"
                                  " /Type /XRef /W [1 2 1] /Index [0 9] /Filter /FlateDecode"
                                  " /DecodeParms << /Columns 4 >> /Length 20 /Custom << /A [1] >>"),
            " /Info 7 0 R /Custom << /A [1] >>");
  EXPECT_EQ(CarriedTrailerEntries(" /Size 4 /Root 1 0 R"), "");
}

// The cross-reference chain and objects a file's entries lead to.
std::string Classic(const std::string& objects, const std::string& table, const std::string& trailer) {
  // The header line is 9 bytes long, hence the 9 added to offsets within objects by the callers.
  // The table starts at head.size(), so startxref is right as long as `table` begins with "xref".
  const std::string head = "%PDF-1.4\n" + objects;
  return head + table + "trailer\n<<" + trailer + ">>\nstartxref\n" + std::to_string(head.size()) +
         "\n%%EOF\n";
}

// Builds a 20-byte in-use entry of generation 0: Entry(58) gives "0000000058 00000 n \n". The
// offset must have at most ten digits, or the padding length would wrap around.
std::string Entry(size_t offset) {
  const std::string digits = std::to_string(offset);
  return std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
}

TEST(LoadSourcePdf, RefusesDamagedCrossReferences) {
  const std::string objects =
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n";
  // With these objects, second is 58, third is 115 and the table starts at 162.
  const size_t second = 9 + objects.find("2 0 obj"), third = 9 + objects.find("3 0 obj");
  const std::string table = "xref\n0 4\n0000000000 65535 f \n" + Entry(9) + Entry(second) + Entry(third);
  const size_t xrefAt = 9 + objects.size();
  const std::string good = Classic(objects, table, " /Size 4 /Root 1 0 R");
  // The undamaged file has to load first; otherwise the refusals below could come from the shared
  // skeleton and not from the damage each case adds.
  ASSERT_TRUE(Load(AsBytes(good)).ok) << Load(AsBytes(good)).error;
  const std::string bomb = "4 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length ";
  // 4 MiB of zero bytes, which deflate can shrink about a thousandfold, so a small file asks for a
  // large buffer.
  const std::string zeros = testpdf::Deflate(std::string(4u << 20, '\0'));
  // Object 5 is a cross-reference stream with one 7-byte entry, split 1, 4 and 2 by /W: type 2,
  // object stream 4, index 0. It places object 6 inside the oversized stream, so resolving it
  // forces the decoding. The explicit length 7 is needed because the literal contains zero bytes.
  const std::string bombed =
      objects + bomb + std::to_string(zeros.size()) + " >>\nstream\n" + zeros +
      "\nendstream\nendobj\n5 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Index [6 1] /Length 7 >>\nstream\n" +
      std::string("\x02\x00\x00\x00\x04\x00\x00", 7) + "\nendstream\nendobj\n";
  // `error` is a fragment of the expected message. Traced offsets: /Prev 20 lands on "/Type"
  // inside object 1; "entry at another object" sends object 2 to 115, where "3 0 obj" stands;
  // "entry inside an object" uses 118, in the middle of that header. Number 8388608 is one above
  // the limit the message quotes.
  struct Case {
    const char* name;
    std::string file;
    std::string error;
  } cases[] = {
      {"/Prev to itself", Classic(objects, table, " /Size 4 /Root 1 0 R /Prev " + std::to_string(xrefAt)),
       "forma un bucle"},
      {"/Prev beyond the file", Classic(objects, table, " /Size 4 /Root 1 0 R /Prev 999999"),
       "apunta fuera del fichero"},
      {"/Prev at no section", Classic(objects, table, " /Size 4 /Root 1 0 R /Prev 20"), "no se puede leer"},
      {"/XRefStm beyond the file", Classic(objects, table, " /Size 4 /Root 1 0 R /XRefStm 999999"),
       "apunta fuera del fichero"},
      {"entry beyond the file",
       Classic(objects, "xref\n0 4\n0000000000 65535 f \n" + Entry(9) + Entry(second) + Entry(99999),
               " /Size 4 /Root 1 0 R"),
       "apunta fuera del fichero"},
      {"entry at another object",
       Classic(objects, "xref\n0 4\n0000000000 65535 f \n" + Entry(9) + Entry(third) + Entry(third),
               " /Size 4 /Root 1 0 R"),
       "no lleva a los objetos"},
      {"entry inside an object",
       Classic(objects, "xref\n0 4\n0000000000 65535 f \n" + Entry(9) + Entry(second) + Entry(third + 3),
               " /Size 4 /Root 1 0 R"),
       "no lleva a los objetos"},
      {"huge /Size", Classic(objects, table, " /Size 2147483648 /Root 1 0 R"), "8 388 607"},
      {"largest /Size", Classic(objects, table, " /Size 9223372036854775807 /Root 1 0 R"), "8 388 607"},
      {"entry beyond the object limit",
       Classic(objects, table + "8388608 1\n" + Entry(9), " /Size 4 /Root 1 0 R"), "8 388 607"},
      {"unclosed trailer",
       "%PDF-1.4\n" + objects + table + "trailer\n<< /Size 4 /Root 1 0 R\nstartxref\n" +
           std::to_string(xrefAt) + "\n%%EOF\n",
       "xref ilegible"},
      {"decompression bomb",
       Classic(bombed, table + "4 1\n" + Entry(9 + objects.size()),
               " /Size 7 /Root 1 0 R /XRefStm " + std::to_string(9 + bombed.find("5 0 obj"))),
       "se expande"},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(AsBytes(c.file));
    EXPECT_FALSE(loaded.ok) << c.name;
    // Matching the message shows that the file was refused for the damage under test and not for
    // some other reason.
    EXPECT_NE(loaded.error.find(c.error), std::string::npos) << c.name << ": " << loaded.error;
  }
}

// Habits of real writers that stay accepted.
TEST(LoadSourcePdf, AcceptsKnownWriterHabits) {
  const Bytes base = testpdf::MakePdf({});
  const std::string text = AsText(base);
  const size_t keyword = text.rfind("startxref");
  const int64_t xref = std::stoll(text.substr(keyword + 9));
  // Four bytes of white space go in ahead of the table while startxref keeps the old value, so it
  // now points 4 bytes before "xref". The objects lie earlier and do not move, so their entries
  // still hold.
  std::string early = text.substr(0, static_cast<size_t>(xref)) + "\n\n  " +
                      text.substr(static_cast<size_t>(xref), keyword - xref) + "startxref\n" +
                      std::to_string(xref) + "\n%%EOF\n";
  std::string noEof = text.substr(0, text.rfind("%%EOF"));
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"garbage after %%EOF", text + "garbage \x01\x02 trailer\n"},
      {"no %%EOF", noEof},
      {"two %%EOF", text + "%%EOF\n"},
      {"startxref on white space before xref", early},
  };
  for (const auto& c : cases) {
    const Loaded loaded = Load(AsBytes(c.file));
    EXPECT_TRUE(loaded.ok) << c.name << ": " << loaded.error;
  }
  // An object stream whose /Length is a few bytes off.
  testpdf::PdfBuilder builder = TwoPages();
  Bytes packed = testpdf::BuildPacked(builder, 1, {1, 2, 3, 4}, {false, false, 1, ""});
  std::string packedText = AsText(packed);
  // The search starts at the object stream's /Type, so the /Length of a page's content stream is
  // not picked up by mistake.
  const size_t length = packedText.find("/Length ", packedText.find("/Type /ObjStm"));
  const size_t end = packedText.find(' ', length + 8);
  const std::string actual = packedText.substr(length + 8, end - length - 8);
  const std::string wrong = std::to_string(std::stoll(actual) + 3);
  // A change in digit count, such as 98 to 101, would shift everything after it and break the
  // offsets as well. Equal width keeps /Length the single thing that is wrong.
  ASSERT_EQ(wrong.size(), actual.size());
  packedText.replace(length + 8, actual.size(), wrong);
  const Loaded loaded = Load(AsBytes(packedText));
  EXPECT_TRUE(loaded.ok) << loaded.error;
}

// Every case decodes to two rows of three one-byte samples. PNG rows start with their own filter
// byte; TIFF rows have none and restart their differences at each row. In the second Average row,
// 6 + (0+10)/2 = 11, 7 + (11+20)/2 = 22 and 7 + (22+30)/2 = 33, halves rounded down.
TEST(StreamDecode, UndoesPngAndTiffPredictors) {
  const Bytes expected = {10, 20, 30, 11, 22, 33};
  struct Case {
    const char* name;
    int64_t predictor;
    Bytes data;
  } cases[] = {
      {"PNG None", 10, {0, 10, 20, 30, 0, 11, 22, 33}},
      {"PNG Sub", 11, {1, 10, 10, 10, 1, 11, 11, 11}},
      {"PNG Up", 12, {2, 10, 20, 30, 2, 1, 2, 3}},
      {"PNG Average", 13, {3, 10, 15, 20, 3, 6, 7, 7}},
      {"PNG Paeth", 14, {4, 10, 10, 10, 4, 1, 2, 3}},
      {"PNG mixed rows", 15, {0, 10, 20, 30, 2, 1, 2, 3}},
      {"TIFF", 2, {10, 10, 10, 11, 11, 11}},
  };
  for (Case& c : cases) {
    // The data is decoded in place, and the filter bytes are removed on the way: eight bytes in,
    // six out for the PNG cases.
    ASSERT_EQ(UndoPredictor(c.data, c.predictor, 1, 8, 3), DecodeStatus::Ok) << c.name;
    EXPECT_EQ(c.data, expected) << c.name;
  }
  // PNG defines row filters 0 to 4, so a row that starts with 7 cannot be decoded, whatever
  // predictor was declared.
  Bytes badFilter = {7, 1, 2, 3};
  EXPECT_EQ(UndoPredictor(badFilter, 12, 1, 8, 3), DecodeStatus::Corrupt);
  Bytes badColumns = {0, 1};
  EXPECT_EQ(UndoPredictor(badColumns, 12, 1, 8, 0), DecodeStatus::Corrupt);
}

TEST(StreamDecode, InflatesWithinTheBound) {
  const std::string text(100000, 'a');
  const std::string packed = testpdf::Deflate(text);
  const Bytes input(packed.begin(), packed.end());
  Bytes out;
  // The bound is inclusive: output of exactly the permitted size passes, and one byte less of
  // allowance fails below.
  ASSERT_EQ(InflateBounded(input, text.size(), out), DecodeStatus::Ok);
  EXPECT_EQ(AsText(out), text);
  EXPECT_EQ(InflateBounded(input, text.size() - 1, out), DecodeStatus::TooLarge);
  // `out` still held the 100000 bytes of the earlier success, so this shows that a refused call
  // clears it and leaves no partial or stale data.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(InflateBounded(Bytes{1, 2, 3, 4}, 1000, out), DecodeStatus::Corrupt);
  // The limit depends on the encoded size: 10 bytes may grow to 65536, while a huge input is held
  // to the fixed ceiling checked next.
  EXPECT_EQ(DecodedLimit(10), uint64_t{64} << 10);
  EXPECT_EQ(DecodedLimit(uint64_t{1} << 40), kMaxDecodedStream);
  std::string filter;
  // On an unsupported filter the name comes back through `filter`, slash included, so that a
  // caller can report it.
  EXPECT_EQ(DecodeStream(" /Filter /LZWDecode", input, out, filter), DecodeStatus::Unsupported);
  EXPECT_EQ(filter, "/LZWDecode");
  // An array holding a single filter is equivalent to the bare name.
  EXPECT_EQ(DecodeStream(" /Filter [/FlateDecode]", input, out, filter), DecodeStatus::Ok);
}

}  // namespace
