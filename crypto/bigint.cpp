#include "crypto/bigint.h"

namespace {

constexpr int kLimbBits = 32;

// Number of limbs once the zero limbs at the top are dropped.
size_t SignificantLimbs(const BigUint& v) {
  size_t n = v.limbs.size();
  while (n > 0 && v.limbs[n - 1] == 0) --n;
  return n;
}

void DivideBySingleLimb(BigUint& x, uint32_t divisor) {
  uint64_t remainder = 0;
  for (size_t i = x.limbs.size(); i-- > 0;) {
    remainder = ((remainder << kLimbBits) | x.limbs[i]) % divisor;
  }
  x.limbs.assign(1, static_cast<uint32_t>(remainder));
}

// r = (r << 1) | bit across all limbs; the bit shifted out at the top is dropped.
void ShiftInBit(BigUint& r, uint32_t bit) {
  uint32_t carry = bit;
  for (uint32_t& limb : r.limbs) {
    uint32_t out = limb >> (kLimbBits - 1);
    limb = (limb << 1) | carry;
    carry = out;
  }
}

// r -= m, limbs of m beyond its length counting as 0. Requires r >= m.
void SubtractInPlace(BigUint& r, const BigUint& m) {
  uint64_t borrow = 0;
  for (size_t i = 0; i < r.limbs.size(); ++i) {
    uint64_t subtrahend = (i < m.limbs.size() ? m.limbs[i] : 0) + borrow;
    uint64_t limb = r.limbs[i];
    borrow = limb < subtrahend ? 1 : 0;
    r.limbs[i] = static_cast<uint32_t>(limb - subtrahend);
  }
}

}  // namespace

BigUint BigFromBytes(const uint8_t* data, size_t length) {
  BigUint v;
  v.limbs.assign((length + 3) / 4, 0);
  for (size_t k = 0; k < length; ++k) {
    v.limbs[k / 4] |= uint32_t{data[length - 1 - k]} << (8 * (k % 4));
  }
  return v;
}

Bytes BigToBytes(const BigUint& value, size_t length) {
  Bytes out(length, 0);
  for (size_t i = 0; i < length; ++i) {
    size_t limb = i / 4;
    if (limb < value.limbs.size()) {
      out[length - 1 - i] = static_cast<uint8_t>(value.limbs[limb] >> (8 * (i % 4)));
    }
  }
  return out;
}

int BigCompare(const BigUint& a, const BigUint& b) {
  size_t na = SignificantLimbs(a), nb = SignificantLimbs(b);
  if (na != nb) return na > nb ? 1 : -1;
  for (size_t i = na; i-- > 0;) {
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] > b.limbs[i] ? 1 : -1;
  }
  return 0;
}

BigUint BigMultiply(const BigUint& a, const BigUint& b) {
  BigUint r;
  r.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
  for (size_t i = 0; i < a.limbs.size(); ++i) {
    if (a.limbs[i] == 0) continue;
    uint64_t carry = 0;
    for (size_t j = 0; j < b.limbs.size(); ++j) {
      uint64_t t = uint64_t{r.limbs[i + j]} + uint64_t{a.limbs[i]} * b.limbs[j] + carry;
      r.limbs[i + j] = static_cast<uint32_t>(t);
      carry = t >> kLimbBits;
    }
    r.limbs[i + b.limbs.size()] = static_cast<uint32_t>(carry);
  }
  return r;
}

void BigReduce(BigUint& x, const BigUint& m) {
  if (x.limbs.empty()) return;
  if (m.limbs.size() == 1) {
    if (m.limbs[0] != 0) DivideBySingleLimb(x, m.limbs[0]);
    return;
  }
  // Bit-serial remainder: simple and enough for one check per signature.
  BigUint r;
  r.limbs.assign(m.limbs.size() + 1, 0);
  size_t top = SignificantLimbs(x);
  for (size_t i = top; i-- > 0;) {
    for (int bit = kLimbBits - 1; bit >= 0; --bit) {
      ShiftInBit(r, (x.limbs[i] >> bit) & 1);
      if (BigCompare(r, m) >= 0) SubtractInPlace(r, m);
    }
  }
  x = std::move(r);
}

BigUint BigModPow(const BigUint& base, const BigUint& exponent, const BigUint& modulus) {
  BigUint r;
  r.limbs.assign(modulus.limbs.size(), 0);
  if (!r.limbs.empty()) r.limbs[0] = 1;
  BigReduce(r, modulus);  // a modulus of 1 gives 0
  BigUint b = base;
  BigReduce(b, modulus);
  for (size_t i = exponent.limbs.size(); i-- > 0;) {
    for (int bit = kLimbBits - 1; bit >= 0; --bit) {
      r = BigMultiply(r, r);
      BigReduce(r, modulus);
      if ((exponent.limbs[i] >> bit) & 1) {
        r = BigMultiply(r, b);
        BigReduce(r, modulus);
      }
    }
  }
  return r;
}
