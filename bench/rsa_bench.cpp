// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one RSA PKCS#1 v1.5 SHA-256 verification (e = 65537) and of one
// constant-time private-size power, per modulus size. The modulus is random
// and odd: the work does not depend on the values, only on their sizes.
//   bench_rsa [seconds per size]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "crypto/bigint.h"
#include "crypto/rsa.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work>
double MicrosecondsPerCall(double seconds, Work work) {
  size_t calls = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  while (elapsed < seconds || calls < 3) {
    work();
    ++calls;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return elapsed * 1e6 / static_cast<double>(calls);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  std::mt19937_64 rng(1);
  const Bytes data(1000, 0x5A), e{0x01, 0x00, 0x01};
  for (size_t bits : {1024, 2048, 3072, 4096}) {
    Bytes n(bits / 8), s(bits / 8), d(bits / 8);
    for (auto* v : {&n, &s, &d}) {
      for (uint8_t& b : *v) b = static_cast<uint8_t>(rng());
    }
    n[0] |= 0x80;
    n.back() |= 1;
    s[0] &= 0x7F;  // below the modulus
    bool sink = false;
    const double verify = MicrosecondsPerCall(seconds, [&] { sink ^= RsaVerifySha256(n, e, s, data); });
    const BigUint bn = BigFromBytes(n.data(), n.size()), bs = BigFromBytes(s.data(), s.size()),
                  bd = BigFromBytes(d.data(), d.size());
    uint64_t out = 0;
    const double priv = MicrosecondsPerCall(seconds / 4, [&] { out ^= BigModPow(bs, bd, bn).limbs[0]; });
    std::printf("rsa bits=%zu verify_us=%.1f private_power_us=%.0f (%d%d)\n", bits, verify, priv, sink,
                static_cast<int>(out & 1));
  }
  return 0;
}
