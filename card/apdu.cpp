// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/apdu.h"

#include "base/wipe.h"

namespace {

constexpr uint8_t kCla = 0x00;
constexpr uint8_t kLeMax = 0xFF;  // short Le asking for up to 255 bytes
constexpr size_t kFullChunk = 255;
constexpr uint32_t kLastOffset = 32767;  // offsets are 15 bits (P1 bit 8 clear)
constexpr int kMaxReadBinary = 40;
constexpr int kMaxReadBinaryOdd = 24;
constexpr uint8_t kTagOffsetData = 0x54;     // ISO/IEC 7816-4 offset data object
constexpr uint8_t kTagDiscretionary = 0x53;  // discretionary data wrapper

// The end-of-file status counts as success because the bytes that came with it are still part of
// the file.
bool ReadOk(int32_t sw) { return sw == kSwOk || sw == kSwEndOfFile; }

// DER identifier and length octets (X.690 8.1.2, 8.1.3); header size and
// content length, false when abandoned.
bool ReadDerHeader(const Bytes& data, size_t& header, size_t& content) {
  // data must not be empty. For 30 82 01 0A the length octet 82 announces two more, so content is
  // 266 and header is 4.
  size_t pos = 1;
  if ((data[0] & 0x1F) == 0x1F) {
    while (true) {
      // Low tag bits all set mean that the tag goes on in further octets, the last with bit 8
      // clear; at most four are accepted.
      if (pos >= data.size() || pos >= 5) return false;
      if ((data[pos++] & 0x80) == 0) break;
    }
  }
  if (pos >= data.size()) return false;
  const uint8_t first = data[pos++];
  // 80 is the indefinite length, which gives no size to read up to.
  if (first == 0x80) return false;
  if (first < 0x80) {
    content = first;
  } else {
    const size_t count = first & 0x7F;
    // Four octets keep the length within 32 bits, and the second test keeps the loop inside data.
    if (count > 4 || pos + count > data.size()) return false;
    content = 0;
    for (size_t i = 0; i < count; ++i) content = content * 256 + data[pos++];
  }
  header = pos;
  return true;
}

// Length of a tag 53 wrapper: its header size and declared content length.
bool ReadWrapperLength(const Bytes& data, size_t& header, size_t& content) {
  // The caller must pass at least 3 bytes, as data[1] and data[2] are read unchecked; only the
  // four-byte header is tested here.
  const uint8_t first = data[1];
  if (first < 0x80) {
    header = 2;
    content = first;
  } else if (first == 0x81) {
    header = 3;
    content = data[2];
  } else if (first == 0x82) {
    if (data.size() < 4) return false;
    header = 4;
    content = data[2] * 256u + data[3];
  } else {
    return false;
  }
  // An empty wrapper is refused because it would not move the read offset forward.
  return content != 0;
}

}  // namespace

Apdu SelectCommand(uint8_t p1, uint8_t p2, const Bytes& data, bool withLe) {
  Apdu command{kCla, kInsSelect, p1, p2, data, std::nullopt};
  if (withLe) command.le = 0x00;
  return command;
}

Apdu ReadBinaryCommand(uint16_t offset) {
  return {
      kCla, kInsReadBinary, static_cast<uint8_t>((offset >> 8) & 0x7F), static_cast<uint8_t>(offset & 0xFF),
      {},   kLeMax};
}

Apdu ReadBinaryOddCommand(uint16_t offset) {
  return {kCla,
          kInsReadBinaryOdd,
          0x00,
          0x00,
          {kTagOffsetData, 0x02, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset & 0xFF)},
          kLeMax};
}

Apdu VerifyCommand(uint8_t reference, const Bytes& pinBlock) {
  return {kCla, kInsVerify, 0x00, reference, pinBlock, std::nullopt};
}

Apdu MseSetCommand(const Bytes& controlReferenceTemplate) {
  return {kCla, kInsManageSecurityEnvironment, 0x41, 0xB6, controlReferenceTemplate, std::nullopt};
}

Apdu PsoSignatureCommand(const Bytes& input) {
  return {kCla, kInsPerformSecurityOperation, 0x9E, 0x9A, input, 0x00};
}

bool SelectOnce(CardChannel& channel, uint8_t p1, uint8_t p2, const Bytes& data, bool withLe) {
  Transceive(channel, SelectCommand(p1, p2, data, withLe));
  return channel.lastSw == kSwOk;
}

