// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/cms.h"

#include <algorithm>
#include <array>

#include "crypto/der_cursor.h"
#include "crypto/ecdsa.h"
#include "crypto/oids.h"
#include "crypto/sha256.h"
#include "crypto/signature_check.h"

namespace {

// Builds the DER of a detached CMS signature from the inside out, wrapping finished byte strings
// in larger ones. ExtractSignerIdentity comes first, since the builders take issuer, serial number
// and key scheme from it. BuildSignedAttributes then gives the bytes to sign, and BuildSignedData
// needs those same bytes together with the signature made over them. EstimateSignedDataSize runs
// the same builders with filler, so the size can be known before there is a signature.
constexpr uint8_t kTagDirectoryName = 0xA4;  // GeneralName [4] (RFC 5280 4.2.1.6)

// CMSVersion 1 (RFC 5652 5.1 and 5.3, issuerAndSerialNumber).
const Bytes kVersion1 = {der::kInteger, 0x01, 0x01};

// Shorter input is turned away before parsing; passing this says nothing about the certificate
// being valid.
constexpr size_t kMinCertificateSize = 64;
constexpr size_t kSha256Size = 32;

void Append(Bytes& out, const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); }

Bytes Tlv(uint8_t tag, const Bytes& content) {
  Bytes out;
  DerAppendTlv(out, tag, content);
  return out;
}

// Takes pointers so that the parts are not copied into the list. An empty part adds nothing, which
// is how SignerInfo leaves out an absent optional element.
Bytes Concat(std::initializer_list<const Bytes*> parts) {
  Bytes out;
  for (const Bytes* part : parts) Append(out, *part);
  return out;
}

Bytes OidElement(const uint8_t* oid, size_t length) {
  Bytes out;
  DerAppendTlv(out, der::kOid, oid, length);
  return out;
}

// SubjectPublicKeyInfo ::= SEQUENCE { algorithm, subjectPublicKey BIT STRING }
// with RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }
// inside the BIT STRING (RFC 3279 2.3.1).
bool ReadModulusLength(DerCursor keyInfo, uint64_t& modulusLength) {
  DerTlv element;
  if (!keyInfo.Read(der::kSequence, element)) return false;  // algorithm
  // The first content byte counts the unused bits and is not part of the key.
  if (!keyInfo.Read(der::kBitString, element) || element.length < 4) return false;
  // Past the unused-bits byte.
  DerCursor bits(element.content + 1, static_cast<size_t>(element.length - 1));
  // An elliptic-curve key stops here, because its BIT STRING holds a bare point and no SEQUENCE.
  // False therefore sends ExtractSignerIdentity on to try that kind.
  if (!bits.Read(der::kSequence, element)) return false;
  DerCursor key = bits.Inside(element);
  if (!key.Read(der::kInteger, element) || element.length < 1) return false;
  // DER integers are signed, so a modulus with its top bit set has a zero byte in front: a
  // 2048-bit one takes 257 bytes, of which 256 count.
  modulusLength = element.length - (element.content[0] == 0x00 ? 1 : 0);
  return true;
}

}  // namespace

// Exactly nine bytes of `oid` are read, so an identifier of another length cannot be passed.
Bytes DerAlgorithmIdentifier(const uint8_t oid[9], bool withNullParameters) {
  Bytes content = OidElement(oid, 9);
  if (withNullParameters) Append(content, Bytes{0x05, 0x00});
  return Tlv(der::kSequence, content);
}

// `value` must be one complete DER element; the SET that an attribute's values need is put around
// it here.
Bytes DerAttribute(const uint8_t* oid, size_t oidLength, const Bytes& value) {
  Bytes content = OidElement(oid, oidLength);
  Append(content, Tlv(der::kSet, value));
  return Tlv(der::kSequence, content);
}

// Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signature }
// TBSCertificate ::= SEQUENCE { [0] version OPTIONAL, serialNumber, signature,
//   issuer, validity, subject, subjectPublicKeyInfo, ... }   (RFC 5280 4.1)
bool ExtractSignerIdentity(const Bytes& der, SignerIdentity& identity) {
  // Cleared first, so that a failure leaves nothing of an earlier certificate.
  identity = SignerIdentity{};
  if (der.size() < kMinCertificateSize) return false;
  DerCursor input(der);
  DerTlv element;
  if (!input.Read(der::kSequence, element)) return false;
  DerCursor certificate = input.Inside(element);
  if (!certificate.Read(der::kSequence, element)) return false;
  DerCursor tbs = certificate.Inside(element);
  // A version 1 certificate leaves the version out.
  tbs.SkipOptional(der::kContext0);
  if (!tbs.Read(der::kInteger, element)) return false;
  // Serial number and issuer are kept with tag and length and copied unchanged into the CMS, so
  // they match the certificate byte for byte.
  Bytes serial = tbs.Whole(element);
  if (!tbs.Read(der::kSequence, element)) return false;  // signature
  if (!tbs.Read(der::kSequence, element)) return false;  // issuer
  Bytes issuer = tbs.Whole(element);
  if (!tbs.Read(der::kSequence, element)) return false;  // validity
  if (!tbs.Read(der::kSequence, element)) return false;  // subject
  if (!tbs.Read(der::kSequence, element)) return false;  // SPKI
  uint64_t modulusLength = 0;
  PublicKey ec;
  if (ReadModulusLength(tbs.Inside(element), modulusLength)) {
    if (modulusLength == 0) return false;
    identity.scheme = SignatureScheme::RsaPkcs1;
  } else {
    // Not an RSAPublicKey: an elliptic-curve point on a named curve we sign with.
    const Bytes keyInfo = tbs.Whole(element);
    // The reader wants the whole SubjectPublicKeyInfo, header included, where ReadModulusLength
    // took its inside.
    if (!ReadSubjectPublicKeyInfo(keyInfo.data(), keyInfo.size(), ec) || ec.kind != KeyKind::Ec) return false;
    identity.scheme = SignatureScheme::Ecdsa;
    identity.curve = ec.curve;
  }
  if (issuer.empty() || serial.empty()) return false;
  identity.issuer = std::move(issuer);
  identity.serial = std::move(serial);
  identity.modulusLength = modulusLength;
  return true;
}

// SigningCertificateV2 ::= SEQUENCE { certs SEQUENCE OF ESSCertIDv2 }
// ESSCertIDv2 ::= SEQUENCE { hashAlgorithm DEFAULT sha256 (omitted),
//   certHash OCTET STRING, issuerSerial IssuerSerial }
// IssuerSerial ::= SEQUENCE { issuer GeneralNames, serialNumber }  (RFC 5035 3)
static Bytes SigningCertificateV2(const Bytes& certificateDer, const SignerIdentity& identity) {
  Bytes certHash = Tlv(der::kOctetString, Sha256(certificateDer));
  // A Name is a CHOICE, so its [4] tag is explicit: the issuer keeps its own SEQUENCE header
  // inside the 0xA4 element.
  Bytes generalNames = Tlv(der::kSequence, Tlv(kTagDirectoryName, identity.issuer));
  Bytes issuerSerial = Tlv(der::kSequence, Concat({&generalNames, &identity.serial}));
  Bytes essCertId = Tlv(der::kSequence, Concat({&certHash, &issuerSerial}));
  // The inner SEQUENCE is the list of certificates, here with one entry; the outer one is
  // SigningCertificateV2 itself.
  return Tlv(der::kSequence, Tlv(der::kSequence, essCertId));
}

// `digest` is the SHA-256 of the signed document bytes. The result carries the SET tag, the form
// over which the signature has to be made (RFC 5652 5.4).
Bytes BuildSignedAttributes(const uint8_t digest[32], const Bytes& certificateDer,
                            const SignerIdentity& identity) {
  std::array<Bytes, 3> attributes = {
      DerAttribute(oid::kContentType, sizeof oid::kContentType, OidElement(oid::kData, sizeof oid::kData)),
      DerAttribute(oid::kMessageDigest, sizeof oid::kMessageDigest,
                   Tlv(der::kOctetString, Bytes(digest, digest + kSha256Size))),
      DerAttribute(oid::kSigningCertificateV2, sizeof oid::kSigningCertificateV2,
                   SigningCertificateV2(certificateDer, identity)),
  };
  // DER orders SET OF by the encodings as unsigned byte strings (X.690 11.6);
  // lexicographical_compare puts a prefix first.
  std::sort(attributes.begin(), attributes.end());
  Bytes content = Concat({&attributes[0], &attributes[1], &attributes[2]});
  return Tlv(der::kSet, content);
}

