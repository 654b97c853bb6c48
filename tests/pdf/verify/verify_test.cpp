// SPDX-License-Identifier: GPL-3.0-or-later
// The verification library's pieces on hand-made inputs: BER lengths, CMS
// reading, dates and texts of signature dictionaries, what later updates
// changed and what each level of certification permits, and the bar's texts.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "pdf/sign/cms.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/verify/ber_definite.h"
#include "pdf/verify/cms_reader.h"
#include "pdf/verify/pdf_signatures.h"
#include "pdf/verify/verify_pdf.h"
#include "tests/pdf/sign/fake_certificate.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/time_zone.h"

namespace {

TEST(BerToDefinite, IndefiniteLengthsBecomeDefiniteAndTheRestStaysByteForByte) {
  struct Case {
    const char* name;
    const char* input;     // hex
    const char* expected;  // hex; empty: refused
  };
  // Each row is hex input and the hex expected back. In the first, 3080 opens a sequence and 3180
  // a set, each closed by 0000. The set holds the empty string 0400, so it becomes 3102, and the
  // sequence holds 3 + 4 bytes, hence 3007. The one zero byte left over counts as padding.
  const Case cases[] = {
      {"indefinite sequence around an indefinite set", "3080020105318004000000000000", "300702010531020400"},
      // A non-minimal length of a definite element is kept: signed
      // attributes must stay the bytes their signature covers.
      {"definite with a long-form length", "308103020105", "308103020105"},
      {"indefinite sequence holding a long-form element",
       "3080308103020105"
       "0000",
       "3006308103020105"},
      {"trailing padding ignored", "3003020105000000", "3003020105"},
      {"unterminated", "30800201", ""},
      {"indefinite primitive", "0480000000", ""},
      {"length past the end", "3005020105", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes input = HexDecode(c.input);
    Bytes out;
    const bool ok = BerToDefinite(input.data(), input.size(), out);
    EXPECT_EQ(ok, c.expected[0] != '\0');
    if (ok) {
      EXPECT_EQ(HexEncode(out), c.expected);
    }
  }
}

TEST(BerToDefinite, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  Bytes deep;
  // Two bytes a level make 200000 bytes of openings with no end mark, so a parser that recursed
  // once per level without a limit would run out of stack before it reached the end of the data.
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {0x30, 0x80});
  Bytes out;
  EXPECT_FALSE(BerToDefinite(deep.data(), deep.size(), out));
}

// A SignedData as Sellora builds it, read back.
TEST(ReadSignedData, ReadsWhatTheBuilderWritesAndRefusesEveryTruncation) {
  const Bytes certificate = testcert::MakeCertificate();
  SignerIdentity identity;
  ASSERT_TRUE(ExtractSignerIdentity(certificate, identity));
  uint8_t digest[32];
  for (int i = 0; i < 32; ++i) digest[i] = static_cast<uint8_t>(i);
  const Bytes attributes = BuildSignedAttributes(digest, certificate, identity);
  const Bytes signature(256, 0x5A);
  const Bytes cms = BuildSignedData(certificate, identity, attributes, signature);

  SignedDataInfo info;
  std::string error;
  ASSERT_TRUE(ReadSignedData(cms.data(), cms.size(), info, error)) << error;
  EXPECT_EQ(info.signedAttributes, attributes);  // re-tagged as the signer signed it
  EXPECT_EQ(info.signature, signature);
  EXPECT_EQ(info.digest, HashKind::Sha256);
  EXPECT_EQ(info.messageDigest, Bytes(digest, digest + 32));
  ASSERT_EQ(info.certificates.size(), 1u);
  EXPECT_EQ(info.certificates[0], certificate);
  // The identity keeps the serial as a whole DER INTEGER, while the reader gives its contents
  // alone; skipping two bytes drops the tag and a one-byte length, which holds for serials shorter
  // than 128 bytes.
  EXPECT_EQ(Bytes(identity.serial.begin() + 2, identity.serial.end()), info.signerSerial);
  EXPECT_EQ(identity.issuer, info.signerIssuer);
  EXPECT_TRUE(info.essCertId.present);
  EXPECT_EQ(SchemeFromOid(info.signatureAlgorithm), SignatureScheme::RsaPkcs1);

  // Every proper prefix is tried, from no bytes at all to one byte short of the whole, so a length
  // check skipped at some depth of the structure shows up as a cut that is still accepted.
  for (size_t length = 0; length < cms.size(); ++length) {
    const Bytes cut(cms.begin(), cms.begin() + static_cast<long>(length));
    SignedDataInfo partial;
    EXPECT_FALSE(ReadSignedData(cut.data(), cut.size(), partial, error)) << length;
    EXPECT_FALSE(error.empty());
  }
}

TEST(PdfSignatureTexts, DatesAndTextStrings) {
  struct DateCase {
    const char* text;
    int64_t expected;
  };
  // The first five spellings name one instant: 11:30 at +01:00 and 05:30 at -05:00 are both 10:30
  // UTC, and without an offset the time counts as UTC. A year alone means the start of that year,
  // here 365 days before the next. Month 13, hour 99 and text without digits give 0, which stands
  // for an unknown date.
  const DateCase dates[] = {
      {"D:20261218103000+00'00'", 1797589800},
      {"D:20261218113000+01'00'", 1797589800},
      {"D:20261218053000-05'00", 1797589800},
      {"D:20261218103000Z", 1797589800},
      {"20261218103000", 1797589800},
      {"D:2026", 1798761600 - 365 * 86400},
      {"D:20261318", 0},
      {"D:2026121899", 0},
      {"D:", 0},
      {"fecha", 0},
  };
  for (const DateCase& d : dates) EXPECT_EQ(ParsePdfDate(d.text), d.expected) << d.text;
  // The explicit length of 10 keeps the zero bytes, at which a plain literal would end. FE FF
  // announces UTF-16BE: 00D1 is Ñ, 0061 is a, and the surrogate pair D83D DE00 joins into one
  // character. The literal is split before the a so that it is not read as another hex digit of
  // the escape.
  EXPECT_EQ(PdfTextToUtf8(std::string("\xFE\xFF\x00\xD1\x00"
                                      "a\xD8\x3D\xDE\x00",
                                      10)),
            "Ña😀");
  // Without a byte order mark the text is PDFDocEncoding, where E9 is é; with the UTF-8 mark, the
  // mark itself is dropped and the rest is taken as it is.
  EXPECT_EQ(PdfTextToUtf8("Jos\xE9"), "José");
  EXPECT_EQ(PdfTextToUtf8("\xEF\xBB\xBFJosé"), "José");
}

TEST(FindSignatureFields, ReadsTheDictionaryAndTheCertificationLevel) {
  testpdf::PdfOptions options;
  // Object 22 is reached by two paths: as the /V of the form's field 21, and as the /DocMDP entry
  // of the catalog's /Perms. The field name uses the octal escape 363 for ó and the reason is
  // UTF-16 in hex, so both ways of writing text strings are decoded.
  options.catalogExtra = " /AcroForm 20 0 R /Perms << /DocMDP 22 0 R >>";
  options.extraObjects = {{20, "<< /Fields [21 0 R] >>"},
                          {21, "<< /FT /Sig /T (Certificaci\\363n) /V 22 0 R >>"},
                          {22,
                           "<< /Type /Sig /SubFilter /ETSI.CAdES.detached /M (D:20261218103000Z) "
                           "/Reason <FEFF00D1> /ByteRange [0 10 20 30] /Contents <3000> "
                           "/Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams "
                           "<< /Type /TransformParams /P 1 /V /1.2 >> >>] >>"}};
  SourcePdf pdf;
  std::string error;
  const Bytes file = MakePdf(options);
  const std::string text = testpdf::AsText(file);
  ASSERT_TRUE(LoadSourcePdfBytes(file, "x.pdf", pdf, error)) << error;
  const std::vector<PdfSignatureField> fields = FindSignatureFields(pdf, text);
  ASSERT_EQ(fields.size(), 1u);
  const PdfSignatureField& f = fields[0];
  EXPECT_EQ(f.fieldName, "Certificación");
  EXPECT_EQ(f.subFilter, "ETSI.CAdES.detached");
  EXPECT_EQ(f.reason, "Ñ");
  EXPECT_EQ(f.signingTime, 1797589800);
  EXPECT_EQ(f.byteRange, (std::vector<int64_t>{0, 10, 20, 30}));
  EXPECT_EQ(f.contents, (Bytes{0x30, 0x00}));
  EXPECT_EQ(f.docMdpPermission, 1);
  // The offsets index the file's text and take in both angle brackets, the span that a /ByteRange
  // has to leave out.
  EXPECT_EQ(text.substr(f.contentsStart, f.contentsEnd - f.contentsStart), "<3000>");
}

SignatureReport Report(int number, Verdict verdict, const char* signer = "Ana Pérez") {
  SignatureReport s;
  s.number = number;
  s.verdict = verdict;
  s.signerName = signer;
  s.signingTime = 1797589800;
  return s;
}

TEST(SignatureBar, ColourAndTextFollowTheWorstSignature) {
  // The moment in the product's one shape, in the reader's local time.
  const ZoneGuard zone(kMadridZone);
  struct Case {
    std::vector<SignatureReport> signatures;
    BarLevel level;
    const char* text;
  };
  // The worst verdict sets the level, and when there are several signatures and one is not valid,
  // its number is named: visible changes in signature 1 outrank an untrusted signature 2. The name
  // shown is the first signature's, with the other distinct signers counted after it.
  const Case cases[] = {
      {{}, BarLevel::None, ""},
      {{Report(1, Verdict::Valid)},
       BarLevel::Good,
       "Firmado por Ana Pérez el 18/12/2026 11:30:00 UTC+01:00 — firma válida"},
      {{Report(1, Verdict::Valid), Report(2, Verdict::Valid, "Luis"), Report(3, Verdict::Valid)},
       BarLevel::Good,
       "Firmado por Ana Pérez y 1 más el 18/12/2026 11:30:00 UTC+01:00 — firmas válidas"},  // Ana twice is
                                                                                            // one person
      {{Report(1, Verdict::Untrusted)},
       BarLevel::Warning,
       "Firmado por Ana Pérez el 18/12/2026 11:30:00 UTC+01:00 — el certificado no es de confianza"},
      {{Report(1, Verdict::Valid), Report(2, Verdict::Broken)},
       BarLevel::Bad,
       "Firmado por Ana Pérez el 18/12/2026 11:30:00 UTC+01:00 — firma rota (firma 2)"},
      {{Report(1, Verdict::VisibleChanges), Report(2, Verdict::Untrusted)},
       BarLevel::Changed,
       "Firmado por Ana Pérez el 18/12/2026 11:30:00 UTC+01:00 — firma válida, pero la página cambió después "
       "de firmar "
       "(firma 1)"},
      {{Report(1, Verdict::Altered), Report(2, Verdict::Untrusted)},
       BarLevel::Bad,
       "Firmado por Ana Pérez el 18/12/2026 11:30:00 UTC+01:00 — alterado después de firmar (firma 1)"},
  };
  for (const Case& c : cases) {
    FileReport report;
    report.readable = true;
    report.signatures = c.signatures;
    const BarState bar = SignatureBar(report);
    EXPECT_EQ(bar.level, c.level) << c.text;
    EXPECT_EQ(bar.text, c.text);
  }
}

TEST(SignatureText, SaysWhenTheDateIsUnknown) {
  SignatureReport s = Report(1, Verdict::Unverifiable);
  // A signing time of 0 means unknown, the same value ParsePdfDate gives for a date it cannot
  // read.
  s.signingTime = 0;
  EXPECT_NE(SignatureText(s).find("\n  Fecha: fecha desconocida\n"), std::string::npos) << SignatureText(s);
  FileReport report;
  report.readable = true;
  report.signatures = {s};
  EXPECT_EQ(SignatureBar(report).text.find(" el "), std::string::npos) << SignatureBar(report).text;
}

TEST(ReportJson, EscapesControlBytesAndKeepsTheTextUtf8) {
  FileReport report;
  // A quote, a backslash, a control byte and a byte that is no valid UTF-8 each take their own
  // path: the first two get a backslash, 01 becomes a u0001 escape and FF the replacement
  // character EF BF BD.
  report.path = "a\"b\\c\x01\xFF.pdf";
  report.readable = false;
  report.error = "línea\n";
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find("\"fichero\": \"a\\\"b\\\\c\\u0001\xEF\xBF\xBD.pdf\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"error\": \"línea\\n\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"firmas\": []"), std::string::npos);
}

