// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/wipe.h"

void WipeMemory(void* data, size_t length) {
  // Writes through a volatile pointer are kept by the optimiser.
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < length; ++i) p[i] = 0;
}

void Wipe(std::string& secret) {
  WipeMemory(secret.data(), secret.size());
  secret.clear();
}

void Wipe(Bytes& secret) {
  WipeMemory(secret.data(), secret.size());
  secret.clear();
}
