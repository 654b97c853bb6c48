// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a CMS SignedData (RFC 5652) as PDF signatures carry it: the
// certificates, the one signer's identifier, algorithms, signed attributes
// and signature, and the attributes a verifier needs (contentType,
// messageDigest, signingTime, signingCertificate v1/v2, a time-stamp token).
// DER only (indefinite lengths are refused by ReadTlv); never throws and never
// reads outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/digest.h"
#include "crypto/signature_check.h"

// RFC 5035 ESSCertID / ESSCertIDv2 (the first one of the list).
struct EssCertId {
  bool present = false;
  HashKind hash = HashKind::Sha256;  // v1 is always SHA-1
  Bytes certHash;
  Bytes issuerName;  // the directoryName's Name element, empty when absent
  Bytes serial;      // INTEGER content, empty when absent
};

struct SignedDataInfo {
  std::vector<Bytes> certificates;  // every Certificate element, in order
  // SignerIdentifier: issuerAndSerialNumber, or [0] subjectKeyIdentifier.
  Bytes signerIssuer;  // the whole Name element
  Bytes signerSerial;  // INTEGER content
  Bytes signerKeyId;
  size_t signerCount = 0;
  HashKind digest = HashKind::Unknown;
  Bytes digestOid;  // content bytes, for messages
  bool hasSignedAttributes = false;
  Bytes signedAttributes;           // re-tagged SET OF (first byte 31): what was signed
  Bytes signatureAlgorithm;         // OID content bytes
  Bytes signatureAlgorithmElement;  // the whole AlgorithmIdentifier, parameters included
  Bytes signature;
  Bytes contentType;        // encapContentInfo eContentType, OID content bytes
  bool hasContent = false;  // an eContent is present (adbe.pkcs7.sha1, TSTInfo)
  Bytes content;
  // Signed attributes.
  bool hasMessageDigest = false;
  Bytes messageDigest;
  Bytes contentTypeAttribute;  // OID content bytes
  int64_t signingTime = 0;     // signingTime attribute, 0 when absent
  EssCertId essCertId;
  // Unsigned attribute id-aa-signatureTimeStampToken (RFC 3161 appendix A).
  Bytes timeStampToken;
};

// False with a Spanish reason when the bytes are not a SignedData with one
// readable SignerInfo. Trailing bytes after the ContentInfo (the zero padding
// of /Contents) are ignored.
bool ReadSignedData(const uint8_t* data, size_t length, SignedDataInfo& out, std::string& error);

// OID content bytes of id-ct-TSTInfo (1.2.840.113549.1.9.16.1.4).
bool IsTstInfo(const Bytes& oid);

// The genTime and message imprint of a TSTInfo (RFC 3161 2.4.2).
struct TstInfo {
  int64_t genTime = 0;
  HashKind imprintHash = HashKind::Unknown;
  Bytes imprint;
};
bool ReadTstInfo(const Bytes& content, TstInfo& out);

// The scheme a signature algorithm OID names (its parameters aside).
SignatureScheme SchemeFromOid(const Bytes& oid);

// Dotted text of OID content bytes ("1.2.840.113549.1.1.10").
std::string OidText(const Bytes& oid);
