// SPDX-License-Identifier: GPL-3.0-or-later
// The signing pipeline with certificate-shaped DER and a signer that returns
// fixed bytes: layout of the signature, the byte range and its digest, the
// error table, and that a failure leaves nothing behind.
#include "pdf/sign/sign_pdf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "crypto/cert_validity.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "pdf/sign/cms.h"
#include "pdf/sign/form_facts.h"
#include "pdf/sign/page_list.h"
#include "pdf/sign/pdf_strings.h"
#include "tests/pdf/sign/fake_certificate.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/require.h"

namespace {

namespace fs = std::filesystem;
using testpdf::AsText;
using testpdf::MakePdf;
using testpdf::PdfOptions;
using testpdf::ReadFile;
using testpdf::WriteFile;

constexpr std::time_t kSigningTime = 1741944615;  // 2025-03-14 09:30:15 UTC
// The limit is what the caller passes in, the reservation is what /Contents ends up holding. Both
// count bytes, and /Contents spends two hex digits on each, so 16384 bytes take 32768 characters
// between the angle brackets.
constexpr uint64_t kLimit = 8192;
constexpr uint64_t kReservation = 16384;

// Tests call this again wherever they need the certificate and compare results built from separate
// calls, so the same spec must give the same DER. Without a name in the options, subjectName is
// what the signature's /Name shows. notBefore and notAfter keep their defaults, and a test of the
// validity period sets them itself.
CertInfo FakeCert(const testcert::FakeCertificate& spec = {}) {
  CertInfo cert;
  cert.der = testcert::MakeCertificate(spec);
  cert.subjectName = "JUAN PEREZ";
  cert.valid = true;
  return cert;
}

// Returns 256 fixed bytes (a 2048-bit signature's length) and records the call.
struct FixedSigner {
  int calls = 0;
  Bytes signedData;
  std::string note = "firmado en la prueba";
  // Clearing this makes the signer fail: an empty reply stands for a refusal, and the text handed
  // back is then `failure` instead of `note`.
  Bytes reply = Bytes(256, 0x42);
  std::string failure;

  // The lambda keeps a pointer to this object, so the FixedSigner has to outlive the callback.
  // Callbacks taken from one signer share its counter, which lets a test count calls over several
  // attempts, and signedData holds the data of the latest call.
  SignCallback Callback() {
    return [this](const Bytes& data, std::string& text) {
      ++calls;
      signedData = data;
      text = reply.empty() ? failure : note;
      return reply;
    };
  }
};

// Names go into a set because a directory is iterated in no particular order. Comparing the whole
// set also catches a leftover temporary file, whatever it is called.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Two spans of the file, each as an offset and a length: a and b, then c and d. The gap from a + b
// up to c is the /Contents string with its angle brackets.
struct ByteRange {
  uint64_t a = 0, b = 0, c = 0, d = 0;
};

ByteRange ReadByteRange(const std::string& text) {
  ByteRange r;
  // The last match is taken, so a /ByteRange that was already in the source would not be read in
  // place of the new one, which is appended.
  const size_t at = text.rfind("/ByteRange [");
  EXPECT_NE(at, std::string::npos);
  // 12 is the length of "/ByteRange [". The numbers are padded with zeros, and %lu reads them as
  // decimal all the same: 0000001234 gives 1234.
  EXPECT_EQ(std::sscanf(text.c_str() + at + 12, "%lu %lu %lu %lu", &r.a, &r.b, &r.c, &r.d), 4);
  return r;
}

class SignPdfTest : public ::testing::Test {
 protected:
  // Each test starts in its own directory holding just doc.pdf, which the directory comparisons
  // rely on. The page count of 3 is what the page list test measures its lists against. The output
  // is named but not created, since an existing file is refused.
  void SetUp() override {
    dir_ = testpdf::TempDir();
    source_ = dir_ + "/doc.pdf";
    output_ = dir_ + "/doc_firmao.pdf";
    PdfOptions options;
    options.pages = 3;
    WriteFile(source_, MakePdf(options));
  }

  // The paths are read from the members at the time of the call, so a test redirects the signing
  // by assigning source_ or output_ first. There is a single output candidate, so a second signing
  // to the same path needs the first output removed.
  SignResult Sign(const CertInfo& cert, const SignCallback& callback, SignOptions options = {},
                  StampPlacement placement = {}, uint64_t limit = kLimit) {
    SignResult result;
    result = SignPdf({source_, {output_}, cert, limit, callback, options, placement, kSigningTime});
    return result;
  }

