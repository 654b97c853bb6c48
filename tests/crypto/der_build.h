// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A few lines of DER building for hand-made test inputs (definite, minimal
// lengths). The library itself only reads DER.
#include <initializer_list>
#include <string>

#include "base/bytes.h"
#include "crypto/hex.h"

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Tlv(uint8_t tag, const Bytes& content) {
  Bytes out{tag};
  size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
  } else {
    Bytes len;
    for (; n > 0; n >>= 8) len.insert(len.begin(), static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(0x80 | len.size()));
    out.insert(out.end(), len.begin(), len.end());
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline Bytes Seq(std::initializer_list<Bytes> parts) { return Tlv(0x30, Cat(parts)); }
inline Bytes Set(std::initializer_list<Bytes> parts) { return Tlv(0x31, Cat(parts)); }
inline Bytes Oid(const std::string& hex) { return Tlv(0x06, HexDecode(hex)); }
// One RDN with one attribute: SET { SEQUENCE { OID, value } }.
inline Bytes Rdn(const std::string& oidHex, uint8_t valueTag, const Bytes& value) {
  return Set({Seq({Oid(oidHex), Tlv(valueTag, value)})});
}
inline Bytes Cn(const std::string& utf8) { return Rdn("550403", 0x0C, Text(utf8)); }

// A structurally complete certificate (signature bytes are filler).
struct CertParts {
  Bytes serial = HexDecode("01");
  Bytes issuer = Seq({Cn("Emisor de pruebas")});
  Bytes validity = Seq({Tlv(23, Text("250101000000Z")), Tlv(23, Text("350101000000Z"))});
  Bytes subject = Seq({Cn("Titular")});
  // SubjectPublicKeyInfo with a toy RSA key: n = 0x00C5..., e = 65537.
  Bytes keyInfo = Seq({Seq({Oid("2A864886F70D010101"), Tlv(0x05, {})}),
                       Tlv(0x03, Cat({Bytes{0x00}, Seq({Tlv(0x02, HexDecode("00C5A1B2C3D4E5F607")),
                                                        Tlv(0x02, HexDecode("010001"))})}))});
  Bytes extensions;  // content of [3], empty for none
};

inline Bytes BuildCertificate(const CertParts& p) {
  Bytes algorithm = Seq({Oid("2A864886F70D01010B"), Tlv(0x05, {})});
  Bytes tbs = Cat({Tlv(0xA0, Tlv(0x02, {0x02})), Tlv(0x02, p.serial), algorithm, p.issuer, p.validity,
                   p.subject, p.keyInfo});
  if (!p.extensions.empty()) tbs = Cat({tbs, Tlv(0xA3, p.extensions)});
  return Seq({Tlv(0x30, tbs), algorithm, Tlv(0x03, Bytes(65, 0x5A))});
}

// Extension { OID, [critical], OCTET STRING { inner } }.
inline Bytes Extension(const std::string& oidHex, bool critical, const Bytes& inner) {
  if (critical) return Seq({Oid(oidHex), Tlv(0x01, {0xFF}), Tlv(0x04, inner)});
  return Seq({Oid(oidHex), Tlv(0x04, inner)});
}
