// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/ppm_image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small PPM images in memory and feeds them to CPpmReader in pieces of a chosen size,
// checking the decoded pixels or the refusal. Pixel i holds the bytes i, i+1 and i+2, so a shifted
// or swapped channel shows up in the comparison. Each case uses a fresh reader: feed it, ask
// Complete(), then Take() the image, which has no pixels unless the whole stream was accepted.
std::string Ppm(int width, int height, const std::string& header = "") {
  std::string out =
      header.empty() ? "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" : header;
  for (int i = 0; i < width * height; ++i) out += {char(i), char(i + 1), char(i + 2)};
  return out;
}

// Stops at the first piece the reader refuses. The piece size must be above zero, or the loop
// would never advance.
bool FeedInPieces(CPpmReader& reader, const std::string& bytes, size_t piece) {
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const std::string part = bytes.substr(at, piece);
    if (!reader.Feed(reinterpret_cast<const uint8_t*>(part.data()), part.size())) return false;
  }
  return true;
}

// Pipes hand over whatever they hold: a header, a pixel or a number may be
// split anywhere.
TEST(PpmReader, ReadsTheSameImageWhateverThePieces) {
  const std::string bytes = Ppm(5, 3);
  for (size_t piece : {size_t{1}, size_t{2}, size_t{4}, size_t{7}, bytes.size()}) {
    CPpmReader reader;
    ASSERT_TRUE(FeedInPieces(reader, bytes, piece)) << piece;
    ASSERT_TRUE(reader.Complete()) << piece;
    const Lx::Pdf::PageImage image = reader.Take();
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    // Three bytes per pixel come in and four go out: 5 x 3 pixels make 60 bytes, the fourth of
    // each being an opaque 255.
    ASSERT_EQ(image.pixels.size(), 5u * 3 * 4);
    for (int i = 0; i < 15; ++i) {
      EXPECT_EQ(image.pixels[i * 4], uint8_t(i)) << piece;
      EXPECT_EQ(image.pixels[i * 4 + 2], uint8_t(i + 2)) << piece;
      EXPECT_EQ(image.pixels[i * 4 + 3], 255) << piece;
    }
  }
}

TEST(PpmReader, RefusesWhatIsNotAnImageOfOurs) {
  const std::string cases[] = {
      "P5\n1 1\n255\nx",               // grey, not colour
      "P6\n1 1\n65535\nxxxxxx",        // 16 bits
      "P6\n0 1\n255\n",                // empty
      "P6\n-1 1\n255\n",               // negative
      "P6\n99999999 99999999\n255\n",  // beyond any page we ask for
      "P61 1\n255\nxxx",               // no blank after the magic
      "P6\n1" + std::string(80, ' '),  // a header that never ends
      "no es una imagen",
  };
  for (const std::string& bytes : cases) {
    CPpmReader reader;
    // The result is ignored on purpose: whether Feed refuses a piece or the input just runs out,
    // the two checks below must hold.
    FeedInPieces(reader, bytes, 3);
    EXPECT_FALSE(reader.Complete()) << bytes;
    EXPECT_TRUE(reader.Take().pixels.empty()) << bytes;
  }
}

TEST(PpmReader, ACutStreamIsNoImage) {
  const std::string bytes = Ppm(4, 4);
  CPpmReader reader;
  // The header takes 11 bytes and the pixels 48, so 58 of 59 bytes arrive. Every Feed succeeds: a
  // short stream is incomplete, not failed.
  ASSERT_TRUE(FeedInPieces(reader, bytes.substr(0, bytes.size() - 1), 5));
  EXPECT_FALSE(reader.Complete());
  EXPECT_FALSE(reader.Failed());
  EXPECT_TRUE(reader.Take().pixels.empty());
}

}  // namespace