// Names and texts come from certificates and documents: in text they show
// control characters and direction overrides escaped, never raw; the JSON
// carries them as JSON escapes.
TEST(SignatureText, EscapesControlAndDirectionCharacters) {
  // Three forms of escape are expected: ESC is a single byte and shows as x1b, U+202E and U+0085
  // are whole characters and show as u202e and u0085, and FF, which decodes to nothing, shows as
  // xff. The ordinary é stays as it is.
  SignatureReport s = Report(1, Verdict::VisibleChanges, "Ana\x1b[31m P\xE2\x80\xAEgaré\xC2\x85\xFF");
  s.certificateFound = true;
  s.fieldName = "Firma\n1";
  s.reason = "\xE2\x81\xA6x";
  VisibleChange overlay;
  overlay.page = 1;
  overlay.subtype = "FreeText";
  overlay.rect = {72, 695.5, 400, 720};
  overlay.text = "IMPORTE: 1.000.000 EUR\r";
  s.visibleChanges.push_back(overlay);
  const std::string text = SignatureText(s);
  EXPECT_NE(text.find("Firma 1 (Firma\\x0a1): válida, con cambios posteriores que se ven en la página\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Ana\\x1b[31m P\\u202egaré\\u0085\\xff"), std::string::npos) << text;
  EXPECT_NE(text.find("Razón: \\u2066x"), std::string::npos) << text;
  EXPECT_NE(text.find("Se ve en la página: página 1, anotación añadida (FreeText) en [72 695.5 400 720]: "
                      "«IMPORTE: 1.000.000 EUR\\x0d»"),
            std::string::npos)
      << text;
  // A raw line feed is not looked for, since the text itself separates its lines with them.
  for (const char raw : {'\x1b', '\r'}) EXPECT_EQ(text.find(raw), std::string::npos);
  EXPECT_EQ(text.find("\xE2\x80\xAE"), std::string::npos);
  FileReport report;
  report.readable = true;
  report.signatures = {s};
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find("\"veredicto\": \"valida_con_cambios_visibles\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"cambios_visibles\": [{\"que\": \"anotación añadida\", \"pagina\": 1, \"tipo\": "
                      "\"FreeText\", \"rectangulo\": [72, 695.5, 400, 720], \"texto\": \"IMPORTE: 1.000.000 "
                      "EUR\\r\"}]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"todas_validas\": false"), std::string::npos);
  EXPECT_NE(SummaryLine(report).find("1 con cambios que se ven en la página"), std::string::npos)
      << SummaryLine(report);
}

}  // namespace
