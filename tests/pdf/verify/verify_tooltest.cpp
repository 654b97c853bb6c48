// SPDX-License-Identifier: GPL-3.0-or-later
// Verification against independent tools and real keys made by openssl:
// files signed by Sellora, podofosign, pdfsig and mutool agree with pdfsig
// and mutool on integrity and coverage; every kind of tampering gets its
// verdict; the command line's JSON and exit statuses; a document certified
// by a real certification signature and then signed by Sellora.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "crypto/hex.h"
#include "crypto/x509.h"
#include "pdf/sign/cms.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/sign/sign_pdf.h"
#include "pdf/verify/cms_reader.h"
#include "pdf/verify/verify_pdf.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/shell_run.h"
#include "tests/support/time_zone.h"

namespace {

using testpdf::AsBytes;
using testpdf::AsText;
using testpdf::ReadFile;
using testpdf::WriteFile;

// Paths are put between single quotes for the shell, which takes everything up to the next single
// quote literally; a path passed here must therefore hold none itself.
std::string Q(const std::string& path) { return "'" + path + "'"; }

constexpr int64_t kDay = 86400;

// A CA, a signer it issued (30 days), and a self-signed stranger with a
// PKCS#12 file and an NSS database for the other programs.
struct Keys {
  // The paths below lie in this one temporary directory, which also holds the password file pw
  // that the command line's signing test reads.
  std::string dir;
  std::string caCert, signerKey, signerCert, otherKey, otherCert, otherP12, nssDir;
  std::string expiredKey, expiredCert;
  CertInfo signer, other;
  std::string nssNick = "Otra Persona";
};

// The static local runs the lambda once per process, on first use, and every later call gets the
// same keys. Inside it the checks are EXPECT, because ASSERT returns without a value and so cannot
// stand in a function that returns one; a failed setup is reported and the keys are handed out all
// the same.
const Keys& TestKeys() {
  static const Keys keys = [] {
    Keys k;
    k.dir = testpdf::TempDir();
    const std::string d = k.dir + "/";
    k.caCert = d + "ca.pem";
    k.signerKey = d + "signer.key";
    k.signerCert = d + "signer.pem";
    k.otherKey = d + "other.key";
    k.otherCert = d + "other.pem";
    k.otherP12 = d + "other.p12";
    k.nssDir = d + "nss";
    k.expiredKey = d + "expired.key";
    k.expiredCert = d + "expired.pem";
    // The parentheses make a subshell, so neither the change of directory nor set -e reaches
    // beyond it, and a failing openssl command ends it with the non-zero status checked below. The
    // order matters: signer.pem and expired.pem need the CA's key and the ext file, and the NSS
    // database imports the PKCS#12 file.
    const std::string script =
        "(cd " + Q(k.dir) +
        " && set -e\n"
        "openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -keyout ca.key -out ca.pem "
        "-subj '/CN=Autoridad de Pruebas/O=Pruebas' -addext basicConstraints=critical,CA:TRUE "
        "-addext keyUsage=critical,keyCertSign,cRLSign\n"
        "openssl req -newkey rsa:2048 -nodes -utf8 -keyout signer.key -out signer.csr "
        "-subj '/CN=Ana Pérez/O=Pruebas'\n"
        "printf 'basicConstraints=CA:FALSE\\nkeyUsage=critical,digitalSignature,nonRepudiation\\n' > ext\n"
        "openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 "
        "-extfile ext -out signer.pem\n"
        "openssl x509 -in signer.pem -outform DER -out signer.der\n"
        // Expired since yesterday: Sellora refuses to sign with it, podofosign does not.
        "openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr -subj '/CN=Caducado'\n"
        "openssl x509 -req -in expired.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days -1 "
        "-extfile ext -out expired.pem\n"
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout other.key -out other.pem "
        "-subj '/CN=Otra Persona'\n"
        "openssl x509 -in other.pem -outform DER -out other.der\n"
        "echo clave > pw\n"
        "openssl pkcs12 -export -inkey other.key -in other.pem -name 'Otra Persona' -out other.p12 "
        "-passout file:pw\n"
        "mkdir nss && certutil -N -d sql:nss --empty-password\n"
        "pk12util -i other.p12 -d sql:nss -w pw >/dev/null)";
    const ShellRun run = RunShell(script);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ParseCertificate(ReadFile(d + "signer.der"), k.signer));
    EXPECT_TRUE(ParseCertificate(ReadFile(d + "other.der"), k.other));
    return k;
  }();
  return keys;
}

// The callback owns a copy of the key path, since it is called after this function has returned.
// Each call works in a fresh directory, so no call reads the signature of another. The key signs
// the message's SHA-256 digest; when openssl fails, its output goes to text and the result is
// empty.
SignCallback OpensslSigner(const std::string& key) {
  return [key](const Bytes& data, std::string& text) {
    const std::string dir = testpdf::TempDir();
    WriteFile(dir + "/msg", data);
    const ShellRun run =
        RunShell("openssl dgst -sha256 -sign " + Q(key) + " -out " + Q(dir + "/sig") + " " + Q(dir + "/msg"));
    if (run.status != 0) {
      text = run.output;
      return Bytes{};
    }
    return ReadFile(dir + "/sig");
  };
}

// The signatures as pdfsig and mutool see them, in their order.
struct ToolView {
  bool integrityOk;
  // True when the signature's ranges reach the end of the file as it is now; an update appended
  // afterwards makes it false.
  bool total;
};

// Each block runs from one marker to just before the next, the last one to the end of the output.
// What precedes the first marker is dropped, and output without a marker gives an empty list, so a
// tool that failed shows up as a wrong count of signatures.
std::vector<ToolView> SplitSignatures(const std::string& output, const std::string& marker,
                                      const std::function<ToolView(const std::string&)>& read) {
  std::vector<ToolView> views;
  for (size_t at = output.find(marker); at != std::string::npos;) {
    // The search resumes past the current marker; from its start it would find the same one again
    // and never end.
    const size_t next = output.find(marker, at + marker.size());
    views.push_back(read(output.substr(at, next == std::string::npos ? std::string::npos : next - at)));
    at = next;
  }
  return views;
}

std::vector<ToolView> Pdfsig(const std::string& path) {
  return SplitSignatures(RunShell("pdfsig " + Q(path)).output, "Signature #", [](const std::string& block) {
    return ToolView{block.find("Signature is Valid.") != std::string::npos,
                    block.find("Total document signed") != std::string::npos};
  });
}

std::vector<ToolView> Mutool(const std::string& path) {
  return SplitSignatures(RunShell("mutool sign -v " + Q(path)).output, "Verifying signature",
                         [](const std::string& block) {
                           // For a signature with nothing after it mutool says the document is
                           // unchanged since signing, which is read here as both integrity and
                           // coverage; the phrase about a valid signature is read as integrity
                           // alone.
                           const bool unchanged = block.find("unchanged since signing") != std::string::npos;
                           return ToolView{unchanged || block.find("signature is valid") != std::string::npos,
                                           block.find("unchanged since signing") != std::string::npos};
                         });
}

