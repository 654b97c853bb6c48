// SPDX-License-Identifier: GPL-3.0-or-later
// Signature algorithm identifiers read back as written, ECDSA's two encodings,
// and keys or pairings we do not check reported as such.
#include <gtest/gtest.h>

#include "crypto/ecdsa.h"
#include "crypto/hex.h"
#include "crypto/public_key.h"
#include "crypto/signature_check.h"

namespace {

SignatureAlgorithm ReadBack(const Bytes& identifier) {
  SignatureAlgorithm algorithm;
  EXPECT_TRUE(ReadSignatureAlgorithm(identifier.data(), identifier.size(), algorithm))
      << HexEncode(identifier);
  return algorithm;
}

TEST(SignatureAlgorithm, WrittenIdentifiersReadBack) {
  EXPECT_EQ(HexEncode(SignatureAlgorithmIdentifier(SignatureScheme::RsaPkcs1, HashKind::Sha256)),
            "300D06092A864886F70D0101010500");
  EXPECT_EQ(HexEncode(SignatureAlgorithmIdentifier(SignatureScheme::Ecdsa, HashKind::Sha384)),
            "300A06082A8648CE3D040303");
  const SignatureAlgorithm pss =
      ReadBack(SignatureAlgorithmIdentifier(SignatureScheme::RsaPss, HashKind::Sha256));
  EXPECT_EQ(pss.scheme, SignatureScheme::RsaPss);
  EXPECT_EQ(pss.hash, HashKind::Sha256);
  EXPECT_EQ(pss.mgfHash, HashKind::Sha256);
  EXPECT_EQ(pss.saltLength, 32u);
  EXPECT_TRUE(pss.parametersOk);
  const SignatureAlgorithm ecdsa =
      ReadBack(SignatureAlgorithmIdentifier(SignatureScheme::Ecdsa, HashKind::Sha512));
  EXPECT_EQ(ecdsa.scheme, SignatureScheme::Ecdsa);
  EXPECT_EQ(ecdsa.hash, HashKind::Sha512);
}

TEST(SignatureAlgorithm, PssParametersWeDoNotCheckAreSaidSo) {
  // Defaults (no parameters): SHA-1, salt 20.
  const SignatureAlgorithm bare = ReadBack(HexDecode("300B06092A864886F70D01010A"));
  EXPECT_EQ(bare.hash, HashKind::Sha1);
  EXPECT_EQ(bare.saltLength, 20u);
  // A trailer field other than 1, and a mask generation function other than MGF1.
  const SignatureAlgorithm trailer = ReadBack(HexDecode("301206092A864886F70D01010A3005A303020102"));
  EXPECT_FALSE(trailer.parametersOk);
  const SignatureAlgorithm mgf = ReadBack(HexDecode("301806092A864886F70D01010A300BA109300706035504030500"));
  EXPECT_FALSE(mgf.parametersOk);
  PublicKey rsa;
  rsa.kind = KeyKind::Rsa;
  rsa.modulus = Bytes(256, 0xC5);
  rsa.exponent = {1, 0, 1};
  EXPECT_EQ(VerifyDigestSignature(rsa, trailer, HashKind::Sha256, Bytes(32, 1), Bytes(256, 2)),
            SignatureOutcome::Unsupported);
  // PSS over SHA-256 parameters while the CMS digest is SHA-512.
  const SignatureAlgorithm pss =
      ReadBack(SignatureAlgorithmIdentifier(SignatureScheme::RsaPss, HashKind::Sha256));
  EXPECT_EQ(VerifyDigestSignature(rsa, pss, HashKind::Sha512, Bytes(64, 1), Bytes(256, 2)),
            SignatureOutcome::Unsupported);
  // An RSA algorithm with an EC key, and the other way round.
  PublicKey ec;
  ec.kind = KeyKind::Ec;
  ec.curve = EcCurve::P256;
  ec.point = Bytes(65, 4);
  EXPECT_EQ(VerifyDigestSignature(ec, pss, HashKind::Sha256, Bytes(32, 1), Bytes(256, 2)),
            SignatureOutcome::Unsupported);
  const SignatureAlgorithm ecdsa =
      ReadBack(SignatureAlgorithmIdentifier(SignatureScheme::Ecdsa, HashKind::Sha256));
  EXPECT_EQ(VerifyDigestSignature(rsa, ecdsa, HashKind::Sha256, Bytes(32, 1), Bytes(72, 2)),
            SignatureOutcome::Unsupported);
  // A point off the curve never verifies.
  EXPECT_EQ(VerifyDigestSignature(ec, ecdsa, HashKind::Sha256, Bytes(32, 1), HexDecode("3006020101020101")),
            SignatureOutcome::Invalid);
}

TEST(Ecdsa, RawSignaturesBecomeMinimalDer) {
  struct Case {
    const char* raw;
    const char* der;
  } cases[] = {
      {"01020304", "30080202010202020304"},
      {"00018004", "30080201010203008004"},  // leading zero dropped, high bit gets one
      {"00000000", "3006020100020100"},
      {"FF01", "3007020200FF020101"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexEncode(EcdsaRawToDer(HexDecode(c.raw))), c.der) << c.raw;
  }
  EXPECT_TRUE(EcdsaRawToDer(HexDecode("010203")).empty());
  EXPECT_TRUE(EcdsaRawToDer({}).empty());
  EXPECT_EQ(EcdsaMaxDerSize(EcCurve::P256), 72u);
  EXPECT_EQ(EcdsaMaxDerSize(EcCurve::P384), 104u);
  EXPECT_GE(EcdsaMaxDerSize(EcCurve::P521), 139u);
  EXPECT_EQ(EcdsaMaxDerSize(EcCurve::Unknown), 0u);
}

TEST(PublicKeyInfo, CurvesAndCompressedPoints) {
  // id-ecPublicKey, prime256v1, and a point that is 65 bytes but compressed-tagged.
  const std::string head = "3059301306072A8648CE3D020106082A8648CE3D030107034200";
  PublicKey key;
  const Bytes uncompressed = HexDecode(head + "04" + std::string(128, 'A'));
  EXPECT_TRUE(ReadSubjectPublicKeyInfo(uncompressed.data(), uncompressed.size(), key));
  EXPECT_EQ(key.curve, EcCurve::P256);
  EXPECT_EQ(key.point.size(), 65u);
  const Bytes compressed = HexDecode(head + "02" + std::string(128, 'A'));
  EXPECT_FALSE(ReadSubjectPublicKeyInfo(compressed.data(), compressed.size(), key));
  EXPECT_EQ(key.kind, KeyKind::Unknown);
  EXPECT_EQ(RsaModulusBits(HexDecode("00C5")), 8u);
  EXPECT_EQ(RsaModulusBits(HexDecode("017F")), 9u);
}

}  // namespace
