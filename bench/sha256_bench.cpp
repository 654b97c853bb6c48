// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 throughput over 1 MiB buffers, the unit `openssl speed -bytes
// 1048576` uses. Prints the compression path and "MBps=<10^6 bytes/s>".
//   bench_sha256 [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "crypto/sha256.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  constexpr size_t kBufferBytes = 1 << 20;
  Bytes buffer(kBufferBytes);
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 131 + 7);

  using Clock = std::chrono::steady_clock;
  uint8_t sink = 0;
  size_t hashed = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  while (elapsed < seconds) {
    sink ^= Sha256(buffer)[0];
    hashed += kBufferBytes;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("path=%s digest_byte=%u\n", Sha256PathName(Sha256ActivePath()), sink);
  std::printf("MBps=%.1f\n", static_cast<double>(hashed) / elapsed / 1e6);
  return 0;
}
