// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of a signed revision with the document, against updates
// written as an attacker writes them: objects that claim to be what they are
// not, a rewritten object stream, reference arrays, new fields under a
// certification, overlays; and the benign updates peers write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pdf/sign/pdf_reader.h"
#include "pdf/verify/change_kinds.h"
#include "pdf/verify/file_scan.h"
#include "pdf/verify/later_changes.h"
#include "pdf/verify/pdf_value.h"
#include "tests/pdf/sign/pdf_builder.h"

namespace {

using K = ChangeKind;
using Objects = std::vector<std::pair<int64_t, std::string>>;

std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
}

// "Pagar 100 EUR a Ana" on one page with a text field (21, its own widget)
// and a note (22). The page's /Contents is an array object (6), the page tree
// node 2, the catalog 1 and the page 4 may be packed into an object stream.
const char* kPage =
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.2760 841.890] /Resources << /Font << /F1 3 0 R >> >> "
    "/Contents 6 0 R";
const char* kCatalog = "<< /Type /Catalog /Pages 2 0 R /AcroForm 20 0 R";
const char* kField = "<< /FT /Tx /T (importe) /Type /Annot /Subtype /Widget /P 4 0 R";

testpdf::PdfBuilder BaseObjects() {
  testpdf::PdfBuilder b;
  b.Add(1, std::string(kCatalog) + " >>");
  b.Add(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  b.Add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.Add(4, std::string(kPage) + " /Annots [21 0 R 22 0 R] >>");
  b.Add(5, Stream("BT /F1 24 Tf 72 700 Td (Pagar 100 EUR a Ana) Tj ET"));
  b.Add(6, "[5 0 R]");
  b.Add(7, "<< /Title (Contrato) >>");
  b.Add(20, "<< /Fields [21 0 R] /DA (/Helv 0 Tf 0 g) >>");
  b.Add(21, std::string(kField) + " /V (100) /Rect [100 600 300 620] >>");
  b.Add(22, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (Visto) /P 4 0 R >>");
  return b;
}

enum class Form { Table, Stream, Packed };

Bytes Base(Form form) {
  const testpdf::PdfBuilder b = BaseObjects();
  if (form == Form::Packed)
    return testpdf::BuildPacked(b, 1, {1, 2, 4, 6, 20, 21}, {.trailerExtra = " /Info 7 0 R"});
  return b.Build(1, form == Form::Table ? testpdf::Xref::Classic : testpdf::Xref::Stream, " /Info 7 0 R");
}

Bytes Update(const Bytes& base, Form form, const Objects& objects,
             const std::string& trailer = " /Info 7 0 R") {
  return form == Form::Table ? testpdf::AppendUpdate(base, objects, 1, trailer)
                             : testpdf::AppendPackedUpdate(base, objects, 1, trailer);
}

// What changed after the base's end; `signs` when the update holds a
// signature dictionary (it may lie compressed, where no search finds it).
LaterChanges After(const Bytes& base, const Bytes& file, bool signs = false) {
  SourcePdf pdf;
  std::string error;
  EXPECT_TRUE(LoadSourcePdfBytes(file, "x.pdf", pdf, error)) << error;
  FileRevisions revisions;
  revisions.ends = RevisionEnds(*pdf.file);
  if (signs) revisions.signatures.push_back(base.size());
  LaterChangesFinder finder(pdf, revisions);
  return finder.After(base.size());
}

std::string Names(const std::vector<K>& kinds) {
  std::string out;
  for (K kind : kinds) out += std::string(ChangeKindInfo(kind).text) + "; ";
  return out;
}

// A second signature: its dictionary (32), its field with the widget (33)
// on the page, and the form listing it.
Objects Signing(const std::string& pageExtra = "") {
  return {
      {32,
       "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /ByteRange [0 1 2 3] "
       "/Contents <00> >>"},
      {33,
       "<< /FT /Sig /T (Firma2) /V 32 0 R /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 4 0 R /F 132 >>"},
      {20, "<< /Fields [21 0 R 33 0 R] /DA (/Helv 0 Tf 0 g) /SigFlags 3 >>"},
      {4, std::string(kPage) + " /Annots [21 0 R 22 0 R 33 0 R]" + pageExtra + " >>"}};
}

Objects With(Objects objects, const Objects& more) {
  objects.insert(objects.end(), more.begin(), more.end());
  return objects;
}

const std::string kForged = "BT /F1 24 Tf 72 700 Td (Pagar 9999 EUR a Eva) Tj ET";

struct Case {
  const char* name;
  Objects objects;
  std::vector<K> kinds;
  std::string trailer = " /Info 7 0 R";
};

std::vector<Case> Cases() {
  const std::string page = kPage;
  const std::string deflated = testpdf::Deflate("BT /F1 24 Tf 72 700 Td (Pagar 100 EUR a Ana) Tj ET");
  return {
      // Fault 1: a replaced object says it is a field, a widget, an annotation or validation data.
      {"content as a text field", {{5, Stream(kForged, " /FT /Tx")}}, {K::ContentModified}},
      {"content as a widget",
       {{5, Stream(kForged, " /Subtype /Widget /Rect [0 0 9 9]")}},
       {K::ContentModified}},
      {"content as an annotation",
       {{5, Stream(kForged, " /Type /Annot /Subtype /Link /Rect [0 0 9 9]")}},
       {K::ContentModified}},
      {"content as validation data", {{5, Stream(kForged, " /Type /DSS")}}, {K::ContentModified}},
      {"page tree node as a field",
       {{2, "<< /Type /Pages /Kids [4 0 R 30 0 R] /Count 2 /FT /Tx >>"},
        {30, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 31 0 R /FT /Sig >>"},
        {31, Stream(kForged)}},
       {K::PagesAdded}},
      {"font as a widget",
       {{3, "<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /FT /Tx /BaseFont /Courier >>"}},
       {K::ResourcesModified}},
      {"page as an annotation",
       {{4, page + " /Annots [21 0 R 22 0 R] /Type /Annot /Subtype /Square /Rect [0 0 9 9] /Rotate 90 >>"}},
       {K::PageModified}},
      // Fault 3: a changed array of references is what it is reached as.
      {"second covering content stream",
       {{6, "[5 0 R 30 0 R]"}, {30, Stream("1 g 0 0 595 842 re f " + kForged)}},
       {K::ContentModified}},
      // Fault 4: under P=2 only existing fields may be filled.
      {"new page-sized text field",
       {{30,
         "<< /FT /Tx /T (nuevo) /V (Pagar 9999 EUR a Eva) /Type /Annot /Subtype /Widget /P 4 0 R "
         "/Rect [0 0 595 842] >>"},
        {20, "<< /Fields [21 0 R 30 0 R] /DA (/Helv 0 Tf 0 g) >>"},
        {4, page + " /Annots [21 0 R 22 0 R 30 0 R] >>"}},
       {K::FieldAdded}},
      {"free text carrying /FT",
       {{30,
         "<< /Type /Annot /Subtype /FreeText /FT /Tx /Rect [72 690 400 720] /Contents (Pagar 9999 EUR) >>"},
        {4, page + " /Annots [21 0 R 22 0 R 30 0 R] >>"}},
       {K::AnnotationAdded}},
      // Fault 5: an overlay is allowed after an approval signature, and shows.
      {"white square and free text",
       {{30, "<< /Type /Annot /Subtype /Square /Rect [60 690 420 730] /IC [1 1 1] >>"},
        {31,
         "<< /Type /Annot /Subtype /FreeText /Rect [72 695 400 720] /Contents (IMPORTE: 1.000.000 EUR) >>"},
        {4, page + " /Annots [21 0 R 22 0 R 30 0 R 31 0 R] >>"}},
       {K::AnnotationAdded}},
      {"note removed", {{4, page + " /Annots [21 0 R] >>"}}, {K::AnnotationRemoved}},
      {"note edited",
       {{22, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (Rechazado) /P 4 0 R >>"}},
       {K::AnnotationModified}},
      // Fault 6: what peers write when they sign or time-stamp.
      {"second signature, page written anew", Signing(), {K::SignatureAdded}},
      {"second signature with XMP and /Info",
       With(Signing(),
            {{1, std::string(kCatalog) + " /Metadata 34 0 R /Extensions << /ADBE << /BaseVersion /1.7 "
                                         "/ExtensionLevel 8 >> >> >>"},
             {34, Stream("<x:xmpmeta/>", " /Type /Metadata /Subtype /XML")},
             {35, "<< /Title (Contrato) /ModDate (D:20270105) >>"}}),
       {K::SignatureAdded, K::MetadataWhenSigning},
       " /Info 35 0 R"},
      {"DSS without /Type",
       {{36, "<< /Certs [37 0 R] >>"}, {37, Stream("0")}, {1, std::string(kCatalog) + " /DSS 36 0 R >>"}},
       {K::ValidationData}},
      {"document time-stamp",
       {{32, "<< /Type /DocTimeStamp /SubFilter /ETSI.RFC3161 /ByteRange [0 1 2 3] /Contents <00> >>"},
        {33, "<< /FT /Sig /T (Sello) /V 32 0 R /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 4 0 R >>"},
        {20, "<< /Fields [21 0 R 33 0 R] /DA (/Helv 0 Tf 0 g) /SigFlags 3 >>"},
        {4, page + " /Annots [21 0 R 22 0 R 33 0 R] >>"}},
       {K::DocumentTimeStamp}},
      // The rest.
      {"field filled",
       {{21, std::string(kField) + " /V (200) /Rect [100 600 300 620] >>"}},
       {K::FieldFilled}},
      {"field moved",
       {{21, std::string(kField) + " /V (100) /Rect [100 100 300 120] >>"}},
       {K::FieldModified}},
      {"field turned into a list",
       {{21,
         "<< /FT /Ch /T (importe) /V (100) /Type /Annot /Subtype /Widget /P 4 0 R "
         "/Rect [100 600 300 620] >>"}},
       {K::FieldModified}},
      {"/Info changed without signing",
       {{35, "<< /Title (Otro) >>"}},
       {K::MetadataModified},
       " /Info 35 0 R"},
      {"open action", {{1, std::string(kCatalog) + " /OpenAction 4 0 R >>"}}, {K::CatalogModified}},
      {"script in the names",
       {{1, std::string(kCatalog) + " /Names << /JavaScript 38 0 R >> >>"},
        {38, "<< /Names [(a) 39 0 R] >>"},
        {39, "<< /S /JavaScript /JS (app.alert(1)) >>"}},
       {K::NamesModified}},
      {"same objects in other spellings",
       {{4,
         "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595.276 841.89 ]/Resources<</Font<</F1 3 0 R>>>>"
         "/Contents 6 0 R/Annots[21 0 R 22 0 R]>>"},
        {7, "<< /Title <436F6E747261746F> >>"},
        {5, "<< /Length " + std::to_string(deflated.size()) + " /Filter /FlateDecode >>\nstream\n" +
                deflated + "\nendstream"}},
       {}},
  };
}

TEST(LaterChanges, EachUpdateIsJudgedByWhereItsObjectsSit) {
  for (const Form form : {Form::Table, Form::Stream, Form::Packed}) {
    const Bytes base = Base(form);
    for (const Case& c : Cases()) {
      SCOPED_TRACE(std::string(c.name) + (form == Form::Table    ? " (table)"
                                          : form == Form::Stream ? " (stream)"
                                                                 : " (packed)"));
      bool signs = false;
      for (const auto& [number, body] : c.objects)
        signs = signs || body.find("/Type /Sig ") != std::string::npos;
      const LaterChanges changes = After(base, Update(base, form, c.objects, c.trailer), signs);
      EXPECT_EQ(Names(changes.kinds), Names(c.kinds));
    }
  }
}

// Fault 2: the signed revision packed the catalog, the page tree and the page
// into an object stream; the update rewrites that stream under its own
// number, so every packed object keeps its entry ("in stream N, index i")
// and only the stream's offset moves.
TEST(LaterChanges, ARewrittenObjectStreamIsReadAsTheSignedRevisionHadIt) {
  const Bytes base = Base(Form::Packed);
  SourcePdf pdf;
  std::string error;
  ASSERT_TRUE(LoadSourcePdfBytes(base, "x.pdf", pdf, error)) << error;
  const int64_t stream = pdf.index.at(2).stream;
  ASSERT_EQ(pdf.index.at(2).kind, ObjectKind::Compressed);
  // The same objects in the same order, the page tree now with a second page.
  std::vector<std::pair<int64_t, std::string>> packed;
  std::string header, data;
  for (int64_t n : {1, 2, 4, 6, 20, 21}) {
    std::string body;
    ASSERT_TRUE(ReadObjectText(pdf, n, body));
    if (n == 2) body = "<< /Type /Pages /Kids [4 0 R 30 0 R] /Count 2 >>";
    header += std::to_string(n) + " " + std::to_string(data.size()) + " ";
    data += body + "\n";
  }
  const std::string objstm = "<< /Type /ObjStm /N 6 /First " + std::to_string(header.size()) + " /Length " +
                             std::to_string(header.size() + data.size()) + " >>\nstream\n" + header + data +
                             "\nendstream";
  const Objects objects = {{stream, objstm},
                           {30, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 31 0 R >>"},
                           {31, Stream(kForged)}};
  for (const Form form : {Form::Table, Form::Stream}) {
    SCOPED_TRACE(form == Form::Table ? "table" : "stream");
    const Bytes file = Update(base, form, objects);
    SourcePdf updated;
    ASSERT_TRUE(LoadSourcePdfBytes(file, "x.pdf", updated, error)) << error;
    ASSERT_EQ(updated.pages.size(), 2u);
    EXPECT_EQ(updated.index.at(2), pdf.index.at(2));
    EXPECT_EQ(Names(After(base, file).kinds), Names({K::PagesAdded}));
  }
}

TEST(LaterChanges, AnOverlayIsListedWithItsPageRectangleAndText) {
  const Bytes base = Base(Form::Table);
  Objects overlay;
  for (const Case& c : Cases())
    if (std::string(c.name) == "white square and free text") overlay = c.objects;
  const LaterChanges changes = After(base, Update(base, Form::Table, overlay));
  ASSERT_EQ(changes.visible.size(), 2u);
  EXPECT_EQ(changes.visible[0].subtype, "Square");
  EXPECT_EQ(changes.visible[1].subtype, "FreeText");
  EXPECT_EQ(changes.visible[1].page, 1);
  EXPECT_EQ(changes.visible[1].rect, (std::vector<double>{72, 695, 400, 720}));
  EXPECT_EQ(changes.visible[1].text, "IMPORTE: 1.000.000 EUR");
}

// The table, as a table: which levels allow each kind, and what shows.
TEST(ChangeKindTable, EachKindHasItsLevels) {
  struct Row {
    K kind;
    bool approval, p1, p2, p3, visible;
  };
  const Row rows[] = {
      {K::DocumentTimeStamp, true, true, true, true, false},
      {K::ValidationData, true, true, true, true, false},
      {K::SignatureAdded, true, false, true, true, false},
      {K::MetadataWhenSigning, true, false, true, true, false},
      {K::FieldFilled, true, false, true, true, false},
      {K::FieldAdded, true, false, false, false, true},
      {K::AnnotationAdded, true, false, false, true, true},
      {K::AnnotationRemoved, true, false, false, true, true},
      {K::ContentModified, false, false, false, false, true},
      {K::PagesAdded, false, false, false, false, true},
      {K::MetadataModified, false, false, false, false, false},
      {K::CatalogModified, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(ChangeKindInfo(r.kind).text);
    EXPECT_EQ(ChangeAllowed(r.kind, 0), r.approval);
    EXPECT_EQ(ChangeAllowed(r.kind, 1), r.p1);
    EXPECT_EQ(ChangeAllowed(r.kind, 2), r.p2);
    EXPECT_EQ(ChangeAllowed(r.kind, 3), r.p3);
    EXPECT_EQ(ChangeKindInfo(r.kind).visible, r.visible);
  }
  // Every kind allowed at some certification level is allowed after an
  // approval signature, and each text names one kind.
  std::vector<std::string> texts;
  for (const ChangeKindRow& row : ChangeKindTable()) {
    EXPECT_TRUE(row.approval || !(row.level1 || row.level2 || row.level3)) << row.text;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), row.text), 0) << row.text;
    texts.emplace_back(row.text);
  }
}

TEST(PdfValue, ParsesWhatWritersWriteAndRefusesTheRest) {
  PdfValue a, b;
  ASSERT_TRUE(ParsePdfValue("<< /MediaBox [0 0 595.276 841.89 ] /N#61me (a\\051) /R 12 0 R /T <41> >>", a));
  ASSERT_TRUE(ParsePdfValue("<</T(A)/R 12 0 R/Name(a\\))/MediaBox[0 0 595.2760 841.890]>>", b));
  EXPECT_TRUE(SameValue(a, b));
  EXPECT_EQ(a.Get("R")->kind, PdfKind::Reference);
  EXPECT_EQ(a.Get("R")->object, 12);
  ASSERT_TRUE(ParsePdfValue("[1 2 R 3 0 R +4 -.5 true null]", a));
  ASSERT_EQ(a.items.size(), 6u);
  EXPECT_EQ(a.items[0].generation, 2);
  EXPECT_EQ(a.items[1].object, 3);
  EXPECT_EQ(a.items[2].number, 4);
  EXPECT_EQ(a.items[3].number, -0.5);
  for (const char* bad :
       {"", "<< /A 1", "[1 2", "<< 1 2 >>", "(open", "<4G>", "<< /A >>", "bogus", "[1] 2"}) {
    EXPECT_FALSE(ParsePdfValue(bad, a)) << bad;
  }
  EXPECT_FALSE(ParsePdfValue(std::string(kMaxPdfValueDepth + 2, '['), a));
  // A number too long for a double is no number, so every value that parses
  // equals itself (a NaN would not).
  EXPECT_FALSE(ParsePdfValue("1." + std::string(400, '1') + std::string(400, '0') + "1", a));
  EXPECT_FALSE(ParsePdfValue(std::string(400, '9'), a));
  ASSERT_TRUE(ParsePdfValue("[1." + std::string(200, '1') + "]", a));
  EXPECT_TRUE(SameValue(a, a));
}

}  // namespace