bool SelectWithP1(CardChannel& channel, uint8_t p1, const Bytes& fileId, const P2List& p2s) {
  for (uint8_t p2 : p2s) {
    // Each P2 is tried without Le and then with it, as cards differ in the form they accept. The
    // first success ends the search; after a failure lastSw belongs to the last attempt.
    if (SelectOnce(channel, p1, p2, fileId, false)) return true;
    if (SelectOnce(channel, p1, p2, fileId, true)) return true;
  }
  return false;
}

bool SelectByName(CardChannel& channel, const Bytes& aid, const P2List& p2s) {
  return SelectWithP1(channel, kSelectByDfName, aid, p2s);
}

Bytes SendVerify(CardChannel& channel, uint8_t reference, const Bytes& pinBlock) {
  Apdu command = VerifyCommand(reference, pinBlock);
  Bytes response = Transceive(channel, command);
  Wipe(command.data);
  return response;
}

Bytes SendMseSet(CardChannel& channel, const Bytes& controlReferenceTemplate) {
  return Transceive(channel, MseSetCommand(controlReferenceTemplate));
}

Bytes SendPsoSignature(CardChannel& channel, const Bytes& input) {
  return Transceive(channel, PsoSignatureCommand(input));
}

size_t DerTotalLength(const Bytes& data) {
  if (data.empty()) return 0;
  size_t header = 0;
  size_t content = 0;
  if (!ReadDerHeader(data, header, content)) return 0;
  const size_t total = header + content;
  // An object that is not yet complete also gives 0, which tells ReadTransparentFile to go on
  // reading.
  return total >= 1 && total <= data.size() ? total : 0;
}

Bytes ReadTransparentFile(CardChannel& channel) {
  Bytes result;
  uint32_t offset = 0;
  size_t expected = 0;
  for (int i = 0; i < kMaxReadBinary; ++i) {
    const Bytes chunk = Transceive(channel, ReadBinaryCommand(static_cast<uint16_t>(offset)));
    if (chunk.empty() || !ReadOk(channel.lastSw)) break;
    result.insert(result.end(), chunk.begin(), chunk.end());
    offset += static_cast<uint32_t>(chunk.size());
    if (expected == 0 && result.size() >= 4) {
      // With a 270-byte object, the first 255 bytes give 0 and a second full chunk makes 510, so
      // expected becomes 270 and the last 240 bytes are cut below. Content that never parses as a
      // complete object is returned uncut.
      expected = DerTotalLength(result);
      if (expected != 0) break;
    }
    // A chunk below the 255 bytes asked for is taken as the end of the file.
    if (channel.lastSw == kSwEndOfFile || chunk.size() < kFullChunk || offset > kLastOffset) break;
  }
  if (expected != 0 && result.size() > expected) result.resize(expected);
  return result;
}

Bytes ReadTransparentFileOdd(CardChannel& channel) {
  Bytes result;
  uint32_t offset = 0;
  for (int i = 0; i < kMaxReadBinaryOdd; ++i) {
    const Bytes chunk = Transceive(channel, ReadBinaryOddCommand(static_cast<uint16_t>(offset)));
    if (chunk.empty() || !ReadOk(channel.lastSw) || chunk.size() < 3) break;
    if (chunk[0] == kTagDiscretionary) {
      size_t header = 0;
      size_t content = 0;
      if (!ReadWrapperLength(chunk, header, content)) break;
      const size_t available = chunk.size() >= header ? chunk.size() - header : 0;
      // The declared length may exceed what arrived, so the copy is limited to the bytes in this
      // chunk.
      const size_t take = content < available ? content : available;
      result.insert(result.end(), chunk.begin() + header, chunk.begin() + header + take);
      if (channel.lastSw == kSwEndOfFile) break;
      // The offset counts file bytes, not wrapper bytes: 53 81 C8 with 200 bytes behind it moves
      // it by 200, not 203.
      offset += static_cast<uint32_t>(content);
    } else {
      // A chunk that does not start with the wrapper tag is taken as plain file content, header
      // bytes and all.
      result.insert(result.end(), chunk.begin(), chunk.end());
      if (channel.lastSw == kSwEndOfFile) break;
      offset += static_cast<uint32_t>(chunk.size());
    }
    if (offset > kLastOffset) break;
  }
  return result;
}
