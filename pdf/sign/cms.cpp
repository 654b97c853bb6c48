#include "pdf/sign/cms.h"

#include <algorithm>
#include <array>

#include "crypto/der.h"
#include "crypto/sha256.h"

namespace {

// DER tags (X.690 8.1.2, universal class).
constexpr uint8_t kTagInteger = 0x02;
constexpr uint8_t kTagBitString = 0x03;
constexpr uint8_t kTagOctetString = 0x04;
constexpr uint8_t kTagOid = 0x06;
constexpr uint8_t kTagSequence = 0x30;
constexpr uint8_t kTagSet = 0x31;
constexpr uint8_t kTagContext0 = 0xA0;          // [0] constructed
constexpr uint8_t kTagContext1 = 0xA1;          // [1] constructed
constexpr uint8_t kTagDirectoryName = 0xA4;     // GeneralName [4] (RFC 5280 4.2.1.6)

// OID content bytes (the bytes after 06 and the length).
constexpr uint8_t kIdData[9] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x01};
constexpr uint8_t kIdSignedData[9] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
constexpr uint8_t kIdContentType[9] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x03};
constexpr uint8_t kIdMessageDigest[9] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x04};
constexpr uint8_t kIdSigningCertificateV2[11] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D,
                                                 0x01, 0x09, 0x10, 0x02, 0x2F};
constexpr uint8_t kIdSignatureTimeStampToken[11] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D,
                                                    0x01, 0x09, 0x10, 0x02, 0x0E};
constexpr uint8_t kIdSha256[9] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
constexpr uint8_t kRsaEncryption[9] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};

// CMSVersion 1 (RFC 5652 5.1 and 5.3, issuerAndSerialNumber).
const Bytes kVersion1 = {kTagInteger, 0x01, 0x01};

constexpr size_t kMinCertificateSize = 64;
constexpr size_t kSha256Size = 32;

void Append(Bytes& out, const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); }

Bytes Tlv(uint8_t tag, const Bytes& content) {
  Bytes out;
  DerAppendTlv(out, tag, content);
  return out;
}

Bytes Concat(std::initializer_list<const Bytes*> parts) {
  Bytes out;
  for (const Bytes* part : parts) Append(out, *part);
  return out;
}

Bytes OidElement(const uint8_t* oid, size_t length) {
  Bytes out;
  DerAppendTlv(out, kTagOid, oid, length);
  return out;
}

// Reads the element at `position` and requires `tag`.
bool ReadExpected(const Bytes& der, size_t& position, uint8_t tag, DerTlv& element) {
  return ReadTlv(der.data(), der.size(), position, element) && element.tag == tag;
}

Bytes WholeElement(const Bytes& der, const DerTlv& element) {
  return Bytes(der.begin() + static_cast<std::ptrdiff_t>(element.start),
               der.begin() + static_cast<std::ptrdiff_t>(element.end));
}

size_t ContentOffset(const Bytes& der, const DerTlv& element) {
  return static_cast<size_t>(element.content - der.data());
}

// SubjectPublicKeyInfo ::= SEQUENCE { algorithm, subjectPublicKey BIT STRING }
// with RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }
// inside the BIT STRING (RFC 3279 2.3.1).
bool ReadModulusLength(const Bytes& der, size_t position, uint64_t& modulusLength) {
  DerTlv element;
  if (!ReadExpected(der, position, kTagSequence, element)) return false;  // algorithm
  if (!ReadExpected(der, position, kTagBitString, element) || element.length < 4) return false;
  position = ContentOffset(der, element) + 1;  // past the unused-bits byte
  if (!ReadExpected(der, position, kTagSequence, element)) return false;
  position = ContentOffset(der, element);
  if (!ReadExpected(der, position, kTagInteger, element) || element.length < 1) return false;
  modulusLength = element.length - (element.content[0] == 0x00 ? 1 : 0);
  return true;
}

}  // namespace

Bytes DerAlgorithmIdentifier(const uint8_t oid[9], bool withNullParameters) {
  Bytes content = OidElement(oid, 9);
  if (withNullParameters) Append(content, Bytes{0x05, 0x00});
  return Tlv(kTagSequence, content);
}

Bytes DerAttribute(const uint8_t* oid, size_t oidLength, const Bytes& value) {
  Bytes content = OidElement(oid, oidLength);
  Append(content, Tlv(kTagSet, value));
  return Tlv(kTagSequence, content);
}

// Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signature }
// TBSCertificate ::= SEQUENCE { [0] version OPTIONAL, serialNumber, signature,
//   issuer, validity, subject, subjectPublicKeyInfo, ... }   (RFC 5280 4.1)
bool ExtractSignerIdentity(const Bytes& der, SignerIdentity& identity) {
  identity = SignerIdentity{};
  if (der.size() < kMinCertificateSize) return false;
  size_t position = 0;
  DerTlv element;
  if (!ReadExpected(der, position, kTagSequence, element)) return false;
  position = ContentOffset(der, element);
  if (!ReadExpected(der, position, kTagSequence, element)) return false;
  position = ContentOffset(der, element);
  if (!ReadTlv(der.data(), der.size(), position, element)) return false;
  if (element.tag == kTagContext0 && !ReadTlv(der.data(), der.size(), position, element)) {
    return false;
  }
  if (element.tag != kTagInteger) return false;
  Bytes serial = WholeElement(der, element);
  if (!ReadExpected(der, position, kTagSequence, element)) return false;  // signature
  if (!ReadExpected(der, position, kTagSequence, element)) return false;  // issuer
  Bytes issuer = WholeElement(der, element);
  if (!ReadExpected(der, position, kTagSequence, element)) return false;  // validity
  if (!ReadExpected(der, position, kTagSequence, element)) return false;  // subject
  if (!ReadExpected(der, position, kTagSequence, element)) return false;  // SPKI
  uint64_t modulusLength = 0;
  if (!ReadModulusLength(der, ContentOffset(der, element), modulusLength)) return false;
  if (issuer.empty() || serial.empty() || modulusLength == 0) return false;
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
  Bytes certHash = Tlv(kTagOctetString, Sha256(certificateDer));
  Bytes generalNames = Tlv(kTagSequence, Tlv(kTagDirectoryName, identity.issuer));
  Bytes issuerSerial = Tlv(kTagSequence, Concat({&generalNames, &identity.serial}));
  Bytes essCertId = Tlv(kTagSequence, Concat({&certHash, &issuerSerial}));
  return Tlv(kTagSequence, Tlv(kTagSequence, essCertId));
}

