// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "base/wipe.h"

namespace {

TEST(Wipe, ZeroesAndClears) {
  std::string pin = "123456";
  char* bytes = pin.data();
  Wipe(pin);
  EXPECT_TRUE(pin.empty());
  EXPECT_EQ(std::string(bytes, 6), std::string(6, '\0'));  // short string: storage stays in place
  Bytes key{1, 2, 3};
  Wipe(key);
  EXPECT_TRUE(key.empty());
}

}  // namespace
