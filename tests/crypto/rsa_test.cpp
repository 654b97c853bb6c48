// SPDX-License-Identifier: GPL-3.0-or-later
// Signature checks with the public exponent 1: the signature value then IS the
// encoded block, so every layout rule can be tested without a private key.
// Real keys made by openssl are in rsa_tooltest.cpp.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "crypto/rsa.h"
#include "crypto/sha256.h"

namespace {

const Bytes kData{'c', 'o', 'n', 't', 'r', 'a', 't', 'o'};
const Bytes kOne{0x01};

// 00 01 FF*ffCount 00 30 31 30 0D 06 09 60 86 48 01 65 03 04 02 01 05 00 04 20 H
Bytes Block(size_t ffCount, const Bytes& data = kData) {
  Bytes em{0x00, 0x01};
  em.insert(em.end(), ffCount, 0xFF);
  em.push_back(0x00);
  const Bytes prefix = HexDecode("3031300D060960864801650304020105000420");
  em.insert(em.end(), prefix.begin(), prefix.end());
  const Bytes h = Sha256(data);
  em.insert(em.end(), h.begin(), h.end());
  return em;
}

Bytes Modulus(size_t k) {
  Bytes n(k, 0xA7);
  n[0] = 0xC1;
  return n;
}

TEST(RsaVerifySha256, ExactBlockVerifies) {
  for (size_t k : {62, 64, 256}) {
    EXPECT_TRUE(RsaVerifySha256(Modulus(k), kOne, Block(k - 54), kData)) << k;
  }
  // The empty message is data too.
  EXPECT_TRUE(RsaVerifySha256(Modulus(100), kOne, Block(46, {}), Bytes{}));
}

TEST(RsaVerifySha256, RejectsMalformedInput) {
  const size_t k = 128;
  const Bytes n = Modulus(k), s = Block(k - 54);
  EXPECT_FALSE(RsaVerifySha256({}, kOne, s, kData));
  EXPECT_FALSE(RsaVerifySha256(n, {}, s, kData));
  EXPECT_FALSE(RsaVerifySha256(n, kOne, s, nullptr, 0));
  // One byte short: the value would verify, the length does not.
  const Bytes shortSig(s.begin() + 1, s.end());
  EXPECT_FALSE(RsaVerifySha256(n, kOne, shortSig, kData));
  Bytes longSig = s;
  longSig.push_back(0x00);
  EXPECT_FALSE(RsaVerifySha256(n, kOne, longSig, kData));
  Bytes other = kData;
  other[0] ^= 1;
  EXPECT_FALSE(RsaVerifySha256(n, kOne, s, other));
}

TEST(RsaVerifySha256, ModulusOfSixtyOneBytesAlwaysFails) {
  // 00 01 FF*7 00 T fills 61 bytes but has one padding byte too few.
  EXPECT_FALSE(RsaVerifySha256(Modulus(61), kOne, Block(7), kData));
  EXPECT_FALSE(RsaVerifySha256(Modulus(11), kOne, Bytes(11, 0), kData));
}

TEST(RsaVerifySha256, SignatureNotBelowModulusFails) {
  // n = 0x80 00..00; s + n reduces to the same block, so only the range check
  // rejects it.
  const size_t k = 100;
  Bytes n(k, 0x00);
  n[0] = 0x80;
  Bytes sPlusN = Block(k - 54);
  sPlusN[0] = 0x80;
  EXPECT_TRUE(RsaVerifySha256(n, kOne, Block(k - 54), kData));
  EXPECT_FALSE(RsaVerifySha256(n, kOne, sPlusN, kData));
  EXPECT_FALSE(RsaVerifySha256(n, kOne, n, kData));
}

TEST(RsaVerifySha256, RightDigestInAnotherLayoutFails) {
  const size_t k = 128;
  const Bytes n = Modulus(k);
  Bytes fewerFf = Block(k - 54 - 2);  // two 0xFF fewer, two bytes after the digest
  fewerFf.push_back(0x00);
  fewerFf.push_back(0x00);
  EXPECT_FALSE(RsaVerifySha256(n, kOne, fewerFf, kData));
  Bytes zeroPadding = Block(k - 54);
  zeroPadding[5] = 0x00;  // a padding byte that is not 0xFF
  EXPECT_FALSE(RsaVerifySha256(n, kOne, zeroPadding, kData));
  Bytes blockType2 = Block(k - 54);
  blockType2[1] = 0x02;
  EXPECT_FALSE(RsaVerifySha256(n, kOne, blockType2, kData));
}

}  // namespace
