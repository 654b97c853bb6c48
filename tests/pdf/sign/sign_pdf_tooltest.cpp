// SPDX-License-Identifier: GPL-3.0-or-later
// End to end with real keys made by openssl: every stamp mode, repeated
// signatures, documents signed by another program and transformed by qpdf,
// each checked by pdfsig, qpdf and openssl cms.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "crypto/x509.h"
#include "pdf/font/stamp_fonts.h"
#include "pdf/sign/sign_pdf.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/pdf/sign/producer_pdfs.h"
#include "tests/support/cms_verify.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;
using testpdf::ReadFile;
using testpdf::WriteFile;

ShellRun Shell(const std::string& command) { return RunShell(command); }

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++count;
  return count;
}

std::string Q(const std::string& path) { return "'" + path + "'"; }

// Keys made once for the whole binary.
struct Keys {
  std::string dir, key, cert, ecKey, ecCert;
  CertInfo info, ecInfo;
};

const Keys& TestKeys() {
  static const Keys keys = [] {
    Keys k;
    k.dir = testpdf::TempDir();
    k.key = k.dir + "/key.pem";
    k.cert = k.dir + "/cert.pem";
    k.ecKey = k.dir + "/ec.pem";
    k.ecCert = k.dir + "/eccert.pem";
    const ShellRun rsa =
        Shell("openssl req -x509 -newkey rsa:2048 -nodes -utf8 -days 30 -keyout " + Q(k.key) + " -out " +
              Q(k.cert) + " -subj '/CN=José Núñez Ibáñez/O=Pruebas' && openssl x509 -in " + Q(k.cert) +
              " -outform DER -out " + Q(k.dir + "/cert.der"));
    const ShellRun ec = Shell(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
        "-days 30 -keyout " +
        Q(k.ecKey) + " -out " + Q(k.ecCert) + " -subj '/CN=Curva' && openssl x509 -in " + Q(k.ecCert) +
        " -outform DER -out " + Q(k.dir + "/eccert.der"));
    EXPECT_EQ(rsa.status, 0) << rsa.output;
    EXPECT_EQ(ec.status, 0) << ec.output;
    EXPECT_TRUE(ParseCertificate(ReadFile(k.dir + "/cert.der"), k.info));
    EXPECT_TRUE(ParseCertificate(ReadFile(k.dir + "/eccert.der"), k.ecInfo));
    return k;
  }();
  return keys;
}

// A signer that runs "openssl dgst -sha256 -sign" over the bytes.
SignCallback OpensslSigner(const std::string& key) {
  return [key](const Bytes& data, std::string& text) {
    const std::string dir = testpdf::TempDir();
    WriteFile(dir + "/msg", data);
    const ShellRun run =
        Shell("openssl dgst -sha256 -sign " + Q(key) + " -out " + Q(dir + "/sig") + " " + Q(dir + "/msg"));
    if (run.status != 0) {
      text = run.output;
      return Bytes{};
    }
    return ReadFile(dir + "/sig");
  };
}

struct Span {
  uint64_t b, c, d;
};

std::vector<Span> ByteRanges(const std::string& text) {
  std::vector<Span> ranges;
  for (size_t at = text.find("/ByteRange"); at != std::string::npos; at = text.find("/ByteRange", at + 1)) {
    const size_t open = text.find('[', at);
    unsigned long a = 1, b = 0, c = 0, d = 0;
    if (std::sscanf(text.c_str() + open + 1, "%lu %lu %lu %lu", &a, &b, &c, &d) == 4 && a == 0) {
      ranges.push_back({b, c, d});
    }
  }
  return ranges;
}

// (b) qpdf --check, (c) pdfsig "Signature is Valid." for each signature,
// (d) openssl cms -verify over the covered bytes of each.
// With `password` for a protected document.
void ExpectValidSignatures(const std::string& path, size_t expected, const std::string& password = "") {
  const ShellRun check = Shell("qpdf --password=" + Q(password) + " --check " + Q(path));
  EXPECT_EQ(check.status, 0) << check.output;
  // pdfsig lists a signature once per widget that it takes for a field; each
  // entry must be valid, and every signature must be there.
  const ShellRun pdfsig = Shell("pdfsig -upw " + Q(password) + " " + Q(path));
  EXPECT_GE(CountOf(pdfsig.output, "Signature is Valid."), expected) << pdfsig.output;
  EXPECT_EQ(CountOf(pdfsig.output, "Signature is Valid."), CountOf(pdfsig.output, "- Signature Field Name:"))
      << pdfsig.output;
  const Bytes file = ReadFile(path);
  const std::string text = testpdf::AsText(file);
  const std::vector<Span> ranges = ByteRanges(text);
  ASSERT_EQ(ranges.size(), expected);
  const std::string dir = testpdf::TempDir();
  for (const Span& r : ranges) {
    ASSERT_LE(r.c + r.d, file.size());
    Bytes covered(file.begin(), file.begin() + static_cast<long>(r.b));
    covered.insert(covered.end(), file.begin() + static_cast<long>(r.c),
                   file.begin() + static_cast<long>(r.c + r.d));
    WriteFile(dir + "/content", covered);
    std::ofstream(dir + "/cms.hex") << text.substr(r.b + 1, r.c - r.b - 2);
    const ShellRun cms = Shell("xxd -r -p " + Q(dir + "/cms.hex") + " > " + Q(dir + "/cms.der") +
                               " && openssl cms -verify -binary -inform DER -noverify -in " +
                               Q(dir + "/cms.der") + " -content " + Q(dir + "/content") + " -out /dev/null");
    EXPECT_EQ(cms.status, 0) << cms.output;
    EXPECT_NE(cms.output.find("Verification successful"), std::string::npos) << cms.output;
  }
}

bool StartsWith(const Bytes& whole, const Bytes& prefix) {
  return whole.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

class SignPdfTool : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testpdf::TempDir(); }

  SignResult Sign(const std::string& source, const std::string& output,
                  StampPlacement placement = {StampMode::FirstPage, ""}, const std::string& password = "") {
    SignRequest request{source,        {output}, TestKeys().info, 8192, OpensslSigner(TestKeys().key),
                        SignOptions{}, placement};
    request.documentPassword = password;
    return SignPdf(request);
  }

  std::string Source(int pages = 3, testpdf::Xref xref = testpdf::Xref::Classic) {
    testpdf::PdfOptions options;
    options.pages = pages;
    options.xref = xref;
    const std::string path = dir_ + "/source.pdf";
    WriteFile(path, MakePdf(options));
    return path;
  }

  std::string dir_;
};

TEST_F(SignPdfTool, EveryStampModeGivesAValidSignatureAfterTheUntouchedSource) {
  const std::string source = Source(3);
  const Bytes original = ReadFile(source);
  const StampPlacement placements[] = {
      {StampMode::Invisible, ""}, {StampMode::FirstPage, ""},      {StampMode::LastPage, ""},
      {StampMode::AllPages, ""},  {StampMode::ListedPages, "1,3"}, {StampMode::ListedPages, "2-3"},
  };
  int n = 0;
  for (const StampPlacement& placement : placements) {
    const std::string output = dir_ + "/out" + std::to_string(++n) + ".pdf";
    const SignResult result = Sign(source, output, placement);
    ASSERT_TRUE(result.isSigned) << static_cast<int>(placement.mode) << " " << result.error;
    EXPECT_TRUE(StartsWith(ReadFile(output), original));
    ExpectValidSignatures(output, 1);
  }
}

