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
