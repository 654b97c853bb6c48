#pragma once
// Minimal unsigned big integers: just what an RSA public-key check needs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/bytes.h"

// Limbs of 32 bits, least significant first. Zero limbs at the most
// significant end are allowed and ignored by comparisons. No limbs is zero.
struct BigUint {
  std::vector<uint32_t> limbs;
};

// Big-endian bytes -> (length + 3) / 4 limbs.
BigUint BigFromBytes(const uint8_t* data, size_t length);
// `value` as exactly `length` big-endian bytes (high limbs beyond are cut,
// missing ones give 0 bytes).
Bytes BigToBytes(const BigUint& value, size_t length);
// -1, 0 or 1.
int BigCompare(const BigUint& a, const BigUint& b);
// Product with len(a) + len(b) limbs.
BigUint BigMultiply(const BigUint& a, const BigUint& b);
// x = x mod m. Leaves x unchanged when x is empty or m is the single limb 0.
// With a modulus of two or more limbs x ends with len(m) + 1 limbs.
void BigReduce(BigUint& x, const BigUint& m);
// base^exponent mod modulus, left-to-right square-and-multiply over every
// stored exponent bit (leading zero limbs included; the result is the same).
BigUint BigModPow(const BigUint& base, const BigUint& exponent, const BigUint& modulus);
