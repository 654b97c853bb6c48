// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/cms_reader.h"

#include <cstring>

#include "crypto/der.h"
#include "crypto/der_write.h"
#include "crypto/oids.h"
#include "crypto/x509.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/verify/texts.h"

namespace {

// 0x80 is the context class with number 0 and no constructed bit, because the key identifier's
// bytes follow directly.
constexpr uint8_t kTagKeyIdentifier = 0x80;  // [0] primitive (SignerIdentifier)
// 0x80 + 0x20 + 4. The tag wraps a complete Name, so the SEQUENCE inside still has to be read.
constexpr uint8_t kTagDirectoryName = 0xA4;  // GeneralName [4]

// Children of one element, each read inside the parent's content only.
class Children {
 public:
  // Only the pointer is kept, so the bytes must outlive this object and the elements read through
  // it.
  Children(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  explicit Children(const DerTlv& parent)
      : data_(parent.content), length_(static_cast<size_t>(parent.length)) {}
  // False means either the end of the parent or an unreadable child; callers do not learn which.
  bool Next(DerTlv& out) { return position_ < length_ && ReadTlv(data_, length_, position_, out); }
  // A child with another tag is consumed all the same. For optional fields, use the form above and
  // test the tag afterwards.
  bool Next(DerTlv& out, uint8_t tag) { return Next(out) && out.tag == tag; }
  bool AtEnd() const { return position_ >= length_; }

 private:
  const uint8_t* data_;
  size_t length_;
  size_t position_ = 0;
};

// `base` must be the content of the parent the element was read from, as the offsets count from
// there.
Bytes Whole(const DerTlv& element, const uint8_t* base) {
  return Bytes(base + element.start, base + element.end);
}

Bytes ContentOf(const DerTlv& element) {
  if (element.length == 0) return {};
  return Bytes(element.content, element.content + element.length);
}

template <size_t N>
bool IsOid(const DerTlv& oid, const uint8_t (&expected)[N]) {
  return oid.tag == der::kOid && oid.length == N && std::memcmp(oid.content, expected, N) == 0;
}

template <size_t N>
bool IsOid(const Bytes& oid, const uint8_t (&expected)[N]) {
  return oid.size() == N && std::memcmp(oid.data(), expected, N) == 0;
}

// AlgorithmIdentifier ::= SEQUENCE { algorithm OID, parameters ANY OPTIONAL }
bool ReadAlgorithm(const DerTlv& sequence, Bytes& oid) {
  // Parameters are left unread, and `oid` is written only on success.
  if (sequence.tag != der::kSequence) return false;
  Children inner(sequence);
  DerTlv id;
  if (!inner.Next(id, der::kOid)) return false;
  oid = ContentOf(id);
  return true;
}

// ESSCertID(v2) ::= SEQUENCE { [hashAlgorithm,] certHash OCTET STRING,
//                              issuerSerial IssuerSerial OPTIONAL }
// IssuerSerial ::= SEQUENCE { issuer GeneralNames, serialNumber INTEGER }
void ReadEssCertId(const DerTlv& value, bool v2, EssCertId& out) {
  // Takes only the first certificate identifier of the list, the one that names the signer's
  // certificate. Failures are silent: `present` tells whether a hash was found, and `hash` may
  // already be set when it is false.
  DerTlv certs, first, element;
  Children outer(value);
  if (value.tag != der::kSequence || !outer.Next(certs, der::kSequence)) return;
  Children list(certs);
  if (!list.Next(first, der::kSequence)) return;
  Children id(first);
  if (!id.Next(element)) return;
  // In v2 the algorithm may be left out and then means SHA-256; v1 has no such field and is always
  // SHA-1. So in v2 a leading SEQUENCE is the algorithm, and anything else must be the hash
  // itself.
  out.hash = v2 ? HashKind::Sha256 : HashKind::Sha1;
  if (v2 && element.tag == der::kSequence) {
    Bytes oid;
    if (!ReadAlgorithm(element, oid)) return;
    out.hash = HashFromOid(oid.data(), oid.size());
    if (!id.Next(element)) return;
  }
  if (element.tag != der::kOctetString) return;
  // Set before issuerSerial is read, because that part is optional: without it the hash still
  // counts, and issuerName and serial are left unfilled.
  out.present = true;
  out.certHash = ContentOf(element);
  DerTlv issuerSerial, names, name, serial;
  if (!id.Next(issuerSerial, der::kSequence)) return;
  Children parts(issuerSerial);
  if (!parts.Next(names, der::kSequence) || !parts.Next(serial, der::kInteger)) return;
  Children generalNames(names);
  // Other kinds of general name are skipped, and the search ends at the first directory name.
  while (generalNames.Next(name)) {
    if (name.tag != kTagDirectoryName) continue;
    Children directory(name);
    DerTlv inner;
    if (directory.Next(inner, der::kSequence)) out.issuerName = Whole(inner, name.content);
    break;
  }
  out.serial = ContentOf(serial);
}

// Attribute ::= SEQUENCE { attrType OID, attrValues SET OF value } (first value)
void ReadSignedAttribute(const DerTlv& attribute, SignedDataInfo& out) {
  // An attribute whose type is not known, or whose value has an unexpected tag, is ignored without
  // an error, so the reader of `out` has to check what was found.
  Children parts(attribute);
  DerTlv type, values, value;
  if (!parts.Next(type, der::kOid) || !parts.Next(values, der::kSet)) return;
  Children list(values);
  if (!list.Next(value)) return;
  if (IsOid(type, oid::kMessageDigest) && value.tag == der::kOctetString) {
    out.hasMessageDigest = true;
    out.messageDigest = ContentOf(value);
  } else if (IsOid(type, oid::kContentType) && value.tag == der::kOid) {
    out.contentTypeAttribute = ContentOf(value);
  } else if (IsOid(type, oid::kSigningTime)) {
    out.signingTime = ParseTime(value);
  } else if (IsOid(type, oid::kSigningCertificateV2)) {
    // A readable v2 attribute wins in either order: it overwrites an earlier v1, and a later v1 is
    // skipped because `present` is set.
    ReadEssCertId(value, true, out.essCertId);
  } else if (IsOid(type, oid::kSigningCertificate) && !out.essCertId.present) {
    ReadEssCertId(value, false, out.essCertId);
  }
}

void ReadUnsignedAttribute(const DerTlv& attribute, SignedDataInfo& out) {
  Children parts(attribute);
  DerTlv type, values, value;
  if (!parts.Next(type, der::kOid) || !parts.Next(values, der::kSet)) return;
  Children list(values);
  // The token is copied with its header because it is a complete CMS message of its own, which
  // ReadSignedData can take as input.
  if (IsOid(type, oid::kSignatureTimeStampToken) && list.Next(value, der::kSequence))
    out.timeStampToken = Whole(value, values.content);
}

// SignerInfo ::= SEQUENCE { version, sid, digestAlgorithm, [0] signedAttrs,
//     signatureAlgorithm, signature OCTET STRING, [1] unsignedAttrs }
bool ReadSignerInfo(const DerTlv& info, SignedDataInfo& out, std::string& error) {
  // Fields are consumed strictly in order; optional ones are recognised by tag. Every false return
  // sets `error` first.
  Children parts(info);
  DerTlv version, sid, algorithm, element;
  if (!parts.Next(version, der::kInteger) || !parts.Next(sid)) {
    error = verify_text::kSignerInfoUnreadable;
    return false;
  }
  // The signer is named either by issuer and serial or by key identifier, so only one of the two
  // groups in `out` gets filled.
  if (sid.tag == der::kSequence) {
    Children issuerSerial(sid);
    DerTlv issuer, serial;
    if (!issuerSerial.Next(issuer, der::kSequence) || !issuerSerial.Next(serial, der::kInteger)) {
      error = verify_text::kNoSignerId;
      return false;
    }
    out.signerIssuer = Whole(issuer, sid.content);
    out.signerSerial = ContentOf(serial);
  } else if (sid.tag == kTagKeyIdentifier) {
    out.signerKeyId = ContentOf(sid);
  } else {
    error = verify_text::kNoSignerId;
    return false;
  }
  if (!parts.Next(algorithm) || !ReadAlgorithm(algorithm, out.digestOid)) {
    error = verify_text::kNoDigestAlgorithm;
    return false;
  }
  // An unrecognised digest algorithm does not fail the read; the caller has to check `digest`.
  out.digest = HashFromOid(out.digestOid.data(), out.digestOid.size());
  if (!parts.Next(element)) {
    error = verify_text::kSignerInfoIncomplete;
    return false;
  }
  // Signed attributes are optional. When they are absent, `element` already holds the signature
  // algorithm.
  if (element.tag == der::kContext0) {
    // RFC 5652 5.4: the signed message is the attributes' DER with the SET OF tag.
    out.hasSignedAttributes = true;
    // Steps back from the content by the header's length to copy the whole element. With 300
    // content bytes the header is A0 82 01 2C, four bytes, so 304 are copied. Changing the first
    // byte alone then suffices, since the length stays the same.
    out.signedAttributes.assign(element.content - (DerContentOffset(element) - element.start),
                                element.content + element.length);
    out.signedAttributes[0] = der::kSet;
    Children attributes(element);
    DerTlv attribute;
    while (attributes.Next(attribute)) {
      if (attribute.tag == der::kSequence) ReadSignedAttribute(attribute, out);
    }
    // Moves on to the signature algorithm, so that `element` means the same below whether or not
    // there were attributes.
    if (!parts.Next(element)) {
      error = verify_text::kSignerInfoIncomplete;
      return false;
    }
  }
  DerTlv signature;
  if (!ReadAlgorithm(element, out.signatureAlgorithm) || !parts.Next(signature, der::kOctetString)) {
    error = verify_text::kNoSignatureValue;
    return false;
  }
  // Kept with its parameters, which RSA-PSS needs for its hash and salt length. The bare OID read
  // above is not enough for that.
  out.signatureAlgorithmElement = Whole(element, info.content);
  out.signature = ContentOf(signature);
  if (parts.Next(element) && element.tag == der::kContext1) {
    Children attributes(element);
    DerTlv attribute;
    while (attributes.Next(attribute)) {
      if (attribute.tag == der::kSequence) ReadUnsignedAttribute(attribute, out);
    }
  }
  return true;
}

// EncapsulatedContentInfo ::= SEQUENCE { eContentType OID, [0] EXPLICIT OCTET STRING OPTIONAL }
bool ReadEncapsulated(const DerTlv& encap, SignedDataInfo& out) {
  // A detached signature has no [0] wrapper and still returns true, with hasContent false. Content
  // that is present but empty sets hasContent and leaves `content` empty.
  Children parts(encap);
  DerTlv type, wrapper, octets;
  if (encap.tag != der::kSequence || !parts.Next(type, der::kOid)) return false;
  out.contentType = ContentOf(type);
  if (parts.Next(wrapper) && wrapper.tag == der::kContext0) {
    Children inner(wrapper);
    if (!inner.Next(octets, der::kOctetString)) return false;
    out.hasContent = true;
    out.content = ContentOf(octets);
  }
  return true;
}

// SignedData ::= SEQUENCE { version, digestAlgorithms SET, encapContentInfo,
//     [0] certificates OPTIONAL, [1] crls OPTIONAL, signerInfos SET }
bool ReadSignedDataBody(const DerTlv& body, SignedDataInfo& out, std::string& error) {
  Children parts(body);
  DerTlv version, algorithms, encap, element;
  if (!parts.Next(version, der::kInteger) || !parts.Next(algorithms, der::kSet) || !parts.Next(encap) ||
      !ReadEncapsulated(encap, out) || !parts.Next(element)) {
    error = verify_text::kSignedDataUnreadable;
    return false;
  }
  if (element.tag == der::kContext0) {
    Children certificates(element);
    DerTlv certificate;
    while (certificates.Next(certificate)) {
      // CertificateChoices: only plain certificates; attribute and other forms are tagged.
      if (certificate.tag == der::kSequence) out.certificates.push_back(Whole(certificate, element.content));
    }
    // When nothing readable follows, `element` is reset so that the tests below do not look at
    // leftovers of the failed read.
    if (!parts.Next(element)) element = DerTlv{};
  }
  // Revocation lists are stepped over, not stored.
  if (element.tag == der::kContext1 && !parts.Next(element)) element = DerTlv{};
  if (element.tag != der::kSet) {
    error = verify_text::kNoSigners;
    return false;
  }
  Children signers(element);
  DerTlv info;
  bool first = true;
  // Every signer is counted but only the first is read, so `out` describes that one and
  // signerCount shows whether there are more.
  while (signers.Next(info)) {
    if (info.tag != der::kSequence) continue;
    ++out.signerCount;
    if (first && !ReadSignerInfo(info, out, error)) return false;
    first = false;
  }
  if (out.signerCount == 0) {
    error = verify_text::kNoSigners;
    return false;
  }
  return true;
}

}  // namespace

// Opens the layers from outside in: ContentInfo, its type, the [0] wrapper, then SignedData. It
// expects definite lengths. Bytes after the first element are ignored, as the zero padding of a
// PDF signature's Contents requires. On false, `error` is set and `out` may be partly filled; on
// success `error` is left untouched.
bool ReadSignedData(const uint8_t* data, size_t length, SignedDataInfo& out, std::string& error) {
  out = SignedDataInfo{};
  DerTlv contentInfo, type, wrapper, body;
  size_t position = 0;
  if (data == nullptr || !ReadTlv(data, length, position, contentInfo) || contentInfo.tag != der::kSequence) {
    error = verify_text::kNotCms;
    return false;
  }
  Children parts(contentInfo);
  if (!parts.Next(type, der::kOid) || !IsOid(type, oid::kSignedData)) {
    error = verify_text::kNotSignedData;
    return false;
  }
  if (!parts.Next(wrapper, der::kContext0)) {
    error = verify_text::kEmptySignedData;
    return false;
  }
  Children inner(wrapper);
  if (!inner.Next(body, der::kSequence)) {
    error = verify_text::kSignedDataUnreadable;
    return false;
  }
  return ReadSignedDataBody(body, out, error);
}

bool IsTstInfo(const Bytes& oid) { return IsOid(oid, oid::kTstInfo); }

// TSTInfo ::= SEQUENCE { version, policy, messageImprint SEQUENCE { hashAlgorithm,
//     hashedMessage OCTET STRING }, serialNumber, genTime GeneralizedTime, ... }
bool ReadTstInfo(const Bytes& content, TstInfo& out) {
  // Reading stops after genTime; accuracy, nonce and the other fields that may follow are not
  // examined.
  out = TstInfo{};
  DerTlv info, version, policy, imprint, algorithm, hashed, serial, time;
  size_t position = 0;
  if (content.empty() || !ReadTlv(content.data(), content.size(), position, info) ||
      info.tag != der::kSequence)
    return false;
  Children parts(info);
  if (!parts.Next(version, der::kInteger) || !parts.Next(policy, der::kOid) ||
      !parts.Next(imprint, der::kSequence) || !parts.Next(serial, der::kInteger) ||
      !parts.Next(time, der::kGeneralizedTime))
    return false;
  Children imprintParts(imprint);
  Bytes oid;
  if (!imprintParts.Next(algorithm) || !ReadAlgorithm(algorithm, oid) ||
      !imprintParts.Next(hashed, der::kOctetString))
    return false;
  out.imprintHash = HashFromOid(oid.data(), oid.size());
  out.imprint = ContentOf(hashed);
  out.genTime = ParseTime(time);
  // A time of 0 counts as unreadable, so true always comes with a usable genTime.
  return out.genTime != 0;
}

SignatureScheme SchemeFromOid(const Bytes& oid) {
  // Parameters do not change the scheme; an identifier without them reads the same.
  Bytes identifier;
  // ReadSignatureAlgorithm takes a complete AlgorithmIdentifier, so one is built around the OID:
  // nine content bytes become 30 0B 06 09 and those nine bytes.
  DerAppendTlv(identifier, der::kOid, oid);
  Bytes sequence;
  DerAppendTlv(sequence, der::kSequence, identifier);
  SignatureAlgorithm algorithm;
  return ReadSignatureAlgorithm(sequence.data(), sequence.size(), algorithm) ? algorithm.scheme
                                                                             : SignatureScheme::Unknown;
}

// Each number is stored in groups of seven bits, with the high bit set on all bytes but its last.
// 2A 86 48 gives 1.2.840: 0x2A is 42, hence 1.2, and 6 * 128 + 72 is 840.
std::string OidText(const Bytes& oid) {
  std::string text;
  uint64_t value = 0;
  bool first = true;
  for (uint8_t byte : oid) {
    // Tested before the shift, which could otherwise push high bits out of the 64-bit value. The
    // text so far is returned with "..." to show that it is cut.
    if (value > (uint64_t{1} << 56)) return text + "...";
    value = (value << 7) | (byte & 0x7F);
    if (byte & 0x80) continue;
    if (first) {
      // The first value joins two numbers as 40 * a + b. For a of 0 or 1, b stays below 40, so 80
      // and above means a is 2: 85 gives 2.5 and 120 gives 2.40.
      const uint64_t top = value < 80 ? value / 40 : 2;
      text = FormatInteger(static_cast<int64_t>(top)) + "." +
             FormatInteger(static_cast<int64_t>(value - top * 40));
      first = false;
    } else {
      text += "." + FormatInteger(static_cast<int64_t>(value));
    }
    value = 0;
  }
  return text;
}
