// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Overwriting secrets (PINs, passwords, key material) so that no copy lingers
// in freed memory. The writes cannot be optimised away.
#include <cstddef>
#include <string>

#include "base/bytes.h"

void WipeMemory(void* data, size_t length);
// Zeroes the content, then clears the container.
void Wipe(std::string& secret);
void Wipe(Bytes& secret);
