// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lenient X.509 certificate parser (RFC 5280): reads what the system shows and
// checks; verifies neither signatures nor chains, and never builds DER.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/der.h"

// One attribute of a distinguished name, in encoded order.
struct NameAttribute {
  std::string type;   // "CN", "O", ... or "OID.55.04.61" for unknown types
  std::string value;  // UTF-8 for BMP/UniversalString, raw bytes otherwise
};

struct CertInfo {
  Bytes der;                // exactly the outer Certificate element
  std::string subjectName;  // first non-empty subject CN, else subjectDn
  std::string issuerName;   // first non-empty issuer CN, else empty
  std::string subjectDn;    // "C=ES, O=..., CN=..." in encoded order
  std::string issuerDn;
  std::string serialHex;  // content bytes of the serial, upper case, 00 kept
  int64_t notBefore = 0;  // seconds since 1970-01-01 UTC; 0 when unknown
  int64_t notAfter = 0;
  bool isCa = false;            // basicConstraints cA TRUE
  bool nonRepudiation = false;  // keyUsage bit 1
  // extendedKeyUsage is critical and holds id-kp-timeStamping: what RFC 3161
  // 2.3 asks of a time-stamp server's certificate.
  bool timeStamping = false;
  bool hasKeyUsage = false;       // the keyUsage extension is present
  bool digitalSignature = false;  // keyUsage bit 0
  bool valid = false;             // the whole parse succeeded
};

// Attributes of a Name's content (the bytes inside the outer SEQUENCE).
// Elements that are not SET / SEQUENCE{OID, value} are skipped.
std::vector<NameAttribute> ParseName(const uint8_t* content, size_t length);
// "type=value" joined by ", ", in list order.
std::string JoinName(const std::vector<NameAttribute>& attributes);
// Value of the first "CN" attribute that is not empty, else empty.
std::string CommonName(const std::vector<NameAttribute>& attributes);

// UTCTime (tag 23) or GeneralizedTime (tag 24) as seconds since the epoch, no
// time zone applied to the DER "Z" forms. A "+hhmm"/"-hhmm" differential after
// the seconds is recognised and turned into UTC. 0 for any other tag, empty or
// short texts, an unreadable year, a month outside 1-12 or a day outside 1-31.
int64_t ParseTime(const DerTlv& element);
// Days from 1970-01-01 to a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int m, int d);

// Resets `out`, then parses. False for a null/short (< 64 bytes) input or a
// missing required element; `out.valid` and `out.der` are set only on success.
bool ParseCertificate(const uint8_t* data, size_t length, CertInfo& out);
bool ParseCertificate(const Bytes& data, CertInfo& out);

// Finds a certificate with unknown bytes around it (card files): tries
// plausible SEQUENCEs (50..8192 bytes), then the whole buffer, then larger
// candidates up to 24 failed parses. `out.der` holds the certificate alone.
bool FindCertificate(const Bytes& data, CertInfo& out);

// Modulus and public exponent of an RSA certificate, big-endian, leading zero
// bytes stripped (at least one byte kept). False (both outputs empty) for
// malformed input and for keys that are not RSA (e.g. elliptic-curve).
bool ExtractRsaPublicKey(const Bytes& der, Bytes& modulus, Bytes& exponent);

// True only for a valid certificate with notAfter >= 1 that lies in the past.
bool IsExpired(const CertInfo& info);
// notAfter as MomentText writes a moment (local time with its offset),
// "--/--/-------- --:--:--" when unknown.
std::string FormatExpiry(const CertInfo& info);
// Label of a certificate read from the DNIe: CA, the given name, signature or
// the generic card label.
std::string CertRoleLabel(const CertInfo& info, const std::string& givenName);
