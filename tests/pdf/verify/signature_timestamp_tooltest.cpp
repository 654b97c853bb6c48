// SPDX-License-Identifier: GPL-3.0-or-later
// The signature time-stamp token as the verifier judges it: files signed
// with tokens of the local TSA and with tokens made by openssl (another
// imprint, another TSA, no timeStamping usage, a broken signature, SHA-1 and
// SHA-512 imprints). `openssl ts -verify` is the oracle of each token's
// validity and `openssl ts -reply -text` of its time; the command line shows
// the same in text and JSON.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

#include "base/moment_text.h"
#include "crypto/x509.h"
#include "pdf/sign/sign_pdf.h"
#include "pdf/verify/verify_pdf.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/local_tsa.h"
#include "tests/support/shell_run.h"
#include "tsp/tsa_client.h"

namespace {

using testpdf::AsBytes;
using testpdf::ReadFile;
using testpdf::WriteFile;

std::string Q(const std::string& path) { return "'" + path + "'"; }

// January 2020, when the "past" signer's certificate was valid.
constexpr std::time_t kPastSigningTime = 1579046400;  // 2020-01-15 00:00:00 UTC

// Keys: a signer CA (valid since 2019) with a signer valid now and one valid
// only in January 2020; the local TSA's keys; another TSA under a CA nobody
// trusts; a certificate of the TSA's CA without the timeStamping usage.
struct Keys {
  std::string dir, tsaDir, otherTsaDir;
  CertInfo current, past;
};

class SignatureTimeStamp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys_ = new Keys;
    Keys& k = *keys_;
    k.dir = testpdf::TempDir();
    k.tsaDir = k.dir + "/tsa";
    k.otherTsaDir = k.dir + "/otra";
    tsa_ = new LocalTsa;
    ASSERT_TRUE(tsa_->Start(k.tsaDir)) << tsa_->log;
    const std::string script =
        "cd " + Q(k.dir) +
        " && set -e\n"
        "mkdir -p db/new otra && : > db/index && echo 01 > db/serial\n"
        "cat > ca.cnf <<'EOF'\n"
        "[ ca ]\ndefault_ca = test\n"
        "[ test ]\ndatabase = db/index\nnew_certs_dir = db/new\nserial = db/serial\n"
        "default_md = sha256\npolicy = any\nunique_subject = no\n"
        "[ any ]\ncommonName = supplied\n"
        "[ root ]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
        "[ leaf ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature,nonRepudiation\n"
        "EOF\n"
        "openssl req -new -newkey rsa:2048 -nodes -keyout ca.key -out ca.csr -subj '/CN=Autoridad de "
        "Pruebas'\n"
        "openssl ca -batch -config ca.cnf -selfsign -keyfile ca.key -in ca.csr -extensions root "
        "-startdate 20190101000000Z -enddate 20400101000000Z -out ca.pem 2>/dev/null\n"
        "for who in current past; do\n"
        "  openssl req -new -newkey rsa:2048 -nodes -keyout $who.key -out $who.csr -subj \"/CN=Firmante "
        "$who\"\n"
        "done\n"
        "openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in current.csr -extensions leaf "
        "-days 30 -out current.pem 2>/dev/null\n"
        "openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in past.csr -extensions leaf "
        "-startdate 20200101000000Z -enddate 20200201000000Z -out past.pem 2>/dev/null\n"
        "for who in current past; do openssl x509 -in $who.pem -outform DER -out $who.der; done\n"
        // Every digest the TSA may stamp, SHA-1 too.
        "sed 's/^digests = .*/digests = sha1, sha256, sha384, sha512/' tsa/ts.cnf > tsa/ts-all.cnf\n"
        // The same TSA setup under a CA of its own.
        "cd otra\n"
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout tsa-ca.key -out tsa-ca.pem "
        "-subj '/CN=Autoridad ajena' -addext basicConstraints=critical,CA:TRUE "
        "-addext keyUsage=critical,keyCertSign\n"
        "openssl req -new -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj '/CN=TSA ajena'\n"
        "printf 'extendedKeyUsage=critical,timeStamping\\n' > ext\n"
        "openssl x509 -req -in tsa.csr -CA tsa-ca.pem -CAkey tsa-ca.key -CAcreateserial -days 30 "
        "-extfile ext -out tsa.pem 2>/dev/null\n"
        "echo 01 > serial\n"
        "sed \"s#$(cd ../tsa && pwd)#$(pwd)#g\" ../tsa/ts.cnf > ts.cnf\n"
        // Issued by the trusted TSA CA, but for no time-stamping.
        "cd ..\n"
        "openssl req -new -newkey rsa:2048 -nodes -keyout noeku.key -out noeku.csr -subj '/CN=Sin uso de "
        "sellado'\n"
        "printf 'keyUsage=critical,digitalSignature\\n' > noeku.ext\n"
        "openssl x509 -req -in noeku.csr -CA tsa/tsa-ca.pem -CAkey tsa/tsa-ca.key -CAcreateserial "
        "-days 30 -extfile noeku.ext -out noeku.pem 2>/dev/null\n";
    const ShellRun run = RunShell("(" + script + ")");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(ParseCertificate(ReadFile(k.dir + "/current.der"), k.current));
    ASSERT_TRUE(ParseCertificate(ReadFile(k.dir + "/past.der"), k.past));
  }
  static void TearDownTestSuite() {
    delete tsa_;
    delete keys_;
  }

  void SetUp() override {
    dir_ = testpdf::TempDir();
    WriteFile(dir_ + "/doc.pdf", testpdf::MakePdf());
  }

  // A token maker: the signature value in, the token's DER out.
  using TokenMaker = std::function<Bytes(const Bytes& value)>;

  // A token of the local TSA, asked as signing asks it.
  static TokenMaker FromServer() {
    TsaSettings settings;
    settings.url = tsa_->Url("/tsa");
    return [settings](const Bytes& value) {
      Bytes token;
      std::string text;
      EXPECT_TRUE(TimeStampSignature(settings, value, token, text)) << text;
      return token;
    };
  }

  // `openssl ts` over `data`: a query with that hash and a token from the
  // TSA set up by `config`.
  Bytes OpensslToken(const Bytes& data, const std::string& hash, const std::string& config) const {
    WriteFile(dir_ + "/data", data);
    const ShellRun run = RunShell("cd " + Q(dir_) + " && openssl ts -query -data data -" + hash +
                                  " -cert -no_nonce -out query && openssl ts -reply -config " + Q(config) +
                                  " -section tsa_config -queryfile query -token_out -out token");
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadFile(dir_ + "/token");
  }

  // A TSTInfo of the local TSA over `value`, signed by openssl cms as a
  // time-stamp token, by the certificate without the timeStamping usage.
  Bytes TokenWithoutUsage(const Bytes& value) const {
    const Bytes good = OpensslToken(value, "sha256", keys_->tsaDir + "/ts.cnf");
    WriteFile(dir_ + "/good", good);
    const std::string k = Q(keys_->dir);
    const ShellRun run = RunShell("cd " + Q(dir_) +
                                  " && openssl cms -verify -noverify -inform DER -in good -out tstinfo && "
                                  "openssl cms -sign -binary -nodetach -nosmimecap -md sha256 -econtent_type "
                                  "1.2.840.113549.1.9.16.1.4 -signer " +
                                  k + "/noeku.pem -inkey " + k +
                                  "/noeku.key "
                                  "-in tstinfo -outform DER -out token");
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadFile(dir_ + "/token");
  }

  // Signs doc.pdf at `when` with `key`, the token made over the signature
  // value; keeps both for the oracles.
  std::string Sign(const std::string& key, const CertInfo& cert, std::time_t when, const TokenMaker& maker,
                   const std::string& name) {
    const SignCallback signer = [this, key](const Bytes& data, std::string& text) {
      WriteFile(dir_ + "/attrs", data);
      const ShellRun run = RunShell("openssl dgst -sha256 -sign " + Q(key) + " -out " + Q(dir_ + "/sig") +
                                    " " + Q(dir_ + "/attrs"));
      if (run.status != 0) return text = run.output, Bytes{};
      return ReadFile(dir_ + "/sig");
    };
    SignOptions options;
    options.timestamp = [this, &maker](const Bytes& value, Bytes& token, std::string&) {
      value_ = value;
      token = maker(value);
      token_ = token;
      return !token.empty();
    };
    const std::string output = dir_ + "/" + name + ".pdf";
    SignResult result;
    result =
        SignPdf({dir_ + "/doc.pdf", {output}, cert, 8192, signer, options, {StampMode::Invisible, ""}, when});
    EXPECT_TRUE(result.isSigned) << name << ": " << result.error;
    WriteFile(dir_ + "/kept-token", token_);
    WriteFile(dir_ + "/kept-value", value_);
    return output;
  }

  // openssl's word on the token kept by Sign, against the trusted TSA CA.
  bool OpensslAccepts() const {
    const ShellRun run = RunShell("openssl ts -verify -token_in -in " + Q(dir_ + "/kept-token") + " -data " +
                                  Q(dir_ + "/kept-value") + " -CAfile " + Q(tsa_->TsaCaFile()));
    return run.output.find("Verification: OK") != std::string::npos;
  }

  // The token's time as openssl prints it ("Time stamp: Dec 19 00:30:29 2026
  // GMT"), in seconds since the epoch.
  int64_t OpensslTime() const {
    const std::string seconds =
        ShellOutput("date -u +%s -d \"$(openssl ts -reply -token_in -in " + Q(dir_ + "/kept-token") +
                    " -text | sed -n 's/^Time stamp: //p')\"");
    return std::atoll(seconds.c_str());
  }

  static Keys* keys_;
  static LocalTsa* tsa_;
  std::string dir_;
  Bytes value_, token_;
};
Keys* SignatureTimeStamp::keys_ = nullptr;
LocalTsa* SignatureTimeStamp::tsa_ = nullptr;