TEST_F(SignPdfTool, SigningTheSignedCopyKeepsBothSignaturesValid) {
  const std::string first = dir_ + "/first.pdf";
  const std::string second = dir_ + "/second.pdf";
  ASSERT_TRUE(Sign(Source(2), first).isSigned);
  const SignResult result = Sign(first, second, {StampMode::LastPage, ""});
  ASSERT_TRUE(result.isSigned) << result.error;
  EXPECT_TRUE(StartsWith(ReadFile(second), ReadFile(first)));
  ExpectValidSignatures(second, 2);
  EXPECT_NE(testpdf::AsText(ReadFile(second)).find("/T (Signature2)"), std::string::npos);
}

TEST_F(SignPdfTool, ADocumentSignedByAnotherProgramKeepsItsSignature) {
  const std::string podofo = dir_ + "/podofo.pdf";
  const ShellRun run = Shell("podofosign -in " + Q(Source(1)) + " -out " + Q(podofo) + " -cert " +
                             Q(TestKeys().cert) + " -pkey " + Q(TestKeys().key) + " -digest sha256");
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(Shell("pdfsig " + Q(podofo)).output.find("Signature is Valid."), std::string::npos);
  const std::string output = dir_ + "/ours.pdf";
  const SignResult result = Sign(podofo, output);
  ASSERT_TRUE(result.isSigned) << result.error;
  EXPECT_EQ(result.info, "");
  const ShellRun pdfsig = Shell("pdfsig " + Q(output));
  EXPECT_NE(pdfsig.output.find("Signature #2"), std::string::npos) << pdfsig.output;
  EXPECT_EQ(CountOf(pdfsig.output, "Signature is Valid."), 2u) << pdfsig.output;
  EXPECT_EQ(Shell("qpdf --check " + Q(output)).status, 0);
}

// mutool's own verification: one entry per signature widget, each valid;
// the newest signature covers the whole file, earlier ones their revision.
void ExpectMutoolVerifies(const std::string& path, size_t expected, const std::string& password = "") {
  const ShellRun run = Shell("mutool sign -p " + Q(password) + " -v " + Q(path) + " 2>&1");
  if (run.status == 127) return;  // mupdf-tools absent
  const size_t entries = CountOf(run.output, "Verifying signature");
  const size_t whole = CountOf(run.output, "The document is unchanged since signing.");
  const size_t earlier =
      CountOf(run.output, "The signature is valid but there have been edits since signing.");
  EXPECT_GE(entries, expected) << run.output;
  EXPECT_GE(whole, 1u) << run.output;
  EXPECT_EQ(whole + earlier, entries) << run.output;
}

// The page text without the lines our stamp draws.
std::string SourceText(const std::string& path, const std::string& password = "") {
  const std::string all = Shell("pdftotext -q -enc UTF-8 -upw " + Q(password) + " " + Q(path) + " -").output;
  std::string kept;
  size_t skip = 0;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    if (line.starts_with("Firmado electrónicamente por:"))
      skip = 2;  // and the name line
    else if (skip > 0)
      --skip;
    else if (!line.starts_with("Fecha: ") && !line.empty())
      kept += line + "\n";
    at = end + 1;
  }
  return kept;
}

std::string PdfinfoField(const std::string& path, const std::string& field,
                         const std::string& password = "") {
  const std::string out = Shell("pdfinfo -upw " + Q(password) + " " + Q(path)).output;
  const size_t at = out.find(field + ":");
  if (at == std::string::npos) return "";
  const size_t start = out.find_first_not_of(' ', at + field.size() + 1);
  return out.substr(start, out.find('\n', start) - start);
}

// Sources of every cross-reference kind, from our builder and rewritten by
// qpdf and mutool, signed in the stamp modes (one per source, in turn) and
// then signed again: every validator accepts both signatures, the page text
// and the document information stay those of the source.
TEST_F(SignPdfTool, SourcesOfEveryCrossReferenceKindSignAndValidate) {
  testpdf::PdfOptions options;
  options.pages = 3;
  options.extraObjects = {{20, "<< /Title (Contrato de prueba) /Author (Ana Ruiz) >>"}};
  options.trailerExtra = " /Info 20 0 R";
  const std::string base = dir_ + "/base.pdf";
  WriteFile(base, MakePdf(options));
  options.xref = testpdf::Xref::Stream;
  WriteFile(dir_ + "/stream.pdf", MakePdf(options));
  testpdf::PdfBuilder builder;
  builder.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>");
  builder.Add(4, "<< /Length 44 >>\nstream\nBT /Helv 12 Tf 72 700 Td (Pagina 1) Tj ET    \nendstream");
  builder.Add(5, "<< /Title (Contrato de prueba) /Author (Ana Ruiz) >>");
  WriteFile(dir_ + "/hybrid.pdf",
            testpdf::BuildPacked(builder, 1, {1, 2, 3}, {true, true, 12, " /Info 5 0 R"}));
  WriteFile(dir_ + "/tiff.pdf",
            testpdf::BuildPacked(builder, 1, {1, 2, 3}, {false, true, 2, " /Info 5 0 R"}));
  const struct {
    const char* file;
    std::string command;
  } rewrites[] = {
      {"generate.pdf", "qpdf --object-streams=generate " + Q(base) + " OUT"},
      {"preserve.pdf", "qpdf --object-streams=preserve " + Q(dir_ + "/generate.pdf") + " OUT"},
      {"disable.pdf", "qpdf --object-streams=disable " + Q(dir_ + "/generate.pdf") + " OUT"},
      {"linear.pdf", "qpdf --linearize --object-streams=generate " + Q(base) + " OUT"},
      {"qdf.pdf", "qpdf --qdf " + Q(base) + " OUT"},
      {"compressed.pdf", "qpdf --compress-streams=y --object-streams=generate " + Q(base) + " OUT"},
      {"uncompressed.pdf", "qpdf --compress-streams=n --object-streams=generate " + Q(base) + " OUT"},
      {"mutool.pdf", "mutool clean -gg " + Q(base) + " OUT"},
      {"mutool-linear.pdf", "mutool clean -l -z " + Q(base) + " OUT"},
  };
  for (const auto& r : rewrites) {
    std::string command = r.command;
    command.replace(command.find("OUT"), 3, Q(dir_ + "/" + r.file));
    const ShellRun run = Shell(command);
    SELLORA_REQUIRE(run.status != 127, command << ": tool missing");
    ASSERT_TRUE(run.status == 0 || run.status == 3) << command << "\n" << run.output;  // 3: qpdf warnings
  }
  const StampPlacement modes[] = {
      {StampMode::Invisible, ""}, {StampMode::FirstPage, ""}, {StampMode::AllPages, ""}};
  const char* sources[] = {"base.pdf",         "stream.pdf",     "hybrid.pdf",       "tiff.pdf",
                           "generate.pdf",     "preserve.pdf",   "disable.pdf",      "linear.pdf",
                           "qdf.pdf",          "compressed.pdf", "uncompressed.pdf", "mutool.pdf",
                           "mutool-linear.pdf"};
  int n = 0;
  for (const char* name : sources) {
    SCOPED_TRACE(name);
    const std::string source = dir_ + "/" + name;
    const std::string once = dir_ + "/once-" + name, twice = dir_ + "/twice-" + name;
    const SignResult first = Sign(source, once, modes[n++ % 3]);
    ASSERT_TRUE(first.isSigned) << first.error;
    const SignResult second = Sign(once, twice, modes[n % 3]);
    ASSERT_TRUE(second.isSigned) << second.error;
    EXPECT_TRUE(StartsWith(ReadFile(once), ReadFile(source)));
    EXPECT_TRUE(StartsWith(ReadFile(twice), ReadFile(once)));
    ExpectValidSignatures(once, 1);
    ExpectValidSignatures(twice, 2);
    ExpectMutoolVerifies(twice, 2);
    const std::string pdfsig = Shell("pdfsig " + Q(twice)).output;
    EXPECT_GE(CountOf(pdfsig, "Total document signed"), 1u) << pdfsig;
    EXPECT_EQ(SourceText(twice), SourceText(source));
    EXPECT_NE(SourceText(source), "");
    EXPECT_EQ(PdfinfoField(twice, "Title"), "Contrato de prueba");
    EXPECT_EQ(PdfinfoField(twice, "Author"), "Ana Ruiz");
  }
}