// SignerInfo ::= SEQUENCE { version, sid IssuerAndSerialNumber, digestAlgorithm,
//   signedAttrs [0] IMPLICIT, signatureAlgorithm, signature OCTET STRING,
//   unsignedAttrs [1] IMPLICIT OPTIONAL }
static Bytes SignerInfo(const SignerIdentity& identity, const Bytes& signedAttributes, const Bytes& signature,
                        const Bytes& unsignedAttributes) {
  Bytes sid = Tlv(der::kSequence, Concat({&identity.issuer, &identity.serial}));
  Bytes digestAlgorithm = DerAlgorithmIdentifier(oid::kSha256, false);
  Bytes attributes = signedAttributes;
  // The [0] IMPLICIT tag replaces the SET tag, 0x31 becoming 0xA0. Both are one byte, so length
  // and content stay as they are. Only this stored copy changes; the signature still covers the
  // SET form.
  if (!attributes.empty()) attributes[0] = der::kContext0;
  // The algorithm follows the key (RFC 5754 3.2, RFC 4056 2, RFC 5758 3.2).
  Bytes signatureAlgorithm = SignatureAlgorithmIdentifier(identity.scheme, HashKind::Sha256);
  Bytes signatureValue = Tlv(der::kOctetString, signature);
  Bytes unsignedPart;
  // Without unsigned attributes the element is left out altogether, not written empty.
  if (!unsignedAttributes.empty()) DerAppendTlv(unsignedPart, der::kContext1, unsignedAttributes);
  return Tlv(der::kSequence, Concat({&kVersion1, &sid, &digestAlgorithm, &attributes, &signatureAlgorithm,
                                     &signatureValue, &unsignedPart}));
}

// SignedData ::= SEQUENCE { version, digestAlgorithms SET, encapContentInfo,
//   certificates [0] IMPLICIT, signerInfos SET }      (RFC 5652 5.1)
// ContentInfo ::= SEQUENCE { contentType OID, content [0] EXPLICIT }  (3)
Bytes BuildSignedData(const Bytes& certificateDer, const SignerIdentity& identity,
                      const Bytes& signedAttributes, const Bytes& signature, const Bytes& unsignedAttributes,
                      const std::vector<Bytes>& extraCertificates) {
  Bytes digestAlgorithms = Tlv(der::kSet, DerAlgorithmIdentifier(oid::kSha256, false));
  // Only the content type is given and no content: the signature is detached, and the document
  // bytes stay outside the CMS.
  Bytes encapContentInfo = Tlv(der::kSequence, OidElement(oid::kData, sizeof oid::kData));
  // The signer's certificate first, then the chain as given.
  Bytes certificateSet = certificateDer;
  // The extras are joined as they come, so each must be one complete DER certificate.
  for (const Bytes& extra : extraCertificates) {
    certificateSet.insert(certificateSet.end(), extra.begin(), extra.end());
  }
  // [0] IMPLICIT stands in place of the SET tag, so the certificates follow it directly.
  Bytes certificates = Tlv(der::kContext0, certificateSet);
  Bytes signerInfos = Tlv(der::kSet, SignerInfo(identity, signedAttributes, signature, unsignedAttributes));
  Bytes signedData =
      Tlv(der::kSequence,
          Concat({&kVersion1, &digestAlgorithms, &encapContentInfo, &certificates, &signerInfos}));
  Bytes contentType = OidElement(oid::kSignedData, sizeof oid::kSignedData);
  // This [0] is EXPLICIT and goes around the whole SignedData SEQUENCE.
  Bytes content = Tlv(der::kContext0, signedData);
  return Tlv(der::kSequence, Concat({&contentType, &content}));
}

// An RSA signature is exactly as long as the modulus, 256 bytes for 2048 bits. The DER of an ECDSA
// signature varies with the size of its two integers, so the largest for the curve is taken.
uint64_t SignatureLengthBound(const SignerIdentity& identity) {
  return identity.scheme == SignatureScheme::Ecdsa ? EcdsaMaxDerSize(identity.curve) : identity.modulusLength;
}

// `token` is the complete DER token. It is made over the signature value, so it can only go among
// the unsigned attributes, added after signing.
Bytes SignatureTimeStampAttribute(const Bytes& token) {
  return DerAttribute(oid::kSignatureTimeStampToken, sizeof oid::kSignatureTimeStampToken, token);
}

// Counts no unsigned attributes: room for a signature time-stamp has to be added to the result.
uint64_t EstimateSignedDataSize(const Bytes& certificateDer, const SignerIdentity& identity,
                                const std::vector<Bytes>& extraCertificates) {
  // The digest's value does not affect the size, only its 32 bytes do; the attributes may sort
  // differently but add up to the same length.
  const uint8_t zeroDigest[kSha256Size] = {};
  Bytes attributes = BuildSignedAttributes(zeroDigest, certificateDer, identity);
  Bytes placeholder(SignatureLengthBound(identity), 0);
  return BuildSignedData(certificateDer, identity, attributes, placeholder, {}, extraCertificates).size();
}