TEST_F(SignatureTimeStamp, EachTokenIsJudgedAndOnlyAValidOneGivesTheTime) {
  const TokenMaker fromServer = FromServer();
  const std::string tsaConfig = keys_->tsaDir + "/ts.cnf";
  const std::string allDigests = keys_->tsaDir + "/ts-all.cnf";
  const std::string otherConfig = keys_->otherTsaDir + "/ts.cnf";
  const TokenMaker otherImprint = [&](const Bytes& value) {
    Bytes other = value;
    other[0] ^= 0xFF;
    return OpensslToken(other, "sha256", tsaConfig);
  };
  const TokenMaker otherTsa = [&](const Bytes& value) { return OpensslToken(value, "sha256", otherConfig); };
  const TokenMaker noUsage = [&](const Bytes& value) { return TokenWithoutUsage(value); };
  const TokenMaker brokenSignature = [&](const Bytes& value) {
    Bytes token = fromServer(value);
    token.back() ^= 0x01;  // the last byte of the TSA's RSA signature
    return token;
  };
  const TokenMaker sha512 = [&](const Bytes& value) { return OpensslToken(value, "sha512", tsaConfig); };
  const TokenMaker sha1 = [&](const Bytes& value) { return OpensslToken(value, "sha1", allDigests); };

  struct Case {
    const char* name;
    const TokenMaker* maker;
    bool past;  // the signer valid in 2020 only, /M in 2020
    bool valid;
    const char* tsa;
    Verdict verdict;
    const char* reason;  // the start of the verdict's reason
  };
  const Case cases[] = {
      {"good", &fromServer, false, true, "TSA de pruebas", Verdict::Valid, "la integridad es correcta"},
      // A valid token's time decides: the certificate had expired by then.
      {"good-past", &fromServer, true, true, "TSA de pruebas", Verdict::Untrusted,
       "el certificado no era válido a la hora del sello de tiempo."},
      {"sha512", &sha512, false, true, "TSA de pruebas", Verdict::Valid, "la integridad es correcta"},
      {"sha1", &sha1, false, true, "TSA de pruebas", Verdict::Valid, "la integridad es correcta"},
      // Invalid tokens: the verdict says so and /M (valid in 2020) is the time.
      {"imprint", &otherImprint, true, false, "TSA de pruebas", Verdict::Untrusted,
       "el sello de tiempo no es válido: su huella no corresponde al valor de esta firma."},
      {"other-tsa", &otherTsa, true, false, "TSA ajena", Verdict::Untrusted,
       "el sello de tiempo no es válido: el servidor de sello de tiempo no es de confianza: "},
      {"no-usage", &noUsage, true, false, "Sin uso de sellado", Verdict::Untrusted,
       "el sello de tiempo no es válido: el certificado del servidor no es de sellado de tiempo"},
      {"signature", &brokenSignature, true, false, "TSA de pruebas", Verdict::Untrusted,
       "el sello de tiempo no es válido: la firma del sello de tiempo no es válida."},
      // The same invalid token over a signer valid now is no better.
      {"imprint-now", &otherImprint, false, false, "TSA de pruebas", Verdict::Untrusted,
       "el sello de tiempo no es válido: su huella"},
  };
  const TrustStore store = LoadTrustStore({keys_->dir + "/ca.pem", tsa_->TsaCaFile()}, false);
  const std::string d = keys_->dir + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        c.past ? Sign(d + "past.key", keys_->past, kPastSigningTime, *c.maker, c.name)
               : Sign(d + "current.key", keys_->current, std::time(nullptr), *c.maker, c.name);
    EXPECT_EQ(OpensslAccepts(), c.valid);
    const FileReport report = VerifyPdfFile(path, store, std::time(nullptr));
    ASSERT_EQ(report.signatures.size(), 1u) << report.error;
    const SignatureReport& s = report.signatures[0];
    EXPECT_TRUE(s.hasTimeStampToken);
    EXPECT_EQ(s.timeStampValid, c.valid) << s.timeStampProblem;
    EXPECT_EQ(s.timeStampValid, s.timeStampProblem.empty()) << s.timeStampProblem;
    EXPECT_EQ(s.timeStampAuthority, c.tsa);
    EXPECT_EQ(s.timeStampTokenTime, OpensslTime());
    EXPECT_EQ(s.timeStampTime, c.valid ? s.timeStampTokenTime : 0);
    EXPECT_EQ(s.verdict, c.verdict) << s.verdictReason;
    EXPECT_EQ(s.verdictReason.rfind(c.reason, 0), 0u) << s.verdictReason;
    EXPECT_TRUE(s.signatureOk && s.digestOk);
    // The time the certificate was judged at: the token's when valid, else /M.
    EXPECT_EQ(s.validAtSigningTime, !(c.past && c.valid));
  }
}

