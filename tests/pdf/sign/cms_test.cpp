// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/cms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/der.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "tests/pdf/sign/fake_certificate.h"

namespace {

using testcert::FakeCertificate;
using testcert::MakeCertificate;

// Runs the CMS code from certificate to finished SignedData and compares the bytes it yields.
// MakeCertificate supplies certificate-shaped DER, ExtractSignerIdentity reads issuer, serial and
// modulus length from it, BuildSignedAttributes hashes and references that certificate, and
// BuildSignedData wraps everything up. BuildAttributes runs the first three steps in that order,
// because each needs the result of the one before. Small shapes are compared as whole hex strings,
// larger ones by searching for the element expected inside.
bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Moves on one byte after a match, so overlapping matches count too: 00 00 is found twice in 00 00
// 00.
size_t CountOf(const Bytes& haystack, const Bytes& needle) {
  size_t count = 0;
  for (auto it = haystack.begin();
       (it = std::search(it, haystack.end(), needle.begin(), needle.end())) != haystack.end(); ++it) {
    ++count;
  }
  return count;
}

TEST(DerAppendLength, UsesTheShortestOfFourShapes) {
  // The lengths sit on both sides of each change of shape: 127 still fits one byte, 128 needs the
  // prefix 81, 256 the prefix 82 and 65536 the prefix 83.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "00"},       {127, "7F"},       {128, "8180"},       {255, "81FF"},
      {256, "820100"}, {65535, "82FFFF"}, {65536, "83010000"}, {16777215, "83FFFFFF"},
  };
  for (const auto& [length, hex] : cases) {
    Bytes out = {0xEE};  // appends, keeps what was there
    DerAppendLength(out, length);
    EXPECT_EQ(HexEncode(out), std::string("EE") + hex) << length;
  }
}

TEST(DerBuilders, AlgorithmIdentifierAndAttributeShapes) {
  // The content of the OID without tag and length. The builder adds 06 09, so the identifier holds
  // 11 bytes (0B), or 13 (0D) with the NULL 05 00; the attribute holds 11 plus the SET 31 02 05
  // 00, which makes 15 (0F).
  const uint8_t sha256[9] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  EXPECT_EQ(HexEncode(DerAlgorithmIdentifier(sha256, false)), "300B0609608648016503040201");
  EXPECT_EQ(HexEncode(DerAlgorithmIdentifier(sha256, true)), "300D06096086480165030402010500");
  EXPECT_EQ(HexEncode(DerAttribute(sha256, 9, Bytes{0x05, 0x00})),
            "300F06096086480165030402013102"
            "0500");
}

TEST(ExtractSignerIdentity, ModulusLengthIgnoresOneLeadingZero) {
  SignerIdentity identity;
  ASSERT_TRUE(ExtractSignerIdentity(MakeCertificate(), identity));  // 00 C5 + 255 bytes
  EXPECT_EQ(identity.modulusLength, 256u);

  FakeCertificate noZero;
  // The same key size without the sign byte: 256 bytes are counted as they are, while the
  // default's 257 lose their leading zero.
  noZero.modulusContent.assign(256, 0xC5);
  ASSERT_TRUE(ExtractSignerIdentity(MakeCertificate(noZero), identity));
  EXPECT_EQ(identity.modulusLength, 256u);
}

TEST(ExtractSignerIdentity, KeepsIssuerAndSerialElementsUnchanged) {
  FakeCertificate spec;
  // 9A has its top bit set, so DER needs the 00 before it to keep the number positive. Dropping it
  // would change the serial, which has to match the certificate byte for byte.
  spec.serialContent = {0x00, 0x9A};
  const Bytes der = MakeCertificate(spec);
  SignerIdentity identity;
  ASSERT_TRUE(ExtractSignerIdentity(der, identity));
  EXPECT_EQ(HexEncode(identity.serial), "0202009A");
  EXPECT_EQ(identity.issuer[0], 0x30);
  EXPECT_TRUE(Contains(der, identity.issuer));
  EXPECT_TRUE(Contains(identity.issuer, Bytes{'T', 'e', 's', 't', ' ', 'C', 'A'}));
}

