// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RSASSA-PKCS1-v1_5 signature verification with SHA-256 (RFC 8017 8.2.2).
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

// `modulus` and `exponent` are big-endian (as ExtractRsaPublicKey yields them,
// no leading zero bytes). True exactly when the signature, raised to the
// exponent, equals byte for byte the encoded block
//   00 01 FF..FF 00 || DigestInfo(SHA-256) || SHA-256(data)
// of the modulus' length. False for an empty key, a null `data`, a signature
// whose length is not the modulus length, a modulus under 62 bytes, a
// signature value not below the modulus, another key or other data.
bool RsaVerifySha256(const Bytes& modulus, const Bytes& exponent, const Bytes& signature, const uint8_t* data,
                     size_t length);
bool RsaVerifySha256(const Bytes& modulus, const Bytes& exponent, const Bytes& signature, const Bytes& data);

// The same comparison for a digest made elsewhere: true exactly when the
// signature, raised to the exponent, equals 00 01 FF..FF 00 || `digestInfo`
// (the DER DigestInfo of any hash, RFC 8017 9.2) of the modulus' length.
// Used to check signatures that other programs made with SHA-1/384/512.
bool RsaVerifyDigestInfo(const Bytes& modulus, const Bytes& exponent, const Bytes& signature,
                         const Bytes& digestInfo);