  std::string dir_, source_, output_;
};

TEST_F(SignPdfTest, InvisibleSignatureLayoutByteRangeAndDigest) {
  FixedSigner signer;
  const Bytes source = ReadFile(source_);
  const SignResult result = Sign(FakeCert(), signer.Callback());
  ASSERT_TRUE(result.isSigned) << result.error;
  EXPECT_TRUE(result.isWritten);
  EXPECT_EQ(result.info, "firmado en la prueba");
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(signer.calls, 1);

  const Bytes out = ReadFile(output_);
  const std::string text = AsText(out);
  EXPECT_EQ(result.size, out.size());
  ASSERT_GT(out.size(), source.size());
  // The signature is an incremental update: the source stays byte for byte as the start of the
  // output. The size check above has to come first, because this form of std::equal reads as many
  // bytes from the output as the source has.
  EXPECT_TRUE(std::equal(source.begin(), source.end(), out.begin()));

  // The location and reason are the defaults used when the options state none. Both are written as
  // UTF-16 hex strings even though they are plain ASCII, while the name stays a literal string.
  const std::string dictionary =
      "<<\n/Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.CAdES.detached\n"
      "/Name (JUAN PEREZ)\n/Location " +
      PdfUtf16HexString("sellora.pe") + "\n/Reason " + PdfUtf16HexString("Firma de documento") +
      "\n/M (D:20250314093015+00'00')\n/ByteRange [";
  const size_t at = text.find(dictionary);
  ASSERT_NE(at, std::string::npos);
  const ByteRange r = ReadByteRange(text);
  // Adding 10 lands on the "<" itself, as "/Contents " is ten characters long. The first span
  // therefore ends just before the bracket.
  const size_t contents = text.find("/Contents <", at) + 10;
  EXPECT_EQ(r.a, 0u);
  EXPECT_EQ(r.b, contents);
  // The gap is 32768 hex digits plus the two brackets, 32770 characters, so neither bracket is
  // covered by the digest.
  EXPECT_EQ(r.c, r.b + 2 * kReservation + 2);
  EXPECT_EQ(r.c + r.d, out.size());
  // One character before the second span is the closing ">", so this pins the last bracket and the
  // end of the object together.
  EXPECT_EQ(text.substr(r.c - 1, 12), ">\n>>\nendobj\n");
  // Four numbers of ten digits and three spaces make 43 characters, and the "]" is the 44th. The
  // text has the same length whatever the offsets are, so filling them in moves nothing behind it.
  EXPECT_EQ(text.substr(at + dictionary.size(), 44), FormatByteRange(r.a, r.b, r.c, r.d) + "]");

  // The CMS in /Contents, padded with zeros, carries the signed attributes
  // whose messageDigest is the SHA-256 of the two spans.
  Bytes spans(out.begin(), out.begin() + static_cast<long>(r.b));
  spans.insert(spans.end(), out.begin() + static_cast<long>(r.c), out.end());
  const Bytes digest = Sha256(spans);
  // EXPECT is used inside the lambda because the ASSERT macros return without a value and so
  // cannot stand in a function that returns Bytes.
  const Bytes expectedAttributes = [&] {
    SignerIdentity identity;
    EXPECT_TRUE(ExtractSignerIdentity(FakeCert().der, identity));
    return BuildSignedAttributes(digest.data(), FakeCert().der, identity);
  }();
  // The signer is handed the DER of the signed attributes, not the document or its digest. The
  // digest reaches the signature through the messageDigest attribute.
  EXPECT_EQ(signer.signedData, expectedAttributes);
  // The first character after r.b is the "<", hence the + 1. What follows is the whole
  // reservation, so the comparison below covers the padding as well as the CMS.
  const std::string hex = text.substr(r.b + 1, 2 * kReservation);
  SignerIdentity identity;
  ASSERT_TRUE(ExtractSignerIdentity(FakeCert().der, identity));
  const std::string cmsHex =
      HexEncode(BuildSignedData(FakeCert().der, identity, expectedAttributes, signer.reply));
  EXPECT_EQ(hex, cmsHex + std::string(hex.size() - cmsHex.size(), '0'));
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"doc.pdf", "doc_firmao.pdf"}));
}

TEST_F(SignPdfTest, OptionTextsAndTheirDefaults) {
  FixedSigner signer;
  SignOptions options;
  options.name = "José Núñez";
  options.location = "Lima";
  options.reason = "Contrato (anexo)";
  ASSERT_TRUE(Sign(FakeCert(), signer.Callback(), options).isSigned);
  const std::string text = AsText(ReadFile(output_));
  EXPECT_NE(text.find("/Name " + PdfTextString("José Núñez") + "\n"), std::string::npos);
  // FEFF is the byte order mark of UTF-16BE, followed by J, o, s and é as 004A, 006F, 0073 and
  // 00E9. The accents force this form, where JUAN PEREZ could stay a literal.
  EXPECT_NE(text.find("/Name <FEFF004A006F007300E9"), std::string::npos);
  EXPECT_NE(text.find("/Location " + PdfUtf16HexString("Lima") + "\n"), std::string::npos);
  EXPECT_NE(text.find("/Reason " + PdfUtf16HexString("Contrato (anexo)") + "\n"), std::string::npos);
}

// A place the signer did not state is not written at all.
TEST_F(SignPdfTest, NoLocationWhenNoneIsStated) {
  FixedSigner signer;
  SignOptions options;
  options.name = "José Núñez";
  options.reason = "Firma de documento";
  // Leaving the location empty is not enough to keep it out, since a default is then written. This
  // flag is what drops the key.
  options.statesLocation = false;
  ASSERT_TRUE(Sign(FakeCert(), signer.Callback(), options).isSigned);
  const std::string text = AsText(ReadFile(output_));
  EXPECT_EQ(text.find("/Location"), std::string::npos);
  EXPECT_NE(text.find("/Reason "), std::string::npos);
}

TEST_F(SignPdfTest, SameInputsAndTimeGiveTheSameBytesUnderAnyLocale) {
  FixedSigner signer;
  // A visible stamp on every page brings formatted numbers into the output. Spanish locales write
  // a decimal comma, so a number formatted through the C locale would alter the bytes.
  StampPlacement all{StampMode::AllPages, ""};
  ASSERT_TRUE(Sign(FakeCert(), signer.Callback(), {}, all).isSigned);
  const Bytes first = ReadFile(output_);
  fs::remove(output_);
  // setlocale returns storage that a later call may overwrite, so the name is copied into a string
  // before the locale is changed.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  SELLORA_REQUIRE(std::setlocale(LC_ALL, "es_ES.UTF-8") != nullptr, "es_ES.UTF-8 missing");
  const SignResult result = Sign(FakeCert(), signer.Callback(), {}, all);
  // The locale belongs to the whole process, so it is put back before the ASSERT, which could
  // leave the test early.
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(result.isSigned) << result.error;
  EXPECT_EQ(ReadFile(output_), first);
}