TEST(ExtractSignerIdentity, RefusesWhatCannotSignWithRsa) {
  SignerIdentity identity;
  FakeCertificate ec;
  ec.ellipticCurve = true;
  EXPECT_FALSE(ExtractSignerIdentity(MakeCertificate(ec), identity));
  // Each 30 30 reads as a SEQUENCE of 48 bytes. The outer one ends at byte 50, and the one nested
  // in it already claims more than the 46 bytes that are left.
  EXPECT_FALSE(ExtractSignerIdentity(Bytes(63, 0x30), identity));
  EXPECT_FALSE(ExtractSignerIdentity(Bytes{}, identity));
  Bytes truncated = MakeCertificate();
  truncated.resize(200);  // outer length now points past the end
  EXPECT_FALSE(ExtractSignerIdentity(truncated, identity));
  FakeCertificate emptyModulus;
  // One zero byte rather than an empty vector, which MakeCertificate would replace with its
  // default key.
  emptyModulus.modulusContent = {0x00};
  EXPECT_FALSE(ExtractSignerIdentity(MakeCertificate(emptyModulus), identity));
}

// Pieces that belong together: the identity was read from this cert, and the attributes were made
// from this digest, cert and identity.
struct Built {
  Bytes cert;
  SignerIdentity identity;
  Bytes digest;
  Bytes attributes;
};

Built BuildAttributes(const FakeCertificate& spec = {}) {
  Built b;
  b.cert = MakeCertificate(spec);
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function returns one.
  EXPECT_TRUE(ExtractSignerIdentity(b.cert, b.identity));
  // A0 to BF, all different, so that a shifted or reordered digest would not compare equal.
  for (int i = 0; i < 32; ++i) b.digest.push_back(static_cast<uint8_t>(0xA0 + i));
  b.attributes = BuildSignedAttributes(b.digest.data(), b.cert, b.identity);
  return b;
}

