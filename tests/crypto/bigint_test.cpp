// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "crypto/bigint.h"

namespace {

using u128 = unsigned __int128;

BigUint FromU128(u128 v, size_t limbs) {
  BigUint b;
  for (size_t i = 0; i < limbs; ++i, v >>= 64) b.limbs.push_back(static_cast<uint64_t>(v));
  return b;
}

u128 ToU128(const BigUint& b) {
  u128 v = 0;
  for (size_t i = b.limbs.size(); i-- > 0;) {
    if (i >= 2) {
      EXPECT_EQ(b.limbs[i], 0u) << "value does not fit 128 bits";
      continue;
    }
    v = (v << 64) | b.limbs[i];
  }
  return v;
}

TEST(BigUint, FromBytesAndBack) {
  const Bytes bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  BigUint v = BigFromBytes(bytes.data(), bytes.size());
  ASSERT_EQ(v.limbs.size(), 2u);
  EXPECT_EQ(v.limbs[0], 0x0203040506070809u);
  EXPECT_EQ(v.limbs[1], 0x01u);
  EXPECT_EQ(BigToBytes(v, 9), bytes);
  EXPECT_EQ(BigToBytes(v, 11), (Bytes{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(BigToBytes(v, 2), (Bytes{8, 9}));
  EXPECT_TRUE(BigFromBytes(nullptr, 0).limbs.empty());
}

TEST(BigUint, CompareIgnoresTopZeroLimbs) {
  const BigUint a{{5, 0, 0}}, b{{5}}, c{{4, 1}}, zero{}, zeros{{0, 0}};
  EXPECT_EQ(BigCompare(a, b), 0);
  EXPECT_EQ(BigCompare(c, a), 1);
  EXPECT_EQ(BigCompare(b, c), -1);
  EXPECT_EQ(BigCompare(zero, zeros), 0);
  EXPECT_EQ(BigCompare(zero, b), -1);
}

// Products and remainders against 128-bit arithmetic, including carries
// through every limb and moduli of one and two limbs.
TEST(BigUint, MultiplyAndReduceMatchNativeIntegers) {
  std::mt19937_64 rng(11);
  const uint64_t kMax = ~uint64_t{0};
  EXPECT_EQ(ToU128(BigMultiply(FromU128(kMax, 1), FromU128(kMax, 1))), u128{kMax} * kMax);
  for (int i = 0; i < 500; ++i) {
    const uint64_t a = rng() >> (rng() % 64), b = rng() >> (rng() % 64);
    EXPECT_EQ(ToU128(BigMultiply(FromU128(a, 1), FromU128(b, 1))), u128{a} * b);

    const u128 x = (u128{rng()} << 64) | rng();
    const u128 m2 = (u128{rng() >> (rng() % 63)} << 64) | rng() | 1;  // two limbs
    BigUint r = FromU128(x, 2);
    BigReduce(r, FromU128(m2, 2));
    EXPECT_EQ(r.limbs.size(), 2u);
    EXPECT_EQ(ToU128(r), x % m2);

    const uint64_t m1 = rng() >> (rng() % 64) | 1;
    BigUint r1 = FromU128(x, 2);
    BigReduce(r1, FromU128(m1, 1));
    EXPECT_EQ(r1.limbs.size(), 1u);
    EXPECT_EQ(ToU128(r1), x % m1);
  }
}

TEST(BigUint, ReduceLeavesZeroModulusAndEmptyValueAlone) {
  BigUint x{{7, 9}};
  BigReduce(x, BigUint{{0}});
  EXPECT_EQ(x.limbs, (std::vector<uint64_t>{7, 9}));
  BigUint empty;
  BigReduce(empty, BigUint{{3, 1}});
  EXPECT_TRUE(empty.limbs.empty());
}

uint64_t PowMod(uint64_t b, uint64_t e, uint64_t m) {
  u128 r = 1 % m, base = b % m;
  for (; e; e >>= 1, base = base * base % m) {
    if (e & 1) r = r * base % m;
  }
  return static_cast<uint64_t>(r);
}

// Both powers agree with native arithmetic for one-limb moduli, odd (the
// Montgomery path) and even (the plain path), bases above the modulus too.
TEST(BigUint, ModPowMatchesNativeIntegers) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 300; ++i) {
    const uint64_t e = rng() >> (rng() % 64);
    uint64_t m = rng() >> (rng() % 62);
    m = i % 3 == 0 ? (m | 2) & ~uint64_t{1} : m | 1;
    const bool above = i % 2 == 1;  // a base of two limbs, above the modulus
    const u128 b = above ? (u128{rng()} << 64) | rng() : rng() % m;
    const uint64_t want = PowMod(static_cast<uint64_t>(b % m), e, m);
    const BigUint base = FromU128(b, above ? 2 : 1), exp = FromU128(e, 1), mod = FromU128(m, 1);
    EXPECT_EQ(ToU128(BigModPow(base, exp, mod)), want) << m << " " << e;
    EXPECT_EQ(ToU128(BigModPowPublic(base, exp, mod)), want) << m << " " << e;
  }
  for (auto pow : {BigModPow, BigModPowPublic}) {
    EXPECT_EQ(ToU128(pow(BigUint{{4}}, BigUint{{13}}, BigUint{{497}})), 445u);
    // Zero limbs above the exponent or modulus change nothing; no exponent gives 1.
    EXPECT_EQ(ToU128(pow(BigUint{{4}}, BigUint{{13, 0, 0}}, BigUint{{497, 0}})), 445u);
    EXPECT_EQ(pow(BigUint{{4}}, BigUint{{13}}, BigUint{{497, 0}}).limbs.size(), 2u);
    EXPECT_EQ(ToU128(pow(BigUint{{4}}, BigUint{}, BigUint{{497}})), 1u);
    EXPECT_EQ(ToU128(pow(BigUint{{0}}, BigUint{{0}}, BigUint{{497}})), 1u);
    EXPECT_EQ(ToU128(pow(BigUint{{0}}, BigUint{{5}}, BigUint{{497}})), 0u);
    EXPECT_EQ(ToU128(pow(BigUint{{4}}, BigUint{{13}}, BigUint{{1}})), 0u);
    EXPECT_EQ(ToU128(pow(BigUint{{4}}, BigUint{{13}}, BigUint{{0}})), 0u);
  }
}

// Square-and-multiply from the product and remainder tested above.
BigUint ReferencePow(const BigUint& b, const BigUint& e, const BigUint& m) {
  BigUint r{{1}};
  BigReduce(r, m);
  BigUint base = b;
  BigReduce(base, m);
  bool started = false;
  for (size_t i = e.limbs.size(); i-- > 0;) {
    for (int bit = 63; bit >= 0; --bit) {
      started = started || ((e.limbs[i] >> bit) & 1);
      if (!started) continue;
      r = BigMultiply(r, r);
      BigReduce(r, m);
      if ((e.limbs[i] >> bit) & 1) {
        r = BigMultiply(r, base);
        BigReduce(r, m);
      }
    }
  }
  return r;
}

BigUint Random(std::mt19937_64& rng, size_t limbs) {
  BigUint v;
  for (size_t i = 0; i < limbs; ++i) v.limbs.push_back(rng());
  return v;
}

// Odd moduli of RSA sizes (and odd limb counts), with a top limb small or
// full, and even moduli of several limbs.
TEST(BigUint, ModPowMatchesSquareAndMultiplyAtRsaSizes) {
  std::mt19937_64 rng(7);
  for (size_t limbs : {2, 3, 16, 17, 33, 64}) {
    for (int variant = 0; variant < (limbs < 32 ? 3 : 2); ++variant) {
      BigUint m = Random(rng, limbs);
      if (variant == 0) m.limbs.back() >>= 61;  // only a few bits in the top limb
      if (variant == 1) m.limbs.back() |= uint64_t{1} << 63;
      m.limbs[0] = variant == 2 && limbs < 32 ? m.limbs[0] & ~uint64_t{1} : m.limbs[0] | 1;
      BigUint e = Random(rng, limbs < 32 ? 2 : 1);
      if (limbs > 32) e.limbs[0] >>= 40;  // the slow reference pays for every bit
      const BigUint base = Random(rng, limbs);
      const BigUint want = ReferencePow(base, e, m);
      EXPECT_EQ(BigCompare(BigModPow(base, e, m), want), 0) << limbs << " " << variant;
      EXPECT_EQ(BigCompare(BigModPowPublic(base, e, m), want), 0) << limbs << " " << variant;
    }
  }
}

}  // namespace