TEST_F(SignPdfTest, APageListTheDocumentCannotSatisfyIsRefusedBeforeTheSigner) {
  // The document has three pages: 11 lies past the end, abc is no number and 3-1 runs backwards.
  for (const char* list : {"11", "abc", "3-1", ""}) {
    SCOPED_TRACE(list);
    FixedSigner signer;
    const SignResult result = Sign(FakeCert(), signer.Callback(), {}, {StampMode::ListedPages, list});
    EXPECT_FALSE(result.isSigned);
    EXPECT_EQ(result.error, PageListProblem(list, 3));
    // The expected text comes from PageListProblem itself, so the comparison above would also hold
    // if both were empty. This check rules that out.
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(signer.calls, 0);
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

TEST_F(SignPdfTest, ACertificateOutsideItsPeriodSignsNothing) {
  for (const bool expired : {true, false}) {
    FixedSigner signer;
    CertInfo cert = FakeCert();
    // 86400 seconds are a day. The expired certificate ran from two days to one day before the
    // signing time; the other runs from one day to two days after it.
    cert.notBefore = expired ? kSigningTime - 2 * 86400 : kSigningTime + 86400;
    cert.notAfter = expired ? kSigningTime - 86400 : kSigningTime + 2 * 86400;
    const SignResult result = Sign(cert, signer.Callback());
    EXPECT_EQ(result.error, ValidityProblem(cert, kSigningTime));
    // The text is checked on its own as well, because comparing with ValidityProblem alone would
    // not notice the two messages being swapped.
    EXPECT_NE(result.error.find(expired ? "caducó el" : "no es válido hasta el"), std::string::npos);
    EXPECT_EQ(signer.calls, 0);
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

TEST_F(SignPdfTest, OnlyARegularFileIsReadAsTheSource) {
  // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never reaches an end.
  // A reader that did not look at the file type first could hang here rather than fail.
  const std::string fifo = dir_ + "/tuberia.pdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir_}) {
    FixedSigner signer;
    SignResult result;
    result = SignPdf({path, {output_}, FakeCert(), 8192, signer.Callback(), {}, {}, kSigningTime});
    // rfind with position 0 can match only at the start, so a result of 0 means the error begins
    // with this text. Other tests use the same idiom where the end of a message varies.
    EXPECT_EQ(result.error.rfind(path + " no es un fichero normal", 0), 0u) << result.error;
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

TEST_F(SignPdfTest, TheCopyTakesTheFirstFreeCandidateAndTheSourcesPermissions) {
  ASSERT_EQ(chmod(source_.c_str(), 0600), 0);
  const std::vector<std::string> names = {dir_ + "/a_firmao.pdf", dir_ + "/a_firmao2.pdf"};
  // The first candidate is taken by an unrelated file, so the second has to be chosen. The checks
  // below also make sure that the first keeps its content and that the result names the path
  // really used.
  WriteFile(names[0], testpdf::AsBytes("otro"));
  FixedSigner signer;
  SignResult result;
  result = SignPdf({source_, names, FakeCert(), 8192, signer.Callback(), {}, {}, kSigningTime});
  ASSERT_TRUE(result.isSigned) << result.error;
  EXPECT_EQ(result.outputPath, names[1]);
  EXPECT_EQ(AsText(ReadFile(names[0])), "otro");
  struct stat info {};
  ASSERT_EQ(stat(names[1].c_str(), &info), 0);
  // st_mode also carries the file type, so the mask keeps just the permission bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SignPdfTest, EarlierSignaturesGiveANoteAndTheFirstFreeFieldName) {
  PdfOptions options;
  const int64_t free = testpdf::PdfFirstFreeObject(1);
  // Numbers 1 and 3 are taken and 2 is free, which tells a search for the first gap apart from
  // counting the signatures or adding one to the highest.
  options.extraObjects = {{free, "<< /FT /Sig /T (Signature1) >>"},
                          {free + 1, "<< /FT /Sig /T (Signature3) >>"}};
  WriteFile(source_, MakePdf(options));
  FixedSigner failing;
  // With a refusing signer the note about earlier signatures stays in info, since the callback's
  // text goes to error. The failed attempt leaves no output, so the second signing can use the
  // same path.
  failing.reply.clear();
  SignResult result = Sign(FakeCert(), failing.Callback());
  EXPECT_EQ(result.info, "el documento ya contenía 2 firma(s); se añade otra sin alterar las anteriores.");
  FixedSigner signer;
  signer.note.clear();
  result = Sign(FakeCert(), signer.Callback());
  ASSERT_TRUE(result.isSigned);
  EXPECT_EQ(result.info, "");  // replaced by the callback's (empty) text
  EXPECT_NE(AsText(ReadFile(output_)).find("/T (Signature2)"), std::string::npos);
}

// The new field's full name differs from every field's, whatever the field's
// type, its place in the tree or the form of its name's string.
TEST_F(SignPdfTest, TheNewFieldNameDiffersFromEveryFullNameInTheForm) {
  const int64_t free = testpdf::PdfFirstFreeObject(1);
  // In all three cases the full name Signature1 is taken, so the new field must become Signature2.
  // The hex string spells Signature1 in UTF-16. In the tree the parent has no /T and adds nothing
  // to the name, so the leaf's full name is Signature1 alone.
  const struct {
    const char* what;
    std::vector<std::pair<int64_t, std::string>> objects;
  } cases[] = {
      {"text field",
       {{free, "<< /Fields [" + std::to_string(free + 1) + " 0 R] >>"},
        {free + 1, "<< /FT /Tx /T (Signature1) >>"}}},
      {"hex name",
       {{free, "<< /Fields [" + std::to_string(free + 1) + " 0 R] >>"},
        {free + 1, "<< /FT /Sig /T <FEFF005300690067006E006100740075007200650031> >>"}}},
      {"leaf of a tree",
       {{free, "<< /Fields [" + std::to_string(free + 1) + " 0 R] >>"},
        {free + 1, "<< /Kids [" + std::to_string(free + 2) + " 0 R] >>"},
        {free + 2, "<< /FT /Tx /T (Signature1) /Parent " + std::to_string(free + 1) + " 0 R >>"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PdfOptions options;
    options.catalogExtra = " /AcroForm " + std::to_string(free) + " 0 R";
    options.extraObjects = c.objects;
    WriteFile(source_, MakePdf(options));
    std::filesystem::remove(output_);
    FixedSigner signer;
    const SignResult result = Sign(FakeCert(), signer.Callback());
    ASSERT_TRUE(result.isSigned) << result.error;
    const std::string text = AsText(ReadFile(output_));
    EXPECT_NE(text.find("/T (Signature2)"), std::string::npos);
  }
}

TEST_F(SignPdfTest, ACertificationThatAllowsNoChangeRefusesSigning) {
  const int64_t free = testpdf::PdfFirstFreeObject(1);
  // /P in a DocMDP transform sets what may still change after certification: 1 permits nothing, 2
  // permits filling in forms and signing, 3 adds annotations. Only level 1 has to stop a further
  // signature.
  for (const char* level : {"1", "2", "3"}) {
    SCOPED_TRACE(level);
    PdfOptions options;
    options.catalogExtra = " /Perms << /DocMDP " + std::to_string(free) + " 0 R >>";
    options.extraObjects = {
        {free, std::string("<< /Type /Sig /Reference [<< /Type /SigRef /TransformMethod /DocMDP "
                           "/TransformParams << /Type /TransformParams /P ") +
                   level + " /V /1.2 >> >>] >>"}};
    WriteFile(source_, MakePdf(options));
    // Levels 2 and 3 produce a signed file, and the next signing would be refused over an existing
    // output.
    std::filesystem::remove(output_);
    FixedSigner signer;
    const SignResult result = Sign(FakeCert(), signer.Callback());
    if (std::string(level) == "1") {
      EXPECT_EQ(result.error, "el documento está certificado y no admite más firmas.");
      EXPECT_EQ(signer.calls, 0);
      EXPECT_FALSE(std::filesystem::exists(output_));
    } else {
      EXPECT_TRUE(result.isSigned) << result.error;
    }
  }
}

TEST(DecodeTextString, LiteralAndHexInPdfDocEncodingOrUtf16) {
  // Spaces inside a hex string are skipped. Octal 361 is byte F1, which is ñ in PDFDocEncoding.
  // D83D DE00 is a surrogate pair for U+1F600, four bytes in UTF-8. A name object such as /Nombre
  // is not a string and gives an empty text.
  const std::pair<const char*, std::string> cases[] = {
      {"(Signature1)", "Signature1"},
      {"<5369676E617475726531>", "Signature1"},
      {"<FEFF005300690067006E006100740075007200650031>", "Signature1"},
      {"<FEFF00D1 0061>", "Ña"},
      {"(Se\\361or)", "Señor"},
      {"<FEFFD83DDE00>", "\xF0\x9F\x98\x80"},
      {"/Nombre", ""},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(DecodeTextString(value), text) << value;
}

struct FailureCase {
  const char* what;
  // Receives inputs that would sign and spoils one of them through the references, so each case
  // fails for a single reason.
  std::function<void(CertInfo&, FixedSigner&, uint64_t& limit, bool& noCallback)> setUp;
  std::string error;
  // 0 means the failure is found before the signer is asked, 1 that it shows only in the signer's
  // answer or after it.
  int expectedCalls;
};

TEST_F(SignPdfTest, FailuresLeaveNoOutputAndNoTemporaryFile) {
  testcert::FakeCertificate ec;
  ec.ellipticCurve = true;
  // Taken from the default certificate, the same one FakeCert uses, so this is the size quoted in
  // the error for a limit of 512.
  const uint64_t estimate = [] {
    SignerIdentity identity;
    const Bytes der = testcert::MakeCertificate();
    ExtractSignerIdentity(der, identity);
    return EstimateSignedDataSize(der, identity);
  }();
  // An EC key without a named curve.
  const std::string rsaOnly =
      "la clave del certificado elegido no es RSA ni de curva elíptica P-256, P-384 o P-521: no se puede "
      "firmar con ella.";
  const std::string noCert = "no hay certificado válido para firmar.";
  // 511 and 512 sit on either side of the least limit accepted: 511 counts as having no usable
  // certificate, while 512 gets as far as the size estimate and fails there. A signature of 17000
  // bytes is larger than the whole 16384 reserved, which cannot be known until the signer has
  // answered.
  const std::vector<FailureCase> cases = {
      {"EC key", [&](CertInfo& c, FixedSigner&, uint64_t&, bool&) { c = FakeCert(ec); }, rsaOnly, 0},
      {"empty DER", [](CertInfo& c, FixedSigner&, uint64_t&, bool&) { c.der.clear(); }, noCert, 0},
      {"not valid", [](CertInfo& c, FixedSigner&, uint64_t&, bool&) { c.valid = false; }, noCert, 0},
      {"no callback", [](CertInfo&, FixedSigner&, uint64_t&, bool& none) { none = true; }, noCert, 0},
      {"limit 511", [](CertInfo&, FixedSigner&, uint64_t& l, bool&) { l = 511; }, noCert, 0},
      {"limit 512", [](CertInfo&, FixedSigner&, uint64_t& l, bool&) { l = 512; },
       "la firma (CMS, " + std::to_string(estimate) + " bytes) no cabe en el espacio reservado de 512 bytes.",
       0},
      {"signer says why",
       [](CertInfo&, FixedSigner& s, uint64_t&, bool&) {
         s.reply.clear();
         s.failure = "PIN incorrecto";
       },
       "PIN incorrecto", 1},
      {"signer silent", [](CertInfo&, FixedSigner& s, uint64_t&, bool&) { s.reply.clear(); },
       "la tarjeta no firmó.", 1},
      {"signature too long", [](CertInfo&, FixedSigner& s, uint64_t&, bool&) { s.reply.assign(17000, 0x01); },
       "", 1},
  };
  for (const FailureCase& c : cases) {
    CertInfo cert = FakeCert();
    FixedSigner signer;
    uint64_t limit = kLimit;
    bool noCallback = false;
    c.setUp(cert, signer, limit, noCallback);
    const SignResult result = Sign(cert, noCallback ? SignCallback{} : signer.Callback(), {}, {}, limit);
    EXPECT_FALSE(result.isSigned) << c.what;
    EXPECT_FALSE(result.isWritten) << c.what;
    EXPECT_EQ(result.size, 0u) << c.what;
    // Where a case gives no exact text, the error quotes the size of the finished CMS, so the
    // wording on both sides of the number is matched instead.
    if (!c.error.empty()) {
      EXPECT_EQ(result.error, c.error) << c.what;
    } else {
      EXPECT_EQ(result.error.rfind("la firma final (CMS, ", 0), 0u) << result.error;
      EXPECT_NE(result.error.find(" bytes) supera el espacio reservado de 16384 bytes."), std::string::npos);
    }
    EXPECT_EQ(signer.calls, c.expectedCalls) << c.what;
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"doc.pdf"}) << c.what;
  }
}

// A time-stamp is asked for only after the signer signed, over exactly its
// signature value, and lands as the SignerInfo's unsigned attribute inside
// the same fixed reservation; a refused or oversized token writes nothing.
TEST_F(SignPdfTest, TimeStampAfterTheSignatureInTheUnsignedAttributes) {
  FixedSigner signer;
  std::vector<std::string> order;
  Bytes stamped;
  Bytes token(3000, 0x5A);
  // The callbacks below capture this flag and the token by reference, so the refusal cases change
  // their behaviour by assigning here, without building new options.
  bool refuse = false;
  SignOptions options;
  const SignCallback sign = [&](const Bytes& data, std::string& text) {
    order.push_back("firma");
    return signer.Callback()(data, text);
  };
  options.timestamp = [&](const Bytes& signature, Bytes& out, std::string& text) {
    order.push_back("sello");
    stamped = signature;
    // The comma operator assigns the reason first and then returns false, so the refusal carries
    // its text in one statement.
    if (refuse) return text = "sello de tiempo: rechazado.", false;
    out = token;
    text = "sellado por la TSA.";
    return true;
  };

  const SignResult result = Sign(FakeCert(), sign, options);
  ASSERT_TRUE(result.isSigned) << result.error;
  EXPECT_EQ(order, (std::vector<std::string>{"firma", "sello"}));
  EXPECT_EQ(stamped, signer.reply);
  // On success the signer's text and the time-stamp's text are joined with a space, the signer's
  // first.
  EXPECT_EQ(result.info, "firmado en la prueba sellado por la TSA.");
  const std::string text = AsText(ReadFile(output_));
  const ByteRange r = ReadByteRange(text);
  EXPECT_EQ(r.c,
            r.b + 2 * kReservation + 2);  // the estimate plus the token's room fits the least reservation
  SignerIdentity identity;
  ASSERT_TRUE(ExtractSignerIdentity(FakeCert().der, identity));
  const std::string cmsHex = HexEncode(BuildSignedData(FakeCert().der, identity, signer.signedData,
                                                       signer.reply, SignatureTimeStampAttribute(token)));
  // Only as many digits as the expected CMS has are compared; the rest of the reservation is
  // padding. For the token of 3000 bytes, the attribute's content is 3000 + 4 for the SET header +
  // 13 for the identifier = 3017, which is 0BC9 in the header searched for below.
  EXPECT_EQ(text.substr(r.b + 1, cmsHex.size()), cmsHex);
  // [1] IMPLICIT SET { Attribute { id-aa-signatureTimeStampToken, SET { token } } }
  EXPECT_NE(cmsHex.find("A1820BCD30820BC9060B2A864886F70D010910020E31820BB8"), std::string::npos);

  struct Refusal {
    const char* what;
    bool refuse;
    size_t tokenSize;
    std::string error;
  };
  // The size in the second message is that of the whole attribute: a token of 20000 bytes, 4 for
  // the SET header, 13 for the object identifier and 4 for the SEQUENCE header make 20021.
  const Refusal refusals[] = {
      {"refused", true, 3000, "sello de tiempo: rechazado."},
      {"too large", false, 20000,
       "el sello de tiempo (20021 bytes) no cabe en el espacio reservado para la firma"},
  };
  for (const Refusal& c : refusals) {
    fs::remove(output_);
    order.clear();
    refuse = c.refuse;
    token.assign(c.tokenSize, 0x5A);
    const SignResult failed = Sign(FakeCert(), sign, options);
    EXPECT_FALSE(failed.isWritten) << c.what;
    EXPECT_EQ(failed.error.rfind(c.error, 0), 0u) << c.what << ": " << failed.error;
    // Both callbacks ran in both cases, so a refusal by the time-stamp comes after a signature has
    // been made, and that signature is thrown away.
    EXPECT_EQ(order, (std::vector<std::string>{"firma", "sello"})) << c.what;
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"doc.pdf"}) << c.what;
  }
}

TEST_F(SignPdfTest, OutputThatCannotBeCreatedIsRefusedBeforeTheSignerRuns) {
  FixedSigner signer;
  // The directory does not exist and is not created on the way; the listing at the end would show
  // it.
  output_ = dir_ + "/missing/doc_firmao.pdf";
  SignResult result = Sign(FakeCert(), signer.Callback());
  EXPECT_EQ(result.error, "no se pudo abrir " + output_ + " para escritura.");

  output_ = dir_ + "/taken.pdf";
  WriteFile(output_, testpdf::AsBytes("keep me"));
  result = Sign(FakeCert(), signer.Callback());
  EXPECT_EQ(result.error, "ya existe " + output_ + "; no se reemplaza.");
  EXPECT_EQ(AsText(ReadFile(output_)), "keep me");

  output_ = source_;  // never written over, not even the source itself
  const Bytes source = ReadFile(source_);
  result = Sign(FakeCert(), signer.Callback());
  EXPECT_FALSE(result.isSigned);
  EXPECT_EQ(ReadFile(source_), source);
  // One signer serves all three attempts, so a count of 0 covers each of them.
  EXPECT_EQ(signer.calls, 0);
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"doc.pdf", "taken.pdf"}));
}

// The copy is of the file as it was read and still is: a source written,
// truncated, grown or replaced while the signer runs gives no signed copy. Its times
// are set in the past first, so that a rewrite of the same size shows even
// where the clock ticks coarsely.
TEST_F(SignPdfTest, ASourceChangedWhileSigningIsRefused) {
  const Bytes original = ReadFile(source_);
  const struct {
    const char* what;
    // Runs inside the signing callback, after the source has been read and before the result is
    // completed. An ASSERT in one of these lambdas leaves just the lambda, not the test.
    std::function<void()> change;
  } cases[] = {
      {"rewritten, same size",
       [&] {
         Bytes changed = original;
         changed[20] ^= 0x01;
         WriteFile(source_, changed);
       }},
      {"truncated", [&] { ASSERT_EQ(truncate(source_.c_str(), 100), 0); }},
      {"replaced by another file",
       [&] {
         // The replacement holds the very same bytes, so comparing content would not reveal it;
         // what differs is the file behind the path. The rename also removes the .new name, which
         // keeps the directory listing at one entry.
         WriteFile(source_ + ".new", original);
         ASSERT_EQ(std::rename((source_ + ".new").c_str(), source_.c_str()), 0);
       }},
      {"grown",
       [&] {
         Bytes grown = original;
         grown.push_back('\n');
         WriteFile(source_, grown);
       }},
  };
  for (const auto& c : cases) {
    WriteFile(source_, original);
    const timespec past[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, source_.c_str(), past, 0), 0);
    FixedSigner signer;
    const SignCallback changing = [&](const Bytes& data, std::string& text) {
      c.change();
      return signer.Callback()(data, text);
    };
    const SignResult result = Sign(FakeCert(), changing);
    EXPECT_FALSE(result.isSigned) << c.what;
    EXPECT_EQ(result.error, source_ + " cambió mientras se firmaba: no se escribe el PDF firmado.") << c.what;
    // The signer has run by then, so its signature is discarded rather than written next to a
    // source that no longer matches.
    EXPECT_EQ(signer.calls, 1) << c.what;
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"doc.pdf"}) << c.what;
  }
  WriteFile(source_, original);  // unchanged, the same steps sign
  FixedSigner signer;
  EXPECT_TRUE(Sign(FakeCert(), signer.Callback()).isSigned);
}

