// SPDX-License-Identifier: GPL-3.0-or-later
// The reader on files written by qpdf, and our updates checked by qpdf and
// poppler-utils.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/moment_text.h"
#include "pdf/sign/encryption.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/stamp.h"
#include "pdf/sign/update_writer.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"

namespace {

using testpdf::MakePdf;
using testpdf::PdfOptions;

ShellRun Shell(const std::string& command) { return RunShell(command); }

// The quotes keep the shell from splitting or expanding the text, and turn an empty string into a
// real empty argument. The text must not contain a single quote itself.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Source + the update of one signature with a stand-in signature dictionary
// (no CMS: these checks are about the file structure and the stamp).
Bytes WithUpdate(const Bytes& source, StampMode mode, const std::string& name = "JUAN PEREZ") {
  SourcePdf pdf;
  std::string error;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
  // returns Bytes.
  EXPECT_TRUE(LoadSourcePdfBytes(source, "src.pdf", pdf, error)) << error;
  // Guards pages.back() below, which must not be called on an empty list after a failed load.
  if (pdf.pages.empty()) return {};
  const PageSelection selection = SelectStampPages({mode, ""}, pdf.pages.size());
  std::string reference;
  // selection.pages holds positions in pdf.pages, not object numbers. An invisible signature
  // selects no page, and then the last page stands in as the reference.
  const int64_t referencePage = selection.pages.empty() ? pdf.pages.back() : pdf.pages[selection.pages[0]];
  EXPECT_TRUE(ReadObjectDict(pdf, referencePage, reference));
  // A fixed moment keeps the output reproducible; the stamp test expects the date text of this
  // same value.
  const StampText text = BuildStampText(name, 1741944615);
  const StampPlan plan = PlanStamps(pdf, selection.pages, text, {}, reference);
  // Numbers can be handed out only after the plan is made, because the plan says how many extra
  // objects the stamp needs.
  const ObjectNumbers numbers =
      AllocateObjectNumbers(pdf, selection.pages.size(), !selection.pages.empty(), plan.extraObjects);
  UpdateWriter writer = BeginUpdate(pdf);
  AppendFieldObjects(writer, pdf, numbers, selection.pages, "Signature1", text, reference, plan);
  AppendObject(writer, numbers.signature,
               "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached "
               "/ByteRange [0 0 0 0] /Contents <00> >>");
  // Comes last, when every object has been appended, so that the update it closes covers them all.
  FinishUpdate(writer, pdf, numbers);
  // The update goes behind an untouched copy of the source, which is what makes it incremental:
  // earlier offsets stay valid.
  Bytes out = source;
  out.insert(out.end(), writer.text.begin(), writer.text.end());
  return out;
}

PdfOptions TwoPages() {
  PdfOptions options;
  options.pages = 2;
  return options;
}

Bytes TwoPagesStreamXref() {
  PdfOptions options = TwoPages();
  options.xref = testpdf::Xref::Stream;
  return MakePdf(options);
}

void ExpectQpdfClean(const std::string& path) {
  // qpdf reports warnings with a status of their own, so 0 already means neither errors nor
  // warnings. The text is searched as well, and the output is shown if either check fails.
  const ShellRun check = Shell("qpdf --check " + Quote(path));
  EXPECT_EQ(check.status, 0) << path << "\n" << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked before the directory is made, so nothing is left to delete when the tool is missing.
    SELLORA_REQUIRE(Shell("qpdf --version").status == 0, "qpdf not installed");
    dir_ = testpdf::TempDir();
  }
  void TearDown() override {
    // dir_ is still empty if SetUp ended before creating it, and then there is nothing to remove.
    if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);  // kept for inspection otherwise
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(ToolTest, FilesRewrittenByQpdfLoadAndTakeOurUpdate) {
  PdfOptions options;
  options.pages = 3;
  // An existing inline form, so that the update has to extend one in these files; the stream file
  // is built without this option.
  options.catalogExtra = " /AcroForm << /Fields [] >>";
  testpdf::WriteFile(Path("base.pdf"), MakePdf(options));
  testpdf::WriteFile(Path("stream-xref.pdf"), TwoPagesStreamXref());
  testpdf::WriteFile(
      Path("updated.pdf"),
      testpdf::AppendUpdate(MakePdf(options),
                            {{2, "<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R] /Count 3 /Rotate 90 >>"}}, 1));
  // Produces the same document in different layouts. Object streams are disabled in the first two,
  // and the linearized one splits its cross-reference into two sections.
  ASSERT_EQ(Shell("qpdf --object-streams=disable " + Quote(Path("base.pdf")) + " " + Quote(Path("plain.pdf")))
                .status,
            0);
  ASSERT_EQ(
      Shell("qpdf --qdf --object-streams=disable " + Quote(Path("base.pdf")) + " " + Quote(Path("qdf.pdf")))
          .status,
      0);
  ASSERT_EQ(Shell("qpdf --linearize " + Quote(Path("base.pdf")) + " " + Quote(Path("linear.pdf"))).status, 0);
  struct Case {
    const char* file;
    size_t pages;
  } cases[] = {
      {"plain.pdf", 3}, {"qdf.pdf", 3}, {"linear.pdf", 3}, {"stream-xref.pdf", 2}, {"updated.pdf", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SourcePdf pdf;
    std::string error;
    ASSERT_TRUE(LoadSourcePdf(Path(c.file), pdf, error)) << error;
    EXPECT_EQ(pdf.pages.size(), c.pages);
    // Covers a signature with no visible stamp, a stamp on one page and a stamp on every page,
    // since each adds a different set of objects.
    for (StampMode mode : {StampMode::Invisible, StampMode::FirstPage, StampMode::AllPages}) {
      const Bytes source = testpdf::ReadFile(Path(c.file));
      const Bytes out = WithUpdate(source, mode);
      // The original bytes must come first and unchanged, or an earlier signature over them would
      // stop verifying.
      ASSERT_TRUE(std::equal(source.begin(), source.end(), out.begin()));
      // The mode number goes into the name so that the three results for one file do not overwrite
      // each other.
      const std::string outPath =
          Path(std::string("signed-") + std::to_string(static_cast<int>(mode)) + c.file);
      testpdf::WriteFile(outPath, out);
      ExpectQpdfClean(outPath);
      EXPECT_EQ(Shell("qpdf --show-npages " + Quote(outPath)).output, std::to_string(c.pages) + "\n");
      // A second update on top of the first.
      const std::string twicePath = outPath + ".twice.pdf";
      // Loads our own output again, so the reader has to follow the chain of sections that the
      // first update wrote.
      testpdf::WriteFile(twicePath, WithUpdate(out, StampMode::LastPage));
      ExpectQpdfClean(twicePath);
    }
  }
}

// Files encrypted by qpdf with every method of the standard security handler,
// with only an owner password and with a user password, open with the
// password that opens them in viewers; strings and streams read decrypted,
// inside object streams too.
TEST_F(ToolTest, ReadsEncryptedFilesOfEveryMethod) {
  PdfOptions options = TwoPages();
  // One literal string and one hex string, so both notations are checked after decryption.
  options.extraObjects = {{20, "<< /Title (Contrato cifrado) /Author <416E61> >>"}};
  options.trailerExtra = " /Info 20 0 R";
  testpdf::WriteFile(Path("base.pdf"), MakePdf(options));
  const struct {
    const char* name;
    const char* flags;  // after "qpdf --encrypt U O"
    int64_t revision;
  } methods[] = {
      {"rc4-40", "40 --", 2},
      {"rc4-128", "128 --use-aes=n --", 3},
      {"aes-128", "128 --use-aes=y -- --object-streams=generate", 4},
      {"aes-256-r5", "256 --force-R5 --", 5},
      {"aes-256", "256 -- --object-streams=generate", 6},
  };
  for (const auto& method : methods) {
    for (const std::string user : {"", "usuario"}) {
      SCOPED_TRACE(std::string(method.name) + (user.empty() ? " owner only" : " user password"));
      const std::string file = Path(std::string(method.name) + user + ".pdf");
      // Quote matters for the empty user password: it becomes '' and keeps its place as an
      // argument. The weak-crypto flag lets qpdf write the RC4 variants.
      const ShellRun made = Shell("qpdf --allow-weak-crypto --encrypt " + Quote(user) + " propietario " +
                                  method.flags + " " + Quote(Path("base.pdf")) + " " + Quote(file));
      // qpdf ends with 3 when it succeeded but had warnings, so the file is usable in that case
      // too.
      ASSERT_TRUE(made.status == 0 || made.status == 3) << made.output;
      SourcePdf pdf;
      std::string error;
      // With an empty user password the file must open without being given one; otherwise the load
      // has to fail and ask for it.
      EXPECT_EQ(LoadSourcePdf(file, pdf, error), user.empty()) << error;
      if (!user.empty()) {
        EXPECT_EQ(error,
                  "el PDF está protegido con una contraseña de apertura; indique la contraseña del "
                  "documento para abrirlo.");
      }
      // A wrong password only matters when one is needed.
      EXPECT_EQ(LoadSourcePdf(file, pdf, error, "mala"), user.empty());
      if (!user.empty()) {
        EXPECT_EQ(error, "la contraseña del documento no es correcta.");
      }
      // The user and the owner password must both open the file, and with the same content. For
      // the owner-only files the first of the two is the empty string.
      for (const std::string& password : {user, std::string("propietario")}) {
        SCOPED_TRACE(password);
        ASSERT_TRUE(LoadSourcePdf(file, pdf, error, password)) << error;
        ASSERT_NE(pdf.crypt, nullptr);
        EXPECT_EQ(pdf.crypt->revision, method.revision);
        EXPECT_EQ(pdf.crypt->openedWithoutPassword, user.empty());
        EXPECT_EQ(pdf.pages.size(), 2u);
        std::string info;
        int64_t infoObject = 0;  // qpdf numbers the objects anew
        ASSERT_TRUE(GetReference(pdf.trailer, "Info", infoObject));
        ASSERT_TRUE(ReadObjectDict(pdf, infoObject, info));
        std::string title, author;
        EXPECT_TRUE(PdfStringBytes(DictValue(info, "Title"), title));
        EXPECT_TRUE(PdfStringBytes(DictValue(info, "Author"), author));
        EXPECT_EQ(title, "Contrato cifrado");
        EXPECT_EQ(author, "Ana");
        std::string page;
        int64_t contents = 0;
        Bytes content;
        // Takes the second page, so the expected text "Pagina 2" also shows that the right stream
        // was decrypted.
        ASSERT_TRUE(ReadObjectDict(pdf, pdf.pages[1], page));
        ASSERT_TRUE(GetReference(page, "Contents", contents));
        ASSERT_TRUE(ReadObjectStream(pdf, contents, content));
        EXPECT_NE(testpdf::AsText(content).find("(Pagina 2) Tj"), std::string::npos);
      }
    }
  }
  // Another security handler cannot be opened.
  std::string text = testpdf::AsText(testpdf::ReadFile(Path("aes-256.pdf")));
  // Equal length keeps every offset in the file valid, so the handler name is the one thing that
  // changes. It can be found as plain text because the encryption dictionary is not itself
  // encrypted.
  text.replace(text.find("/Filter /Standard"), 17, "/Filter /PubSecXY");  // same length
  SourcePdf pdf;
  std::string error;
  EXPECT_FALSE(LoadSourcePdfBytes(testpdf::AsBytes(text), "x.pdf", pdf, error));
  EXPECT_EQ(error,
            "el PDF está cifrado con una protección que este programa no sabe abrir (solo la estándar, "
            "con contraseña); no se puede firmar.");
}

// The stamp's embedded font maps its glyphs back to text, so accented names
// read back as the same letters. Flattening makes the appearance page content
// that pdftotext can read.
TEST_F(ToolTest, StampShowsAccentedNamesAndFollowsPagesOfAnyGeneration) {
  SELLORA_REQUIRE(Shell("pdftotext -v").status == 0, "poppler-utils not installed");
  testpdf::PdfBuilder builder;
  builder.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The page has generation 1 and is listed as "3 1 R", so an update that rewrites it must keep
  // that generation for the reference to hold.
  builder.Add(2, "<< /Type /Pages /Kids [3 1 R] /Count 1 >>");
  builder.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>", 1);
  // The literal is split after \xB1 and \x91 because a hex escape takes in every hex digit that
  // follows, and the next letter is an "a".
  const std::string name =
      "Jos\xC3\xA9 Pe\xC3\xB1"
      "a \xC3\x91"
      "and\xC3\xBA (\xE2\x82\xAC)";
  for (const auto& [file, source] : {std::pair{"plain.pdf", MakePdf({})},
                                     std::pair{"generation.pdf", builder.Build(1, testpdf::Xref::Classic)}}) {
    SCOPED_TRACE(file);
    testpdf::WriteFile(Path(file), WithUpdate(source, StampMode::FirstPage, name));
    ExpectQpdfClean(Path(file));
    const std::string flat = Path(std::string("flat-") + file);
    const ShellRun flatten = Shell("qpdf --flatten-annotations=all " + Quote(Path(file)) + " " + Quote(flat));
    ASSERT_EQ(flatten.status, 0) << flatten.output;
    // The final "-" sends the text to standard output, where the shell helper picks it up.
    const ShellRun text = Shell("pdftotext -enc UTF-8 " + Quote(flat) + " -");
    EXPECT_NE(text.output.find("Firmado electrónicamente por:"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find(name), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Fecha: " + MomentText(1741944615)), std::string::npos) << text.output;
  }
}

}  // namespace
