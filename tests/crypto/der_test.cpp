// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "crypto/der.h"
#include "crypto/hex.h"

namespace {

struct TlvCase {
  const char* hex;
  size_t position;
  bool ok;
  uint8_t tag;
  // Offsets count from the start of the buffer, not from the position: AA3000 read at 1 gives
  // start 1, at the tag, and end 3.
  uint64_t length, start, end;
};

TEST(ReadTlv, LengthAndTagRules) {
  const TlvCase cases[] = {
      {"3003010203", 0, true, 0x30, 3, 0, 5},
      {"AA3000", 1, true, 0x30, 0, 1, 3},
      {"3084000000"
       "01AA",
       0, true, 0x30, 1, 0, 7},  // non-minimal length accepted
      {"3081"
       "02"
       "AABB",
       0, true, 0x30, 2, 0, 5},  // one length byte
      {"1F8182838405"
       "00",
       0, true, 0x1F, 0, 0, 7},  // six identifier bytes
      {"1F818283848505"
       "00",
       0, false, 0, 0, 0, 0},          // a seventh: too long
      {"1F81", 0, false, 0, 0, 0, 0},  // identifier runs off the end
      {"3080"
       "0000",
       0, false, 0, 0, 0, 0},  // indefinite length
      {"308500000000"
       "01AA",
       0, false, 0, 0, 0, 0},  // five length bytes
      {"3082"
       "01",
       0, false, 0, 0, 0, 0},              // length bytes missing
      {"30050102", 0, false, 0, 0, 0, 0},  // content past the end
      {"3084FFFFFFFF00", 0, false, 0, 0, 0, 0},
      {"30", 0, false, 0, 0, 0, 0},    // no length byte
      {"3000", 2, false, 0, 0, 0, 0},  // position at the end
  };
  for (const TlvCase& c : cases) {
    const Bytes buffer = HexDecode(c.hex);
    size_t pos = c.position;
    DerTlv tlv;
    ASSERT_EQ(ReadTlv(buffer.data(), buffer.size(), pos, tlv), c.ok) << c.hex;
    if (!c.ok) {
      EXPECT_EQ(pos, c.position) << c.hex;
      continue;
    }
    EXPECT_EQ(tlv.tag, c.tag) << c.hex;
    EXPECT_EQ(tlv.length, c.length) << c.hex;
    EXPECT_EQ(tlv.start, c.start) << c.hex;
    EXPECT_EQ(tlv.end, c.end) << c.hex;
    EXPECT_EQ(tlv.content, buffer.data() + c.end - c.length) << c.hex;
    EXPECT_EQ(pos, c.end) << c.hex;
  }
  size_t pos = 0;
  DerTlv tlv;
  EXPECT_FALSE(ReadTlv(nullptr, 10, pos, tlv));
}

TEST(ReadTlv, WalksConsecutiveElements) {
  const Bytes buffer = HexDecode(
      "0201050400"
      "0C03616263");
  size_t pos = 0;
  DerTlv tlv;
  std::vector<uint8_t> tags;
  while (ReadTlv(buffer.data(), buffer.size(), pos, tlv)) tags.push_back(tlv.tag);
  EXPECT_EQ(tags, (std::vector<uint8_t>{0x02, 0x04, 0x0C}));
  EXPECT_EQ(pos, buffer.size());
}

}  // namespace