// The store holds just the certificates named: with an empty list even a signature by the
// CA-issued key is expected to be Untrusted.
TrustStore StoreOf(const std::vector<std::string>& paths) { return LoadTrustStore(paths, false); }

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

class VerifyTool : public ::testing::Test {
 protected:
  // A directory of its own lets each test reuse plain names such as once.pdf without meeting the
  // files of another.
  void SetUp() override { dir_ = testpdf::TempDir(); }

  std::string Source(testpdf::Xref xref = testpdf::Xref::Classic, int pages = 1,
                     const std::string& name = "source.pdf") {
    testpdf::PdfOptions options;
    options.pages = pages;
    options.xref = xref;
    const std::string path = dir_ + "/" + name;
    WriteFile(path, MakePdf(options));
    return path;
  }

  // A page with /Info and an XMP stream, which later signers may rewrite.
  std::string WithMetadata() {
    testpdf::PdfOptions options;
    const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    options.catalogExtra = " /Metadata 21 0 R";
    options.trailerExtra = " /Info 20 0 R";
    options.extraObjects = {{20, "<< /Title (Contrato) /ModDate (D:20260101000000Z) >>"},
                            {21, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) +
                                     " >>\nstream\n" + xmp + "\nendstream"}};
    const std::string path = dir_ + "/metadata.pdf";
    WriteFile(path, MakePdf(options));
    return path;
  }

  // Signs with the CA-issued key, now.
  std::string Sign(const std::string& source, const std::string& name, const std::string& password = "") {
    const std::string output = dir_ + "/" + name;
    // The certificate becomes valid at the moment it is generated. Were the time taken first, on
    // the very first call it could fall seconds before that moment, and the signature would be
    // made outside the certificate's validity.
    const Keys& keys = TestKeys();  // made before the time of signing is taken
    SignRequest request{source,
                        {output},
                        keys.signer,
                        8192,
                        OpensslSigner(TestKeys().signerKey),
                        SignOptions{},
                        {StampMode::FirstPage, ""},
                        static_cast<std::time_t>(Now())};
    request.documentPassword = password;
    const SignResult result = SignPdf(request);
    EXPECT_TRUE(result.isSigned) << result.error;
    return output;
  }

  // Signs with the self-signed stranger's key or, on request, with the key whose CA-issued
  // certificate has expired. In the first case the verifier needs other.pem as an anchor; in the
  // second the CA is enough for the chain and the date is what remains to be judged.
  std::string Podofo(const std::string& source, const std::string& name, bool expired = false) {
    const std::string output = dir_ + "/" + name;
    const Keys& k = TestKeys();
    const ShellRun run = RunShell("podofosign -in " + Q(source) + " -out " + Q(output) + " -cert " +
                                  Q(expired ? k.expiredCert : k.otherCert) + " -pkey " +
                                  Q(expired ? k.expiredKey : k.otherKey));
    EXPECT_EQ(run.status, 0) << run.output;
    return output;
  }

  std::string PdfsigSigned(const std::string& source, const std::string& name) {
    const std::string output = dir_ + "/" + name;
    const ShellRun run = RunShell("pdfsig -add-signature -nssdir sql:" + Q(TestKeys().nssDir) + " -nick " +
                                  Q(TestKeys().nssNick) + " " + Q(source) + " " + Q(output));
    // Success is judged by a non-empty output file, not by pdfsig's exit status, and the tool's
    // output is printed when there is none.
    EXPECT_EQ(RunShell("test -s " + Q(output)).status, 0) << run.output;
    return output;
  }

  // A document with one empty signature field (object 21), signed by mutool.
  std::string MutoolSigned(const std::string& name) {
    // mutool fills an existing field and is told its object number, 21, on the command line; the
    // form's /Fields and the page's /Annots both name that object. The empty rectangle keeps the
    // widget invisible.
    testpdf::PdfOptions options;
    options.catalogExtra = " /AcroForm 20 0 R";
    options.pageExtra = " /Annots [21 0 R]";
    options.extraObjects = {
        {20, "<< /Fields [21 0 R] /SigFlags 3 >>"},
        {21, "<< /FT /Sig /T (Firma1) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 4 0 R /F 132 >>"}};
    const std::string source = dir_ + "/field.pdf";
    WriteFile(source, MakePdf(options));
    const std::string output = dir_ + "/" + name;
    const ShellRun run = RunShell("mutool sign -s " + Q(TestKeys().otherP12) + " -P clave -o " + Q(output) +
                                  " " + Q(source) + " 21");
    EXPECT_EQ(run.status, 0) << run.output;
    return output;
  }

  std::string dir_;
};

// --- Agreement ---------------------------------------------------------------