// Files as real producers write them (object streams, cross-reference
// streams, PDF/A), each signed in every stamp mode and then again: the same
// checks as for the rewrites above.
class ProducerSigning : public SignPdfTool, public ::testing::WithParamInterface<producers::Producer> {};

TEST_P(ProducerSigning, SignsInEveryStampModeTwiceAndEveryValidatorAccepts) {
  const producers::Made& made = producers::Make(GetParam());
  SELLORA_REQUIRE(made.missing.empty(), made.missing + " is not installed");
  ASSERT_EQ(made.error, "");
  const std::string source = made.path;
  // The source really is of the kind this row is for.
  EXPECT_NE(Shell("qpdf --show-xref " + Q(source)).output.find("compressed; stream"), std::string::npos)
      << "no object stream in " << source;
  const std::string pages = PdfinfoField(source, "Pages");
  ASSERT_NE(pages, "");
  const std::string text = SourceText(source);
  EXPECT_NE(text, "");
  const StampPlacement modes[] = {{StampMode::Invisible, ""},
                                  {StampMode::FirstPage, ""},
                                  {StampMode::AllPages, ""},
                                  {StampMode::ListedPages, pages == "1" ? "1" : "1," + pages}};
  for (size_t i = 0; i < std::size(modes); ++i) {
    SCOPED_TRACE(i);
    const std::string once = dir_ + "/once" + std::to_string(i) + ".pdf";
    const std::string twice = dir_ + "/twice" + std::to_string(i) + ".pdf";
    const SignResult first = Sign(source, once, modes[i]);
    ASSERT_TRUE(first.isSigned) << first.error;
    const SignResult second = Sign(once, twice, modes[(i + 1) % std::size(modes)]);
    ASSERT_TRUE(second.isSigned) << second.error;
    EXPECT_TRUE(StartsWith(ReadFile(once), ReadFile(source)));
    EXPECT_TRUE(StartsWith(ReadFile(twice), ReadFile(once)));
    ExpectValidSignatures(once, 1);
    ExpectValidSignatures(twice, 2);
    ExpectMutoolVerifies(twice, 2);
    const std::string pdfsig = Shell("pdfsig " + Q(twice)).output;
    EXPECT_GE(CountOf(pdfsig, "Total document signed"), 1u) << pdfsig;
    EXPECT_EQ(SourceText(once), text);
    EXPECT_EQ(SourceText(twice), text);
  }
}

INSTANTIATE_TEST_SUITE_P(RealProducers, ProducerSigning,
                         ::testing::Values(producers::Producer::PdfTeX, producers::Producer::LuaTeX,
                                           producers::Producer::OcrMyPdf, producers::Producer::PdfLib),
                         [](const auto& info) { return producers::Name(info.param); });

// A stamp name that quotes an object header, signed twice: the second
// signer still rewrites the real page, with its contents.
TEST_F(SignPdfTool, AStampNameQuotingAnObjectHeaderChangesNothingSigned) {
  const std::string source = Source(3);
  const std::string once = dir_ + "/once.pdf", twice = dir_ + "/twice.pdf";
  SignResult result;
  SignOptions options;
  options.name = "3 0 obj << /Type /Page >> endobj 4 0 obj << /Type /Page >> endobj";
  result = SignPdf({source,
                    {once},
                    TestKeys().info,
                    8192,
                    OpensslSigner(TestKeys().key),
                    options,
                    {StampMode::AllPages, ""}});
  ASSERT_TRUE(result.isSigned) << result.error;
  result = SignPdf({once,
                    {twice},
                    TestKeys().info,
                    8192,
                    OpensslSigner(TestKeys().key),
                    options,
                    {StampMode::AllPages, ""}});
  ASSERT_TRUE(result.isSigned) << result.error;
  ExpectValidSignatures(twice, 2);
  EXPECT_EQ(SourceText(twice), SourceText(source));
  EXPECT_EQ(SourceText(source), "Pagina 1\n\fPagina 2\n\fPagina 3\n\f\n");
}

TEST_F(SignPdfTool, ASpanishLocaleChangesNothingVerifiersSee) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  SELLORA_REQUIRE(std::setlocale(LC_ALL, "es_ES.UTF-8") != nullptr, "es_ES.UTF-8 missing");
  const std::string output = dir_ + "/es.pdf";
  const SignResult result = Sign(Source(2), output, {StampMode::ListedPages, "2"});
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(result.isSigned) << result.error;
  ExpectValidSignatures(output, 1);
  EXPECT_EQ(testpdf::AsText(ReadFile(output)).find("7,5"), std::string::npos);
}

// The SignerInfo's algorithm follows the key: ECDSA for EC keys, and
// RSASSA-PSS for an RSA key when the options ask for it; pdfsig, qpdf and
// openssl cms accept both.
TEST_F(SignPdfTool, EllipticCurveKeysSignWithEcdsaAndRsaWithPssWhenAsked) {
  const std::string ecdsa = dir_ + "/ec.pdf";
  SignResult result =
      SignPdf({Source(1), {ecdsa}, TestKeys().ecInfo, 8192, OpensslSigner(TestKeys().ecKey), {}, {}});
  ASSERT_TRUE(result.isSigned) << result.error;
  ExpectValidSignatures(ecdsa, 1);
  EXPECT_EQ(VerifyLastSignature(ecdsa, dir_, "-noverify").status, 0);
  EXPECT_NE(
      Shell("openssl asn1parse -inform DER -in " + Q(dir_ + "/cms.der")).output.find("ecdsa-with-SHA256"),
      std::string::npos);

  const std::string pss = dir_ + "/pss.pdf";
  SignOptions options;
  options.rsaPss = true;
  const std::string key = TestKeys().key;
  const SignCallback pssSigner = [key](const Bytes& data, std::string& text) {
    const std::string dir = testpdf::TempDir();
    WriteFile(dir + "/msg", data);
    const ShellRun run = Shell(
        "openssl dgst -sha256 -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:32 "
        "-sigopt rsa_mgf1_md:sha256 -sign " +
        Q(key) + " -out " + Q(dir + "/sig") + " " + Q(dir + "/msg"));
    text = run.output;
    return run.status == 0 ? ReadFile(dir + "/sig") : Bytes{};
  };
  result = SignPdf({Source(1), {pss}, TestKeys().info, 8192, pssSigner, options, {}});
  ASSERT_TRUE(result.isSigned) << result.error;
  ExpectValidSignatures(pss, 1);
  EXPECT_EQ(VerifyLastSignature(pss, dir_, "-noverify").status, 0);
  EXPECT_NE(Shell("openssl asn1parse -inform DER -in " + Q(dir_ + "/cms.der")).output.find("rsassaPss"),
            std::string::npos);
}

}  // namespace

// --- The visible stamp as renderers show it ---------------------------------

