// SPDX-License-Identifier: GPL-3.0-or-later
// The OCSP, CRL and certificate readers on answers as a responder wrote them
// (the fuzz seeds): what they read, and every truncation refused with a
// reason, never read past (ASan watches).
#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "crypto/digest.h"
#include "revocation/crl.h"
#include "revocation/ocsp.h"

namespace {

// Reads stored DER samples and checks the fields found in them, then cuts each sample at every
// length short of the whole and expects a refusal. Further tests separate reading an OCSP answer
// from judging it, and look for the certificate identifier and nonce inside a built request. Seed
// only records a failure when a sample can't be read, so the caller's own assertion on the parse
// is what ends the test.
Bytes Seed(const std::string& name) {
  Bytes bytes;
  EXPECT_TRUE(ReadWholeFile(std::string(SELLORA_SOURCE_DIR) + "/fuzz/corpus/" + name, bytes)) << name;
  return bytes;
}

TEST(RevocationParsers, AnOcspAnswerReadsAndEveryTruncationIsRefused) {
  const Bytes der = Seed("ocsp_response/good.der");
  OcspResponse response;
  std::string error;
  ASSERT_TRUE(ReadOcspResponse(der, response, error)) << error;
  EXPECT_EQ(response.status, 0);
  ASSERT_EQ(response.responses.size(), 1u);
  EXPECT_EQ(response.responses[0].status, CertStatus::Good);
  EXPECT_GT(response.responses[0].nextUpdate, response.responses[0].thisUpdate);
  EXPECT_TRUE(response.hasNonce);
  EXPECT_TRUE(response.certificates.empty());  // the CA signed it: no responder certificate
  EXPECT_FALSE(response.responderName.empty());
  for (size_t length = 0; length < der.size(); ++length) {
    // A copy of exactly the cut length, rather than a shorter length over `der`, so that reading
    // past the cut also leaves the buffer.
    const Bytes cut(der.begin(), der.begin() + static_cast<std::ptrdiff_t>(length));
    OcspResponse partial;
    std::string problem;
    EXPECT_FALSE(ReadOcspResponse(cut, partial, problem)) << length;
    EXPECT_FALSE(problem.empty()) << length;
  }
}

TEST(RevocationParsers, ARefusedAnswerIsReadAndNamedNotBelieved) {
  // OCSPResponse { responseStatus tryLater (3) }
  const Bytes der = {0x30, 0x03, 0x0A, 0x01, 0x03};
  OcspResponse response;
  std::string error;
  // Five bytes are a complete answer: a SEQUENCE of three bytes holding a one-byte ENUMERATED.
  // Reading succeeds because the form is right; the refusal belongs to CheckOcspResponse.
  ASSERT_TRUE(ReadOcspResponse(der, response, error));
  const CertFields none;
  OcspVerdict verdict;
  // Both certificates are empty, so the message looked for below has to come from the response
  // status, not from a signature or a name.
  EXPECT_FALSE(CheckOcspResponse(response, {&none, &none, {}, 0}, verdict, error));
  EXPECT_NE(error.find("inténtelo más tarde"), std::string::npos) << error;
}

TEST(RevocationParsers, ACrlAndACertificateReadAndTruncationsAreRefused) {
  const Bytes crlDer = Seed("crl/empty.der");
  Crl crl;
  std::string error;
  ASSERT_TRUE(ReadCrl(crlDer, crl, error)) << error;
  EXPECT_EQ(crl.issuerName, "CA raíz de pruebas");
  EXPECT_TRUE(crl.revoked.empty());  // nothing revoked yet
  EXPECT_GT(crl.nextUpdate, crl.thisUpdate);
  // A null result means the serial isn't on the list.
  EXPECT_EQ(FindRevoked(crl, {0x10, 0x00}), nullptr);
  for (size_t length = 0; length < crlDer.size(); ++length) {
    Crl partial;
    std::string problem;
    EXPECT_FALSE(ReadCrl(Bytes(crlDer.begin(), crlDer.begin() + static_cast<std::ptrdiff_t>(length)), partial,
                         problem))
        << length;
    EXPECT_FALSE(problem.empty());
  }
  const Bytes certDer = Seed("crl/aia-cdp-cert.der");
  CertFields cert;
  // Unlike the other two readers, this one gives no reason, so the truncations below check only
  // the result.
  ASSERT_TRUE(ReadCertFields(certDer, cert));
  EXPECT_EQ(cert.ocspUrls.size(), 1u);
  EXPECT_EQ(cert.caIssuersUrls.size(), 1u);
  EXPECT_EQ(cert.crlUrls.size(), 1u);
  EXPECT_FALSE(cert.SelfIssued());
  for (size_t length = 0; length < certDer.size(); ++length) {
    CertFields partial;
    EXPECT_FALSE(ReadCertFields(Bytes(certDer.begin(), certDer.begin() + static_cast<std::ptrdiff_t>(length)),
                                partial))
        << length;
  }
}

TEST(RevocationParsers, TheRequestNamesTheCertificateAndCarriesTheNonce) {
  CertFields certificate, issuer;
  certificate.serial = {0x10, 0x00};
  // An empty SEQUENCE is enough for a name here: the hash is taken over the issuer's encoded
  // subject as it stands.
  issuer.subject = {0x30, 0x00};
  issuer.publicKeyBits = {0x01, 0x02};
  const OcspCertId id = MakeCertId(certificate, issuer, HashKind::Sha256);
  EXPECT_EQ(id.nameHash, DigestOf(HashKind::Sha256, issuer.subject.data(), issuer.subject.size()));
  const Bytes nonce = {0xA1, 0xB2, 0xC3};
  const Bytes request = BuildOcspRequest(id, nonce);
  // The request may hold zero bytes, so it is searched as a string built with its length, not as a
  // C string.
  const std::string text(request.begin(), request.end());
  EXPECT_NE(text.find(std::string(id.keyHash.begin(), id.keyHash.end())), std::string::npos);
  // id-pkix-ocsp-nonce, then OCTET STRING { OCTET STRING nonce } (RFC 8954).
  EXPECT_NE(text.find("\x2B\x06\x01\x05\x05\x07\x30\x01\x02\x04\x05\x04\x03\xA1\xB2\xC3"), std::string::npos);
  // Without a nonce, no extensions: [2] { SEQUENCE { SEQUENCE { OID, OCTET STRING } } } is 24 bytes.
  EXPECT_EQ(BuildOcspRequest(id, {}).size() + 24, request.size());
}

}  // namespace
