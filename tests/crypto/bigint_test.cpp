#include <gtest/gtest.h>

#include <random>

#include "crypto/bigint.h"

namespace {

using u128 = unsigned __int128;

BigUint FromU128(u128 v, size_t limbs) {
  BigUint b;
  for (size_t i = 0; i < limbs; ++i, v >>= 32) b.limbs.push_back(static_cast<uint32_t>(v));
  return b;
}

u128 ToU128(const BigUint& b) {
  u128 v = 0;
  for (size_t i = b.limbs.size(); i-- > 0;) {
    if (i >= 4) {
      EXPECT_EQ(b.limbs[i], 0u) << "value does not fit 128 bits";
      continue;
    }
    v = (v << 32) | b.limbs[i];
  }
  return v;
}

TEST(BigUint, FromBytesAndBack) {
  const Bytes bytes{0x01, 0x02, 0x03, 0x04, 0x05};
  BigUint v = BigFromBytes(bytes.data(), bytes.size());
  ASSERT_EQ(v.limbs.size(), 2u);
  EXPECT_EQ(v.limbs[0], 0x02030405u);
  EXPECT_EQ(v.limbs[1], 0x01u);
  EXPECT_EQ(BigToBytes(v, 5), bytes);
  EXPECT_EQ(BigToBytes(v, 7), (Bytes{0, 0, 1, 2, 3, 4, 5}));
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

// Products, remainders and powers against 128-bit arithmetic, with limb counts
// that exercise the single-limb and the bit-serial reduction.
TEST(BigUint, ArithmeticMatchesNativeIntegers) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 500; ++i) {
    const uint64_t a = rng() >> (rng() % 64), b = rng() >> (rng() % 64);
    EXPECT_EQ(ToU128(BigMultiply(FromU128(a, 2), FromU128(b, 2))), u128{a} * b);

    const u128 x = (u128{rng()} << 64) | rng();
    const uint64_t m2 = (rng() >> (rng() % 60)) | (uint64_t{1} << 33);  // two limbs
    BigUint r = FromU128(x, 4);
    BigReduce(r, FromU128(m2, 2));
    EXPECT_EQ(r.limbs.size(), 3u);
    EXPECT_EQ(ToU128(r), x % m2);

    const uint32_t m1 = static_cast<uint32_t>(rng()) | 1;
    BigUint r1 = FromU128(x, 4);
    BigReduce(r1, FromU128(m1, 1));
    EXPECT_EQ(ToU128(r1), x % m1);
  }
}

TEST(BigUint, ReduceLeavesZeroModulusAndEmptyValueAlone) {
  BigUint x{{7, 9}};
  BigReduce(x, BigUint{{0}});
  EXPECT_EQ(x.limbs, (std::vector<uint32_t>{7, 9}));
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

TEST(BigUint, ModPowMatchesNativeIntegers) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 100; ++i) {
    const uint64_t b = rng(), e = rng() >> (rng() % 64), m = rng() | (uint64_t{1} << 40);
    EXPECT_EQ(ToU128(BigModPow(FromU128(b, 2), FromU128(e, 2), FromU128(m, 2))),
              PowMod(b, e, m));
  }
  EXPECT_EQ(ToU128(BigModPow(BigUint{{4}}, BigUint{{13}}, BigUint{{497}})), 445u);
  // Zero limbs above the exponent change nothing; no limbs at all gives 1.
  EXPECT_EQ(ToU128(BigModPow(BigUint{{4}}, BigUint{{13, 0, 0}}, BigUint{{497}})), 445u);
  EXPECT_EQ(ToU128(BigModPow(BigUint{{4}}, BigUint{}, BigUint{{497}})), 1u);
  EXPECT_EQ(ToU128(BigModPow(BigUint{{4}}, BigUint{{13}}, BigUint{{1}})), 0u);
}

}  // namespace