namespace stamp {

struct Gray {
  int width = 0, height = 0;
  std::string pixels;
};

// A binary PGM ("P5 W H 255\n" + bytes) as the renderers write it.
Gray ReadPgm(const std::string& path) {
  Gray image;
  const std::string text = testpdf::AsText(ReadFile(path));
  int max = 0;
  int consumed = 0;
  if (std::sscanf(text.c_str(), "P5 %d %d %d%n", &image.width, &image.height, &max, &consumed) != 3)
    return {};
  image.pixels = text.substr(static_cast<size_t>(consumed) + 1);
  if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) return {};
  return image;
}

struct Box {
  double x0, y0, x1, y1;
};

// The new widget's /Rect: the last one written.
Box LastRect(const std::string& text) {
  Box box{};
  const size_t at = text.rfind("/Rect [");
  if (at != std::string::npos)
    std::sscanf(text.c_str() + at, "/Rect [%lf %lf %lf %lf", &box.x0, &box.y0, &box.x1, &box.y1);
  return box;
}

// A user-space rectangle in the pixels of the page as shown (rotated
// clockwise by `rotate`, the visible box filling the image, y downward).
Box ToPixels(const Box& r, const Box& v, int rotate, double scale) {
  double x0, y0, x1, y1;  // shown coordinates from the upper-left corner, in points
  switch (rotate) {
    case 90: x0 = r.y0 - v.y0, x1 = r.y1 - v.y0, y0 = r.x0 - v.x0, y1 = r.x1 - v.x0; break;
    case 180: x0 = v.x1 - r.x1, x1 = v.x1 - r.x0, y0 = r.y0 - v.y0, y1 = r.y1 - v.y0; break;
    case 270: x0 = v.y1 - r.y1, x1 = v.y1 - r.y0, y0 = v.x1 - r.x1, y1 = v.x1 - r.x0; break;
    default: x0 = r.x0 - v.x0, x1 = r.x1 - v.x0, y0 = v.y1 - r.y1, y1 = v.y1 - r.y0; break;
  }
  return {x0 * scale, y0 * scale, x1 * scale, y1 * scale};
}

// Changed pixels of two renders of one page all lie in `allowed` (with a pixel
// of slack for anti-aliasing); some pixels changed.
void ExpectChangesOnlyIn(const Gray& before, const Gray& after, const Box& allowed, const std::string& what) {
  ASSERT_EQ(before.width, after.width) << what;
  ASSERT_EQ(before.height, after.height) << what;
  ASSERT_GT(before.width, 0) << what;
  int changed = 0, outside = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(before.width) + static_cast<size_t>(x);
      if (before.pixels[i] == after.pixels[i]) continue;
      ++changed;
      if (x + 1 < allowed.x0 - 1.5 || x > allowed.x1 + 1.5 || y + 1 < allowed.y0 - 1.5 ||
          y > allowed.y1 + 1.5)
        ++outside;
    }
  EXPECT_GT(changed, 50) << what << ": the stamp is not drawn";
  EXPECT_EQ(outside, 0) << what << ": pixels changed outside the stamp";
}

struct Word {
  std::string text;
  double x0, y0, x1, y1;
};

// Words of `pdftotext -bbox` (page as shown, y downward).
std::vector<Word> Words(const std::string& path) {
  const ShellRun run = Shell("pdftotext -bbox " + Q(path) + " -");
  std::vector<Word> words;
  for (size_t at = run.output.find("<word "); at != std::string::npos;
       at = run.output.find("<word ", at + 1)) {
    Word w{};
    if (std::sscanf(run.output.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                    &w.x0, &w.y0, &w.x1, &w.y1) != 4)
      continue;
    const size_t open = run.output.find('>', at) + 1;
    w.text = run.output.substr(open, run.output.find('<', open) - open);
    words.push_back(w);
  }
  return words;
}

const Word* Find(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

}  // namespace stamp

class StampTool : public SignPdfTool {
 protected:
  SignResult SignAt(const std::string& source, const std::string& output, StampPosition position,
                    const SignOptions& options = {}) {
    SignResult result;
    // A little after now: the test keys are made in this very second, and a
    // step of the clock must not make them not yet valid.
    result = SignPdf({source,
                      {output},
                      TestKeys().info,
                      8192,
                      OpensslSigner(TestKeys().key),
                      options,
                      {StampMode::FirstPage, "", position},
                      std::time(nullptr) + 120});
    return result;
  }

  std::string Write(const std::string& name, const Bytes& pdf) {
    const std::string path = dir_ + "/" + name;
    WriteFile(path, pdf);
    return path;
  }
};

TEST_F(StampTool, EveryPageShowsAnUprightStampInsideItsVisibleBoxAndNothingElseChanges) {
  SELLORA_REQUIRE(Shell("mutool -v").status == 0, "mutool not installed");
  struct Case {
    const char* name;
    std::string mediaBox, pageExtra;
    stamp::Box visible;
    int rotate;
    StampPosition position;
  } cases[] = {
      {"inset-crop", "[0 0 595 842]", " /CropBox [60 80 535 780]", {60, 80, 535, 780}, 0, {}},
      {"media-at-100-150", "[100 150 695 992]", "", {100, 150, 695, 992}, 0, {}},
      {"rotate-90", "[0 0 595 842]", " /Rotate 90", {0, 0, 595, 842}, 90, {}},
      {"rotate-180", "[0 0 595 842]", " /Rotate 180", {0, 0, 595, 842}, 180, {}},
      {"rotate-270", "[0 0 595 842]", " /Rotate 270", {0, 0, 595, 842}, 270, {}},
      {"label-80x30mm", "[0 0 226.77 85.04]", "", {0, 0, 226.77, 85.04}, 0, {}},
      {"200pt-wide", "[0 0 200 600]", "", {0, 0, 200, 600}, 0, {}},
      {"upper-right", "[0 0 595 842]", "", {0, 0, 595, 842}, 0, {StampCorner::UpperRight}},
      {"own-rect-rotated",
       "[0 0 612 792]",
       " /Rotate 90",
       {0, 0, 612, 792},
       90,
       {StampCorner::Custom, 400, 300, 240, 60}},
  };
  constexpr double kScale = 1;  // 72 dpi: one pixel per point
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testpdf::PdfOptions options;
    options.mediaBox = c.mediaBox;
    options.pageExtra = c.pageExtra;
    const std::string source = Write(std::string(c.name) + ".pdf", MakePdf(options));
    const std::string output = dir_ + "/" + c.name + "-signed.pdf";
    const SignResult result = SignAt(source, output, c.position);
    ASSERT_TRUE(result.isSigned) << result.error;
    EXPECT_EQ(result.warning, "") << result.warning;
    ExpectValidSignatures(output, 1);

    const stamp::Box rect = stamp::LastRect(testpdf::AsText(ReadFile(output)));
    EXPECT_GE(rect.x0, c.visible.x0);
    EXPECT_GE(rect.y0, c.visible.y0);
    EXPECT_LE(rect.x1, c.visible.x1 + 0.01);
    EXPECT_LE(rect.y1, c.visible.y1 + 0.01);
    EXPECT_GT(rect.x1 - rect.x0, 20);
    EXPECT_GT(rect.y1 - rect.y0, 20);
    const stamp::Box pixels = stamp::ToPixels(rect, c.visible, c.rotate, kScale);
    for (const auto& [tool, command] :
         {std::pair{"pdftoppm", std::string("pdftoppm -cropbox -r 72 -gray -singlefile ")},
          std::pair{"mutool", std::string("mutool draw -q -r 72 -c gray -o ")}}) {
      for (const std::string& file : {source, output}) {
        const std::string image = file + "." + tool;
        const ShellRun run = std::string(tool) == "pdftoppm"
                                 ? Shell(command + Q(file) + " " + Q(image))
                                 : Shell(command + Q(image + ".pgm") + " " + Q(file) + " 1");
        ASSERT_EQ(run.status, 0) << run.output;
      }
      stamp::ExpectChangesOnlyIn(stamp::ReadPgm(source + "." + tool + ".pgm"),
                                 stamp::ReadPgm(output + "." + tool + ".pgm"), pixels, tool);
    }
    // Upright: the words run across the page as shown, first line above the date.
    const std::string flat = output + ".flat.pdf";
    ASSERT_EQ(Shell("qpdf --flatten-annotations=all " + Q(output) + " " + Q(flat)).status, 0);
    const std::vector<stamp::Word> words = stamp::Words(flat);
    const stamp::Word* first = stamp::Find(words, "Firmado");
    const stamp::Word* date = stamp::Find(words, "Fecha:");
    ASSERT_TRUE(first && date);
    EXPECT_GT(first->x1 - first->x0, 1.5 * (first->y1 - first->y0));
    EXPECT_LT(first->y1, date->y0 + 0.5);
    EXPECT_NEAR(first->x0, date->x0, 1);
  }
}

