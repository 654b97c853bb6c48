// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "base/ascii.h"
#include "base/decimal.h"

namespace {

TEST(Decimal, ExtremesOfEveryWidthInAnyLocale) {
  // A locale with a thousands separator must not reach the digits.
  std::setlocale(LC_ALL, "es_ES.UTF-8");
  EXPECT_EQ(Decimal(0), "0");
  EXPECT_EQ(Decimal(-1), "-1");
  EXPECT_EQ(Decimal(1234567), "1234567");
  EXPECT_EQ(Decimal(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(Decimal(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(Decimal(uint8_t{255}), "255");
  std::setlocale(LC_ALL, "C");
}

TEST(AsciiClasses, OnlyAsciiBytesBelong) {
  for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(IsAsciiSpace(c)) << int(c);
  // NUL, the Latin-1 no-break space and a UTF-8 lead byte are no space here,
  // whatever the locale's isspace() says of them.
  for (char c : {'\0', '\xa0', '\xc3', 'a'}) EXPECT_FALSE(IsAsciiSpace(c)) << int(c);
  EXPECT_TRUE(IsAsciiDigit('0') && IsAsciiDigit('9'));
  EXPECT_FALSE(IsAsciiDigit('/') || IsAsciiDigit(':') || IsAsciiDigit('\xb2'));
  EXPECT_TRUE(IsAsciiHexDigit('f') && IsAsciiHexDigit('F') && !IsAsciiHexDigit('g'));
  EXPECT_TRUE(IsAsciiAlnum('z') && IsAsciiAlnum('Z') && !IsAsciiAlnum('_'));
}

TEST(TrimAsciiSpace, BothEndsOnly) {
  EXPECT_EQ(TrimAsciiSpace("  \t a b \r\n"), "a b");
  EXPECT_EQ(TrimAsciiSpace(" \n "), "");
  EXPECT_EQ(TrimAsciiSpace("\xa0x\xa0"), "\xa0x\xa0");
}

}  // namespace