std::string Cli() { return std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli"; }

TEST_F(SignatureTimeStamp, CommandLineShowsTheTokenInTextAndJson) {
  const TokenMaker fromServer = FromServer();
  const std::string d = keys_->dir + "/";
  const std::string good = Sign(d + "current.key", keys_->current, std::time(nullptr), fromServer, "good");
  const int64_t goodTime = OpensslTime();
  const TokenMaker otherTsa = [&](const Bytes& value) {
    return OpensslToken(value, "sha256", keys_->otherTsaDir + "/ts.cnf");
  };
  const std::string bad = Sign(d + "current.key", keys_->current, std::time(nullptr), otherTsa, "bad");
  const std::string trust = " --confianza " + Q(d + "ca.pem") + " --confianza " + Q(tsa_->TsaCaFile()) + " ";
  const std::string cli = "XDG_CONFIG_HOME=" + Q(dir_ + "/config") + " " + Cli() + " verificar" + trust;

  const ShellRun text = RunShell(cli + Q(good), false);
  EXPECT_EQ(text.status, 0) << text.output;
  EXPECT_NE(
      text.output.find("  Sello de tiempo: válido; " + MomentText(goodTime) + "; servidor: TSA de pruebas\n"),
      std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("  Certificado: válido a la hora del sello de tiempo;"), std::string::npos)
      << text.output;
  const ShellRun badText = RunShell(cli + Q(bad), false);
  EXPECT_EQ(badText.status, 1) << badText.output;
  EXPECT_NE(
      badText.output.find(": válida, pero el certificado no es de confianza\n"
                          "  Explicación: el sello de tiempo no es válido: el servidor de sello de tiempo no "
                          "es de confianza: "),
      std::string::npos)
      << badText.output;
  EXPECT_NE(badText.output.find("  Sello de tiempo: no válido (el servidor de sello de tiempo no es de "
                                "confianza: "),
            std::string::npos)
      << badText.output;

  const std::string check =
      "import json,sys\n"
      "a,b=[json.loads(l)['firmas'][0] for l in sys.stdin if l.strip()]\n"
      "t=a['sello_de_tiempo']\n"
      "assert t['presente'] and t['valido'] and t['servidor']=='TSA de pruebas' and t['problema']=='', t\n"
      "assert t['hora_utc']==a['sello_de_tiempo_utc']==sys.argv[1], (t, a['sello_de_tiempo_utc'])\n"
      "assert a['veredicto']=='valida', a['veredicto']\n"
      "u=b['sello_de_tiempo']\n"
      "assert u['presente'] and not u['valido'] and u['servidor']=='TSA ajena' and u['problema'], u\n"
      "assert u['hora_utc'] and b['sello_de_tiempo_utc']=='', b\n"
      "assert b['veredicto']=='no_confiable' and b['motivo'].startswith('el sello de tiempo no es'), b\n"
      "print('ok')\n";
  WriteFile(dir_ + "/check.py", AsBytes(check));
  std::string iso = ShellOutput("date -u -d @" + std::to_string(goodTime) + " +%Y-%m-%dT%H:%M:%SZ");
  if (!iso.empty() && iso.back() == '\n') iso.pop_back();
  const ShellRun json =
      RunShell(cli + "--json " + Q(good) + " " + Q(bad) + " | python3 " + Q(dir_ + "/check.py") + " " + iso);
  EXPECT_EQ(json.output, "ok\n");
}

}  // namespace