TEST_F(VerifyTool, IntegrityAndCoverageAgreeWithPdfsigAndMutool) {
  struct Case {
    std::string name;
    // The file is made when the row is reached, not when the table is built, so a failure in
    // making it is reported under that row's name.
    std::function<std::string()> make;
    size_t signatures;
  };
  const std::vector<Case> cases = {
      {"sellora", [&] { return Sign(Source(), "sellora.pdf"); }, 1},
      {"sellora over an xref stream", [&] { return Sign(Source(testpdf::Xref::Stream), "xs.pdf"); }, 1},
      {"sellora twice", [&] { return Sign(Sign(Source(), "once.pdf"), "twice.pdf"); }, 2},
      {"podofosign (SHA-512)", [&] { return Podofo(Source(), "podofo.pdf"); }, 1},
      {"podofosign then sellora", [&] { return Sign(Podofo(Source(), "p1.pdf"), "p2.pdf"); }, 2},
      {"pdfsig (BER from NSS)", [&] { return PdfsigSigned(Source(), "nss.pdf"); }, 1},
      {"mutool (SHA-1)", [&] { return MutoolSigned("mutool.pdf"); }, 1},
      {"mutool then sellora", [&] { return Sign(MutoolSigned("m1.pdf"), "m2.pdf"); }, 2},
      // Later signatures by peers: pdfsig writes the page anew (other
      // spacing, its own font in the form's resources); podofosign rewrites
      // /Info. Neither alters the first signature.
      {"sellora then pdfsig", [&] { return PdfsigSigned(Sign(WithMetadata(), "s1.pdf"), "s2.pdf"); }, 2},
      {"sellora then podofosign", [&] { return Podofo(Sign(WithMetadata(), "p3.pdf"), "p4.pdf"); }, 2},
      {"one byte changed",
       [&] {
         Bytes bytes = ReadFile(Sign(Source(), "good.pdf"));
         bytes[bytes.size() / 3 == 0 ? 0 : 200] ^= 0x01;
         WriteFile(dir_ + "/changed.pdf", bytes);
         return dir_ + "/changed.pdf";
       },
       1},
      // Both ranges hold the first revision: each signature breaks.
      {"twice, one byte of the first revision changed",
       [&] {
         Bytes bytes = ReadFile(Sign(Sign(Source(), "first.pdf"), "second.pdf"));
         // Flipping one bit changes the digest but not the length, so the cross-reference offsets
         // and the byte ranges still point where they did and just the content differs.
         bytes[200] ^= 0x01;
         WriteFile(dir_ + "/changed-twice.pdf", bytes);
         return dir_ + "/changed-twice.pdf";
       },
       2},
  };
  // Both anchors are needed because the peers sign with the self-signed certificate; without it
  // their signatures would come out Untrusted and fail the last check of the loop.
  const TrustStore store = StoreOf({TestKeys().caCert, TestKeys().otherCert});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make();
    const FileReport ours = VerifyPdfFile(path, store, Now());
    ASSERT_TRUE(ours.readable) << ours.error;
    ASSERT_EQ(ours.signatures.size(), c.signatures);
    const std::vector<ToolView> pdfsig = Pdfsig(path), mutool = Mutool(path);
    ASSERT_EQ(pdfsig.size(), c.signatures);
    ASSERT_EQ(mutool.size(), c.signatures);
    for (size_t i = 0; i < c.signatures; ++i) {
      const SignatureReport& s = ours.signatures[i];
      // Broken and Unverifiable are the two verdicts taken as denying integrity. Untrusted, for
      // instance, would pass this line, which is why an intact signature must also be exactly
      // Valid below.
      const bool integrityOk = s.verdict != Verdict::Broken && s.verdict != Verdict::Unverifiable;
      EXPECT_EQ(integrityOk, pdfsig[i].integrityOk) << i << ": " << s.verdictReason;
      EXPECT_EQ(integrityOk, mutool[i].integrityOk) << i << ": " << s.verdictReason;
      EXPECT_EQ(s.coversWholeFile, pdfsig[i].total) << i;
      // mutool speaks of edits only for signatures whose digest holds.
      if (integrityOk) {
        EXPECT_EQ(s.coversWholeFile, mutool[i].total) << i;
      }
      if (integrityOk) {
        EXPECT_EQ(s.verdict, Verdict::Valid) << i << ": " << s.verdictReason;
      }
    }
  }
}

// Documents signed twice whose offsets count from a header after other
// bytes, or that are protected: both signatures hold, the first covers its
// revision and the second the whole file, as pdfsig says.
TEST_F(VerifyTool, BytesBeforeTheHeaderAndProtectedDocumentsVerifyAsSigned) {
  // These 33 bytes stand before the %PDF header, so an object that the cross-reference table puts
  // at offset 15 lies at byte 48. The signer and the verifier have to add the same shift when they
  // follow offsets.
  Bytes shifted = testpdf::AsBytes("Content-Type: application/pdf\r\n\r\n");
  const Bytes plain = ReadFile(Source());
  shifted.insert(shifted.end(), plain.begin(), plain.end());
  WriteFile(dir_ + "/shifted.pdf", shifted);
  const std::string protectedPath = dir_ + "/protegido.pdf";
  ASSERT_EQ(
      RunShell("qpdf --encrypt usuario propietario 256 -- " + Q(Source()) + " " + Q(protectedPath)).status,
      0);
  const struct {
    std::string source, password;
  } cases[] = {{dir_ + "/shifted.pdf", ""}, {protectedPath, "usuario"}};
  const TrustStore store = StoreOf({TestKeys().caCert});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string name = std::to_string(++n);
    const std::string twice =
        Sign(Sign(c.source, name + "-once.pdf", c.password), name + "-twice.pdf", c.password);
    const FileReport report = VerifyPdfFile(twice, store, Now(), c.password);
    ASSERT_TRUE(report.readable) << report.error;
    ASSERT_EQ(report.signatures.size(), 2u);
    for (const SignatureReport& s : report.signatures)
      EXPECT_EQ(s.verdict, Verdict::Valid) << s.verdictReason;
    EXPECT_FALSE(report.signatures[0].coversWholeFile);
    EXPECT_TRUE(report.signatures[1].coversWholeFile);
    EXPECT_EQ(report.signatures[1].reason, "Firma de documento");
    if (!c.password.empty()) {
      // Without the password the protected file must be refused whole, not reported as a readable
      // file with no signatures.
      EXPECT_FALSE(VerifyPdfFile(twice, store, Now()).readable);
    }
  }
}

// --- Tampering ---------------------------------------------------------------

// Offsets of the last /ByteRange's numbers, which Sellora writes in ten digits.
struct RangeText {
  size_t at[4];
  int64_t value[4];
};

RangeText LastByteRange(const std::string& text) {
  RangeText r{};
  // The last /ByteRange in the file belongs to the latest signature, because updates are appended.
  // The search then stops at its opening bracket, and the 1 steps past it.
  size_t pos = text.find('[', text.rfind("/ByteRange")) + 1;
  for (int i = 0; i < 4; ++i) {
    pos = SkipSpace(text, pos);
    r.at[i] = pos;
    EXPECT_TRUE(ScanInteger(text, pos, r.value[i]));
  }
  return r;
}

// Ten characters replace ten, so nothing after the number moves and the other offsets stay true.
// The value must not be negative or need more than ten digits.
void SetRangeNumber(std::string& text, const RangeText& r, int i, int64_t value) {
  text.replace(r.at[i], 10, FormatPadded(static_cast<uint64_t>(value), 10));
}

// The first page's dictionary and its number, as the signed file has them.
std::pair<int64_t, std::string> FirstPage(const std::string& path) {
  SourcePdf pdf;
  std::string error, body;
  EXPECT_TRUE(LoadSourcePdf(path, pdf, error)) << error;
  // The body comes without its outer << and >>, so whoever writes the page back has to add them.
  EXPECT_TRUE(ReadObjectDict(pdf, pdf.pages.at(0), body));
  return {pdf.pages.at(0), body};
}

