// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unsigned big integers for RSA: Montgomery arithmetic over 64-bit limbs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"

// Limbs of 64 bits, least significant first. Zero limbs at the most
// significant end are allowed and ignored by comparisons. No limbs is zero.
struct BigUint {
  std::vector<uint64_t> limbs;
};

// Big-endian bytes -> (length + 7) / 8 limbs.
BigUint BigFromBytes(const uint8_t* data, size_t length);
// `value` as exactly `length` big-endian bytes (high limbs beyond are cut,
// missing ones give 0 bytes).
Bytes BigToBytes(const BigUint& value, size_t length);
// -1, 0 or 1.
int BigCompare(const BigUint& a, const BigUint& b);
// Product with len(a) + len(b) limbs.
BigUint BigMultiply(const BigUint& a, const BigUint& b);
// x = x mod m. Leaves x unchanged when x is empty or m is zero.
// With a modulus of two or more limbs x ends with len(m) + 1 limbs.
void BigReduce(BigUint& x, const BigUint& m);

// base^exponent mod modulus, with len(modulus) limbs (a zero modulus gives 0).
// Its running time and memory accesses depend only on the limb counts of the
// three values, never on their contents, so a private exponent or base is safe
// here (for an odd modulus, which every RSA modulus is; an even one takes a
// slow path that is correct but not constant-time).
BigUint BigModPow(const BigUint& base, const BigUint& exponent, const BigUint& modulus);
// The same result, faster for a PUBLIC exponent: it skips the exponent's
// leading zero bits and multiplies only for its one bits (65537 costs 16
// squarings and one multiplication). Never use it with a secret exponent.
BigUint BigModPowPublic(const BigUint& base, const BigUint& exponent, const BigUint& modulus);
