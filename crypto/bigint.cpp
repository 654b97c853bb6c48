// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/bigint.h"

#include <algorithm>

namespace {

using u128 = unsigned __int128;
using Limbs = std::vector<uint64_t>;

// Number of limbs once the zero limbs at the top are dropped.
size_t SignificantLimbs(const BigUint& v) {
  size_t n = v.limbs.size();
  while (n > 0 && v.limbs[n - 1] == 0) --n;
  return n;
}

// All ones when `bit` is 1, zero when it is 0; no branch.
uint64_t MaskOf(uint64_t bit) { return uint64_t{0} - bit; }

// out = a - b over `n` limbs; returns the borrow out of the top (0 or 1).
uint64_t SubtractLimbs(const uint64_t* a, const uint64_t* b, uint64_t* out, size_t n) {
  uint64_t borrow = 0;
  for (size_t i = 0; i < n; ++i) {
    const u128 d = u128{a[i]} - b[i] - borrow;
    out[i] = static_cast<uint64_t>(d);
    borrow = static_cast<uint64_t>(d >> 64) & 1;
  }
  return borrow;
}

// dst = mask ? src : dst, limb by limb without a branch.
void SelectLimbs(uint64_t mask, const uint64_t* src, uint64_t* dst, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = (src[i] & mask) | (dst[i] & ~mask);
}

// x = 2x mod n for x < n (both `len` limbs), without a data-dependent branch.
void DoubleMod(uint64_t* x, const uint64_t* n, uint64_t* scratch, size_t len) {
  const uint64_t carry = x[len - 1] >> 63;
  for (size_t i = len; i-- > 1;) x[i] = (x[i] << 1) | (x[i - 1] >> 63);
  x[0] <<= 1;
  const uint64_t borrow = SubtractLimbs(x, n, scratch, len);
  // 2x >= n exactly when the doubling overflowed or the subtraction did not.
  SelectLimbs(MaskOf(carry | (borrow ^ 1)), scratch, x, len);
}

// Arithmetic modulo an odd n > 1 of `len` limbs in the Montgomery form
// a * R mod n, R = 2^(64 len). Every operation runs the same instructions for
// every value of its operands.
class Montgomery {
 public:
  Montgomery(const uint64_t* n, size_t len) : n_(n, n + len), rr_(len), t_(len + 1), u_(len) {
    // -n^-1 mod 2^64 by Newton's iteration: n * n = 1 mod 8 for odd n, and
    // each step doubles the bits that are right (3, 6, 12, 24, 48, 96).
    uint64_t inv = n[0];
    for (int i = 0; i < 5; ++i) inv *= 2 - n[0] * inv;
    n0_ = uint64_t{0} - inv;
    ComputeRR();
  }

  size_t Len() const { return n_.size(); }

  // out = a * b / R mod n for a, b < n; `out` may be `a` or `b`.
  // Each round adds a * b[i] and m * n (m zeroing the low limb) in one pass
  // with two carry chains, and shifts down one limb; t stays below 2n.
  void Mul(const uint64_t* a, const uint64_t* b, uint64_t* out) {
    const size_t len = n_.size();
    const uint64_t* n = n_.data();
    uint64_t* t = t_.data();
    std::fill(t_.begin(), t_.end(), 0);
    for (size_t i = 0; i < len; ++i) {
      const uint64_t bi = b[i];
      u128 s = u128{a[0]} * bi + t[0];
      uint64_t c1 = static_cast<uint64_t>(s >> 64);
      const uint64_t low = static_cast<uint64_t>(s);
      const uint64_t m = low * n0_;
      u128 r = u128{m} * n[0] + low;
      uint64_t c2 = static_cast<uint64_t>(r >> 64);
      for (size_t j = 1; j < len; ++j) {
        s = u128{a[j]} * bi + t[j] + c1;
        c1 = static_cast<uint64_t>(s >> 64);
        r = u128{m} * n[j] + static_cast<uint64_t>(s) + c2;
        c2 = static_cast<uint64_t>(r >> 64);
        t[j - 1] = static_cast<uint64_t>(r);
      }
      s = u128{t[len]} + c1 + c2;
      t[len - 1] = static_cast<uint64_t>(s);
      t[len] = static_cast<uint64_t>(s >> 64);
    }
    // t < 2n: subtract n once unless that borrows past the top limb t[len].
    const uint64_t borrow = SubtractLimbs(t, n_.data(), u_.data(), len);
    const uint64_t below = borrow & ~t[len] & 1;
    std::copy(t, t + len, out);
    SelectLimbs(MaskOf(below ^ 1), u_.data(), out, len);
  }