TEST_F(VerifyTool, EachTamperingGetsItsVerdict) {
  const std::string good = Sign(Source(testpdf::Xref::Classic, 2), "good.pdf");
  // One page more gives the second document different bytes and thus another digest, while the
  // same key and the same reserved space keep its signature interchangeable in size.
  const std::string other = Sign(Source(testpdf::Xref::Classic, 3, "other-source.pdf"), "other.pdf");
  const std::string text = AsText(ReadFile(good));
  const RangeText range = LastByteRange(text);
  SourcePdf loaded;
  std::string error;
  ASSERT_TRUE(LoadSourcePdf(good, loaded, error)) << error;
  // Named, not bound: clang 14 does not capture structured bindings.
  const std::pair<int64_t, std::string> firstPage = FirstPage(good);
  const int64_t pageNumber = firstPage.first;
  const std::string& pageBody = firstPage.second;
  const int64_t fresh = loaded.maxObject + 1;

  struct Case {
    std::string name;
    std::function<std::string()> make;
    std::vector<Verdict> verdicts;
    std::string reasonPart;  // in the last signature's reason or later changes
  };
  auto save = [&](const std::string& name, const std::string& bytes) {
    WriteFile(dir_ + "/" + name, AsBytes(bytes));
    return dir_ + "/" + name;
  };
  const std::vector<Case> cases = {
      {"untouched", [&] { return good; }, {Verdict::Valid}, "integridad es correcta"},
      {"one byte inside the range",
       [&] {
         std::string t = text;
         t[t.find("endobj") - 2] ^= 0x20;
         return save("byte.pdf", t);
       },
       {Verdict::Broken},
       "no coincide"},
      {"range widened over the signature",
       [&] {
         std::string t = text;
         // The second number is the length of the first range; ten more makes it run over the
         // start of the signature's own hex digits. Starting at 1 in the next row leaves the first
         // byte of the file unsigned. The expected reasons name the shape of the range, not the
         // digest.
         SetRangeNumber(t, range, 1, range.value[1] + 10);
         return save("wide.pdf", t);
       },
       {Verdict::Broken},
       "/Contents"},
      {"range shifted off byte 0",
       [&] {
         std::string t = text;
         SetRangeNumber(t, range, 0, 1);
         return save("shift.pdf", t);
       },
       {Verdict::Broken},
       "byte 0"},
      {"page content replaced later",
       [&] {
         // The update reuses the number of the page's content stream, so a reader that follows the
         // newest cross-reference shows the new text. The signed bytes are untouched and their
         // digest still holds; only comparing the objects of the two revisions reveals the change,
         // hence Altered and not Broken.
         int64_t contents = 0;
         EXPECT_TRUE(GetReference(pageBody, "Contents", contents));
         const std::string stream = "BT /F1 30 Tf 72 700 Td (Pague a otra cuenta) Tj ET";
         return save("content.pdf",
                     AsText(testpdf::AppendUpdate(ReadFile(good),
                                                  {{contents, "<< /Length " + std::to_string(stream.size()) +
                                                                  " >>\nstream\n" + stream + "\nendstream"}},
                                                  loaded.rootObject)));
       },
       {Verdict::Altered},
       "contenido modificado"},
      {"annotation added later",
       [&] {
         std::string page = pageBody;
         // The searched text is nine characters long, so the reference goes in right after the
         // bracket, ahead of those already listed; if the page has no such array, one is added.
         const size_t annots = page.find("/Annots [");
         if (annots == std::string::npos) {
           page += " /Annots [" + std::to_string(fresh) + " 0 R]";
         } else {
           page.insert(annots + 9, std::to_string(fresh) + " 0 R ");
         }
         return save("annot.pdf",
                     AsText(testpdf::AppendUpdate(ReadFile(good),
                                                  {{fresh,
                                                    "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] "
                                                    "/Contents (Revisado) >>"},
                                                   {pageNumber, "<<" + page + ">>"}},
                                                  loaded.rootObject)));
       },
       {Verdict::VisibleChanges},
       "anotación añadida"},
      {"second signature added",
       [&] { return Sign(good, "second.pdf"); },
       {Verdict::Valid, Verdict::Valid},
       "integridad es correcta"},
      {"CMS of another document",
       [&] {
         const std::string o = AsText(ReadFile(other));
         const RangeText ro = LastByteRange(o);
         // The hex digits can be exchanged in place only if both gaps have the same width;
         // otherwise everything after them would move and the row would fail for another reason
         // than the one it is about.
         EXPECT_EQ(ro.value[2] - ro.value[1], range.value[2] - range.value[1]);
         std::string t = text;
         t.replace(
             static_cast<size_t>(range.value[1]), static_cast<size_t>(range.value[2] - range.value[1]),
             o.substr(static_cast<size_t>(ro.value[1]), static_cast<size_t>(ro.value[2] - ro.value[1])));
         return save("swapped-cms.pdf", t);
       },
       {Verdict::Broken},
       "no coincide"},
      {"certificate swapped",
       [&] {
         // The first range ends at the opening bracket and the second begins just after the
         // closing one, so the digits start at b + 1 and number c - b - 2: with b = 100 and c =
         // 200 there are 98.
         const size_t b = static_cast<size_t>(range.value[1]), c = static_cast<size_t>(range.value[2]);
         const Bytes contents = HexDecode(text.substr(b + 1, c - b - 2));
         SignedDataInfo cms;
         std::string why;
         EXPECT_TRUE(ReadSignedData(contents.data(), contents.size(), cms, why)) << why;
         SignerIdentity identity;
         // The new CMS keeps the signed attributes and the signature value and changes just the
         // certificate and the identity that names it, so the digest still matches the file and
         // the failure has to come from the certificate.
         EXPECT_TRUE(ExtractSignerIdentity(TestKeys().other.der, identity));
         std::string hex =
             HexEncode(BuildSignedData(TestKeys().other.der, identity, cms.signedAttributes, cms.signature));
         // Zeros fill the gap to its full width, so the file keeps its length and its offsets; the
         // verifier ignores them after the end of the CMS.
         hex.resize(c - b - 2, '0');
         std::string t = text;
         t.replace(b + 1, hex.size(), hex);
         return save("swapped-cert.pdf", t);
       },
       {Verdict::Broken},
       "no corresponde"},
      {"certificate expired when signed",
       [&] { return Podofo(Source(), "late.pdf", true); },
       {Verdict::Untrusted},
       "no era válido en la fecha de firma"},
  };
  // The CA alone is an anchor. The expired certificate was issued by it too, so that row is
  // Untrusted for its date and not for its chain.
  const TrustStore store = StoreOf({TestKeys().caCert});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileReport report = VerifyPdfFile(c.make(), store, Now());
    ASSERT_TRUE(report.readable) << report.error;
    ASSERT_EQ(report.signatures.size(), c.verdicts.size());
    for (size_t i = 0; i < c.verdicts.size(); ++i)
      EXPECT_EQ(report.signatures[i].verdict, c.verdicts[i])
          << i << ": " << report.signatures[i].verdictReason;
    // The text searched is the first signature's reason followed by its later changes, since what
    // happened to the document may be told in either.
    std::string said = report.signatures.front().verdictReason;
    for (const std::string& change : report.signatures.front().laterChanges) said += " " + change;
    EXPECT_NE(said.find(c.reasonPart), std::string::npos) << said;
  }
}

