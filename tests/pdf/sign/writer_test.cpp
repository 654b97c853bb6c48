// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/sign/stamp.h"
#include "pdf/sign/update_writer.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/require.h"

namespace {

using testpdf::AsBytes;
using testpdf::AsText;
using testpdf::MakePdf;
using testpdf::PdfOptions;

// Checks the writer of incremental updates and the string helpers below it. BeginUpdate opens an
// update behind the source bytes, the Append and Update functions add objects and note their
// offsets, and FinishUpdate turns those notes into a cross-reference section and a trailer that
// points back to the source. Most tests compare the text byte for byte, spaces included, because
// the offsets depend on it. The last full test joins source and update and loads the result with
// the reader, which shows that both sides agree.
SourcePdf LoadOrDie(const Bytes& bytes) {
  SourcePdf pdf;
  std::string error;
  if (!LoadSourcePdfBytes(bytes, "doc.pdf", pdf, error)) ADD_FAILURE() << error;
  return pdf;
}

// Sets just the fields that the numbering cases vary, so no document has to be parsed. An
// acroObject of -1 means the form is not an object of its own.
SourcePdf Numbers(int64_t declaredSize, int64_t maxObject, AcroFormKind kind, int64_t acroObject = -1) {
  SourcePdf pdf;
  pdf.declaredSize = declaredSize;
  pdf.maxObject = maxObject;
  pdf.acroKind = kind;
  pdf.acroObject = acroObject;
  return pdf;
}

// Numbering starts at the larger of /Size and the largest object plus one: 20 and 25 give 26, 30
// and 25 give 30. From there the order is new form, field, widgets, font, appearance, signature.
// Widgets get numbers only for several pages, and -1 marks what is not needed. An existing form
// keeps its number, here 7.
TEST(AllocateObjectNumbers, NeverReusesNumbersAndOrdersTheLayout) {
  struct Case {
    const char* name;
    SourcePdf source;
    size_t pages;
    bool visible;
    ObjectNumbers expected;
  } cases[] = {
      {"/Size below the largest object",
       Numbers(20, 25, AcroFormKind::Inline),
       0,
       false,
       {-1, 26, {}, -1, -1, 27}},
      {"/Size above it", Numbers(30, 25, AcroFormKind::Inline), 0, false, {-1, 30, {}, -1, -1, 31}},
      {"no /Size", Numbers(0, 25, AcroFormKind::Inline), 0, false, {-1, 26, {}, -1, -1, 27}},
      {"new form, one stamped page", Numbers(30, 25, AcroFormKind::None), 1, true, {30, 31, {}, 32, 33, 34}},
      {"existing form, three stamped pages",
       Numbers(30, 25, AcroFormKind::Indirect, 7),
       3,
       true,
       {7, 30, {31, 32, 33}, 34, 35, 36}},
  };
  for (const Case& c : cases) {
    const ObjectNumbers n = AllocateObjectNumbers(c.source, c.pages, c.visible);
    EXPECT_EQ(n.acroForm, c.expected.acroForm) << c.name;
    EXPECT_EQ(n.field, c.expected.field) << c.name;
    EXPECT_EQ(n.widgets, c.expected.widgets) << c.name;
    EXPECT_EQ(n.font, c.expected.font) << c.name;
    EXPECT_EQ(n.appearance, c.expected.appearance) << c.name;
    EXPECT_EQ(n.signature, c.expected.signature) << c.name;
  }
}

TEST(BeginUpdate, StartsOnAFreshLine) {
  struct Case {
    bool finalNewline;
    std::string tail;
    std::string expected;
  } cases[] = {{false, "", "\n"}, {false, "\r\n", ""}, {false, "\r", ""}, {true, "", ""}};
  // An object header has to begin a line. A newline is added only when the source ends without
  // one, and a lone CR is enough to count as a line end.
  for (const Case& c : cases) {
    PdfOptions options;
    options.finalNewline = c.finalNewline;
    Bytes bytes = MakePdf(options);
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    const SourcePdf pdf = LoadOrDie(bytes);
    const UpdateWriter writer = BeginUpdate(pdf);
    EXPECT_EQ(writer.text, c.expected) << c.tail.size();
    // baseLength covers the source with its tail but not the added newline, which already belongs
    // to the update.
    EXPECT_EQ(writer.baseLength, bytes.size());
  }
}

TEST(AppendObject, RecordsOffsetsFromTheSourceStart) {
  UpdateWriter writer;
  writer.baseLength = 1000;
  writer.text = "\n";
  // The newline already in the text counts, so the first object starts at 1000 + 1. Its header,
  // body and closing lines take 9 + 10 + 8 = 27 bytes, which puts the next one at 1028.
  EXPECT_EQ(AppendObject(writer, 12, "<< /A 1 >>"), 1001u);
  EXPECT_EQ(AppendObject(writer, 4, "<< >>", 2), 1001u + 27);
  EXPECT_EQ(writer.text, "\n12 0 obj\n<< /A 1 >>\nendobj\n4 2 obj\n<< >>\nendobj\n");
  ASSERT_EQ(writer.entries.size(), 2u);
  EXPECT_EQ(writer.entries[1].generation, 2);
  EXPECT_EQ(ObjectHeader(12), "12 0 obj\n");
}

TEST(DictionaryEdits, AddReferenceCoversEveryFormOfTheArray) {
  PdfOptions options;
  // Object 20 is a filled array, 21 an empty one and 22 a dictionary where an array might be
  // expected.
  options.extraObjects = {{20, "[ 5 0 R ]"}, {21, "[ ]"}, {22, "<< /Type /Annot >>"}};
  const SourcePdf pdf = LoadOrDie(MakePdf(options));
  // An array kept in its own object is copied into the dictionary and extended there. If the
  // reference leads to something other than an array, to no object, or to a generation that does
  // not exist, it is kept as the first element, so no existing annotation is lost.
  struct Case {
    const char* body;
    const char* expected;
  } cases[] = {
      {" /Type /Page", " /Type /Page /Annots [ 12 0 R ]"},
      {"/Annots [5 0 R]", "/Annots [5 0 R 12 0 R ]"},
      {"/Annots [5 0 R] /Rotate 90", "/Annots [5 0 R 12 0 R ] /Rotate 90"},
      {"/Annots 20 0 R /Rotate 90", "/Annots [ 5 0 R 12 0 R ] /Rotate 90"},
      {"/Annots 21 0 R", "/Annots [ 12 0 R ]"},
      {"/Annots 22 0 R", "/Annots [ 22 0 R 12 0 R ]"},
      {"/Annots 99 0 R", "/Annots [ 99 0 R 12 0 R ]"},
      {"/Annots 20 1 R", "/Annots [ 20 1 R 12 0 R ]"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddReference(c.body, "Annots", 12, pdf), c.expected) << c.body;
  // An existing key is replaced where it stands and a missing one is added at the end; the other
  // entries are not touched.
  EXPECT_EQ(SetKey(" /Fields [] /SigFlags 1 /DA (x)", "SigFlags", "3"), " /Fields [] /SigFlags 3 /DA (x)");
  EXPECT_EQ(SetKey(" /Fields []", "SigFlags", "3"), " /Fields [] /SigFlags 3");
  EXPECT_EQ(WrapDict(""), "<< >>");
  EXPECT_EQ(WrapDict("<< /A 1 >>"), "<< /A 1 >>");
  EXPECT_EQ(WrapDict(" /A 1 "), "<< /A 1 >>");
}

TEST(UpdateAcroForm, WritesTheFormWhereTheSourceKeepsIt) {
  // Added only when the form lacks these keys: the indirect case below keeps its own /DA and /DR.
  const std::string defaults =
      " /DA (0 0 0 rg /Helv 0 Tf) /DR << /Font << /Helv << /Type /Font /Subtype /Type1 "
      "/BaseFont /Helvetica >> >> >>";
  struct Case {
    const char* name;
    PdfOptions options;
    std::string expected;  // the appended objects
  } cases[] = {
      {"none", {}, ""},
      {"inline", {}, ""},
      {"indirect", {}, ""},
  };
  // One page: objects 1 to 5, so new numbers start at 6 (21 with object 20).
  cases[0].expected =
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R  /AcroForm 6 0 R>>\nendobj\n"
      "6 0 obj\n<< /Fields [ 7 0 R ] /SigFlags 3" +
      defaults + ">>\nendobj\n";
  cases[1].options.catalogExtra = " /AcroForm << /Fields [ ] >>";
  // An inline form is changed inside the catalog, so one object is rewritten and the field takes
  // number 6.
  cases[1].expected = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [  6 0 R ]  /SigFlags 3" +
                      defaults + ">> >>\nendobj\n";
  cases[2].options.catalogExtra = " /AcroForm 20 0 R";
  cases[2].options.extraObjects = {{20, "<< /Fields [ 9 0 R ] /DA (x) /DR << >> /SigFlags 1 >>"}};
  // The catalog is not rewritten here, because its reference to object 20 stays valid. /SigFlags
  // goes from 1 to 3 and the earlier field stays first.
  cases[2].expected = "20 0 obj\n<< /Fields [ 9 0 R  21 0 R ] /DA (x) /DR << >> /SigFlags 3 >>\nendobj\n";
  for (const Case& c : cases) {
    const SourcePdf pdf = LoadOrDie(MakePdf(c.options));
    // No page is stamped, so no numbers go to fonts or appearances.
    const ObjectNumbers numbers = AllocateObjectNumbers(pdf, 0, false);
    UpdateWriter writer = BeginUpdate(pdf);
    UpdateAcroForm(writer, pdf, numbers);
    EXPECT_EQ(writer.text, c.expected) << c.name;
  }
}

TEST(UpdateWriter, RewrittenObjectsKeepTheirGeneration) {
  testpdf::PdfBuilder builder;
  builder.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.Add(2, "<< /Type /Pages /Kids [3 2 R] /Count 1 >>");
  // Generation 2 has to match the "3 2 R" in /Kids; a rewrite under generation 0 would leave that
  // reference without its page.
  builder.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>", 2);
  const SourcePdf pdf = LoadOrDie(builder.Build(1, testpdf::Xref::Classic));
  UpdateWriter writer = BeginUpdate(pdf);
  AddPageAnnotation(writer, pdf, 3, 9, "");
  AppendObject(writer, 9, "<< >>");
  FinishUpdate(writer, pdf, AllocateObjectNumbers(pdf, 0, false));
  EXPECT_NE(
      writer.text.find("3 2 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100]  /Annots [ 9 0 R ]>>"),
      std::string::npos);
  // An entry has the offset in ten digits and the generation in five. entries[0] is the page,
  // which was appended first; the new object 9 has generation 0.
  EXPECT_NE(writer.text.find("3 1\n" + FormatPadded(writer.entries[0].offset, 10) + " 00002 n \n"),
            std::string::npos);
  EXPECT_NE(writer.text.find("9 1\n" + FormatPadded(writer.entries[1].offset, 10) + " 00000 n \n"),
            std::string::npos);
}

TEST(FinishUpdate, WritesOneSubsectionPerObjectAndChainsTheTrailer) {
  const Bytes bytes = MakePdf({});
  const SourcePdf pdf = LoadOrDie(bytes);
  UpdateWriter writer = BeginUpdate(pdf);
  // Given out of order on purpose: the table has to list them by ascending number. The last offset
  // has eleven digits and must not be cut to ten.
  writer.entries = {{31, 56789, 0}, {12, 1234, 0}, {40, 12345678901ull, 0}};
  ObjectNumbers numbers;
  // /Size is one more than the signature number, 35 here, which relies on the signature taking the
  // last number in AllocateObjectNumbers.
  numbers.signature = 34;
  FinishUpdate(writer, pdf, numbers);
  // The source has no /ID, so both elements are the first 16 bytes of its SHA-256, written as 32
  // hex digits.
  const std::string id = HexEncode(Sha256(bytes)).substr(0, 32);
  EXPECT_EQ(writer.text,
            "xref\n0 1\n0000000000 65535 f \n"
            "12 1\n0000001234 00000 n \n"
            "31 1\n0000056789 00000 n \n"
            "40 1\n12345678901 00000 n \n"
            "trailer\n<< /Size 35 /Root 1 0 R /Prev " +
                std::to_string(pdf.startxref) + " /ID [<" + id + "> <" + id + ">] >>\n" + "startxref\n" +
                std::to_string(bytes.size()) + "\n%%EOF\n");
}

TEST(FinishUpdate, KeepsTheFirstIdentifierOfTheSource) {
  // A hex string is returned as written, in its own case. A literal is decoded first and then
  // written as hex: a, an escaped parenthesis, b and octal 001 give 61 29 62 01. Empty strings, a
  // reference and a trailer without /ID all give an empty result.
  struct Case {
    const char* trailer;
    const char* first;
  } cases[] = {
      {" /ID [<ABC> <DEF>]", "ABC"},
      {" /ID[<abc><def>]", "abc"},
      {" /ID [(a\\)b\\001) (x)]", "61296201"},  // literal: its bytes as hex
      {" /ID [ (<>) (x)]", "3C3E"},
      {" /ID [<> <DEF>]", ""},
      {" /ID [() ()]", ""},
      {" /ID 5 0 R", ""},
      {" /Info 3 0 R", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstIdElement(c.trailer), c.first) << c.trailer;

  PdfOptions options;
  // Octal 377 is the byte FF and x is 78, so the kept element reads FF78. The second element is
  // left unchecked, since only the first has to survive an update.
  options.trailerExtra = " /ID [(\\377x) <00>]";
  const SourcePdf pdf = LoadOrDie(MakePdf(options));
  UpdateWriter writer = BeginUpdate(pdf);
  FinishUpdate(writer, pdf, AllocateObjectNumbers(pdf, 0, false));
  EXPECT_NE(writer.text.find(" /ID [<FF78> <"), std::string::npos) << writer.text;
}

TEST(PdfStrings, TextStringsAndUtf16) {
  // Plain ASCII becomes a literal with parentheses and backslashes escaped. Other text becomes
  // UTF-16 in hex, big end first, behind the mark FEFF.
  EXPECT_EQ(PdfTextString("JUAN (PEREZ)"), "(JUAN \\(PEREZ\\))");
  EXPECT_EQ(PdfTextString("a\\b"), "(a\\\\b)");
  EXPECT_EQ(PdfTextString(""), "()");
  EXPECT_EQ(PdfTextString("PE\xC3\x91"
                          "A"),
            "<FEFF0050004500D10041>");
  EXPECT_EQ(PdfUtf16HexString(""), "<FEFF>");
  EXPECT_EQ(PdfUtf16HexString("sellora.pe"), "<FEFF00730065006C006C006F00720061002E00700065>");
  // The decoder is lenient. U+1F600 becomes two units: 0x1F600 - 0x10000 = 0xF600, whose upper ten
  // bits give D83D and lower ten DE00. After the lead C3 the letter A is taken as a continuation:
  // 3 * 64 + 1 = C1.
  struct Case {
    std::string utf8;
    std::vector<uint16_t> units;
  } cases[] = {
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\x80"
       "A\xFF",
       {0x41}},           // stray bytes skipped
      {"A\xC3", {0x41}},  // truncated lead ends the text
      {"A\xE2\x82", {0x41}},
      {"\xC3"
       "A",
       {0xC1}},                // continuation bytes are not checked
      {"\xC0\x80", {0x0000}},  // nor overlong forms rejected
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.units) << c.utf8;
}

TEST(PdfStrings, WinAnsiConversionForTheStamp) {
  // Unlike Utf8ToUtf16, this conversion checks its input: each byte of a malformed sequence gives
  // one question mark, and the parenthesis after a stray lead byte survives. U+0080 must not pass
  // as byte 80, because that byte is the euro sign in WinAnsi.
  struct Case {
    std::string utf8;
    std::string winAnsi;
  } cases[] = {
      {"Plain ASCII (1-2)\t~", "Plain ASCII (1-2)\t~"},
      {"Jos\xC3\xA9 Pe\xC3\xB1"
       "a \xC3\x91"
       "and\xC3\xBA",
       "Jos\xE9 Pe\xF1"
       "a \xD1"
       "and\xFA"},
      {"\xE2\x82\xAC \xE2\x80\x9C"
       "x\xE2\x80\x9D \xC5\x92",
       "\x80 \x93x\x94 \x8C"},
      {"\xE2\x9C\x93 \xF0\x9F\x98\x80", "? ?"},  // outside the code page
      {"\xC2\x80", "?"},                         // C1 control: not WinAnsi
      {"\xC3", "?"},                             // truncated
      {"\xC3(", "?("},                           // not a continuation
      {"\xC0\xAF", "??"},                        // overlong
      {"\xED\xA0\x80", "???"},                   // encoded surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWinAnsi(c.utf8), c.winAnsi) << c.utf8;
}

TEST(PdfStrings, LiteralDecoding) {
  // Octal escapes take up to three digits, so \0053 is byte 5 followed by the character 3, and
  // \777 keeps its low eight bits, FF. A backslash before a line end joins the lines, while a bare
  // CR or CR LF becomes one LF. An unknown escape loses just its backslash.
  struct Case {
    std::string content;
    std::string bytes;
  } cases[] = {
      {"a\\nb\\t\\r\\b\\f", "a\nb\t\r\b\f"},
      {"\\101\\0053\\7", std::string("A\x05"
                                     "3\x07")},
      {"\\(\\)\\\\\\q", "()\\q"},
      {"line\\\r\nnext\\\nend", "linenextend"},
      {"a\r\nb\rc", "a\nb\nc"},
      {"tail\\", "tail"},
      {"\\777", "\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfDecodeLiteral(c.content), c.bytes) << c.content;
}

TEST(PdfStrings, NumbersIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // Spanish writes a decimal comma, so a formatter that follows the locale would give 7,5. Without
  // the locale the checks prove little, hence the flag.
  const bool spanish = std::setlocale(LC_ALL, "es_ES.UTF-8") != nullptr;
  EXPECT_EQ(FormatReal(7.5), "7.5");
  EXPECT_EQ(FormatReal(210), "210");
  // Six significant digits are kept, so the last one is rounded and a number this large turns to
  // exponent form.
  EXPECT_EQ(FormatReal(1234567), "1.23457e+06");
  EXPECT_EQ(FormatReal(0.0001), "0.0001");
  EXPECT_EQ(FormatInteger(-1234567), "-1234567");
  EXPECT_EQ(FormatPadded(1234, 10), "0000001234");
  // The width is a minimum: longer numbers are written in full.
  EXPECT_EQ(FormatPadded(12345678901ull, 10), "12345678901");
  std::setlocale(LC_ALL, saved.c_str());
  // Comes after the locale is restored, so the later tests see the old one even if the requirement
  // ends this test.
  SELLORA_REQUIRE(spanish, "es_ES.UTF-8 locale not installed");
}

TEST(WriteFile, WritesBothPiecesOrSaysWhy) {
  const std::string dir = testpdf::TempDir();
  const Bytes a = AsBytes("source"), b = AsBytes("+update");
  std::string error;
  ASSERT_TRUE(WriteFilePieces(dir + "/out.pdf", a, b, error)) << error;
  EXPECT_EQ(AsText(testpdf::ReadFile(dir + "/out.pdf")), "source+update");
  ASSERT_TRUE(WriteFileBytes(dir + "/out.pdf", b, error)) << error;  // truncates
  EXPECT_EQ(AsText(testpdf::ReadFile(dir + "/out.pdf")), "+update");
  // Opening and writing fail with different messages, and both name the path. A missing directory
  // makes the opening fail.
  EXPECT_FALSE(WriteFileBytes(dir + "/missing/out.pdf", a, error));
  EXPECT_EQ(error, "no se pudo abrir " + dir + "/missing/out.pdf para escritura.");
  // This Linux device can be opened, but every write to it reports a full disk, which reaches the
  // second message without filling a real one.
  EXPECT_FALSE(WriteFileBytes("/dev/full", a, error));
  EXPECT_EQ(error, "escritura incompleta de /dev/full.");
}

// The whole update of an invisible signature (with a stand-in signature
// dictionary), loaded back by the reader.
TEST(UpdateWriter, ItsOutputLoadsAsTheNextRevision) {
  PdfOptions options;
  options.pages = 2;
  options.extraObjects = {{8, "<< /FT /Sig /T (Signature1) /Rect [0 0 0 0] >>"}};
  const Bytes bytes = MakePdf(options);
  const SourcePdf pdf = LoadOrDie(bytes);
  const ObjectNumbers numbers = AllocateObjectNumbers(pdf, 0, false);
  UpdateWriter writer = BeginUpdate(pdf);
  std::string reference;
  ASSERT_TRUE(ReadObjectDict(pdf, pdf.pages.back(), reference));
  // With no stamped page the stamp text and the plan stay empty, and the field goes on the last
  // page, whose dictionary is passed as the reference.
  AppendFieldObjects(writer, pdf, numbers, {}, "Signature2", StampText{}, reference, StampPlan{});
  // AppendFieldObjects only refers to the signature object. It has to be appended before
  // FinishUpdate, or the cross-reference table would have no entry for it.
  AppendObject(writer, numbers.signature, "<< /Type /Sig /Contents <00> >>");
  FinishUpdate(writer, pdf, numbers);

  Bytes signedBytes = bytes;
  signedBytes.insert(signedBytes.end(), writer.text.begin(), writer.text.end());
  const SourcePdf next = LoadOrDie(signedBytes);
  EXPECT_EQ(next.pages, pdf.pages);
  // The reader's start position has to be the new table: the source length plus the place of
  // "xref" in the update.
  EXPECT_EQ(next.startxref, static_cast<int64_t>(writer.baseLength + writer.text.find("xref\n0 1\n")));
  // The earlier name comes from the source and the new one from the update, so the reader has to
  // merge both revisions.
  EXPECT_EQ(next.signatureNames, (std::set<std::string>{"Signature1", "Signature2"}));
  EXPECT_EQ(next.acroKind, AcroFormKind::Indirect);
  EXPECT_EQ(next.acroObject, numbers.acroForm);
  EXPECT_EQ(next.declaredSize, numbers.signature + 1);
  std::string page;
  ASSERT_TRUE(ReadObjectDict(next, pdf.pages.back(), page));
  EXPECT_NE(page.find("/Annots [ " + std::to_string(numbers.field) + " 0 R ]"), std::string::npos);
  // Every cross-reference entry points at its object's header.
  for (const XrefEntry& entry : writer.entries)
    EXPECT_EQ(next.index.at(entry.number).offset, entry.offset) << entry.number;
}

}  // namespace
