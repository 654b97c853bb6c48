// SPDX-License-Identifier: GPL-3.0-or-later
// RSA PKCS#1 v1.5 SHA-256 signatures made by the real openssl tool.
#include <gtest/gtest.h>

#include <map>

#include "crypto/bigint.h"
#include "crypto/hex.h"
#include "crypto/rsa.h"
#include "tests/crypto/tool_support.h"

namespace {

// Has openssl make RSA keys and sign data, then checks that RsaVerifySha256 and the big-integer
// powers agree with the tool. MakeKey turns a key file into modulus, public exponent and private
// exponent as big-endian bytes; the suite builds its keys once into a shared map, which K looks up
// by name, and SignWith signs with the file behind a key. The tests pass these numbers to the code
// under test, then change a byte, a length or a key and expect a refusal.
struct Key {
  std::string path;
  Bytes modulus, exponent, privateExponent;
};

// The n-th INTEGER of the key's PKCS#1 structure (version, n, e, d, ...).
Bytes KeyInteger(const std::string& path, int index) {
  // The -traditional option gives the PKCS#1 structure itself. In a PKCS#8 wrapper the key's
  // numbers sit inside an OCTET STRING, and asn1parse would not list them as INTEGER lines.
  const std::string out = RunTool("openssl rsa -in " + ShellQuote(path) +
                                  " -outform DER -traditional | openssl asn1parse -inform DER");
  int seen = 0;
  // index counts from 0, so the version is 0, n is 1, e is 2 and d is 3. The ++at also runs after
  // continue and steps off the match, or find would return the same one again.
  for (size_t at = 0; (at = out.find("INTEGER", at)) != std::string::npos; ++at) {
    if (seen++ < index) continue;
    const size_t colon = out.find(':', at), end = out.find('\n', at);
    return HexDecode(out.substr(colon + 1, end - colon - 1));
  }
  ADD_FAILURE() << "no INTEGER " << index << " in\n" << out;
  return {};
}

Key MakeKey(int bits, const char* exponent) {
  Key key;
  key.path =
      CachedFixture("rsa" + std::to_string(bits) + "e" + exponent + ".key", [&](const std::string& out) {
        RunTool("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) +
                " -pkeyopt rsa_keygen_pubexp:" + exponent + " -out " + ShellQuote(out));
      });
  const std::string out = RunTool("openssl rsa -in " + ShellQuote(key.path) + " -noout -modulus");
  key.modulus = HexDecode(FieldOf(out, "Modulus"));
  // Works for the two exponents used here: "3", and "65537", which is 01 00 01 in bytes.
  key.exponent = std::string(exponent) == "3" ? Bytes{0x03} : Bytes{0x01, 0x00, 0x01};
  key.privateExponent = KeyInteger(key.path, 3);
  return key;
}

Bytes SignWith(const Key& key, const Bytes& data) {
  const std::string in = Scratch(".data"), sig = Scratch(".sig");
  WriteFileBytes(in, data);
  RunTool("openssl dgst -sha256 -sign " + ShellQuote(key.path) + " -out " + ShellQuote(sig) + " " +
          ShellQuote(in));
  Bytes s = ReadFileBytes(sig);
  std::remove(in.c_str());
  std::remove(sig.c_str());
  return s;
}

// The names must equal the map keys below, since at() throws on an unknown one, and must start
// with four digits, which the first test reads as the key size.
constexpr const char* kAllKeys[] = {"1024", "2048", "3072", "4096", "1024e3", "2048e3", "4096e3"};

class RsaTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys_ = new std::map<std::string, Key>{{"1024", MakeKey(1024, "65537")}, {"2048", MakeKey(2048, "65537")},
                                           {"3072", MakeKey(3072, "65537")}, {"4096", MakeKey(4096, "65537")},
                                           {"1024e3", MakeKey(1024, "3")},   {"2048e3", MakeKey(2048, "3")},
                                           {"4096e3", MakeKey(4096, "3")}};
  }
  static void TearDownTestSuite() { delete keys_; }
  static const Key& K(const std::string& name) { return keys_->at(name); }
  static inline std::map<std::string, Key>* keys_ = nullptr;
  const Bytes data_ = Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n', 0x00, 0xFF, 0x80};
};

