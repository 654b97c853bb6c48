// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/signature_check.h"

#include <cstring>
#include <utility>

#include "crypto/bigint.h"
#include "crypto/der_cursor.h"
#include "crypto/der_write.h"
#include "crypto/ecdsa.h"
#include "crypto/oids.h"
#include "crypto/rsa.h"

namespace {

// Context-specific, constructed tags: each field wraps a complete inner element, so the reader has
// to step inside the field before reading its value.
constexpr uint8_t kTagPssHash = 0xA0;     // [0] hashAlgorithm
constexpr uint8_t kTagPssMgf = 0xA1;      // [1] maskGenAlgorithm
constexpr uint8_t kTagPssSalt = 0xA2;     // [2] saltLength
constexpr uint8_t kTagPssTrailer = 0xA3;  // [3] trailerField
constexpr uint8_t kPssTrailerByte = 0xBC;
// Goes into the identifier as a single INTEGER byte, which holds only for values below 0x80; a
// larger one would read as negative.
constexpr size_t kPssSaltWritten = 32;

// A hash AlgorithmIdentifier (parameters absent or NULL).
HashKind ReadHashAlgorithm(DerCursor& cursor) {
  // Failure is reported as HashKind::Unknown, which callers have to test for.
  DerTlv sequence, id;
  if (!cursor.Read(der::kSequence, sequence)) return HashKind::Unknown;
  DerCursor inner = cursor.Inside(sequence);
  if (!inner.Read(der::kOid, id)) return HashKind::Unknown;
  return HashFromOid(id.content, static_cast<size_t>(id.length));
}

// Takes one to four content bytes with the sign bit clear, so the value is at most 0x7FFFFFFF and
// the shifts cannot overflow. The bytes 00 DE give 222. On refusal out is left as it was.
bool ReadSmallInteger(const DerTlv& integer, size_t& out) {
  if (integer.tag != der::kInteger || integer.length == 0 || integer.length > 4 ||
      (integer.content[0] & 0x80) != 0)
    return false;
  out = 0;
  for (uint64_t i = 0; i < integer.length; ++i) out = (out << 8) | integer.content[i];
  return true;
}

// RSASSA-PSS-params ::= SEQUENCE { hashAlgorithm [0], maskGenAlgorithm [1],
//   saltLength [2] INTEGER, trailerField [3] INTEGER } (all with defaults)
bool ReadPssParameters(DerCursor& fields, SignatureAlgorithm& out) {
  // The default when field [0] is absent. The MGF hash and the salt length have no assignment
  // here: without their fields they keep what the caller's fresh SignatureAlgorithm holds.
  out.hash = HashKind::Sha1;
  DerTlv field, inner, id;
  while (!fields.AtEnd()) {
    if (!fields.ReadAny(field)) return false;
    DerCursor value = fields.Inside(field);
    switch (field.tag) {
      // An unrecognised hash does not stop the loop; it is caught by the return statement at the
      // end.
      case kTagPssHash: out.hash = ReadHashAlgorithm(value); break;
      case kTagPssMgf: {
        if (!value.Read(der::kSequence, inner)) return false;
        DerCursor mgf = value.Inside(inner);
        if (!mgf.Read(der::kOid, id) || !IsOid(id, oid::kMgf1)) return false;
        // The cursor now stands behind the MGF1 OID, at the hash identifier that is its parameter.
        out.mgfHash = ReadHashAlgorithm(mgf);
        break;
      }
      case kTagPssSalt:
        if (!value.Read(der::kInteger, inner) || !ReadSmallInteger(inner, out.saltLength)) return false;
        break;
      case kTagPssTrailer: {
        size_t trailer = 0;
        // 1 is the one defined value and stands for the 0xBC trailer that RsaPssVerifyDigest
        // expects.
        if (!value.Read(der::kInteger, inner) || !ReadSmallInteger(inner, trailer) || trailer != 1)
          return false;
        break;
      }
      default: return false;
    }
  }
  return fields.ok() && out.hash != HashKind::Unknown && out.mgfHash != HashKind::Unknown;
}

// Concatenates hash(seed || counter), the counter being four bytes, most significant first. For
// 223 bytes with SHA-256, seven rounds give 224 bytes and the last is cut off.
Bytes Mgf1(HashKind hash, const Bytes& seed, size_t length) {
  Bytes mask;
  for (uint32_t counter = 0; mask.size() < length; ++counter) {
    Bytes block = seed;
    for (int shift = 24; shift >= 0; shift -= 8) block.push_back(static_cast<uint8_t>(counter >> shift));
    const Bytes part = DigestOf(hash, block.data(), block.size());
    // Without a digest the mask would never grow and the loop would not reach its length. The
    // caller sees the failure as a wrong mask size.
    if (part.empty()) return {};
    mask.insert(mask.end(), part.begin(), part.end());
  }
  mask.resize(length);
  return mask;
}

// Every kind other than SHA-384 and SHA-512 gets the SHA-256 OID.
Bytes HashAlgorithmIdentifier(HashKind hash) {
  const uint8_t* oid = hash == HashKind::Sha384   ? oid::kSha384
                       : hash == HashKind::Sha512 ? oid::kSha512
                                                  : oid::kSha256;
  Bytes content;
  // The pointer has lost the array size, so one sizeof serves all three OIDs; they must stay
  // equally long.
  DerAppendTlv(content, der::kOid, oid, sizeof oid::kSha256);
  Bytes out;
  DerAppendTlv(out, der::kSequence, content);
  return out;
}

}  // namespace

