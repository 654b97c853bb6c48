// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 5280 section 4.1.2.4: Name ::= SEQUENCE OF SET OF AttributeTypeAndValue.
#include <cstring>

#include "crypto/der_cursor.h"
#include "crypto/hex.h"
#include "crypto/x509.h"

namespace {

constexpr uint8_t kTagUniversalString = 28;  // X.680: 4-byte code units
constexpr uint8_t kTagBmpString = 30;        // X.680: 2-byte code units
// Limits the label of an unknown type; a longer OID shows only its first 12 bytes.
constexpr size_t kMaxOidBytesShown = 12;

// `oidHex` is compared as text with HexEncode's output, so entries need upper-case digits and no
// separators.
struct KnownType {
  const char* oidHex;
  const char* name;
};

// RFC 5280 / RFC 4519 attribute types, by the OID's content bytes.
constexpr KnownType kKnownTypes[] = {
    {"550403", "CN"},
    {"550404", "SURNAME"},
    {"550405", "SERIALNUMBER"},
    {"550406", "C"},
    {"550407", "L"},
    {"550408", "ST"},
    {"55040A", "O"},
    {"55040B", "OU"},
    {"55040C", "T"},
    {"55042A", "GIVENNAME"},
    {"2A864886F70D010901", "E"},
    {"0992268993F22C640101", "UID"},
    {"0992268993F22C640119", "DC"},
};

// Bytes 55 04 03 become "550403" and match "CN". An unknown 55 04 61 becomes "OID.55.04.61": the
// encoded bytes in hex, not the usual decimal arcs.
std::string TypeText(const DerTlv& oid) {
  const std::string hex = HexEncode(oid.content, static_cast<size_t>(oid.length));
  for (const KnownType& known : kKnownTypes) {
    if (hex == known.oidHex) return known.name;
  }
  std::string text = "OID";
  for (size_t i = 0; i < oid.length && i < kMaxOidBytesShown; ++i) {
    // Each byte takes two hex digits, so byte i starts at position 2 * i.
    text += "." + hex.substr(2 * i, 2);
  }
  return text;
}

// Writes one code unit as one to four UTF-8 bytes, chosen by its size. U+00F1 takes the two-byte
// branch: 0xC0 | 3 = C3, then 0x80 | 0x31 = B1.
void AppendUtf8(uint32_t unit, std::string& out) {
  if (unit < 0x80) {
    out.push_back(static_cast<char>(unit));
  } else if (unit < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else if (unit > 0xFFFF) {
    // Only UniversalString gets here, since a two-byte unit ends at FFFF. U+1F600 becomes F0 9F 98
    // 80.
    out.push_back(static_cast<char>(0xF0 | ((unit >> 18) & 0x07)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else {
    // What remains is 0x800 to 0xFFFF: U+20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  }
}

// Big-endian code units of `unitBytes` each; a trailing partial unit is ignored.
std::string WideToUtf8(const DerTlv& value, size_t unitBytes) {
  std::string text;
  // With two-byte units, 00 43 00 4E gives "CN"; a fifth byte would fail the bound and be left
  // out.
  for (size_t at = 0; at + unitBytes <= value.length; at += unitBytes) {
    uint32_t unit = 0;
    for (size_t i = 0; i < unitBytes; ++i) unit = (unit << 8) | value.content[at + i];
    // Zero units are dropped, so padding does not put NUL characters into the text.
    if (unit != 0) AppendUtf8(unit, text);
  }
  return text;
}

// The tag alone decides the conversion. The other string types are copied byte for byte, with the
// length given because the content has no terminator.
std::string ValueText(const DerTlv& value) {
  if (value.tag == kTagBmpString) return WideToUtf8(value, 2);
  if (value.tag == kTagUniversalString) return WideToUtf8(value, 4);
  return std::string(reinterpret_cast<const char*>(value.content), static_cast<size_t>(value.length));
}

void ParseAttribute(DerCursor sequence, std::vector<NameAttribute>& out) {
  DerTlv oid, value;
  // The value is read with any tag, since an attribute may use one of several string types. If
  // either part is missing, nothing is added.
  if (!sequence.Read(der::kOid, oid) || !sequence.ReadAny(value)) return;
  out.push_back({TypeText(oid), ValueText(value)});
}

}  // namespace

// Flattens the two levels: a SET holding two attributes gives two entries, just as two SETs of one
// would. Reading stops at the first unreadable element and returns the attributes found so far.
std::vector<NameAttribute> ParseName(const uint8_t* content, size_t length) {
  std::vector<NameAttribute> attributes;
  DerTlv set, sequence;
  for (DerCursor name(content, length); !name.AtEnd() && name.ReadAny(set);) {
    if (set.tag != der::kSet) continue;
    for (DerCursor inSet = name.Inside(set); !inSet.AtEnd() && inSet.ReadAny(sequence);) {
      if (sequence.tag == der::kSequence) ParseAttribute(inSet.Inside(sequence), attributes);
    }
  }
  return attributes;
}

std::string JoinName(const std::vector<NameAttribute>& attributes) {
  std::string text;
  for (const NameAttribute& a : attributes) {
    // Testing the text works as a test for the first entry, because each entry adds at least its
    // "=".
    if (!text.empty()) text += ", ";
    text += a.type + "=" + a.value;
  }
  return text;
}

// Empty CNs are passed over so that a later one can still supply the name. ReadNamesAndKey relies
// on the empty result to fall back to the full subject.
std::string CommonName(const std::vector<NameAttribute>& attributes) {
  for (const NameAttribute& a : attributes) {
    if (a.type == "CN" && !a.value.empty()) return a.value;
  }
  return {};
}
