#pragma once
// Shared by the certificate parser files (library use).
#include <cstdint>

namespace x509 {

constexpr uint8_t kTagBoolean = 0x01;
constexpr uint8_t kTagInteger = 0x02;
constexpr uint8_t kTagBitString = 0x03;
constexpr uint8_t kTagOctetString = 0x04;
constexpr uint8_t kTagOid = 0x06;
constexpr uint8_t kTagSequence = 0x30;
constexpr uint8_t kTagExplicitVersion = 0xA0;     // RFC 5280 4.1: [0] version
constexpr uint8_t kTagExplicitExtensions = 0xA3;  // RFC 5280 4.1: [3] extensions
// Shorter inputs cannot hold a certificate.
constexpr size_t kMinCertificateBytes = 64;

}  // namespace x509