// True means that the scheme was recognised, not that it can be verified: a PSS identifier with
// bad parameters also returns true, with parametersOk false, and VerifyDigestSignature then
// answers Unsupported.
bool ReadSignatureAlgorithm(const uint8_t* data, size_t length, SignatureAlgorithm& out) {
  // Clears leftovers from an earlier use of out and supplies the defaults that the branches below
  // leave alone.
  out = SignatureAlgorithm{};
  if (data == nullptr) return false;
  DerCursor input(data, length);
  DerTlv sequence, id, parameters;
  if (!input.Read(der::kSequence, sequence)) return false;
  DerCursor inner = input.Inside(sequence);
  if (!inner.Read(der::kOid, id)) return false;
  if (IsOid(id, oid::kRsaPss)) {
    out.scheme = SignatureScheme::RsaPss;
    // Absent (or NULL) parameters mean SHA-1 everywhere: checked, never written.
    out.hash = HashKind::Sha1;
    if (inner.ReadOptional(der::kSequence, parameters)) {
      DerCursor fields = inner.Inside(parameters);
      out.parametersOk = ReadPssParameters(fields, out);
    }
    return true;
  }
  // A bare key OID names no hash; the caller's digestHash decides during verification.
  if (IsOid(id, oid::kEcPublicKey)) {
    out.scheme = SignatureScheme::Ecdsa;
    return true;
  }
  const std::pair<const uint8_t*, HashKind> ecdsa[] = {
      {oid::kEcdsaWithSha256, HashKind::Sha256},
      {oid::kEcdsaWithSha384, HashKind::Sha384},
      {oid::kEcdsaWithSha512, HashKind::Sha512},
  };
  for (const auto& [bytes, hash] : ecdsa) {
    // The length is compared first, so memcmp cannot read past the OID's content.
    if (id.length == sizeof oid::kEcdsaWithSha256 &&
        std::memcmp(id.content, bytes, sizeof oid::kEcdsaWithSha256) == 0) {
      out.scheme = SignatureScheme::Ecdsa;
      out.hash = hash;
      return true;
    }
  }
  if (IsOid(id, oid::kEcdsaWithSha1)) {
    out.scheme = SignatureScheme::Ecdsa;
    out.hash = HashKind::Sha1;
    return true;
  }
  if (IsOid(id, oid::kRsaEncryption)) {
    out.scheme = SignatureScheme::RsaPkcs1;
    return true;
  }
  // sha1/256/384/512WithRSAEncryption share rsaEncryption's arc.
  const HashKind named = HashFromOid(id.content, static_cast<size_t>(id.length));
  // HashFromOid also knows plain digest OIDs, and the one of SHA-256 is nine bytes long like
  // rsaEncryption. The first byte tells them apart: 0x2A is the arc 1.2, while the SHA-2 digests
  // start with 0x60.
  if (named != HashKind::Unknown && id.length == sizeof oid::kRsaEncryption && id.content[0] == 0x2A) {
    out.scheme = SignatureScheme::RsaPkcs1;
    out.hash = named;
    return true;
  }
  return false;
}