// A copy that cannot be written is known before the signer runs (a card is
// not asked for its PIN in vain) and leaves nothing. The file size limit
// makes the write fail as a full disk would.
TEST_F(SignPdfTest, ACopyThatCannotBeWrittenStopsBeforeTheSigner) {
  PdfOptions options;
  options.extraObjects = {{testpdf::PdfFirstFreeObject(1),
                           "<< /Length 3000000 >>\nstream\n" + std::string(3'000'000, 'x') + "\nendstream"}};
  // The source is written before the limit is lowered. At over 3000000 bytes it would hit the
  // limit of 1500000 itself.
  WriteFile(source_, MakePdf(options));
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write returns an error that the code under test can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without privileges.
  small.rlim_cur = 1'500'000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  FixedSigner signer;
  const SignResult result = Sign(FakeCert(), signer.Callback());
  // Limit and handler apply to the whole process, so both are restored before any result is
  // checked.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(result.isSigned);
  EXPECT_EQ(result.error, "escritura incompleta de " + output_ + ".");
  EXPECT_EQ(signer.calls, 0);
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"doc.pdf"});
}

TEST_F(SignPdfTest, SourceRefusalsPassTheReaderMessageOn) {
  FixedSigner signer;
  source_ = dir_ + "/absent.pdf";
  EXPECT_EQ(Sign(FakeCert(), signer.Callback()).error, "no se pudo leer " + source_ + ": no existe.");
  source_ = dir_ + "/text.pdf";
  WriteFile(source_, testpdf::AsBytes("hello world, not a pdf"));
  EXPECT_EQ(Sign(FakeCert(), signer.Callback()).error, source_ + " no es un PDF.");
  // Damage is refused before the signer runs and before anything is written.
  testpdf::PdfBuilder loop;
  loop.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Object 2 lists itself among its own /Kids, so a walk of the page tree that did not watch for
  // repeats would never end.
  loop.Add(2, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>");
  loop.Add(3, "<< /Type /Page /Parent 2 0 R >>");
  std::string prevLoop = AsText(MakePdf({}));
  // "startxref\n" is ten characters, so at + 10 is where the offset's digits begin and the next
  // newline ends them. That offset is inserted as /Prev into the trailer it belongs to, so the
  // cross-reference chain points back to itself.
  const size_t at = prevLoop.rfind("startxref\n");
  prevLoop.replace(prevLoop.rfind(" >>\nstartxref"), 0,
                   " /Prev " + prevLoop.substr(at + 10, prevLoop.find('\n', at + 10) - at - 10));
  for (const auto& [name, bytes] : {std::pair{"tree.pdf", loop.Build(1, testpdf::Xref::Classic)},
                                    std::pair{"prev.pdf", testpdf::AsBytes(prevLoop)}}) {
    source_ = dir_ + "/" + name;
    WriteFile(source_, bytes);
    const std::string error = Sign(FakeCert(), signer.Callback()).error;
    EXPECT_TRUE(error.starts_with("el PDF está dañado (")) << name << ": " << error;
  }
  EXPECT_EQ(signer.calls, 0);
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"doc.pdf", "text.pdf", "tree.pdf", "prev.pdf"}));
}

