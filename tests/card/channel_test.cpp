// SPDX-License-Identifier: GPL-3.0-or-later
// Transceive's completion rules and budget, and whole-file reads, against a
// scripted card.
#include <gtest/gtest.h>

#include "card/apdu.h"
#include "crypto/hex.h"
#include "tests/fakes/card_scripted_card.h"

namespace {

// Checks how commands are encoded, sent and completed, and how files are read in blocks, without
// any card service. A ScriptedCard either plays back queued answers, tied to an expected command
// or not, or computes them in a handler, and it records what was sent. A CardChannel built on it
// holds the last status word and the number of exchanges, which the tests compare with the
// returned data. The file readers go through such a channel too, so the recorded commands show the
// offsets they asked for.
std::string Hex(const Bytes& bytes) { return HexEncode(bytes); }

// The fields of a short command written in hexadecimal.
Apdu Command(const char* hex) {
  const Bytes b = HexDecode(hex);
  // The text must hold at least the four header bytes, as nothing checks for fewer.
  Apdu apdu{b[0], b[1], b[2], b[3], {}, std::nullopt};
  if (b.size() == 5) apdu.le = b[4];
  // The fifth byte is Le when it is the last one and the data length otherwise. In 00A4040C02AABB
  // it is 2, the data is AA BB and the seven bytes are used up, so Le stays unset. One more byte
  // would become Le.
  if (b.size() > 5) {
    apdu.data.assign(b.begin() + 5, b.begin() + 5 + b[4]);
    if (b.size() > 5u + b[4]) apdu.le = b.back();
  }
  return apdu;
}

TEST(TransceiveTest, FollowsA61xxWithOneGetResponse) {
  ScriptedCard card;
  // 6110 announces 0x10 bytes, and that count becomes the Le of the GET RESPONSE. The follow-up
  // counts as an exchange of its own.
  card.Expect("00A4040C02AABB", "6110").Expect("00C0000010", "0102039000");
  CardChannel channel(card);
  EXPECT_EQ(Hex(Transceive(channel, Command("00A4040C02AABB"))), "010203");
  EXPECT_EQ(channel.lastSw, 0x9000);
  EXPECT_EQ(channel.exchanges, 2);
}

TEST(TransceiveTest, ResendsWithTheLeThatA6CxxAsksFor) {
  ScriptedCard card;
  // The AAAA that came with the 6C20 must be dropped. Only the answer to the resent command is
  // returned.
  card.Expect("00B00000FF", "AAAA6C20").Expect("00B0000020", "BBBB9000");
  CardChannel channel(card);
  EXPECT_EQ(Hex(Transceive(channel, ReadBinaryCommand(0))), "BBBB");
  EXPECT_EQ(channel.lastSw, 0x9000);
}

// A 6Cxx answer to a VERIFY: the retry adds Le and sends the PIN block as
// it was (the last digit once became the new Le, and the card counted a
// wrong PIN).
TEST(TransceiveTest, A6CxxToAVerifySetsLeAndResendsThePinUnchanged) {
  ScriptedCard card;
  card.Expect("0020008108 3132333435363738", "6C00").Expect("0020008108 3132333435363738 00", "9000");
  CardChannel channel(card);
  SendVerify(channel, 0x81, Bytes{'1', '2', '3', '4', '5', '6', '7', '8'});
  EXPECT_EQ(channel.lastSw, 0x9000);
  ASSERT_EQ(card.Sent().size(), 2u);
  // Without its last byte, the new Le, the second command must equal the first. This would fail if
  // Le had replaced a PIN digit.
  EXPECT_EQ(Bytes(card.Sent()[1].begin(), card.Sent()[1].end() - 1), card.Sent()[0]);
}

TEST(ApduTest, EncodesTheShortFormAndRefusesLongerData) {
  EXPECT_EQ(Hex(EncodeApdu({0x00, 0xA4, 0x04, 0x0C, {0xAA, 0xBB}, std::nullopt})), "00A4040C02AABB");
  EXPECT_EQ(Hex(EncodeApdu({0x00, 0xB0, 0x00, 0x00, {}, 0xFF})), "00B00000FF");
  EXPECT_EQ(Hex(EncodeApdu({0x00, 0x2A, 0x9E, 0x9A, {0x01}, 0x00})), "002A9E9A010100");
  EXPECT_EQ(Hex(EncodeApdu({0x00, 0x20, 0x00, 0x81, {}, std::nullopt})), "00200081");
  // The short form has one byte for the data length, so 256 bytes do not fit. Transceive must then
  // send nothing and report that there is no status word.
  EXPECT_TRUE(EncodeApdu({0x00, 0x2A, 0x9E, 0x9A, Bytes(256, 1), 0x00}).empty());
  ScriptedCard card;
  CardChannel channel(card);
  EXPECT_TRUE(Transceive(channel, {0x00, 0x2A, 0x9E, 0x9A, Bytes(256, 1), 0x00}).empty());
  EXPECT_EQ(channel.lastSw, kNoStatusWord);
  EXPECT_TRUE(card.Sent().empty());
}

TEST(TransceiveTest, StopsAfterEightGetResponses) {
  ScriptedCard card;
  card.Answer("6102");
  // Ten answers are queued in all. The command and eight GET RESPONSEs use nine, which gives eight
  // AB bytes and leaves one answer pending. The 6102 left in lastSw tells the caller that the data
  // is incomplete.
  for (int i = 0; i < 9; ++i) card.Answer("AB6102");
  CardChannel channel(card);
  EXPECT_EQ(Hex(Transceive(channel, Command("00B00000FF"))), "ABABABABABABABAB");
  EXPECT_EQ(channel.lastSw, 0x6102);
  EXPECT_EQ(channel.exchanges, 9);
  EXPECT_EQ(card.Pending(), 1u);
}

TEST(TransceiveTest, TransportFailureAnywhereDropsTheDataAndGivesMinusOne) {
  ScriptedCard first;
  first.Fail();
  CardChannel a(first);
  EXPECT_TRUE(Transceive(a, Command("00B00000FF")).empty());
  EXPECT_EQ(a.lastSw, kNoStatusWord);

  ScriptedCard chained;
  // The AA received before the break must not be returned, since a caller could take it for the
  // whole answer.
  chained.Answer("AA6101").Answer("90");  // a one-byte answer has no status word
  CardChannel b(chained);
  EXPECT_TRUE(Transceive(b, Command("00B00000FF")).empty());
  EXPECT_EQ(b.lastSw, kNoStatusWord);

  ScriptedCard absent;
  absent.connected = false;
  CardChannel c(absent);
  // Set to success beforehand, to prove that a missing card overwrites the old status and does not
  // leave it standing.
  c.lastSw = 0x9000;
  EXPECT_TRUE(Transceive(c, Command("00B00000FF")).empty());
  EXPECT_EQ(c.lastSw, kNoStatusWord);
  EXPECT_TRUE(absent.Sent().empty());
}

TEST(TransceiveTest, TheBudgetOf150IsNeverExceeded) {
  ScriptedCard card;
  card.SetHandler([](const Bytes&) { return Bytes{0x90, 0x00}; });
  CardChannel channel(card);
  for (int i = 0; i < 150; ++i) Transceive(channel, Command("00A4000C023F00"));
  // A different answer from here on, so that a 151st exchange would show in lastSw as well as in
  // the count.
  card.SetHandler([](const Bytes&) { return Bytes{0x6A, 0x82}; });
  EXPECT_TRUE(Transceive(channel, Command("00A4000C023F00")).empty());
  EXPECT_EQ(card.Sent().size(), 150u);
  EXPECT_EQ(channel.lastSw, 0x9000) << "the last real exchange's status stays";
}

TEST(TransceiveTest, ABudgetSpentInsideAChainStopsIt) {
  ScriptedCard card;
  card.SetHandler([](const Bytes&) { return Bytes{0x90, 0x00}; });
  CardChannel channel(card);
  // Leaves exactly one exchange. The 6C01 answer uses it, the resend is refused, and the result is
  // empty with lastSw still holding the previous command's status.
  for (int i = 0; i < 149; ++i) Transceive(channel, Command("00A4000C023F00"));
  card.SetHandler([](const Bytes&) { return Bytes{0x11, 0x6C, 0x01}; });
  EXPECT_TRUE(Transceive(channel, Command("00B00000FF")).empty());
  EXPECT_EQ(channel.lastSw, 0x9000);
  card.SetHandler(nullptr);
  // Sets the count back by hand so that one exchange is left again. A chain cut short after 61xx
  // keeps its first data and that status, unlike the 6Cxx case above.
  channel.exchanges = 149;
  card.Answer("AA6105");
  EXPECT_EQ(Hex(Transceive(channel, Command("00B00000FF"))), "AA");
  EXPECT_EQ(channel.lastSw, 0x6105);
}

// A transparent file served by READ BINARY offsets, 255 bytes at most.
Bytes ServeFile(const Bytes& file, const Bytes& command) {
  // The offset is the low seven bits of P1 followed by P2, so 00B001FE asks for 1 * 256 + 254 =
  // 510.
  const size_t offset = (command[2] & 0x7F) * 256u + command[3];
  const size_t size = offset >= file.size() ? 0 : std::min<size_t>(255, file.size() - offset);
  Bytes response(file.begin() + static_cast<long>(offset), file.begin() + static_cast<long>(offset + size));
  // A full block ends in 9000. A shorter one ends in 6282, the warning that the end of the file
  // came before Le bytes were read.
  response.push_back(size == 255 ? 0x90 : 0x62);
  response.push_back(size == 255 ? 0x00 : 0x82);
  return response;
}

TEST(ReadFileTest, ACertificateFileIsReadUntilItsDerLengthIsCovered) {
  Bytes file = {0x30, 0x82, 0x03, 0xE4};  // SEQUENCE of 996 bytes: 1000 in all
  file.resize(1000, 0x5A);
  file.resize(1200, 0xEE);  // padding after the certificate
  ScriptedCard card;
  card.SetHandler([&](const Bytes& command) { return ServeFile(file, command); });
  CardChannel channel(card);
  const Bytes read = ReadTransparentFile(channel);
  EXPECT_EQ(read, Bytes(file.begin(), file.begin() + 1000));
  // The offsets are 0, 255, 510 and 765. The fourth block brings the total to 1020 bytes, which
  // covers the 1000 of the certificate, so reading stops there and the 20 bytes of padding are cut
  // off.
  EXPECT_EQ(card.SentHex(),
            (std::vector<std::string>{"00B00000FF", "00B000FFFF", "00B001FEFF", "00B002FDFF"}));
}

TEST(ReadFileTest, EndOfFileReturnsWhatWasRead) {
  ScriptedCard card;
  Bytes full(255, 0x11);
  full[0] = 0x30;
  full[1] = 0x80;  // indefinite length: the size stays unknown
  full.push_back(0x90);
  full.push_back(0x00);
  // The first block is full and its length unknown, so reading goes on. The two bytes with 6282
  // end it, and they are kept.
  card.Answer(HexEncode(full)).Answer("22226282");
  CardChannel channel(card);
  Bytes expected(full.begin(), full.end() - 2);
  expected.push_back(0x22);
  expected.push_back(0x22);
  EXPECT_EQ(ReadTransparentFile(channel), expected);
  EXPECT_EQ(card.Sent().size(), 2u);
}

TEST(ReadFileTest, OddReadBinaryUnwrapsTag53AndAdvancesByTheDeclaredLength) {
  ScriptedCard card;
  Bytes first = {0x53, 0x81, 0xFC};
  first.resize(3 + 252, 0x41);
  first.push_back(0x90);
  first.push_back(0x00);
  // The three bytes of tag and length do not belong to the file: 0x81 0xFC declares 252 bytes, so
  // the next offset is 00FC and not 00FF. The offset travels as data, under tag 54.
  card.Expect("00B10000045402 0000FF", HexEncode(first)).Expect("00B10000045402 00FCFF", "5303424344 6282");
  CardChannel channel(card);
  Bytes expected(252, 0x41);
  for (uint8_t b : {uint8_t{0x42}, uint8_t{0x43}, uint8_t{0x44}}) expected.push_back(b);
  EXPECT_EQ(ReadTransparentFileOdd(channel), expected);
}

TEST(ReadFileTest, OddReadBinaryStopsOnAnUnreadableWrapper) {
  // In order: a length of zero, which would never move the offset forward, a length of three
  // bytes, and a length cut short. Each must end the read after one command.
  const char* answers[] = {"53 00 AA 9000", "53 83 00 00 01 9000", "53 82 01 9000"};
  for (const char* answer : answers) {
    ScriptedCard card;
    card.Answer(answer);
    CardChannel channel(card);
    EXPECT_TRUE(ReadTransparentFileOdd(channel).empty()) << answer;
    EXPECT_EQ(card.Sent().size(), 1u);
  }
}

TEST(DerLengthTest, KnownOnlyWhenTheHeaderIsComplete) {
  EXPECT_EQ(DerTotalLength(HexDecode("30 03 01 02 03")), 5u);
  EXPECT_EQ(DerTotalLength(HexDecode("30 81 02 01 02")), 5u);
  EXPECT_EQ(DerTotalLength(HexDecode("30 80 01 02")), 0u);           // indefinite
  EXPECT_EQ(DerTotalLength(HexDecode("30 85 00 00 00 00 01")), 0u);  // too many length bytes
  // The header declares 16 bytes and only two are there, so the result is 0, the value for "not
  // known", until the whole element is present.
  EXPECT_EQ(DerTotalLength(HexDecode("30 10 01 02")), 0u);           // not covered yet
  // The five low bits of 3F are all set, which means that the tag continues in the next byte. Two
  // tag bytes, one length byte and two of content make 5.
  EXPECT_EQ(DerTotalLength(HexDecode("3F 01 02 00 01")), 5u);        // two tag bytes
  EXPECT_EQ(DerTotalLength(HexDecode("3F 81 81 81 81 81 01")), 0u);  // tag runs to the sixth byte
}

}  // namespace