bool RsaPssVerifyDigest(const Bytes& modulus, const Bytes& exponent, const Bytes& signature, HashKind hash,
                        const Bytes& digest, HashKind mgfHash, size_t saltLength) {
  static const uint8_t kNothing = 0;
  // Hashing an empty message yields the digest length; 0 means that the hash is not available.
  const size_t hashLength = DigestOf(hash, &kNothing, 0).size();
  if (modulus.empty() || exponent.empty() || hashLength == 0 || digest.size() != hashLength) return false;
  const size_t k = modulus.size();
  const size_t modBits = RsaModulusBits(modulus);
  if (modBits < 512 || signature.size() != k) return false;
  const BigUint n = BigFromBytes(modulus.data(), modulus.size());
  const BigUint s = BigFromBytes(signature.data(), signature.size());
  // A value of n or more would be a second spelling of a smaller signature, so RFC 8017 rejects
  // it.
  if (BigCompare(s, n) >= 0) return false;
  const Bytes m = BigToBytes(BigModPowPublic(s, BigFromBytes(exponent.data(), exponent.size()), n), k);
  // RFC 8017 9.1.2: emBits = modBits - 1; EM has emLen bytes.
  const size_t emBits = modBits - 1;
  // A 2048-bit modulus gives emBits 2047 and emLength 256, equal to k. With 2049 bits k is 257 but
  // emLength stays 256, so the first byte of m is surplus and must be zero.
  const size_t emLength = (emBits + 7) / 8;
  if (k - emLength > 1) return false;
  if (k > emLength && m[0] != 0) return false;
  const uint8_t* em = m.data() + (k - emLength);
  // Room for the hash, the salt, the 0x01 separator and the trailer. This also keeps the
  // subtraction for zeros below from wrapping.
  if (emLength < hashLength + saltLength + 2 || em[emLength - 1] != kPssTrailerByte) return false;
  // EM is the masked DB, then H, then the trailer: 223 + 32 + 1 bytes for 2048 bits and SHA-256.
  const size_t dbLength = emLength - hashLength - 1;
  // Selects the bits of the first byte that belong to emBits: 0x7F for 2047 bits, 0xFF for 2048.
  const uint8_t topMask = static_cast<uint8_t>(0xFF >> (8 * emLength - emBits));
  if ((em[0] & ~topMask) != 0) return false;
  const Bytes h(em + dbLength, em + dbLength + hashLength);
  Bytes db = Mgf1(mgfHash, h, dbLength);
  if (db.size() != dbLength) return false;
  for (size_t i = 0; i < dbLength; ++i) db[i] ^= em[i];
  // The mask may have set the bits above emBits, which the encoding forces to zero.
  db[0] &= topMask;
  // DB is zeros, 0x01, salt. With 256-byte EM, SHA-256 and a 32-byte salt, 190 zeros precede the
  // 0x01 at index 190, and the salt fills 191..222.
  const size_t zeros = emLength - hashLength - saltLength - 2;
  for (size_t i = 0; i < zeros; ++i) {
    if (db[i] != 0) return false;
  }
  if (db[zeros] != 0x01) return false;
  // The signed hash covers eight zero bytes, the message digest and the recovered salt, in this
  // order.
  Bytes mPrime(8, 0);
  mPrime.insert(mPrime.end(), digest.begin(), digest.end());
  mPrime.insert(mPrime.end(), db.end() - static_cast<std::ptrdiff_t>(saltLength), db.end());
  return DigestOf(hash, mPrime.data(), mPrime.size()) == h;
}