TEST_F(RsaTool, SignaturesOfEveryKeySizeVerify) {
  for (const char* name : kAllKeys) {
    const Key& key = K(name);
    // For example 256 bytes * 8 = 2048, which also shows that openssl's hex brought no leading
    // zero byte.
    ASSERT_EQ(key.modulus.size() * 8, static_cast<size_t>(std::stoi(std::string(name).substr(0, 4))));
    const Bytes sig = SignWith(key, data_);
    EXPECT_TRUE(RsaVerifySha256(key.modulus, key.exponent, sig, data_)) << name;
  }
}

// The constant-time power with the private exponent turns the block the
// public power recovered back into openssl's signature, at every size.
TEST_F(RsaTool, PrivatePowerReproducesOpensslSignatures) {
  for (const char* name : kAllKeys) {
    const Key& key = K(name);
    const Bytes sig = SignWith(key, data_);
    const BigUint n = BigFromBytes(key.modulus.data(), key.modulus.size());
    const BigUint e = BigFromBytes(key.exponent.data(), key.exponent.size());
    const BigUint d = BigFromBytes(key.privateExponent.data(), key.privateExponent.size());
    const BigUint block = BigModPowPublic(BigFromBytes(sig.data(), sig.size()), e, n);
    // The block starts with 00, which a number cannot hold, so BigToBytes needs the signature's
    // length to put it back.
    const Bytes em = BigToBytes(block, sig.size());
    EXPECT_EQ(Bytes(em.begin(), em.begin() + 3), (Bytes{0x00, 0x01, 0xFF})) << name;
    // Raising to e and then to d returns any value below n, so this alone would not show that the
    // signature is right; the check of the first three bytes ties the block to the padding.
    EXPECT_EQ(BigToBytes(BigModPow(block, d, n), sig.size()), sig) << name;
  }
}

TEST_F(RsaTool, OneChangedByteFails) {
  const Key& key = K("2048");
  const Bytes sig = SignWith(key, data_);
  ASSERT_TRUE(RsaVerifySha256(key.modulus, key.exponent, sig, data_));
  for (size_t at : {size_t{0}, size_t{5}, data_.size() - 1}) {
    Bytes d = data_;
    d[at] ^= 0x01;
    EXPECT_FALSE(RsaVerifySha256(key.modulus, key.exponent, sig, d)) << "data byte " << at;
  }
  for (size_t at : {size_t{0}, size_t{128}, sig.size() - 1}) {
    Bytes s = sig;
    s[at] ^= 0x01;
    EXPECT_FALSE(RsaVerifySha256(key.modulus, key.exponent, s, data_)) << "signature byte " << at;
    // An RSA modulus is odd, so flipping the low bit of its last byte makes it even, and that has
    // to end in a plain false too.
    Bytes n = key.modulus;
    n[at] ^= 0x01;
    EXPECT_FALSE(RsaVerifySha256(n, key.exponent, sig, data_)) << "modulus byte " << at;
  }
}

TEST_F(RsaTool, LengthKeyAndExponentForms) {
  const Key& key = K("2048");
  const Bytes sig = SignWith(key, data_);
  EXPECT_FALSE(RsaVerifySha256(key.modulus, key.exponent, Bytes(sig.begin() + 1, sig.end()), data_));
  EXPECT_FALSE(RsaVerifySha256(K("3072").modulus, key.exponent, SignWith(K("3072"), data_),
                               Bytes{'o', 't', 'r', 'o'}));
  EXPECT_FALSE(RsaVerifySha256(K("2048e3").modulus, key.exponent, sig, data_));
  // The exponent with zero limbs in front of it: 00000000 00010001.
  const Bytes padded{0, 0, 0, 0, 0, 0x01, 0x00, 0x01};
  EXPECT_TRUE(RsaVerifySha256(key.modulus, padded, sig, data_));
  // The padded exponent must still lead to a real comparison, so other data fails with it.
  EXPECT_FALSE(RsaVerifySha256(key.modulus, padded, sig, Bytes{'x'}));
}

}  // namespace
