// End to end with real keys made by openssl: every stamp mode, repeated
// signatures, documents signed by another program and transformed by qpdf,
// each checked by pdfsig, qpdf and openssl cms.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "crypto/x509.h"
#include "pdf/sign/sign_pdf.h"
#include "tests/pdf/sign/pdf_builder.h"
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
    const ShellRun rsa = Shell("openssl req -x509 -newkey rsa:2048 -nodes -utf8 -days 30 -keyout " +
                          Q(k.key) + " -out " + Q(k.cert) +
                          " -subj '/CN=José Núñez Ibáñez/O=Pruebas' && openssl x509 -in " +
                          Q(k.cert) + " -outform DER -out " + Q(k.dir + "/cert.der"));
    const ShellRun ec = Shell("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                         "-days 30 -keyout " + Q(k.ecKey) + " -out " + Q(k.ecCert) +
                         " -subj '/CN=Curva' && openssl x509 -in " + Q(k.ecCert) +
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
    const ShellRun run = Shell("openssl dgst -sha256 -sign " + Q(key) + " -out " + Q(dir + "/sig") +
                          " " + Q(dir + "/msg"));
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
  for (size_t at = text.find("/ByteRange"); at != std::string::npos;
       at = text.find("/ByteRange", at + 1)) {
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
void ExpectValidSignatures(const std::string& path, size_t expected) {
  const ShellRun check = Shell("qpdf --check " + Q(path));
  EXPECT_EQ(check.status, 0) << check.output;
  // pdfsig lists a signature once per widget that it takes for a field; each
  // entry must be valid, and every signature must be there.
  const ShellRun pdfsig = Shell("pdfsig " + Q(path));
  EXPECT_GE(CountOf(pdfsig.output, "Signature is Valid."), expected) << pdfsig.output;
  EXPECT_EQ(CountOf(pdfsig.output, "Signature is Valid."),
            CountOf(pdfsig.output, "- Signature Field Name:"))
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
                          Q(dir + "/cms.der") + " -content " + Q(dir + "/content") +
                          " -out /dev/null");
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
                  StampPlacement placement = {StampMode::FirstPage, ""}) {
    SignResult result;
    SignPdf(result, source, output, TestKeys().info, 8192, OpensslSigner(TestKeys().key),
            SignOptions{}, placement);
    return result;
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
      {StampMode::Invisible, ""},  {StampMode::FirstPage, ""},     {StampMode::LastPage, ""},
      {StampMode::AllPages, ""},   {StampMode::ListedPages, "1,3"}, {StampMode::ListedPages, "2-3"},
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
void ExpectMutoolVerifies(const std::string& path, size_t expected) {
  const ShellRun run = Shell("mutool sign -v " + Q(path) + " 2>&1");
  if (run.status == 127) return;  // mupdf-tools absent
  const size_t entries = CountOf(run.output, "Verifying signature");
  const size_t whole = CountOf(run.output, "The document is unchanged since signing.");
  const size_t earlier = CountOf(run.output, "The signature is valid but there have been edits since signing.");
  EXPECT_GE(entries, expected) << run.output;
  EXPECT_GE(whole, 1u) << run.output;
  EXPECT_EQ(whole + earlier, entries) << run.output;
}

// The page text without the lines our stamp draws.
std::string SourceText(const std::string& path) {
  const std::string all = Shell("pdftotext -q -enc UTF-8 " + Q(path) + " -").output;
  std::string kept;
  size_t skip = 0;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    if (line.starts_with("Firmado digitalmente por:")) skip = 2;  // and the name line
    else if (skip > 0) --skip;
    else if (!line.starts_with("Fecha: ") && !line.empty()) kept += line + "\n";
    at = end + 1;
  }
  return kept;
}

std::string PdfinfoField(const std::string& path, const std::string& field) {
  const std::string out = Shell("pdfinfo " + Q(path)).output;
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
  WriteFile(dir_ + "/hybrid.pdf", testpdf::BuildPacked(builder, 1, {1, 2, 3}, {true, true, 12, " /Info 5 0 R"}));
  WriteFile(dir_ + "/tiff.pdf", testpdf::BuildPacked(builder, 1, {1, 2, 3}, {false, true, 2, " /Info 5 0 R"}));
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
    if (run.status == 127) GTEST_SKIP() << command << ": tool missing";
    ASSERT_TRUE(run.status == 0 || run.status == 3) << command << "\n" << run.output;  // 3: qpdf warnings
  }
  const StampPlacement modes[] = {{StampMode::Invisible, ""}, {StampMode::FirstPage, ""}, {StampMode::AllPages, ""}};
  const char* sources[] = {"base.pdf", "stream.pdf", "hybrid.pdf", "tiff.pdf", "generate.pdf", "preserve.pdf",
                           "disable.pdf", "linear.pdf", "qdf.pdf", "compressed.pdf", "uncompressed.pdf",
                           "mutool.pdf", "mutool-linear.pdf"};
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

// A stamp name that quotes an object header, signed twice: the second
// signer still rewrites the real page, with its contents.
TEST_F(SignPdfTool, AStampNameQuotingAnObjectHeaderChangesNothingSigned) {
  const std::string source = Source(3);
  const std::string once = dir_ + "/once.pdf", twice = dir_ + "/twice.pdf";
  SignResult result;
  SignOptions options;
  options.name = "3 0 obj << /Type /Page >> endobj 4 0 obj << /Type /Page >> endobj";
  SignPdf(result, source, once, TestKeys().info, 8192, OpensslSigner(TestKeys().key), options,
          {StampMode::AllPages, ""});
  ASSERT_TRUE(result.isSigned) << result.error;
  SignPdf(result, once, twice, TestKeys().info, 8192, OpensslSigner(TestKeys().key), options,
          {StampMode::AllPages, ""});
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

TEST_F(SignPdfTool, EllipticCurveCertificatesAreRefusedBeforeSigning) {
  SignResult result;
  int calls = 0;
  const SignCallback counting = [&calls](const Bytes&, std::string&) {
    ++calls;
    return Bytes(64, 1);
  };
  SignPdf(result, Source(1), dir_ + "/ec.pdf", TestKeys().ecInfo, 8192, counting, {}, {});
  EXPECT_EQ(result.error,
            "el certificado elegido no es de firma RSA; este motor solo firma con RSA (PKCS#1 v1.5 "
            "+ SHA-256).");
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(fs::exists(dir_ + "/ec.pdf"));
}

}  // namespace
