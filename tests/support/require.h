// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a test needs of the machine (a display, a locale, pcscd): missing, it
// skips the test on a developer's machine and fails it under CI (CI set), so
// a CI run cannot pass by skipping.
#include <gtest/gtest.h>

#include <cstdlib>

#define SELLORA_REQUIRE(available, what)                \
  do {                                                  \
    if (!(available)) {                                 \
      if (std::getenv("CI") != nullptr) FAIL() << what; \
      GTEST_SKIP() << what;                             \
    }                                                   \
  } while (false)

// What the processor itself lacks (an instruction set) is no missing setup:
// no machine can install it, so this skips under CI too, and says so. Every
// other skip goes through SELLORA_REQUIRE.
#define SELLORA_REQUIRE_CPU(available, what)           \
  do {                                                 \
    if (!(available)) GTEST_SKIP() << "CPU: " << what; \
  } while (false)