TEST(BuildSignedAttributes, ContentTypeThenMessageDigestThenSigningCertificate) {
  FakeCertificate spec;
  spec.serialContent = {0x00, 0x9A};
  const Built b = BuildAttributes(spec);
  const std::string hex = HexEncode(b.attributes);
  ASSERT_EQ(b.attributes[0], 0x31);
  // DER sorts the elements of a SET OF by their encoding, so the one starting 30 18 comes before
  // the one starting 30 2F.
  const std::string contentType = "301806092A864886F70D010903310B06092A864886F70D010701";
  const std::string messageDigest = "302F06092A864886F70D01090431220420" + HexEncode(b.digest);
  // Tag and first length byte, plus the length bytes that a long form announces: 31 82 xx xx gives
  // 2 + 2 = 4. Offsets into the hex text are twice the byte offsets.
  const size_t header = b.attributes[1] < 0x80 ? 2 : 2 + (b.attributes[1] & 0x7F);
  EXPECT_EQ(hex.substr(2 * header, contentType.size()), contentType);
  EXPECT_EQ(hex.substr(2 * header + contentType.size(), messageDigest.size()), messageDigest);
  EXPECT_EQ(messageDigest.size() / 2, 49u);
  // signingCertificateV2: its OID, the certificate's SHA-256, issuer under [4], serial 02 02 00 9A.
  const size_t rest = 2 * header + contentType.size() + messageDigest.size();
  const std::string v2 = hex.substr(rest);
  EXPECT_NE(v2.find("060B2A864886F70D010910022F"), std::string::npos);
  EXPECT_NE(v2.find("0420" + HexEncode(Sha256(b.cert))), std::string::npos);
  // GeneralNames SEQUENCE { [4] issuer } followed directly by the serial.
  Bytes directoryName;
  // The tag is wrapped around the whole Name, whose own 30 header stays inside it.
  DerAppendTlv(directoryName, 0xA4, b.identity.issuer);
  EXPECT_NE(v2.find(HexEncode(directoryName) + "0202009A"), std::string::npos);
  // The SET holds exactly three elements and nothing else.
  size_t position = 0;
  DerTlv set;
  ASSERT_TRUE(ReadTlv(b.attributes.data(), b.attributes.size(), position, set));
  EXPECT_EQ(set.end, b.attributes.size());
  // Reading the SET moved the position past its end; going back to just after its header makes the
  // loop walk its elements.
  position = header;
  DerTlv element;
  int count = 0;
  while (position < b.attributes.size() &&
         ReadTlv(b.attributes.data(), b.attributes.size(), position, element)) {
    ++count;
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(position, b.attributes.size());
}

TEST(BuildSignedData, EmbedsTheSignedAttributesRetaggedAndTheFixedAlgorithms) {
  const Built b = BuildAttributes();
  const Bytes signature(256, 0x77);
  const Bytes cms = BuildSignedData(b.cert, b.identity, b.attributes, signature);
  ASSERT_EQ(cms[0], 0x30);
  Bytes retagged = b.attributes;
  // The signature is computed over the attributes with the SET tag 31, but SignerInfo stores them
  // under [0]. The first byte is the one difference, so the untouched form must not appear.
  retagged[0] = 0xA0;
  EXPECT_TRUE(Contains(cms, retagged));
  EXPECT_FALSE(Contains(cms, b.attributes));
  const std::string hex = HexEncode(cms);
  // The OID follows the outer header directly. With cms[1] = 82 that header is 4 bytes long, so
  // the OID starts at hex position 4 + 2 * 2 = 8.
  EXPECT_EQ(hex.find("06092A864886F70D010702A0"), 4 + (cms[1] < 0x80 ? 0 : 2 * (cms[1] & 0x7F)));
  // digestAlgorithm twice (digestAlgorithms and SignerInfo), without NULL.
  EXPECT_EQ(CountOf(cms, HexDecode("300B0609608648016503040201")), 2u);
  // signatureAlgorithm with NULL (the certificate's own key algorithm looks the same).
  const Bytes rsaWithNull = HexDecode("300D06092A864886F70D0101010500");
  // The embedded certificate brings its own copies along, so the expected count is relative to it.
  EXPECT_EQ(CountOf(cms, rsaWithNull), CountOf(b.cert, rsaWithNull) + 1);
  // Detached: encapContentInfo holds only id-data.
  EXPECT_TRUE(Contains(cms, HexDecode("300B06092A864886F70D010701")));
  // The certificate once, under [0]; the signature as an OCTET STRING at the end.
  EXPECT_EQ(CountOf(cms, b.cert), 1u);
  // OCTET STRING header for 0x0100 = 256 bytes. Comparing from the back ties these 260 bytes to
  // the very end of the message.
  Bytes octets = HexDecode("04820100");
  octets.insert(octets.end(), signature.begin(), signature.end());
  EXPECT_TRUE(std::equal(octets.rbegin(), octets.rend(), cms.rbegin()));
  // IssuerAndSerialNumber.
  Bytes sid = b.identity.issuer;
  sid.insert(sid.end(), b.identity.serial.begin(), b.identity.serial.end());
  EXPECT_TRUE(Contains(cms, sid));
}

TEST(BuildSignedData, IsDeterministicAndItsSizeIsKnownInAdvance) {
  for (size_t modulus : {128u, 256u, 384u, 512u}) {
    FakeCertificate spec;
    spec.modulusContent.assign(modulus, 0xC1);
    const Built b = BuildAttributes(spec);
    const Bytes signature(modulus, 0x3C);
    const Bytes once = BuildSignedData(b.cert, b.identity, b.attributes, signature);
    EXPECT_EQ(once, BuildSignedData(b.cert, b.identity, b.attributes, signature));
    // The estimate gets no signature, so it has to take that length from the modulus: 384 bytes of
    // modulus mean 384 of signature. The sizes cover both header forms, 04 81 80 for 128 bytes and
    // 04 82 01 00 for 256.
    EXPECT_EQ(EstimateSignedDataSize(b.cert, b.identity), once.size()) << modulus;
  }
}

TEST(BuildSignedData, EmptyInputsAreCopiedNotRejected) {
  const Built b = BuildAttributes();
  const Bytes cms = BuildSignedData(b.cert, b.identity, Bytes{}, Bytes{});
  EXPECT_EQ(cms[0], 0x30);
  // The algorithm's NULL is followed at once by 04 00, the empty signature. In the certificate a
  // BIT STRING (03) follows the same identifier, so this match cannot come from there.
  EXPECT_TRUE(Contains(cms, HexDecode("300D06092A864886F70D01010105000400")));
}

}  // namespace