  // a (< n) into Montgomery form.
  void ToForm(const uint64_t* a, uint64_t* out) { Mul(a, rr_.data(), out); }
  // Montgomery form back to a plain residue.
  void FromForm(const uint64_t* a, uint64_t* out) {
    Limbs one(n_.size(), 0);
    one[0] = 1;
    Mul(a, one.data(), out);
  }
  // 1 in Montgomery form.
  Limbs One() {
    Limbs one(n_.size(), 0);
    one[0] = 1;
    Limbs r(n_.size());
    ToForm(one.data(), r.data());
    return r;
  }

 private:
  // R^2 mod n. Start from 2^(bits(n) - 1) < n, double up to 2^(64 len + d),
  // then square in Montgomery form: each square maps 2^(64 len + d) to
  // 2^(64 len + 2d). d is 64 len halved while even and above 64, so at most
  // 64 + d doublings and log2(len) squarings are needed.
  void ComputeRR() {
    const size_t len = n_.size();
    const size_t bits = 64 * len - static_cast<size_t>(__builtin_clzll(n_[len - 1]));
    size_t d = 64 * len;
    while (d % 2 == 0 && d > 64) d /= 2;
    Limbs& x = rr_;
    std::fill(x.begin(), x.end(), 0);
    x[(bits - 1) / 64] = uint64_t{1} << ((bits - 1) % 64);
    for (size_t e = bits - 1; e < 64 * len + d; ++e) DoubleMod(x.data(), n_.data(), u_.data(), len);
    for (; d < 64 * len; d *= 2) Mul(x.data(), x.data(), x.data());
  }

