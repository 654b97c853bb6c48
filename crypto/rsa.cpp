// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/rsa.h"

#include <string>

#include "crypto/bigint.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"

namespace {

// RFC 8017 section 9.2, note 1: DER of DigestInfo{sha256, NULL} up to the digest.
const std::string kSha256DigestInfoPrefix = "3031300D060960864801650304020105000420";
// The prefix is 38 hex digits, so 19 bytes, and the SHA-256 digest adds 32, giving 51.
constexpr size_t kDigestInfoBytes = 19 + 32;
// RFC 8017 section 9.2 step 3: at least 8 bytes of 0xFF plus 00 01 .. 00.
constexpr size_t kMinPaddingBytes = 11;

// RFC 8017 section 9.2 step 5:  EM = 00 01 FF..FF 00 || T
Bytes EncodeExpectedBlock(size_t k, const uint8_t* data, size_t length) {
  Bytes t = HexDecode(kSha256DigestInfoPrefix);
  Bytes digest = Sha256(data, length);
  t.insert(t.end(), digest.begin(), digest.end());
  Bytes em;
  em.reserve(k);
  em.push_back(0x00);
  em.push_back(0x01);
  // The 3 stands for the bytes 00, 01 and the closing 00. A 256-byte modulus gets 256 - 51 - 3 =
  // 202 bytes of FF.
  em.insert(em.end(), k - t.size() - 3, 0xFF);
  em.push_back(0x00);
  em.insert(em.end(), t.begin(), t.end());
  return em;
}

}  // namespace

bool RsaVerifySha256(const Bytes& modulus, const Bytes& exponent, const Bytes& signature, const uint8_t* data,
                     size_t length) {
  if (modulus.empty() || exponent.empty() || data == nullptr) return false;
  const size_t k = modulus.size();
  if (signature.size() != k || k < kMinPaddingBytes) return false;
  // Needs 51 + 11 = 62 bytes, which leaves at least 8 bytes of FF.
  if (k < kDigestInfoBytes + kMinPaddingBytes) return false;
  const Bytes expected = EncodeExpectedBlock(k, data, length);
  const BigUint n = BigFromBytes(modulus.data(), modulus.size());
  const BigUint e = BigFromBytes(exponent.data(), exponent.size());
  const BigUint s = BigFromBytes(signature.data(), signature.size());
  // s and s + n give the same result modulo n, so without this test one signature could be written
  // as more than one number.
  if (BigCompare(s, n) >= 0) return false;
  const BigUint m = BigModPowPublic(s, e, n);
  // RFC 8017 8.2.2: compare the whole block, never parse the padding.
  return BigToBytes(m, k) == expected;
}

bool RsaVerifySha256(const Bytes& modulus, const Bytes& exponent, const Bytes& signature, const Bytes& data) {
  // An empty buffer is still data (its digest is well defined).
  static const uint8_t kNothing = 0;
  return RsaVerifySha256(modulus, exponent, signature, data.empty() ? &kNothing : data.data(), data.size());
}

// Does not look inside `digestInfo`: the caller chooses the hash and must pass the complete DER,
// not a bare digest. An empty one, as DigestInfoFor gives for an unknown hash, is refused.
bool RsaVerifyDigestInfo(const Bytes& modulus, const Bytes& exponent, const Bytes& signature,
                         const Bytes& digestInfo) {
  if (modulus.empty() || exponent.empty() || digestInfo.empty()) return false;
  const size_t k = modulus.size();
  // Adding on the right avoids unsigned wrap-around for a short modulus. A SHA-512 DigestInfo of
  // 19 + 64 = 83 bytes needs a modulus of at least 94.
  if (signature.size() != k || k < digestInfo.size() + kMinPaddingBytes) return false;
  Bytes expected;
  expected.reserve(k);
  expected.push_back(0x00);
  expected.push_back(0x01);
  expected.insert(expected.end(), k - digestInfo.size() - 3, 0xFF);
  expected.push_back(0x00);
  expected.insert(expected.end(), digestInfo.begin(), digestInfo.end());
  const BigUint n = BigFromBytes(modulus.data(), modulus.size());
  const BigUint e = BigFromBytes(exponent.data(), exponent.size());
  const BigUint s = BigFromBytes(signature.data(), signature.size());
  if (BigCompare(s, n) >= 0) return false;
  // The expected block starts with 00, so the number is written at the full width k; its shortest
  // form would never match.
  return BigToBytes(BigModPow(s, e, n), k) == expected;
}