Bytes BuildSignedAttributes(const uint8_t digest[32], const Bytes& certificateDer,
                            const SignerIdentity& identity) {
  std::array<Bytes, 3> attributes = {
      DerAttribute(kIdContentType, sizeof kIdContentType, OidElement(kIdData, sizeof kIdData)),
      DerAttribute(kIdMessageDigest, sizeof kIdMessageDigest,
                   Tlv(kTagOctetString, Bytes(digest, digest + kSha256Size))),
      DerAttribute(kIdSigningCertificateV2, sizeof kIdSigningCertificateV2,
                   SigningCertificateV2(certificateDer, identity)),
  };
  // DER orders SET OF by the encodings as unsigned byte strings (X.690 11.6);
  // lexicographical_compare puts a prefix first.
  std::sort(attributes.begin(), attributes.end());
  Bytes content = Concat({&attributes[0], &attributes[1], &attributes[2]});
  return Tlv(kTagSet, content);
}

// SignerInfo ::= SEQUENCE { version, sid IssuerAndSerialNumber, digestAlgorithm,
//   signedAttrs [0] IMPLICIT, signatureAlgorithm, signature OCTET STRING,
//   unsignedAttrs [1] IMPLICIT OPTIONAL }
static Bytes SignerInfo(const SignerIdentity& identity, const Bytes& signedAttributes,
                        const Bytes& signature, const Bytes& unsignedAttributes) {
  Bytes sid = Tlv(kTagSequence, Concat({&identity.issuer, &identity.serial}));
  Bytes digestAlgorithm = DerAlgorithmIdentifier(kIdSha256, false);
  Bytes attributes = signedAttributes;
  if (!attributes.empty()) attributes[0] = kTagContext0;
  Bytes signatureAlgorithm = DerAlgorithmIdentifier(kRsaEncryption, true);
  Bytes signatureValue = Tlv(kTagOctetString, signature);
  Bytes unsignedPart;
  if (!unsignedAttributes.empty()) DerAppendTlv(unsignedPart, kTagContext1, unsignedAttributes);
  return Tlv(kTagSequence, Concat({&kVersion1, &sid, &digestAlgorithm, &attributes,
                                   &signatureAlgorithm, &signatureValue, &unsignedPart}));
}

// SignedData ::= SEQUENCE { version, digestAlgorithms SET, encapContentInfo,
//   certificates [0] IMPLICIT, signerInfos SET }      (RFC 5652 5.1)
// ContentInfo ::= SEQUENCE { contentType OID, content [0] EXPLICIT }  (3)
Bytes BuildSignedData(const Bytes& certificateDer, const SignerIdentity& identity,
                      const Bytes& signedAttributes, const Bytes& signature,
                      const Bytes& unsignedAttributes,
                      const std::vector<Bytes>& extraCertificates) {
  Bytes digestAlgorithms = Tlv(kTagSet, DerAlgorithmIdentifier(kIdSha256, false));
  Bytes encapContentInfo = Tlv(kTagSequence, OidElement(kIdData, sizeof kIdData));
  // The signer's certificate first, then the chain as given.
  Bytes certificateSet = certificateDer;
  for (const Bytes& extra : extraCertificates) {
    certificateSet.insert(certificateSet.end(), extra.begin(), extra.end());
  }
  Bytes certificates = Tlv(kTagContext0, certificateSet);
  Bytes signerInfos =
      Tlv(kTagSet, SignerInfo(identity, signedAttributes, signature, unsignedAttributes));
  Bytes signedData = Tlv(kTagSequence, Concat({&kVersion1, &digestAlgorithms, &encapContentInfo,
                                               &certificates, &signerInfos}));
  Bytes contentType = OidElement(kIdSignedData, sizeof kIdSignedData);
  Bytes content = Tlv(kTagContext0, signedData);
  return Tlv(kTagSequence, Concat({&contentType, &content}));
}

Bytes SignatureTimeStampAttribute(const Bytes& token) {
  return DerAttribute(kIdSignatureTimeStampToken, sizeof kIdSignatureTimeStampToken, token);
}

uint64_t EstimateSignedDataSize(const Bytes& certificateDer, const SignerIdentity& identity,
                                const std::vector<Bytes>& extraCertificates) {
  const uint8_t zeroDigest[kSha256Size] = {};
  Bytes attributes = BuildSignedAttributes(zeroDigest, certificateDer, identity);
  Bytes placeholder(identity.modulusLength, 0);
  return BuildSignedData(certificateDer, identity, attributes, placeholder, {}, extraCertificates)
      .size();
}