  Limbs n_, rr_, t_, u_;
  uint64_t n0_ = 0;
};

// base mod m with exactly len(m) limbs (m has at least one nonzero limb).
// Bit-serial with branch-free subtraction: its time depends only on the
// lengths of `base` and `m`.
Limbs ReduceToLen(const BigUint& base, const BigUint& m) {
  const size_t len = m.limbs.size();
  Limbs r(len + 1, 0), u(len + 1, 0), mm(m.limbs);
  mm.push_back(0);
  for (size_t i = base.limbs.size(); i-- > 0;) {
    for (int bit = 63; bit >= 0; --bit) {
      for (size_t k = len + 1; k-- > 1;) r[k] = (r[k] << 1) | (r[k - 1] >> 63);
      r[0] = (r[0] << 1) | ((base.limbs[i] >> bit) & 1);
      const uint64_t borrow = SubtractLimbs(r.data(), mm.data(), u.data(), len + 1);
      SelectLimbs(MaskOf(borrow ^ 1), u.data(), r.data(), len + 1);
    }
  }
  r.resize(len);
  return r;
}

// Plain square-and-multiply for an even modulus (never an RSA key).
BigUint ModPowEven(const BigUint& base, const BigUint& exponent, const BigUint& modulus) {
  BigUint r{Limbs(modulus.limbs.size(), 0)};
  r.limbs[0] = 1;
  BigReduce(r, modulus);
  BigUint b{ReduceToLen(base, modulus)};
  for (size_t i = exponent.limbs.size(); i-- > 0;) {
    for (int bit = 63; bit >= 0; --bit) {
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

enum class ExponentUse { kSecret, kPublic };

BigUint ModPow(const BigUint& base, const BigUint& exponent, const BigUint& modulus, ExponentUse use) {
  const size_t outLen = modulus.limbs.size();
  const size_t len = SignificantLimbs(modulus);
  BigUint out{Limbs(outLen, 0)};
  if (len == 0 || (len == 1 && modulus.limbs[0] == 1)) return out;
  if ((modulus.limbs[0] & 1) == 0) return ModPowEven(base, exponent, modulus);

  const BigUint n{Limbs(modulus.limbs.begin(), modulus.limbs.begin() + len)};
  Montgomery mont(n.limbs.data(), len);
  Limbs b;
  if (use == ExponentUse::kPublic && base.limbs.size() <= len && BigCompare(base, n) < 0) {
    b = base.limbs;
    b.resize(len, 0);
  } else {
    b = ReduceToLen(base, n);
  }
  mont.ToForm(b.data(), b.data());
  Limbs acc = mont.One();

  if (use == ExponentUse::kPublic) {
    bool started = false;
    for (size_t i = exponent.limbs.size(); i-- > 0;) {
      for (int bit = 63; bit >= 0; --bit) {
        const bool one = (exponent.limbs[i] >> bit) & 1;
        if (started) mont.Mul(acc.data(), acc.data(), acc.data());
        if (one) {
          if (started) {
            mont.Mul(acc.data(), b.data(), acc.data());
          } else {
            acc = b;
            started = true;
          }
        }
      }
    }
  } else {
    // Fixed 4-bit windows over every stored exponent bit; the table entry is
    // picked by reading all sixteen, so no address depends on the exponent.
    constexpr size_t kWindow = 4, kEntries = size_t{1} << kWindow;
    std::vector<Limbs> table(kEntries, Limbs(len));
    table[0] = acc;
    table[1] = b;
    for (size_t k = 2; k < kEntries; ++k) mont.Mul(table[k - 1].data(), b.data(), table[k].data());
    Limbs pick(len);
    for (size_t i = exponent.limbs.size(); i-- > 0;) {
      for (int shift = 64 - static_cast<int>(kWindow); shift >= 0; shift -= static_cast<int>(kWindow)) {
        for (size_t s = 0; s < kWindow; ++s) mont.Mul(acc.data(), acc.data(), acc.data());
        const uint64_t w = (exponent.limbs[i] >> shift) & (kEntries - 1);
        std::fill(pick.begin(), pick.end(), 0);
        for (size_t k = 0; k < kEntries; ++k) {
          const uint64_t hit = ((k ^ w) - 1) >> 63;  // 1 when k == w (both < 16)
          for (size_t j = 0; j < len; ++j) pick[j] |= table[k][j] & MaskOf(hit);
        }
        mont.Mul(acc.data(), pick.data(), acc.data());
      }
    }
  }
  mont.FromForm(acc.data(), acc.data());
  std::copy(acc.begin(), acc.end(), out.limbs.begin());
  return out;
}

}  // namespace

BigUint BigFromBytes(const uint8_t* data, size_t length) {
  BigUint v;
  v.limbs.assign((length + 7) / 8, 0);
  for (size_t k = 0; k < length; ++k) {
    v.limbs[k / 8] |= uint64_t{data[length - 1 - k]} << (8 * (k % 8));
  }
  return v;
}

Bytes BigToBytes(const BigUint& value, size_t length) {
  Bytes out(length, 0);
  for (size_t i = 0; i < length; ++i) {
    size_t limb = i / 8;
    if (limb < value.limbs.size()) {
      out[length - 1 - i] = static_cast<uint8_t>(value.limbs[limb] >> (8 * (i % 8)));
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
    uint64_t carry = 0;
    for (size_t j = 0; j < b.limbs.size(); ++j) {
      const u128 t = u128{a.limbs[i]} * b.limbs[j] + r.limbs[i + j] + carry;
      r.limbs[i + j] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    r.limbs[i + b.limbs.size()] = carry;
  }
  return r;
}

void BigReduce(BigUint& x, const BigUint& m) {
  if (x.limbs.empty() || SignificantLimbs(m) == 0) return;
  x.limbs = ReduceToLen(x, m);
}

BigUint BigModPow(const BigUint& base, const BigUint& exponent, const BigUint& modulus) {
  return ModPow(base, exponent, modulus, ExponentUse::kSecret);
}

BigUint BigModPowPublic(const BigUint& base, const BigUint& exponent, const BigUint& modulus) {
  return ModPow(base, exponent, modulus, ExponentUse::kPublic);
}