TEST_F(SignPdfTest, SourcesOfTenBillionBytesAreRefusedUnread) {
  source_ = dir_ + "/huge.pdf";
  {
    FILE* file = std::fopen(source_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("%PDF-1.4\n", file);
    // Closing flushes the header to the file before truncate extends it.
    std::fclose(file);
  }
  // A file of exactly kMaxSignedFileSize is already refused, so the bound is exclusive. An offset
  // of 10000000000 has eleven digits and would not fit the ten that a /ByteRange number gets.
  ASSERT_EQ(truncate(source_.c_str(), static_cast<off_t>(kMaxSignedFileSize)), 0);  // sparse
  FixedSigner signer;
  const SignResult result = Sign(FakeCert(), signer.Callback());
  EXPECT_FALSE(result.isSigned);
  EXPECT_NE(result.error.find("10 000 000 000 bytes"), std::string::npos) << result.error;
  EXPECT_FALSE(fs::exists(output_));
  fs::remove(source_);
}

TEST_F(SignPdfTest, ReadBackCheckCatchesAnyChangedCoveredByte) {
  FixedSigner signer;
  ASSERT_TRUE(Sign(FakeCert(), signer.Callback()).isSigned);
  Bytes out = ReadFile(output_);
  const ByteRange r = ReadByteRange(AsText(out));
  Bytes spans(out.begin(), out.begin() + static_cast<long>(r.b));
  spans.insert(spans.end(), out.begin() + static_cast<long>(r.c), out.end());
  const Bytes digest = Sha256(spans);
  // Writes the given bytes to a file and checks them against the digest of the untouched output.
  // The size passed is the real size of those bytes, so the appended byte in the last case cannot
  // be found by comparing sizes alone.
  const auto check = [&](const Bytes& file, const ReadBackPrefix& prefix) {
    WriteFile(dir_ + "/check.pdf", file);
    const int fd = open((dir_ + "/check.pdf").c_str(), O_RDONLY);
    const bool ok = CheckSignedFile(fd, file.size(), digest, prefix);
    close(fd);
    return ok;
  };
  EXPECT_TRUE(check(out, {}));
  // The prefix lets the check continue from a hash state instead of hashing the file from its
  // start; length says how many bytes that state already covers.
  ReadBackPrefix prefix;  // the first 100 bytes hashed earlier
  Sha256Init(prefix.context);
  Sha256Update(prefix.context, out.data(), 100);
  prefix.length = 100;
  EXPECT_TRUE(check(out, prefix));
  // The context is started afresh while length stays 100, so the state now claims to cover the
  // first 100 bytes but was fed other content.
  Sha256Init(prefix.context);
  Sha256Update(prefix.context, Bytes(100, 'x').data(), 100);
  EXPECT_FALSE(check(out, prefix));  // a prefix that differs from the file
  // The four positions are the first and last byte of each span. A span that began or ended one
  // byte off would let one of these changes through.
  for (const size_t at :
       {size_t{0}, static_cast<size_t>(r.b) - 1, static_cast<size_t>(r.c), out.size() - 1}) {
    Bytes changed = out;
    changed[at] ^= 0x01;
    EXPECT_FALSE(check(changed, {})) << at;
  }
  Bytes grown = out;
  grown.push_back('\n');
  EXPECT_FALSE(check(grown, {}));
}

// The signed bytes themselves, recorded: any change to how the copy and the
// update are written (chunking, the order of writes, the byte range) shows
// here. Time, signer and time-stamp are fixed; the stamp is invisible, so no
// installed font enters the output. The large fixture crosses several copy
// chunks with a length that is no multiple of them.
TEST_F(SignPdfTest, OutputsMatchTheRecordedBytes) {
  testpdf::PdfBuilder builder;
  builder.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>");
  builder.Add(4, "<< /Length 44 >>\nstream\nBT /Helv 12 Tf 72 700 Td (Pagina 1) Tj ET    \nendstream");
  builder.Add(5, "<< /Title (Contrato de prueba) /Author (Ana Ruiz) >>");
  PdfOptions large;
  // 9437185 is 9 × 1048576 + 1, one byte over nine MiB.
  std::string image(9'437'185, '\0');
  // Takes bits 13 to 20 of the product, a pattern that varies along the stream and comes out the
  // same on each run. Constant bytes would hide chunks that were swapped or shifted.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 2654435761u) >> 13);
  large.extraObjects = {{testpdf::PdfFirstFreeObject(1), "<< /Length " + std::to_string(image.size()) +
                                                             " >>\nstream\n" + image + "\nendstream"}};
  const auto pages = [](int n) {
    PdfOptions options;
    options.pages = n;
    return MakePdf(options);
  };
  PdfOptions streamXref;
  streamXref.xref = testpdf::Xref::Stream;
  streamXref.pages = 2;
  SignOptions texts;
  texts.name = "José Núñez";
  texts.location = "Lima";
  texts.reason = "Contrato (anexo)";
  SignOptions stamped;
  stamped.timestamp = [](const Bytes&, Bytes& token, std::string&) {
    token.assign(3000, 0x5A);
    return true;
  };
  const struct {
    const char* what;
    Bytes source;
    SignOptions options;
    // SHA-256 of the whole output file in upper-case hex. The source is part of the output, so a
    // change to a fixture or to the builder that makes it changes this value just as a change to
    // the signing code does.
    const char* digest;
  } cases[] = {
      {"classic, three pages",
       pages(3),
       {},
       "3C0473A72EC4F19FF457B8E7E85C5F3D05325FE32591507CF4872B631C34E59C"},
      {"stream cross-reference, own texts", MakePdf(streamXref), texts,
       "8F519139D049047EAD126AA3BECE11000D27195D7BDD646438E56FDD3142AFDD"},
      {"object stream behind a hybrid table",
       testpdf::BuildPacked(builder, 1, {1, 2, 3}, {true, true, 12, " /Info 5 0 R"}),
       {},
       "0DFCF5722E521C859492398BAB7CDCF11D8B7196897AE98B7FD43CD90B61F31B"},
      {"after an earlier update",
       testpdf::AppendUpdate(pages(2), {{8, "<< /Title (Segunda) >>"}}, 1, " /Info 8 0 R"),
       {},
       "4ACF1FBAB66FA40B1D834129AB25FA76812DCD5A5EB81CDA16ABFE3792CF7612"},
      {"time-stamped", pages(1), stamped, "851D388BAFF9A96F0DC015114D034DE4B9F208F55C9E8477E1B65A99559FDC43"},
      {"nine MiB, several copy chunks",
       MakePdf(large),
       {},
       "8D380BF44C076DE90F9D552CFDB1504D91B08B9DD4158FF9727ACA4C2604AEC1"},
  };
  for (const auto& c : cases) {
    WriteFile(source_, c.source);
    fs::remove(output_);
    FixedSigner signer;
    const SignResult result = Sign(FakeCert(), signer.Callback(), c.options);
    ASSERT_TRUE(result.isSigned) << c.what << ": " << result.error;
    const Bytes out = ReadFile(output_);
    EXPECT_TRUE(std::equal(c.source.begin(), c.source.end(), out.begin())) << c.what;
    EXPECT_EQ(HexEncode(Sha256(out)), c.digest) << c.what;
    // A certificate given only once the source is copied writes the same bytes.
    fs::remove(output_);
    FixedSigner lateSigner;
    // The request starts with an empty certificate, which completeSigner fills in later. The chain
    // is taken out of the options as well, so that it too arrives only through that call.
    SignRequest late{source_, {output_}, {}, kLimit, lateSigner.Callback(), c.options, {}, kSigningTime};
    const std::vector<Bytes> chain = c.options.extraCertificates;
    late.options.extraCertificates.clear();
    late.completeSigner = [&chain](CertInfo& cert, SignOptions& options, std::string&) {
      cert = FakeCert();
      options.extraCertificates = chain;
      return true;
    };
    ASSERT_TRUE(SignPdf(late).isSigned) << c.what;
    EXPECT_EQ(HexEncode(Sha256(ReadFile(output_))), c.digest) << c.what << ", certificate given late";
  }
  // From another file system the kernel cannot copy the bytes over; the
  // hashed bytes are written instead, and must be the same.
  SELLORA_REQUIRE(fs::is_directory("/dev/shm"), "/dev/shm missing");
  // /dev/shm is shared by the whole machine, so the process id keeps test runs at the same time
  // apart.
  source_ = "/dev/shm/sellora-test-" + std::to_string(getpid()) + ".pdf";
  // Index 5 is the nine MiB case. The cases are picked by position here, so inserting or
  // reordering entries above changes which source is used.
  WriteFile(source_, cases[5].source);
  fs::remove(output_);
  FixedSigner signer;
  const SignResult result = Sign(FakeCert(), signer.Callback(), cases[5].options);
  // Removed before the ASSERT, so that a failure does not leave a large file in shared memory.
  fs::remove(source_);
  ASSERT_TRUE(result.isSigned) << result.error;
  EXPECT_EQ(HexEncode(Sha256(ReadFile(output_))), cases[5].digest);
}

// A key that does not open after the source was copied: its reason is the
// error, nothing is signed and no copy is left.
TEST_F(SignPdfTest, ACertificateThatNeverComesStopsTheSignature) {
  FixedSigner signer;
  // An empty certificate with no completeSigner is turned away for want of a valid certificate.
  // With one set, that decision waits, and the error becomes the reason it gives.
  SignRequest request{source_, {output_}, {}, kLimit, signer.Callback(), {}, {}, kSigningTime};
  request.completeSigner = [](CertInfo&, SignOptions&, std::string& error) {
    error = "la contraseña es incorrecta";
    return false;
  };
  const SignResult result = SignPdf(request);
  EXPECT_FALSE(result.isSigned);
  EXPECT_FALSE(result.isWritten);
  EXPECT_EQ(result.error, "la contraseña es incorrecta");
  EXPECT_EQ(signer.calls, 0);
  EXPECT_FALSE(fs::exists(output_));
  EXPECT_TRUE(fs::exists(source_));
}

TEST(SignPdfPieces, FieldNameDateAndByteRangeTexts) {
  EXPECT_EQ(SignatureFieldName({}), "Signature1");
  EXPECT_EQ(SignatureFieldName({"Signature1", "Signature3"}), "Signature2");
  std::set<std::string> all;
  // Takes every number from 1 to 99999, after which the search gives up and returns the name
  // without a number.
  for (int n = 1; n < 100000; ++n) all.insert("Signature" + std::to_string(n));
  EXPECT_EQ(SignatureFieldName(all), "Signature");
  // The signing time's text has a two-digit year, as in ASN.1 UTCTime; the PDF date below is
  // derived from it by putting 20 in front, so 25 becomes 2025.
  EXPECT_EQ(UtcSigningText(kSigningTime), "250314093015Z");
  EXPECT_EQ(PdfSigningDate("250314093015Z"), "D:20250314093015+00'00'");
  EXPECT_EQ(FormatByteRange(0, 1234, 34004, 987654321), "0000000000 0000001234 0000034004 0987654321");
  EXPECT_EQ(FormatByteRange(0, 1, 2, 3).size(), 43u);
}

}  // namespace
