// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The RFC 3161 request: what a time-stamp server is asked to sign.
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

// Bytes of the nonce we send: 64 random bits are enough to tell answers apart.
inline constexpr size_t kNonceSize = 8;

// A fresh random nonce as the content bytes of a positive DER INTEGER
// (minimal: no leading 00 unless the next byte has its high bit set). Empty
// when the system gives no random bytes.
Bytes RandomNonce();

// TimeStampReq ::= SEQUENCE { version INTEGER (1), messageImprint,
//   reqPolicy OPTIONAL (absent), nonce INTEGER, certReq BOOLEAN TRUE }
// MessageImprint ::= SEQUENCE { hashAlgorithm sha256 (NULL parameters),
//   hashedMessage OCTET STRING }                         (RFC 3161 2.4.1)
// `nonce` is the INTEGER's content as RandomNonce gives it.
Bytes BuildTimeStampRequest(const uint8_t imprint[32], const Bytes& nonce);
