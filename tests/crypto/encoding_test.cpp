// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "crypto/base64.h"
#include "crypto/hex.h"
#include "crypto/pem.h"

namespace {

struct HexCase {
  const char* text;
  Bytes expected;
};

TEST(HexDecode, AcceptsSeparatorsAndRejectsOtherCharacters) {
  const HexCase cases[] = {
      {"30 31:32_33", {0x30, 0x31, 0x32, 0x33}},
      {"3 0", {0x30}},  // a separator between the two digits of one byte
      {"abc", {0xAB}},  // the lone trailing digit is dropped
      {"00abFF", {0x00, 0xAB, 0xFF}},
      {"", {}},
      {"3g", {}},
      {"30 31\t32", {}},  // a tab rejects the whole text, bytes made so far included
      {"0x30", {}},
      {"3031\n", {}},
  };
  for (const HexCase& c : cases) EXPECT_EQ(HexDecode(c.text), c.expected) << '"' << c.text << '"';
}

TEST(HexEncode, UpperCaseTwoDigitsPerByte) {
  const Bytes bytes{0x00, 0xAB, 0xFF};
  EXPECT_EQ(HexEncode(bytes), "00ABFF");
  EXPECT_EQ(HexEncode(nullptr, 0), "");
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(HexDecode(HexEncode(all)), all);
}

struct Base64Case {
  const char* text;
  bool ok;
  Bytes expected;  // the output afterwards (the prefilled 0xEE stays on untouched output)
};

TEST(Base64Decode, AcceptsValidAndRejectsMisplacedPadding) {
  const Bytes untouched{0xEE};
  const Base64Case cases[] = {
      {"", true, {}},
      {" \r\n", true, {}},
      {"QUJD", true, {'A', 'B', 'C'}},
      {"QUI=", true, {'A', 'B'}},
      {"QQ==", true, {'A'}},
      {"QU\nJD\r\n QUI=\t", true, {'A', 'B', 'C', 'A', 'B'}},
      {"Q===", false, {}},                   // padding at the second position
      {"=QUI", false, {}},                   // padding at the first position
      {"QU=I", false, {}},                   // a character after padding
      {"QQ==QUJD", false, {}},               // padding outside the last group
      {"QUJDQU*=", false, {'A', 'B', 'C'}},  // bytes of the groups before the faulty one
      {"QUJ", false, untouched},             // length not a multiple of four
      {"QUJD\v", false, untouched},          // only four kinds of space are removed
  };
  for (const Base64Case& c : cases) {
    Bytes out = untouched;
    EXPECT_EQ(Base64Decode(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.expected) << '"' << c.text << '"';
  }
}

std::string PemOf(const std::string& label, const std::string& base64) {
  return "-----BEGIN " + label + "-----\n" + base64 + "\n-----END " + label + "-----\n";
}

// 66 bytes 0..65, base64 in two lines as openssl prints them.
const std::string kLongBody =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\n"
    "MDEyMzQ1Njc4OTo7PD0+P0BB";

TEST(PemBlocks, ReturnsUsableBlocksInOrder) {
  Bytes expected(66);
  for (int i = 0; i < 66; ++i) expected[i] = static_cast<uint8_t>(i);
  const std::string second =
      "//79/Pv6+fj39vX08/Lx8O/u7ezr6uno5+bl5OPi4eDf3t3c29rZ2NfW1dTT0tHQz87NzMvKycjHxsXEw8LBwL++";
  Bytes secondBytes;
  ASSERT_TRUE(Base64Decode(second, secondBytes));
  ASSERT_GE(secondBytes.size(), 64u);

  const std::string text = "Bag Attributes\n" + PemOf("CERTIFICATE", kLongBody) +
                           PemOf("PRIVATE KEY", kLongBody) + "subject=CN=x\n" +
                           PemOf("CERTIFICATE", "QUJD") +  // only 3 bytes: skipped
                           PemOf("CERTIFICATE", "QUJ*") +  // undecodable: skipped
                           PemOf("CERTIFICATE", second);
  const auto blocks = PemBlocks(text, "CERTIFICATE");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], expected);
  EXPECT_EQ(blocks[1], secondBytes);
  EXPECT_EQ(PemBlocks(text, "PRIVATE KEY").size(), 1u);
}

TEST(PemBlocks, BeginWithoutEndEndsTheSearch) {
  EXPECT_TRUE(PemBlocks("-----BEGIN CERTIFICATE-----\n" + kLongBody, "CERTIFICATE").empty());
  const std::string text =
      PemOf("CERTIFICATE", kLongBody) + "-----BEGIN CERTIFICATE-----\n" + kLongBody + "\n-----END CERT";
  EXPECT_EQ(PemBlocks(text, "CERTIFICATE").size(), 1u);
}

}  // namespace
