// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Signature algorithms as CMS and X.509 name them (RFC 5754, RFC 4055/4056,
// RFC 5758), and checking a signature over a digest with a public key:
// RSA PKCS#1 v1.5, RSASSA-PSS and ECDSA.
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "crypto/digest.h"
#include "crypto/public_key.h"

enum class SignatureScheme { RsaPkcs1, RsaPss, Ecdsa, Unknown };

struct SignatureAlgorithm {
  SignatureScheme scheme = SignatureScheme::Unknown;
  // The hash the identifier names (sha256WithRSAEncryption, ecdsa-with-SHA384,
  // PSS's hashAlgorithm); Unknown for rsaEncryption and id-ecPublicKey, which
  // leave it to the CMS digestAlgorithm.
  HashKind hash = HashKind::Unknown;
  // RSASSA-PSS-params (RFC 8017 A.2.3), their defaults when absent.
  HashKind mgfHash = HashKind::Sha1;
  size_t saltLength = 20;
  // False when the parameters could not be read or name what we do not check
  // (another mask generation function or trailer field).
  bool parametersOk = true;
};

// From a whole AlgorithmIdentifier element (tag to end).
bool ReadSignatureAlgorithm(const uint8_t* der, size_t length, SignatureAlgorithm& out);

enum class SignatureOutcome { Valid, Invalid, Unsupported };

// Checks `signature` over `digest`, the `digestHash` hash of the signed
// message. Unsupported when the key, the algorithm or their pairing is not
// one we check (an RSA algorithm with an EC key, a PSS hash other than
// `digestHash`, unreadable parameters).
SignatureOutcome VerifyDigestSignature(const PublicKey& key, const SignatureAlgorithm& algorithm,
                                       HashKind digestHash, const Bytes& digest, const Bytes& signature);

// "RSA PKCS#1 v1.5", "RSA-PSS", "ECDSA"; "?" for Unknown.
const char* SignatureSchemeName(SignatureScheme scheme);

// EMSA-PSS verification (RFC 8017 8.1.2, 9.1.2) of `digest`, the `hash` of
// the message, with MGF1 over `mgfHash` and a salt of exactly `saltLength`
// bytes.
bool RsaPssVerifyDigest(const Bytes& modulus, const Bytes& exponent, const Bytes& signature, HashKind hash,
                        const Bytes& digest, HashKind mgfHash, size_t saltLength);

// The AlgorithmIdentifier we write for a signature (RFC 5754 3.2, RFC 4056 2,
// RFC 5758 3.2): rsaEncryption with NULL, RSASSA-PSS with SHA-256, MGF1-SHA-256
// and a 32-byte salt, or ecdsa-with-SHA256/384/512 without parameters.
Bytes SignatureAlgorithmIdentifier(SignatureScheme scheme, HashKind hash);