TEST_F(StampTool, PagesWithoutRoomSignWithAWarningInsteadOfAnEmptyStamp) {
  testpdf::PdfOptions ticket;
  ticket.mediaBox = "[0 0 120 30]";
  testpdf::PdfOptions crowded;
  for (int i = 0; i < 50; ++i)
    crowded.extraObjects.push_back({100 + i, "<< /FT /Sig /P 4 0 R /Rect [40 " + std::to_string(30 + 16 * i) +
                                                 " 560 " + std::to_string(44 + 16 * i) + "] >>"});
  for (const auto& [name, options] : {std::pair{"ticket", ticket}, std::pair{"crowded", crowded}}) {
    SCOPED_TRACE(name);
    const std::string output = dir_ + "/" + name + "-signed.pdf";
    const SignResult result = SignAt(Write(std::string(name) + ".pdf", MakePdf(options)), output, {});
    ASSERT_TRUE(result.isSigned) << result.error;
    EXPECT_NE(result.warning.find("sin sello"), std::string::npos) << result.warning;
    ExpectValidSignatures(output, 1);
  }
}

TEST_F(StampTool, NamesInEveryScriptReadBackFromEmbeddedFonts) {
  // pdftotext orders a page of mostly Latin text left to right: right-to-left
  // words come out as an embedded run (RLE ... PDF) in reading order, and a
  // number drawn left of them (as the bidi order puts it) comes first.
  const std::string rle = "\u202B", pdf = "\u202C";
  const std::pair<std::string, std::string> names[] = {
      {"José Núñez Ibáñez", "José Núñez Ibáñez"},
      {"Ελένη Παπαδοπούλου", "Ελένη Παπαδοπούλου"},
      {"Иван Петрович Смирнов", "Иван Петрович Смирнов"},
      {"山田太郎", "山田太郎"},
      {"محمد علي", rle + "محمد علي" + pdf},
      {"محمد علي 12345678Z", "12345678Z " + rle + "محمد علي" + pdf},
      {"דוד כהן 2024", "2024 " + rle + "דוד כהן" + pdf},
  };
  const std::string source = Source(1);
  int n = 0;
  for (const auto& [name, extracted] : names) {
    SCOPED_TRACE(name);
    SignOptions options;
    options.name = name;
    const std::string output = dir_ + "/name" + std::to_string(++n) + ".pdf";
    const SignResult result = SignAt(source, output, {}, options);
    ASSERT_TRUE(result.isSigned) << result.error;
    EXPECT_EQ(result.warning, "");
    ExpectValidSignatures(output, 1);
    const std::string flat = output + ".flat.pdf";
    ASSERT_EQ(Shell("qpdf --flatten-annotations=all " + Q(output) + " " + Q(flat)).status, 0);
    const ShellRun text = Shell("pdftotext -enc UTF-8 " + Q(flat) + " -");
    EXPECT_NE(text.output.find("\n" + extracted + "\n"), std::string::npos) << text.output;
    // Every font the stamp added is an embedded subset with a ToUnicode map.
    const ShellRun fonts = Shell("pdffonts " + Q(output));
    const std::string embedded = "CID TrueType      Identity-H       yes yes yes";
    EXPECT_NE(fonts.output.find(embedded), std::string::npos) << fonts.output;
    for (size_t at = fonts.output.find("CID TrueType"); at != std::string::npos;
         at = fonts.output.find("CID TrueType", at + 1))
      EXPECT_EQ(fonts.output.compare(at, embedded.size(), embedded), 0) << fonts.output;
  }
}

namespace stamp {

// Dark pixels (below `below`, by default mid grey) inside a box of the image.
int DarkPixelsIn(const Gray& image, const Box& box, int below = 128) {
  int dark = 0;
  for (int y = std::max(0, static_cast<int>(box.y0)); y < std::min(image.height, static_cast<int>(box.y1));
       ++y)
    for (int x = std::max(0, static_cast<int>(box.x0)); x < std::min(image.width, static_cast<int>(box.x1));
         ++x)
      if (static_cast<uint8_t>(image.pixels[static_cast<size_t>(y * image.width + x)]) < below) ++dark;
  return dark;
}

Gray Render(const std::string& tool, const std::string& pdf) {
  const std::string image = pdf + "." + tool;
  const ShellRun run =
      tool == "pdftoppm"
          ? Shell("pdftoppm -cropbox -r 72 -gray -singlefile " + Q(pdf) + " " + Q(image))
          : Shell("mutool draw -q -r 72 -c gray -o " + Q(image + ".pgm") + " " + Q(pdf) + " 1");
  EXPECT_EQ(run.status, 0) << run.output;
  return ReadPgm(image + ".pgm");
}

}  // namespace stamp