TEST_F(VerifyTool, TrustComesFromTheAnchorsGiven) {
  const std::string signed_ = Sign(Source(), "signed.pdf");
  const FileReport none = VerifyPdfFile(signed_, StoreOf({}), Now());
  ASSERT_EQ(none.signatures.size(), 1u);
  EXPECT_EQ(none.signatures[0].verdict, Verdict::Untrusted);
  EXPECT_NE(none.signatures[0].verdictReason.find("Autoridad de Pruebas"), std::string::npos)
      << none.signatures[0].verdictReason;
  // The signer's own certificate is not an anchor for a certificate a CA issued... but
  // the CA is, and the chain is checked with its key.
  const FileReport withCa = VerifyPdfFile(signed_, StoreOf({TestKeys().caCert}), Now());
  EXPECT_EQ(withCa.signatures[0].verdict, Verdict::Valid) << withCa.signatures[0].verdictReason;
  EXPECT_EQ(withCa.signatures[0].chain, (std::vector<std::string>{"Ana Pérez", "Autoridad de Pruebas"}));
  // A stranger's certificate with the CA's name does not verify the chain.
  const FileReport stranger = VerifyPdfFile(signed_, StoreOf({TestKeys().otherCert}), Now());
  EXPECT_EQ(stranger.signatures[0].verdict, Verdict::Untrusted);
  // Expired today but valid when signed: still valid, and said so.
  const FileReport later = VerifyPdfFile(signed_, StoreOf({TestKeys().caCert}), Now() + 60 * kDay);
  EXPECT_EQ(later.signatures[0].verdict, Verdict::Valid);
  EXPECT_FALSE(later.signatures[0].validNow);
  EXPECT_NE(SignatureText(later.signatures[0]).find("no válido hoy"), std::string::npos);
}

// Content appended to a signed file with a broken startxref: viewers rebuild
// the file and show the new content, the verifier cannot read it; the window's
// bar must then say, in red, that the signatures cannot be checked and why.
TEST_F(VerifyTool, ASignedFileThatCannotBeReadShowsTheBarInItsErrorState) {
  const std::string once = Sign(Source(), "once.pdf");
  std::string text = AsText(ReadFile(once));
  // The startxref points far beyond the end of the file, so the cross-reference chain cannot be
  // entered at all, though the signature's bytes are still there to be noticed.
  text += "9 0 obj\n<< /Type /Page >>\nendobj\nstartxref\n123456789\n%%EOF\n";
  WriteFile(dir_ + "/appended.pdf", AsBytes(text));
  const FileReport report = VerifyPdfFile(dir_ + "/appended.pdf", StoreOf({TestKeys().caCert}), Now());
  ASSERT_FALSE(report.readable);
  // This flag is what separates the two unreadable files of this test: it turns the error into a
  // red bar here, and without it the second file gets no bar.
  EXPECT_TRUE(report.looksSigned);
  const BarState bar = SignatureBar(report);
  EXPECT_EQ(bar.level, BarLevel::Bad);
  EXPECT_EQ(bar.text, "El documento tiene firmas que no se pueden comprobar: " + report.error);
  EXPECT_FALSE(report.error.empty());
  // An unreadable file with no signature in it gets no bar.
  WriteFile(dir_ + "/roto.pdf", AsBytes(std::string("%PDF-1.4\nbasura\n")));
  EXPECT_EQ(SignatureBar(VerifyPdfFile(dir_ + "/roto.pdf", StoreOf({}), Now())).level, BarLevel::None);
}

// A copy cut part-way (a download stopped, a full disk) loses the updates
// after the cut; the report says so instead of speaking only of what is left.
TEST_F(VerifyTool, ACutFileSaysItWasCutShort) {
  const std::string once = Sign(Source(), "once.pdf");
  const std::string twice = Sign(once, "twice.pdf");
  const Bytes first = ReadFile(once), both = ReadFile(twice);
  // Made with the same options as the file signed first, so its size is where the first
  // signature's update begins.
  const std::string source = AsText(ReadFile(Source(testpdf::Xref::Classic, 1, "cut-source.pdf")));
  struct Case {
    const char* name;
    std::string bytes;
    bool readable, cut;
    size_t signatures;
  };
  // Signing appends, so the twice-signed file begins with the bytes of the once-signed one.
  // Cutting halfway through the second update leaves the first signature whole; 300 bytes into the
  // first update leaves a readable source with no signature; half the source leaves nothing to
  // read. With sizes of 20000 and 40000 bytes, the first cut falls at 30000.
  const Case cases[] = {
      {"inside the second signature's update",
       AsText(both).substr(0, first.size() + (both.size() - first.size()) / 2), true, true, 1},
      {"inside the first signature's update", AsText(first).substr(0, source.size() + 300), true, true, 0},
      {"before any end", AsText(first).substr(0, source.size() / 2), false, false, 0},
      {"whole, with garbage after the end", AsText(both) + "\nbasura sin objetos\n", true, false, 2},
      // A last update that only lacks its mark, a habit readers accept.
      {"an update without its %%EOF",
       [&] {
         const std::string t = AsText(
             testpdf::AppendUpdate(both, {{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}}, 1));
         // The update ends in %%EOF and a line feed, six characters, and dropping them must not
         // count as a cut: both signatures stay and the file is not reported as cut short.
         return t.substr(0, t.size() - 6);
       }(),
       true, false, 2},
  };
  const TrustStore store = StoreOf({TestKeys().caCert});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir_ + "/cut.pdf", AsBytes(c.bytes));
    const FileReport report = VerifyPdfFile(dir_ + "/cut.pdf", store, Now());
    EXPECT_EQ(report.readable, c.readable) << report.error;
    EXPECT_EQ(report.cutShort, c.cut);
    EXPECT_EQ(report.signatures.size(), c.signatures);
    // A cut file is never wholly valid, even when the one signature left in it holds by itself,
    // because what came after the cut is unknown.
    EXPECT_EQ(AllValid(report), !c.cut && c.readable) << SummaryLine(report);
    const std::string summary = SummaryLine(report);
    // The summary speaks of a cut for the unreadable row too, though its cutShort flag is false.
    EXPECT_EQ(summary.find("cortado") != std::string::npos, c.cut || !c.readable) << summary;
    for (const SignatureReport& s : report.signatures)
      EXPECT_EQ(s.verdict, Verdict::Valid) << s.verdictReason;
    if (c.cut) {
      EXPECT_NE(SignatureBar(report).text.find("cortado"), std::string::npos) << SignatureBar(report).text;
      EXPECT_NE(SignatureBar(report).level, BarLevel::Good);
    }
  }
}

// --- The command line ---------------------------------------------------------

