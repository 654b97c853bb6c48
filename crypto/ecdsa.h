// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ECDSA over the NIST curves (FIPS 186-4 6.4, SEC 1 4.1.4): verification with
// nettle's curve arithmetic, and the signature's two encodings.
#include <cstddef>

#include "base/bytes.h"
#include "crypto/public_key.h"

// True exactly when `signature` (DER ECDSA-Sig-Value ::= SEQUENCE { r INTEGER,
// s INTEGER }, nothing after it) is a valid signature of `digest` by `point`
// (04 || X || Y) on `curve`. A digest longer than the curve's order is cut to
// its leftmost bits, as the standard says. False for a point off the curve,
// r or s outside [1, n-1], malformed DER and any other key or digest.
bool EcdsaVerifyDigest(EcCurve curve, const Bytes& point, const Bytes& digest, const Bytes& signature);

// r || s as PKCS#11 tokens return it (two halves of equal length) to DER.
// Empty for an empty or odd-sized input.
Bytes EcdsaRawToDer(const Bytes& raw);

// The longest DER signature on `curve` (what a signature must reserve).
size_t EcdsaMaxDerSize(EcCurve curve);