// Forms as office suites export them: /NeedAppearances true, text fields with
// or without their own appearance. The flag is cleared only when nothing needs
// drawing; either way the stamp shows in both renderers and the fields look as
// before.
TEST_F(StampTool, FormsAskingForAppearancesKeepTheFlagOnlyWhileAFieldNeedsIt) {
  SELLORA_REQUIRE(Shell("mutool -v").status == 0, "mutool not installed");
  const std::string field =
      "<< /FT /Tx /Subtype /Widget /T (nombre) /P 4 0 R /Rect [300 600 500 620] /F 4 "
      "/V (Texto) /DA (/Helv 12 Tf 0 g) /AP << /N 21 0 R >> >>";
  const std::string bare =
      "<< /FT /Tx /Subtype /Widget /T (otro) /P 4 0 R /Rect [300 500 500 520] /F 4 "
      "/V (XXXXXXXXXXXX) /DA (/Helv 14 Tf 0 g) >>";
  const std::string form =
      " /AcroForm << /Fields [20 0 R%s] /NeedAppearances true /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 3 0 R >> >> >>";
  // "placeholder": the field's appearance is the empty marked content office
  // suites write for a text field whose drawing they leave to the reader.
  struct Case {
    const char* name;
    bool withBare;
    std::string drawn;
    const char* flag;
  } cases[] = {{"all-drawn", false, "0 g 0 0 200 20 re f", "/NeedAppearances false"},
               {"one-bare", true, "0 g 0 0 200 20 re f", "/NeedAppearances true"},
               {"placeholder", false, "/Tx BMC\nEMC", "/NeedAppearances true"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool kept = c.withBare || c.drawn.starts_with("/Tx");
    const std::string appearance = "<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Length " +
                                   std::to_string(c.drawn.size()) + " >>\nstream\n" + c.drawn + "\nendstream";
    testpdf::PdfOptions options;
    char catalog[512];
    std::snprintf(catalog, sizeof catalog, form.c_str(), c.withBare ? " 22 0 R" : "");
    options.catalogExtra = catalog;
    options.pageExtra = c.withBare ? " /Annots [20 0 R 22 0 R]" : " /Annots [20 0 R]";
    options.extraObjects = {{20, field}, {21, appearance}};
    if (c.withBare) options.extraObjects.push_back({22, bare});
    const std::string source = Write(std::string(c.name) + ".pdf", MakePdf(options));
    const std::string output = dir_ + "/" + c.name + "-signed.pdf";
    const SignResult result = SignAt(source, output, {});
    ASSERT_TRUE(result.isSigned) << result.error;
    ExpectValidSignatures(output, 1);
    const std::string text = testpdf::AsText(ReadFile(output));
    const std::string update = text.substr(ReadFile(source).size());
    EXPECT_NE(update.find(c.flag), std::string::npos) << update.substr(0, 2000);
    const stamp::Box page{0, 0, 595, 842};
    const stamp::Box rect = stamp::ToPixels(stamp::LastRect(text), page, 0, 1);
    for (const std::string tool : {"pdftoppm", "mutool"}) {
      const stamp::Gray before = stamp::Render(tool, source);
      const stamp::Gray image = stamp::Render(tool, output);
      EXPECT_GT(stamp::DarkPixelsIn(image, rect), 100) << tool << ": no stamp";
      if (kept) {
        // The flag stays: the fields look as the reader drew them before signing.
        for (const stamp::Box& box : {stamp::Box{300, 222, 500, 242}, stamp::Box{300, 322, 500, 342}}) {
          EXPECT_EQ(stamp::DarkPixelsIn(image, box), stamp::DarkPixelsIn(before, box)) << tool;
        }
      } else {
        // The flag is cleared: the field shows its own appearance, a filled bar.
        EXPECT_GT(stamp::DarkPixelsIn(image, {300, 222, 500, 242}), 2000) << tool;
      }
    }
    // With the flag kept, the stamp is drawn once, by its own annotation.
    EXPECT_EQ(update.find("/Subtype /Stamp") != std::string::npos, kept);
  }
}

// An archival (PDF/A-2b style) source: embedded fonts only, XMP metadata
// declaring the part. Signing adds only embedded fonts, no transparency, and
// keeps the declaration.
TEST_F(StampTool, ArchivalSourcesStayEmbeddedAndDeclared) {
  const pdffont::FontSet fonts = pdffont::FontSet::Shape({"Documento archivado"});
  SELLORA_REQUIRE(!fonts.empty(), "no TrueType font installed");
  pdffont::FontObjects objects;
  ASSERT_TRUE(fonts.Objects(0, {30, 31, 32, 33, 34, 35}, objects));
  // PDF/A-1b and PDF/A-2b: the first requires a /CIDSet with every subset.
  for (const std::string part : {"1", "2"}) {
    SCOPED_TRACE("PDF/A-" + part);
    const std::string xmp =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"><pdfaid:part>" +
        part +
        "</pdfaid:part>"
        "<pdfaid:conformance>B</pdfaid:conformance></rdf:Description></rdf:RDF></x:xmpmeta>"
        "<?xpacket end=\"w\"?>";
    const std::string content = "BT 72 700 Td " + fonts.ShowLine(0, 24, "E") + "ET";
    testpdf::PdfBuilder builder;
    builder.Add(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 40 0 R >>");
    builder.Add(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    builder.Add(
        4,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /E0 30 0 R >> >> "
        "/Contents 5 0 R >>");
    builder.Add(5,
                "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    builder.Add(30, objects.type0);
    builder.Add(31, objects.cidFont);
    builder.Add(32, objects.descriptor);
    builder.Add(33, objects.fontFile);
    builder.Add(34, objects.toUnicode);
    builder.Add(35, objects.cidSet);
    builder.Add(40, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) +
                        " >>\nstream\n" + xmp + "\nendstream");
    const std::string source = Write("archival" + part + ".pdf", builder.Build(1, testpdf::Xref::Classic));
    const std::string output = dir_ + "/archival" + part + "-signed.pdf";
    SignOptions options;
    options.name = "山田 José";
    const SignResult result = SignAt(source, output, {}, options);
    ASSERT_TRUE(result.isSigned) << result.error;
    ExpectValidSignatures(output, 1);
    const ShellRun list = Shell("pdffonts " + Q(output));
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(CountOf(list.output, " no  "), 0u) << list.output;  // no font without "emb yes"
    EXPECT_GE(CountOf(list.output, "CID TrueType"), 3u) << list.output;
    const std::string update = testpdf::AsText(ReadFile(output)).substr(ReadFile(source).size());
    for (const char* transparency : {"/Transparency", "/SMask", "/CA ", "/ca ", "/BM "})
      EXPECT_EQ(update.find(transparency), std::string::npos) << transparency;
    EXPECT_NE(update.find("/Metadata 40 0 R"), std::string::npos);  // the new catalog keeps the XMP
    const ShellRun info = Shell("pdfinfo -meta " + Q(output));
    EXPECT_NE(info.output.find("<pdfaid:part>" + part + "</pdfaid:part>"), std::string::npos) << info.output;
    // Each font the stamp embeds has its glyph set, and mupdf reads it all.
    EXPECT_EQ(CountOf(update, "/CIDSet "), CountOf(update, "/Subtype /CIDFontType2"));
    EXPECT_GE(CountOf(update, "/CIDSet "), 1u);
    const ShellRun draw = Shell("mutool draw -q -o /dev/null " + Q(output) + " 2>&1");
    if (draw.status != 127) {
      EXPECT_EQ(draw.status, 0) << draw.output;
      EXPECT_EQ(draw.output.find("error"), std::string::npos) << draw.output;
    }
  }
}

namespace stamp {

// The first page's visible box (CropBox, which poppler clips to the MediaBox)
// and /Rotate, as pdfinfo reads them.
Box VisibleBox(const std::string& path, int& rotate) {
  const std::string out = Shell("pdfinfo -box " + Q(path)).output;
  Box box{};
  const size_t crop = out.find("CropBox:");
  if (crop != std::string::npos)
    std::sscanf(out.c_str() + crop, "CropBox: %lf %lf %lf %lf", &box.x0, &box.y0, &box.x1, &box.y1);
  rotate = 0;
  const size_t rot = out.find("Page rot:");
  if (rot != std::string::npos) std::sscanf(out.c_str() + rot, "Page rot: %d", &rotate);
  return box;
}

// The rows of pdffonts whose "emb" column says no.
std::vector<std::string> NotEmbedded(const std::string& path) {
  const std::string out = Shell("pdffonts " + Q(path)).output;
  std::vector<std::string> rows;
  const size_t header = out.find("emb sub");
  if (header == std::string::npos) return rows;  // no font at all
  const size_t column = header - (out.rfind('\n', header) + 1);
  size_t at = out.find('\n', out.find('\n', header) + 1);  // past the dashes
  while (at != std::string::npos && at + 1 < out.size()) {
    const size_t end = out.find('\n', at + 1);
    const std::string row = out.substr(at + 1, end - at - 1);
    if (row.size() > column + 2 && row.compare(column, 3, "no ") == 0) rows.push_back(row);
    at = end;
  }
  return rows;
}

// Rectangles of the form's fields (top level, with their own widget).
std::vector<Box> FieldRects(const std::string& path) {
  std::vector<Box> rects;
  for (int i = 1; i <= 20; ++i) {  // mutool counts array elements from 1
    const std::string out =
        Shell("mutool show " + Q(path) + " trailer/Root/AcroForm/Fields/" + std::to_string(i) + "/Rect")
            .output;
    Box box{};
    if (std::sscanf(out.c_str(), " [ %lf %lf %lf %lf", &box.x0, &box.y0, &box.x1, &box.y1) != 4) break;
    rects.push_back(box);
  }
  return rects;
}

}  // namespace stamp

// Pages as real producers lay them out: the stamp on the first page, at the
// default lower left corner and at the upper right, is drawn upright and
// legible inside the visible box in both renderers, in the chosen corner,
// and nothing else on the page changes; archival sources stay declared and
// fully embedded; a form's fields still render.
class ProducerStamp : public StampTool, public ::testing::WithParamInterface<producers::Producer> {};

TEST_P(ProducerStamp, TheStampShowsUprightInTheChosenCornerOfTheVisiblePageAndNothingElseChanges) {
  const producers::Producer producer = GetParam();
  const producers::Made& made = producers::Make(producer);
  SELLORA_REQUIRE(made.missing.empty(), made.missing + " is not installed");
  ASSERT_EQ(made.error, "");
  const std::string source = made.path;
  int rotate = 0;
  const stamp::Box visible = stamp::VisibleBox(source, rotate);
  ASSERT_GT(visible.x1 - visible.x0, 100);
  const bool across = rotate == 90 || rotate == 270;
  const double shownWidth = across ? visible.y1 - visible.y0 : visible.x1 - visible.x0;
  const double shownHeight = across ? visible.x1 - visible.x0 : visible.y1 - visible.y0;
  std::vector<stamp::Box> fields;
  if (producer == producers::Producer::WriterForm) {
    EXPECT_EQ(Shell("mutool show " + Q(source) + " trailer/Root/AcroForm/NeedAppearances").output, "true\n");
    fields = stamp::FieldRects(source);
    EXPECT_EQ(fields.size(), 2u);
  }
  const struct {
    const char* name;
    StampPosition position;
    bool right, top;
  } corners[] = {{"lower-left", {}, false, false}, {"upper-right", {StampCorner::UpperRight}, true, true}};
  for (const auto& corner : corners) {
    SCOPED_TRACE(corner.name);
    const std::string output = dir_ + "/" + corner.name + ".pdf";
    const SignResult result = SignAt(source, output, corner.position);
    ASSERT_TRUE(result.isSigned) << result.error;
    EXPECT_EQ(result.warning, "");
    ExpectValidSignatures(output, 1);

    const stamp::Box rect =
        stamp::LastRect(testpdf::AsText(ReadFile(output)).substr(ReadFile(source).size()));
    EXPECT_GE(rect.x0, visible.x0);
    EXPECT_GE(rect.y0, visible.y0);
    EXPECT_LE(rect.x1, visible.x1 + 0.01);
    EXPECT_LE(rect.y1, visible.y1 + 0.01);
    EXPECT_GT(rect.x1 - rect.x0, 20);
    EXPECT_GT(rect.y1 - rect.y0, 20);
    const stamp::Box pixels = stamp::ToPixels(rect, visible, rotate, 1);
    EXPECT_EQ(pixels.x0 + pixels.x1 > shownWidth, corner.right);
    EXPECT_EQ(pixels.y0 + pixels.y1 < shownHeight, corner.top);  // pixel rows run downward
    for (const std::string tool : {"pdftoppm", "mutool"}) {
      const stamp::Gray before = stamp::Render(tool, source);
      const stamp::Gray after = stamp::Render(tool, output);
      stamp::ExpectChangesOnlyIn(before, after, pixels, tool);
      // Each field looks as before; poppler, which honours the flag, draws
      // every one (mupdf draws only the stored appearances, the text field's
      // being Writer's empty placeholder).
      for (const stamp::Box& field : fields) {
        const stamp::Box at = stamp::ToPixels(field, visible, rotate, 1);
        if (tool == "pdftoppm") {
          EXPECT_GT(stamp::DarkPixelsIn(after, at, 250), 0) << tool << ": field gone";
        }
        EXPECT_EQ(stamp::DarkPixelsIn(after, at, 250), stamp::DarkPixelsIn(before, at, 250)) << tool;
      }
    }
    // Upright and legible: the words run across the page as shown, the first
    // line above the date, in letters of at least 7 pt.
    const std::string flat = output + ".flat.pdf";
    const ShellRun flatten = Shell("qpdf --flatten-annotations=all " + Q(output) + " " + Q(flat));
    ASSERT_TRUE(flatten.status == 0 || flatten.status == 3)
        << flatten.output;  // 3: fields left to the reader
    const std::vector<stamp::Word> words = stamp::Words(flat);
    const stamp::Word* first = stamp::Find(words, "Firmado");
    const stamp::Word* date = stamp::Find(words, "Fecha:");
    ASSERT_TRUE(first && date);
    EXPECT_GT(first->x1 - first->x0, 1.5 * (first->y1 - first->y0));
    EXPECT_LT(first->y1, date->y0 + 0.5);
    EXPECT_GE(date->y1 - date->y0, 7);
    // Nothing the stamp adds is a font left out of the file.
    EXPECT_EQ(stamp::NotEmbedded(output), stamp::NotEmbedded(source));
    if (producer == producers::Producer::WriterPdfA || producer == producers::Producer::OcrMyPdf) {
      EXPECT_TRUE(stamp::NotEmbedded(source).empty());
      for (const std::string& file : {source, output}) {
        // XMP allows the part as an element or as an attribute; writers use both.
        const std::string meta = Shell("pdfinfo -meta " + Q(file)).output;
        EXPECT_TRUE(meta.find("<pdfaid:part>2</pdfaid:part>") != std::string::npos ||
                    meta.find("pdfaid:part=\"2\"") != std::string::npos)
            << file << "\n"
            << meta;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealProducers, ProducerStamp,
                         ::testing::Values(producers::Producer::Writer, producers::Producer::WriterPdfA,
                                           producers::Producer::WriterForm, producers::Producer::PdfTeX,
                                           producers::Producer::Chromium, producers::Producer::Scan,
                                           producers::Producer::OcrMyPdf),
                         [](const auto& info) { return producers::Name(info.param); });

// Habits of writers that viewers accept, each shown by a fixture of our
// builder: signed visibly, then every validator accepts the copy and the page
// text stays the source's.
TEST_F(SignPdfTool, WritersHabitsThatViewersAcceptAreSigned) {
  const Bytes base = MakePdf(testpdf::PdfOptions{});
  const Bytes streamBase = [] {
    testpdf::PdfOptions options;
    options.xref = testpdf::Xref::Stream;
    return MakePdf(options);
  }();
  auto withEntry = [&](const std::string& line) {
    std::string text = testpdf::AsText(base);
    text.insert(text.rfind("trailer\n"), line);
    return testpdf::AsBytes(text);
  };
  auto leading = [](const Bytes& pdf) {
    Bytes out = testpdf::AsBytes("Content-Type: application/pdf\r\nContent-Length: 999\r\n\r\n");
    out.insert(out.end(), pdf.begin(), pdf.end());
    return out;
  };
  // The update's catalog lives in its object stream: signing must read it there.
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R /Lang (es-ES) >>";
  testpdf::PackedUpdateOptions hybrid, shifted, nullFilter;
  hybrid.hybridEmptyTable = true;
  shifted.indexShift = 1;
  nullFilter.filterNull = true;
  const struct {
    const char* name;
    Bytes file;
    bool mutoolReads;  // mupdf repairs a file with bytes before its header, and then cannot verify
  } habits[] = {
      {"an unused entry at offset 0", withEntry("7 1\n0000000000 00000 n \n"), true},
      {"an unused entry past the end", withEntry("7 1\n0099999999 00000 n \n"), true},
      {"a hybrid update with an empty table",
       testpdf::AppendPackedUpdate(base, {{1, catalog}}, 1, "", hybrid), true},
      {"a type-2 entry with the wrong index",
       testpdf::AppendPackedUpdate(base, {{1, catalog}}, 1, "", shifted), true},
      {"/Filter null", testpdf::AppendPackedUpdate(base, {{1, catalog}}, 1, "", nullFilter), true},
      {"bytes before the header", leading(base), false},
      {"bytes before a cross-reference stream file", leading(streamBase), false},
  };
  int n = 0;
  for (const auto& habit : habits) {
    SCOPED_TRACE(habit.name);
    const std::string source = dir_ + "/habit" + std::to_string(++n) + ".pdf";
    const std::string output = dir_ + "/signed" + std::to_string(n) + ".pdf";
    WriteFile(source, habit.file);
    const SignResult result = Sign(source, output);
    ASSERT_TRUE(result.isSigned) << result.error;
    EXPECT_TRUE(StartsWith(ReadFile(output), habit.file));
    ExpectValidSignatures(output, 1);
    const std::string pdfsig = Shell("pdfsig " + Q(output)).output;
    EXPECT_EQ(CountOf(pdfsig, "Total document signed"), 1u) << pdfsig;
    if (habit.mutoolReads) ExpectMutoolVerifies(output, 1);
    EXPECT_EQ(SourceText(output), SourceText(source));
    EXPECT_NE(SourceText(source), "");
  }
}

// Protected documents keep their protection: for every method qpdf writes,
// with only an owner password and with a user password, signed visibly and
// invisibly and then signed again, the copy is encrypted as the source
// (method and permissions), every validator accepts it with the password,
// and each page shows the source's text (the first one the stamp too).
TEST_F(SignPdfTool, ProtectedDocumentsAreSignedWithTheirProtectionKept) {
  testpdf::PdfOptions options;
  options.pages = 2;
  options.extraObjects = {{20, "<< /Title (Contrato protegido) /Author (Ana Ruiz) >>"}};
  options.trailerExtra =
      " /Info 20 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]";
  const std::string base = dir_ + "/base.pdf";
  WriteFile(base, MakePdf(options));
  const struct {
    const char* name;
    const char* flags;  // of "qpdf --encrypt USER OWNER ..."
  } methods[] = {
      {"RC4-40", "40 --"},
      {"RC4-128", "128 --use-aes=n --"},
      {"AES-128", "128 --use-aes=y -- --object-streams=generate"},
      {"AES-256", "256 -- --object-streams=generate"},
      {"AES-256, forms only", "256 --modify=form --"},
  };
  int n = 0;
  for (const auto& method : methods) {
    for (const std::string user : {"", "usuario"}) {
      SCOPED_TRACE(std::string(method.name) + (user.empty() ? ", owner password only" : ", user password"));
      const std::string source = dir_ + "/protected" + std::to_string(++n) + ".pdf";
      const ShellRun made = Shell("qpdf --allow-weak-crypto --encrypt " + Q(user) + " propietario " +
                                  method.flags + " " + Q(base) + " " + Q(source));
      ASSERT_TRUE(made.status == 0 || made.status == 3) << made.output;
      const std::string encryption =
          Shell("qpdf --password=" + Q(user) + " --show-encryption " + Q(source)).output;
      for (const StampPlacement& placement :
           {StampPlacement{StampMode::FirstPage, ""}, StampPlacement{StampMode::Invisible, ""}}) {
        const bool visible = placement.mode != StampMode::Invisible;
        const std::string once = source + (visible ? ".visible.pdf" : ".invisible.pdf");
        const std::string twice = once + ".twice.pdf";
        const SignResult first = Sign(source, once, placement, user);
        ASSERT_TRUE(first.isSigned) << first.error;
        const SignResult second = Sign(once, twice, {StampMode::LastPage, ""}, user);
        ASSERT_TRUE(second.isSigned) << second.error;
        EXPECT_TRUE(StartsWith(ReadFile(once), ReadFile(source)));
        ExpectValidSignatures(once, 1, user);
        ExpectValidSignatures(twice, 2, user);
        ExpectMutoolVerifies(twice, 2, user);
        const std::string pdfsig = Shell("pdfsig -upw " + Q(user) + " " + Q(twice)).output;
        EXPECT_EQ(CountOf(pdfsig, "Total document signed"), 1u) << pdfsig;
        EXPECT_EQ(Shell("qpdf --password=" + Q(user) + " --show-encryption " + Q(twice)).output, encryption);
        // Text stays the source's; the stamp's is readable on the stamped page.
        EXPECT_EQ(SourceText(twice, user), SourceText(source, user));
        const std::string page1 =
            Shell("pdftotext -q -enc UTF-8 -f 1 -l 1 -upw " + Q(user) + " " + Q(once) + " -").output;
        EXPECT_EQ(page1.find(sign_text::kStampFirstLine) != std::string::npos, visible) << page1;
        EXPECT_NE(page1.find("Pagina 1"), std::string::npos) << page1;
        EXPECT_EQ(PdfinfoField(twice, "Title", user), "Contrato protegido");
        // The new strings read back decrypted: the field names, the signing time.
        EXPECT_NE(pdfsig.find("Signature Field Name: Signature2"), std::string::npos) << pdfsig;
        EXPECT_NE(pdfsig.find("Signing Time: "), std::string::npos) << pdfsig;
      }
    }
  }
}

// The author's permissions and the user password are checked before
// anything is signed or written.
TEST_F(SignPdfTool, ProtectedDocumentsRefusedWithTheirOwnMessage) {
  const std::string base = dir_ + "/base.pdf";
  WriteFile(base, MakePdf(testpdf::PdfOptions{}));
  const std::string locked = dir_ + "/locked.pdf", user = dir_ + "/user.pdf";
  ASSERT_EQ(Shell("qpdf --encrypt '' propietario 256 --modify=none -- " + Q(base) + " " + Q(locked)).status,
            0);
  ASSERT_EQ(Shell("qpdf --encrypt usuario propietario 256 -- " + Q(base) + " " + Q(user)).status, 0);
  const struct {
    std::string source, password, error;
  } cases[] = {
      {locked, "", "el documento no permite firmarlo (permisos del autor)."},
      {locked, "propietario", "el documento no permite firmarlo (permisos del autor)."},
      {user, "",
       "el PDF está protegido con una contraseña de apertura; indique la contraseña del documento "
       "para abrirlo."},
      {user, "mala", "la contraseña del documento no es correcta."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " " + c.password);
    bool called = false;
    SignRequest request{c.source,
                        {dir_ + "/out.pdf"},
                        TestKeys().info,
                        8192,
                        [&](const Bytes&, std::string&) {
                          called = true;
                          return Bytes{};
                        },
                        SignOptions{},
                        StampPlacement{}};
    request.documentPassword = c.password;
    const SignResult result = SignPdf(request);
    EXPECT_FALSE(result.isSigned);
    EXPECT_EQ(result.error, c.error);
    EXPECT_FALSE(called);
    EXPECT_FALSE(fs::exists(dir_ + "/out.pdf"));
  }
}