std::string Cli() { return std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli"; }

// One signature's moment reads alike on its stamp, in the window's bar and
// list of signatures (the list shows SignatureText's lines), and in
// verificar's text: local time with its offset, in one shape.
TEST_F(VerifyTool, TheStampTheBarTheListAndVerificarShowOneMomentAlike) {
  const ZoneGuard zone(kMadridZone);
  const std::string signed_ = Sign(Source(), "signed.pdf");
  // Flattening turns the stamp's appearance into page content, from which pdftotext can then take
  // the date as it is drawn.
  const ShellRun flat =
      RunShell("qpdf --flatten-annotations=all " + Q(signed_) + " " + Q(dir_ + "/flat.pdf") +
               " && pdftotext -enc UTF-8 " + Q(dir_ + "/flat.pdf") + " -");
  ASSERT_EQ(flat.status, 0) << flat.output;
  std::smatch found;
  // Either offset is accepted, as the file is signed at the current time and Madrid is at +01:00
  // in winter and +02:00 in summer.
  ASSERT_TRUE(std::regex_search(flat.output, found,
                                std::regex("Fecha: ([0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                           "UTC\\+0[12]:00)")))
      << flat.output;
  const std::string moment = found[1];

  const FileReport report = VerifyPdfFile(signed_, StoreOf({TestKeys().caCert}), Now());
  ASSERT_EQ(report.signatures.size(), 1u);
  const std::string bar = SignatureBar(report).text;
  EXPECT_NE(bar.find(" el " + moment + " "), std::string::npos) << bar << " / " << moment;
  const std::string list = SignatureText(report.signatures[0]);
  EXPECT_NE(list.find("\n  Fecha: " + moment + "\n"), std::string::npos) << list << " / " << moment;

  // The zone is passed in the command itself, and no trust anchor is given, so only the text is
  // compared and the exit status is left aside.
  const ShellRun text = RunShell("TZ=" + Q(kMadridZone) + " " + Cli() + " verificar " + Q(signed_));
  EXPECT_NE(text.output.find("\n  Fecha: " + moment + "\n"), std::string::npos) << text.output;
  // The machine's output keeps ISO 8601 in UTC.
  const ShellRun json = RunShell("TZ=" + Q(kMadridZone) + " " + Cli() + " verificar --json " + Q(signed_));
  EXPECT_TRUE(std::regex_search(json.output, std::regex("\"fecha_utc\": \"[0-9-]{10}T[0-9:]{8}Z\"")))
      << json.output;
}

TEST_F(VerifyTool, CommandLineJsonAndExitStatuses) {
  const std::string signed_ = Sign(Source(), "signed.pdf");
  const std::string unsigned_ = Source(testpdf::Xref::Classic, 1, "plain.pdf");
  WriteFile(dir_ + "/damaged.pdf", AsBytes("%PDF-1.7\nnada que ver\n"));
  const std::string trust = " --confianza " + Q(TestKeys().caCert) + " ";
  // The configuration folder is moved into the test's directory, so certificates the user trusts
  // on this machine cannot change a result.
  const std::string home = "XDG_CONFIG_HOME=" + Q(dir_ + "/config") + " ";

  const ShellRun valid = RunShell(home + Cli() + " verificar" + trust + Q(signed_));
  EXPECT_EQ(valid.status, 0) << valid.output;
  EXPECT_EQ(valid.output.find("Firma 1 (Signature1): válida\n"), 0u) << valid.output;
  EXPECT_NE(valid.output.find("1 firma, válida."), std::string::npos) << valid.output;

  // This run has to come before the trust folder below is filled; afterwards the same command
  // succeeds with status 0.
  const ShellRun untrusted = RunShell(home + Cli() + " verificar " + Q(signed_));
  EXPECT_EQ(untrusted.status, 1) << untrusted.output;
  EXPECT_NE(untrusted.output.find("no es de confianza"), std::string::npos);

  // The user's trust folder counts like --confianza.
  RunShell("mkdir -p " + Q(dir_ + "/config/sellora/confianza") + " && openssl x509 -in " +
           Q(TestKeys().caCert) + " -outform DER -out " + Q(dir_ + "/config/sellora/confianza/ca.der"));
  EXPECT_EQ(RunShell(home + Cli() + " verificar " + Q(signed_)).status, 0);

  const ShellRun none = RunShell(home + Cli() + " verificar" + trust + Q(unsigned_));
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.output.find("no tiene firmas"), std::string::npos) << none.output;

  const ShellRun damaged = RunShell(home + Cli() + " verificar" + trust + Q(dir_ + "/damaged.pdf"));
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.output.find("no se pudo verificar"), std::string::npos) << damaged.output;

  // Status 2 is for a command that cannot be understood: no file, an unknown option, an option
  // without its value. Status 1, as above, is for files that were looked at and are not all
  // validly signed.
  EXPECT_EQ(RunShell(Cli() + " verificar").status, 2);
  EXPECT_EQ(RunShell(Cli() + " verificar --desconocida " + Q(signed_)).status, 2);
  EXPECT_EQ(RunShell(Cli() + " verificar " + Q(signed_) + " --confianza").status, 2);

  // One JSON object per file and line, parsed by Python.
  const std::string check =
      "import json,sys\n"
      "lines=[json.loads(l) for l in sys.stdin if l.strip()]\n"
      "assert len(lines)==3, lines\n"
      "a,b,c=lines\n"
      "s=a['firmas'][0]\n"
      "assert a['todas_validas'] and s['veredicto']=='valida', s\n"
      "assert s['firmante']['nombre']=='Ana Pérez', s['firmante']\n"
      "assert s['integridad']['resumen'] and s['integridad']['firma'], s\n"
      "assert s['integridad']['algoritmo_resumen']=='SHA-256'\n"
      "assert s['cobertura']['documento_completo'] and s['certificado']['de_confianza']\n"
      "assert s['certificado']['cadena']==['Ana Pérez','Autoridad de Pruebas']\n"
      "assert s['fecha_utc'].endswith('Z') and s['campo']=='Signature1'\n"
      "assert b['legible'] and b['firmas']==[] and not b['todas_validas']\n"
      "assert not c['legible'] and c['error']\n"
      "print('ok')\n";
  WriteFile(dir_ + "/check.py", AsBytes(check));
  const ShellRun json =
      RunShell(home + Cli() + " verificar --json" + trust + Q(signed_) + " " + Q(unsigned_) + " " +
               Q(dir_ + "/damaged.pdf") + " | python3 " + Q(dir_ + "/check.py"));
  EXPECT_EQ(json.output, "ok\n");
}

// A document with only an owner password (it opens without one) signed
// twice: both signatures hold, and the first sees only the second added,
// whatever the cipher (AES with its random vectors, or RC4).
TEST_F(VerifyTool, AnOwnerPasswordOnlyDocumentIsVerified) {
  const TrustStore store = StoreOf({TestKeys().caCert});
  // Neither file needs a password to open, yet strings and streams are encrypted all the same.
  // With AES each string carries its own random vector, so the same text can be stored as
  // different bytes in two revisions; comparing the raw bytes would report changes that are none.
  for (const std::string cipher :
       {"--encrypt '' dueno 256", "--allow-weak-crypto --encrypt '' dueno 128 --use-aes=n"}) {
    SCOPED_TRACE(cipher);
    const std::string source = Source(testpdf::Xref::Classic, 1, "clear.pdf");
    const std::string locked = dir_ + "/locked.pdf";
    const ShellRun encrypt =
        RunShell("qpdf " + cipher + " -- " + Q(source) + " " + Q(locked) + " && rm " + Q(source));
    ASSERT_EQ(encrypt.status, 0) << encrypt.output;
    const std::string twice = Sign(Sign(locked, "locked1.pdf"), "locked2.pdf");
    const FileReport report = VerifyPdfFile(twice, store, Now());
    ASSERT_TRUE(report.readable) << report.error;
    ASSERT_EQ(report.signatures.size(), 2u);
    for (const SignatureReport& s : report.signatures)
      EXPECT_EQ(s.verdict, Verdict::Valid) << s.verdictReason;
    // Equality, not a search: another entry would mean that signing again or decrypting made an
    // untouched object look changed.
    EXPECT_EQ(report.signatures[0].laterChanges, std::vector<std::string>{"firma añadida"});
    RunShell("rm -f " + Q(locked) + " " + Q(dir_ + "/locked1.pdf") + " " + Q(twice));
  }
}

// --version-firmada N writes what signature N signed: the bytes of the
// revision its range ends at, which pdfsig then sees as wholly signed.
TEST_F(VerifyTool, CommandLineWritesTheSignedVersion) {
  const std::string once = Sign(Source(), "once.pdf");
  const std::string twice = Sign(once, "twice.pdf");
  const std::string out = dir_ + "/firmada1.pdf";
  const ShellRun run = RunShell(Cli() + " verificar --version-firmada 1 " + Q(out) + " " + Q(twice));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Versión firmada por la firma 1 (Ana Pérez"), std::string::npos) << run.output;
  EXPECT_EQ(ReadFile(out), ReadFile(once));
  EXPECT_EQ(Pdfsig(out).size(), 1u);
  EXPECT_TRUE(Pdfsig(out).at(0).total);
  // The second signature signed the whole file.
  const ShellRun second =
      RunShell(Cli() + " verificar --version-firmada 2 " + Q(dir_ + "/f2.pdf") + " " + Q(twice));
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(ReadFile(dir_ + "/f2.pdf"), ReadFile(twice));
  // An existing file is never replaced; a signature that does not exist is said so.
  const ShellRun again = RunShell(Cli() + " verificar --version-firmada 2 " + Q(out) + " " + Q(twice));
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("no se sobrescribe"), std::string::npos) << again.output;
  EXPECT_EQ(ReadFile(out), ReadFile(once));
  const ShellRun third =
      RunShell(Cli() + " verificar --version-firmada 3 " + Q(dir_ + "/f3.pdf") + " " + Q(twice));
  EXPECT_EQ(third.status, 1);
  EXPECT_NE(third.output.find("la firma 3 no existe: el documento tiene 2 firmas."), std::string::npos)
      << third.output;
  // The refusal must leave nothing at the output path, not even an empty file.
  EXPECT_NE(RunShell("test -e " + Q(dir_ + "/f3.pdf")).status, 0);
  // Each row is a usage error: a number but no output path besides the document, a number that is
  // none, a 0 where numbering begins at 1, and two documents where one is taken.
  for (const std::string& usage :
       std::vector<std::string>{" --version-firmada 1", " --version-firmada x " + Q(dir_ + "/x.pdf"),
                                " --version-firmada 0 " + Q(dir_ + "/x.pdf"),
                                " --version-firmada 1 " + Q(dir_ + "/x.pdf") + " " + Q(once)}) {
    SCOPED_TRACE(usage);
    EXPECT_EQ(RunShell(Cli() + " verificar" + usage + " " + Q(twice)).status, 2);
  }
}

// --- A certified document ---------------------------------------------------------

// A one-page document certified with DocMDP level `p`: the catalog's /Perms
// names the signature of its one field, whose CMS openssl makes over the
// byte ranges with the CA-issued key (signed attributes or none).
std::string Certified(const std::string& dir, int p, bool attributes) {
  constexpr size_t kReserved = 8192;
  // The placeholder is as wide as the numbers written over it later, 36 characters, since each
  // offset is padded to ten digits; filling it in moves nothing.
  const std::string placeholder = "[0 0000000000 0000000000 0000000000]";
  const Keys& k = TestKeys();  // made before the time of signing is taken
  const std::string date = PdfSigningDate(UtcSigningText(std::time(nullptr)));
  testpdf::PdfOptions options;
  options.catalogExtra = " /AcroForm 20 0 R /Perms << /DocMDP 22 0 R >>";
  options.pageExtra = " /Annots [21 0 R]";
  options.extraObjects = {
      {20, "<< /Fields [21 0 R] /SigFlags 3 >>"},
      {21,
       "<< /FT /Sig /T (Certificacion) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 4 0 R "
       "/F 132 /V 22 0 R >>"},
      {22, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /M (" + date +
               ") "
               "/ByteRange " +
               placeholder + " /Contents <" + std::string(2 * kReserved, '0') +
               "> "
               "/Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams "
               "<< /Type /TransformParams /P " +
               std::to_string(p) + " /V /1.2 >> >>] >>"}};
  std::string text = AsText(MakePdf(options));
  const size_t range = text.find(placeholder);
  // The < is part of the search so that the page's /Contents, which is a reference, is passed
  // over. The name and its space are ten characters, so open lands on the bracket itself.
  const size_t open = text.find("/Contents <") + 10;
  const size_t close = text.find('>', open);
  char numbers[64];
  // The ranges take in everything except the hex string and its brackets. With the opening bracket
  // at 1000, 16384 digits put the closing one at 17385; the second range starts at 17386 and in a
  // file of 20000 bytes is 2614 long, reaching its very end.
  std::snprintf(numbers, sizeof numbers, "[0 %010zu %010zu %010zu]", open, close + 1,
                text.size() - close - 1);
  text.replace(range, placeholder.size(), numbers);
  const std::string base = dir + "/certificado" + std::to_string(p);
  // The numbers are already in place here because they lie inside the signed ranges; set after
  // signing, they would change the digest. The file for openssl is the two ranges joined, without
  // the gap.
  WriteFile(base + ".bin", AsBytes(text.substr(0, open) + text.substr(close + 1)));
  const ShellRun cms = RunShell("openssl cms -sign -binary -md sha256 -outform DER" +
                                std::string(attributes ? "" : " -noattr") + " -signer " + Q(k.signerCert) +
                                " -inkey " + Q(k.signerKey) + " -certfile " + Q(k.caCert) + " -in " +
                                Q(base + ".bin") + " -out " + Q(base + ".der"));
  EXPECT_EQ(cms.status, 0) << cms.output;
  const std::string hex = HexEncode(ReadFile(base + ".der"));
  EXPECT_LE(hex.size(), 2 * kReserved);
  // The digits overwrite the first of the zeros and the rest remain as padding; a CMS longer than
  // the reserve would run over the closing bracket, which the check above reports.
  text.replace(open + 1, hex.size(), hex);
  // The name carries the level but not whether there are attributes, so a second call with the
  // same level in one directory replaces the first file.
  WriteFile(base + ".pdf", AsBytes(text));
  return base + ".pdf";
}

// pdfsig's verdict on each signature, in order.
std::vector<std::string> PdfsigVerdicts(const std::string& path) {
  std::vector<std::string> verdicts;
  const std::string out = RunShell("pdfsig " + Q(path)).output;
  const std::string key = "Signature Validation: ";
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
    verdicts.push_back(out.substr(at + key.size(), out.find('\n', at) - at - key.size()));
  }
  return verdicts;
}

// Level 2 allows signing, 3 allows it with annotations too: the new
// signature, visible or not, keeps the certification and both verify with
// pdfsig, mutool and our own check. Level 1 allows nothing: no copy, and a
// signature another program adds breaks the certification.
TEST_F(VerifyTool, ACertifiedDocumentIsSignedOnlyWhereItsLevelAllows) {
  const Keys& k = TestKeys();
  const std::string trust = " --confianza " + Q(k.caCert) + " --confianza " + Q(k.otherCert) + " ";
  const std::string home = "XDG_CONFIG_HOME=" + Q(dir_ + "/config") + " ";
  // Indexed by the level; the first two places are never read, because level 1 moves on to the
  // next stamp before the lookup.
  const char* kept[] = {"", "", "Certificación: se permite rellenar formularios y firmar; respetada",
                        "Certificación: se permite rellenar formularios, firmar y anotar; respetada"};
  for (const int p : {1, 2, 3}) {
    for (const bool attributes : {true, false}) {
      SCOPED_TRACE("P " + std::to_string(p) + (attributes ? ", signed attributes" : ", no attributes"));
      const std::string source = Certified(dir_, p, attributes);
      // The certification alone holds for the other tools and for ours.
      EXPECT_EQ(PdfsigVerdicts(source), std::vector<std::string>{"Signature is Valid."});
      const ShellRun alone = RunShell(home + Cli() + " verificar" + trust + Q(source));
      EXPECT_EQ(alone.status, 0) << alone.output;
      if (p == 1) {
        // Another program signs it anyway: pdfsig and mutool do not look at
        // the certification, ours finds it broken.
        const std::string podofo = Podofo(source, "podofo" + std::string(attributes ? "a" : "") + ".pdf");
        const ShellRun broken = RunShell(home + Cli() + " verificar" + trust + Q(podofo));
        EXPECT_EQ(broken.status, 1) << broken.output;
        EXPECT_EQ(broken.output.find("Firma 1 (Certificacion): alterado después de firmar\n"), 0u)
            << broken.output;
        EXPECT_NE(broken.output.find(
                      "Certificación: no se permite ningún cambio; los cambios posteriores la incumplen"),
                  std::string::npos)
            << broken.output;
      }
      // One stamp is drawn on the page and the other is not, and level 2 has to accept both as
      // signing, although it does not allow annotations.
      for (const char* stamp : {"primera", "invisible"}) {
        SCOPED_TRACE(stamp);
        const std::string output =
            dir_ + "/firmado" + std::to_string(p) + stamp + (attributes ? "a" : "") + ".pdf";
        const ShellRun sign =
            RunShell(Cli() + " firmar --p12 " + Q(k.otherP12) + " --contrasena-desde " + Q(k.dir + "/pw") +
                     " --sello " + stamp + " --salida " + Q(output) + " " + Q(source));
        if (p == 1) {
          EXPECT_EQ(sign.status, 1) << sign.output;
          EXPECT_NE(sign.output.find("el documento está certificado y no admite más firmas"),
                    std::string::npos)
              << sign.output;
          EXPECT_FALSE(RunShell("test -e " + Q(output)).status == 0);
          continue;
        }
        ASSERT_EQ(sign.status, 0) << sign.output;
        EXPECT_EQ(PdfsigVerdicts(output),
                  (std::vector<std::string>{"Signature is Valid.", "Signature is Valid."}));
        const std::vector<ToolView> mutool = Mutool(output);
        ASSERT_EQ(mutool.size(), 2u) << RunShell("mutool sign -v " + Q(output)).output;
        EXPECT_TRUE(mutool[0].integrityOk && mutool[1].integrityOk)
            << RunShell("mutool sign -v " + Q(output)).output;
        const ShellRun check = RunShell(home + Cli() + " verificar" + trust + Q(output));
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(check.output.find(kept[p]), std::string::npos) << check.output;
        EXPECT_NE(check.output.find("2 firmas, todas válidas."), std::string::npos) << check.output;
      }
    }
  }
}

// Under a certification, what may be added is what its level allows: a new
// page-sized text field is no filling of an existing one, and a FreeText
// annotation that carries /FT is an annotation all the same.
TEST_F(VerifyTool, ACertificationJudgesNewFieldsAndAnnotationsByTheirPlace) {
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 5 0 R /Annots [21 0 R 30 0 R] >>";
  // The update adds a field with all its links: object 30 is new, the form's /Fields lists it, and
  // the page's /Annots shows it. What makes it Altered is that no such field was there when the
  // document was certified.
  const std::vector<std::pair<int64_t, std::string>> field = {
      {30,
       "<< /FT /Tx /T (importe) /V (Pagar 9999 EUR a Eva) /Type /Annot /Subtype /Widget /P 4 0 R "
       "/Rect [0 0 595 842] >>"},
      {20, "<< /Fields [21 0 R 30 0 R] /SigFlags 3 >>"},
      {4, page}};
  // Here the form is left alone: /FT is the only sign of a field, and the annotation is known to
  // the page but not to /Fields.
  const std::vector<std::pair<int64_t, std::string>> freeText = {
      {30, "<< /Type /Annot /Subtype /FreeText /FT /Tx /Rect [72 690 400 720] /Contents (Pagar 9999 EUR) >>"},
      {4, page}};
  struct Case {
    const char* name;
    int level;
    const std::vector<std::pair<int64_t, std::string>>* update;
    Verdict verdict;
    bool broken;
  };
  // The same free text gets two verdicts: level 2 does not allow annotations, so it is Altered and
  // the certification broken; level 3 does, so the certification stands and the verdict only says
  // that the page looks different.
  const Case cases[] = {
      {"a new text field, P=2", 2, &field, Verdict::Altered, true},
      {"free text with /FT, P=2", 2, &freeText, Verdict::Altered, true},
      {"free text with /FT, P=3", 3, &freeText, Verdict::VisibleChanges, false},
  };
  const TrustStore store = StoreOf({TestKeys().caCert});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string certified = Certified(dir_, c.level, true);
    const std::string path = dir_ + "/changed.pdf";
    // The 1 is the catalog's object number, which the update has to name as its root.
    WriteFile(path, testpdf::AppendUpdate(ReadFile(certified), *c.update, 1));
    const FileReport report = VerifyPdfFile(path, store, Now());
    ASSERT_EQ(report.signatures.size(), 1u) << report.error;
    const SignatureReport& s = report.signatures[0];
    EXPECT_EQ(s.verdict, c.verdict) << s.verdictReason;
    EXPECT_EQ(s.docMdpBroken, c.broken);
    EXPECT_EQ(SignatureText(s).find("respetada") == std::string::npos, c.broken) << SignatureText(s);
  }
}

}  // namespace
