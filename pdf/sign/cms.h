// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CMS SignedData (RFC 5652) of the ETSI.CAdES.detached kind: no encapsulated
// content, signed attributes contentType, messageDigest and
// signingCertificateV2 (RFC 5035). Built with a small DER writer of its own;
// the signature itself is the signer's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "crypto/der_write.h"  // DerAppendLength, DerAppendTlv
#include "crypto/public_key.h"
#include "crypto/signature_check.h"

// What the CMS needs from the signer's certificate besides the certificate.
struct SignerIdentity {
  Bytes issuer;                // the whole issuer Name element, unchanged
  Bytes serial;                // the whole serialNumber INTEGER, unchanged (00 kept)
  uint64_t modulusLength = 0;  // RSA modulus content bytes, a leading 00 not counted; 0 for EC
  // The SignerInfo's signatureAlgorithm: PKCS#1 v1.5 for an RSA key (the
  // caller may choose RsaPss), ECDSA with SHA-256 for an EC key.
  SignatureScheme scheme = SignatureScheme::RsaPkcs1;
  EcCurve curve = EcCurve::Unknown;  // EC keys: the curve
};

// AlgorithmIdentifier ::= SEQUENCE { algorithm OID, parameters NULL OPTIONAL }
Bytes DerAlgorithmIdentifier(const uint8_t oid[9], bool withNullParameters);
// Attribute ::= SEQUENCE { attrType OID, attrValues SET OF value } with one value.
Bytes DerAttribute(const uint8_t* oid, size_t oidLength, const Bytes& value);

// False for DER shorter than 64 bytes, a structure that is not a certificate,
// or a key that is neither RSA nor EC on P-256, P-384 or P-521.
bool ExtractSignerIdentity(const Bytes& certificateDer, SignerIdentity& identity);

// The signed attributes as a SET (first byte 31): exactly what the signer signs.
Bytes BuildSignedAttributes(const uint8_t digest[32], const Bytes& certificateDer,
                            const SignerIdentity& identity);

// The ContentInfo (first byte 30) around the signature; the signed attributes
// are embedded re-tagged [0] IMPLICIT (A0). `unsignedAttributes`, when not
// empty, holds Attribute elements (in DER order) for the SignerInfo's
// unsignedAttrs [1] IMPLICIT SET (A1). The certificates set holds the
// signer's certificate, then `extraCertificates` (the chain up to its root,
// so that a validator needs nothing else), each as given.
Bytes BuildSignedData(const Bytes& certificateDer, const SignerIdentity& identity,
                      const Bytes& signedAttributes, const Bytes& signature,
                      const Bytes& unsignedAttributes = {}, const std::vector<Bytes>& extraCertificates = {});

// The unsigned attribute id-aa-signatureTimeStampToken
// (1.2.840.113549.1.9.16.2.14, RFC 3161 appendix A) holding one RFC 3161
// token over the signature value: what makes a PAdES B-T signature.
Bytes SignatureTimeStampAttribute(const Bytes& token);

// The longest signature the key gives: the modulus length for RSA, the
// longest DER ECDSA-Sig-Value for EC (the real one may be shorter).
uint64_t SignatureLengthBound(const SignerIdentity& identity);

// Size of the final ContentInfo, known before anything is signed: the same
// builders run over a zero digest and a zero signature of the longest length.
uint64_t EstimateSignedDataSize(const Bytes& certificateDer, const SignerIdentity& identity,
                                const std::vector<Bytes>& extraCertificates = {});