SignatureOutcome VerifyDigestSignature(const PublicKey& key, const SignatureAlgorithm& algorithm,
                                       HashKind digestHash, const Bytes& digest, const Bytes& signature) {
  // Unsupported means that no check took place; Invalid is kept for signatures that were checked
  // and failed.
  if (digestHash == HashKind::Unknown || !algorithm.parametersOk) return SignatureOutcome::Unsupported;
  const auto verdict = [](bool ok) { return ok ? SignatureOutcome::Valid : SignatureOutcome::Invalid; };
  switch (algorithm.scheme) {
    case SignatureScheme::RsaPkcs1:
      if (key.kind != KeyKind::Rsa) return SignatureOutcome::Unsupported;
      return verdict(
          RsaVerifyDigestInfo(key.modulus, key.exponent, signature, DigestInfoFor(digestHash, digest)));
    case SignatureScheme::RsaPss:
      // PSS parameters always settle a hash, SHA-1 by default, so it has to match the one the
      // digest was made with.
      if (key.kind != KeyKind::Rsa || algorithm.hash != digestHash) return SignatureOutcome::Unsupported;
      return verdict(RsaPssVerifyDigest(key.modulus, key.exponent, signature, digestHash, digest,
                                        algorithm.mgfHash, algorithm.saltLength));
    case SignatureScheme::Ecdsa:
      if (key.kind != KeyKind::Ec) return SignatureOutcome::Unsupported;
      return verdict(EcdsaVerifyDigest(key.curve, key.point, digest, signature));
    case SignatureScheme::Unknown: break;
  }
  return SignatureOutcome::Unsupported;
}

const char* SignatureSchemeName(SignatureScheme scheme) {
  switch (scheme) {
    case SignatureScheme::RsaPkcs1: return "RSA PKCS#1 v1.5";
    case SignatureScheme::RsaPss: return "RSA-PSS";
    case SignatureScheme::Ecdsa: return "ECDSA";
    case SignatureScheme::Unknown: break;
  }
  return "?";
}

// Writes forms that ReadSignatureAlgorithm reads back. The hash argument matters for ECDSA only:
// PSS is written with SHA-256 throughout, and PKCS#1 v1.5 as plain rsaEncryption.
Bytes SignatureAlgorithmIdentifier(SignatureScheme scheme, HashKind hash) {
  Bytes content;
  switch (scheme) {
    case SignatureScheme::RsaPss: {
      DerAppendTlv(content, der::kOid, oid::kRsaPss, sizeof oid::kRsaPss);
      const Bytes sha = HashAlgorithmIdentifier(HashKind::Sha256);
      Bytes mgf, params, salt;
      DerAppendTlv(mgf, der::kOid, oid::kMgf1, sizeof oid::kMgf1);
      mgf.insert(mgf.end(), sha.begin(), sha.end());
      Bytes mgfSequence;
      DerAppendTlv(mgfSequence, der::kSequence, mgf);
      DerAppendTlv(salt, der::kInteger, Bytes{static_cast<uint8_t>(kPssSaltWritten)});
      // Fields go in ascending tag order. The trailer field is left out because it would hold its
      // default, which DER does not encode.
      DerAppendTlv(params, kTagPssHash, sha);
      DerAppendTlv(params, kTagPssMgf, mgfSequence);
      DerAppendTlv(params, kTagPssSalt, salt);
      DerAppendTlv(content, der::kSequence, params);
      break;
    }
    case SignatureScheme::Ecdsa: {
      const uint8_t* oid = hash == HashKind::Sha384   ? oid::kEcdsaWithSha384
                           : hash == HashKind::Sha512 ? oid::kEcdsaWithSha512
                                                      : oid::kEcdsaWithSha256;
      DerAppendTlv(content, der::kOid, oid, sizeof oid::kEcdsaWithSha256);
      break;
    }
    case SignatureScheme::RsaPkcs1:
    case SignatureScheme::Unknown:
      DerAppendTlv(content, der::kOid, oid::kRsaEncryption, sizeof oid::kRsaEncryption);
      // A NULL element, tag and zero length, as the parameters that RFC 8017 requires for
      // rsaEncryption.
      content.push_back(der::kNull);
      content.push_back(0x00);
      break;
  }
  // The outer SEQUENCE is wrapped last, since its length precedes the content and must be known
  // first.
  Bytes out;
  DerAppendTlv(out, der::kSequence, content);
  return out;
}
