// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/pdf/sign/fake_certificate.h"

#include <string>

#include "pdf/sign/cms.h"

namespace testcert {
namespace {

// Puts together certificate-shaped DER from the inside out: Tlv wraps content in a tag and length,
// Cat joins finished elements, and MakeCertificate nests them into key, TBS part and outer
// SEQUENCE. Lengths follow from the content, so a changed serial or modulus needs no other edit.
Bytes Tlv(uint8_t tag, const Bytes& content) {
  Bytes out;
  DerAppendTlv(out, tag, content);
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Name ::= SEQUENCE OF SET OF { OID 2.5.4.3 (CN), UTF8String }
Bytes CommonNameElement(const std::string& cn) {
  const Bytes oid = Tlv(0x06, {0x55, 0x04, 0x03});
  const Bytes value = Tlv(0x0C, Bytes(cn.begin(), cn.end()));
  return Tlv(0x30, Tlv(0x31, Tlv(0x30, Cat({oid, value}))));
}

}  // namespace

Bytes MakeCertificate(const FakeCertificate& spec) {
  Bytes modulus = spec.modulusContent;
  if (modulus.empty()) {
    // C5 has its top bit set, so the leading 00 keeps the INTEGER positive; with it the content is
    // 257 bytes.
    modulus = {0x00, 0xC5};
    modulus.resize(257, 0x5A);
  }
  const Bytes rsaOid = Tlv(0x06, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01});
  const Bytes ecOid = Tlv(0x06, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01});
  // The first content byte of a BIT STRING counts its unused bits, here none.
  Bytes keyBits = {0x00};
  if (spec.ellipticCurve) {
    Bytes point(65, 0x11);
    point[0] = 0x04;  // uncompressed point (SEC 1 2.3.3)
    keyBits.insert(keyBits.end(), point.begin(), point.end());
  } else {
    const Bytes key = Tlv(0x30, Cat({Tlv(0x02, modulus), Tlv(0x02, {0x01, 0x00, 0x01})}));
    keyBits.insert(keyBits.end(), key.begin(), key.end());
  }
  const Bytes algorithm = spec.ellipticCurve ? Tlv(0x30, ecOid) : Tlv(0x30, Cat({rsaOid, {0x05, 0x00}}));
  const Bytes spki = Tlv(0x30, Cat({algorithm, Tlv(0x03, keyBits)}));
  const Bytes sha256WithRsa =
      Tlv(0x30, Cat({Tlv(0x06, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0B}), {0x05, 0x00}}));
  // Thirteen characters, the length of a UTCTime, but digits throughout and so no real dates.
  const Bytes validity = Tlv(0x30, Cat({Tlv(0x17, Bytes(13, '0')), Tlv(0x17, Bytes(13, '9'))}));
  const Bytes tbs =
      Tlv(0x30, Cat({Tlv(0xA0, Tlv(0x02, {0x02})), Tlv(0x02, spec.serialContent), sha256WithRsa,
                     CommonNameElement("Test CA"), validity, CommonNameElement("Test Signer"), spki}));
  return Tlv(0x30, Cat({tbs, sha256WithRsa, Tlv(0x03, Bytes(65, 0x00))}));
}

}  // namespace testcert
