// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/card_channel.h"

#include "base/wipe.h"
#include "card/apdu.h"

namespace {

constexpr uint8_t kSw1MoreData = 0x61;  // SW2 bytes are waiting for GET RESPONSE
constexpr uint8_t kSw1WrongLe = 0x6C;   // resend with Le = SW2

bool BudgetLeft(const CardChannel& channel) { return channel.exchanges < kExchangeBudget; }

// One transmission. False on a transport failure or an answer without a
// status word; else `data` and `sw` are the answer's parts.
bool TransmitOnce(CardChannel& channel, const Apdu& command, Bytes& data, int32_t& sw) {
  Bytes encoded = EncodeApdu(command);
  if (encoded.empty()) return false;
  ++channel.exchanges;
  Bytes response;
  const int32_t code = channel.transport->Transmit(encoded, response);
  Wipe(encoded);  // may be a VERIFY carrying the PIN
  if (code != 0 || response.size() < 2) return false;
  sw = response[response.size() - 2] * 256 + response[response.size() - 1];
  response.resize(response.size() - 2);
  data = std::move(response);
  return true;
}

}  // namespace

Bytes EncodeApdu(const Apdu& apdu) {
  constexpr size_t kMaxShortData = 255;
  if (apdu.data.size() > kMaxShortData) return {};
  Bytes encoded;
  encoded.reserve(4 + 1 + apdu.data.size() + 1);  // one allocation: no stray copy of the data
  encoded = {apdu.cla, apdu.ins, apdu.p1, apdu.p2};
  if (!apdu.data.empty()) {
    encoded.push_back(static_cast<uint8_t>(apdu.data.size()));
    encoded.insert(encoded.end(), apdu.data.begin(), apdu.data.end());
  }
  if (apdu.le) encoded.push_back(*apdu.le);
  return encoded;
}

Bytes Transceive(CardChannel& channel, const Apdu& command) {
  if (channel.transport == nullptr || !channel.transport->Connected()) {
    channel.lastSw = kNoStatusWord;
    return {};
  }
  if (!BudgetLeft(channel)) return {};
  Bytes data;
  int32_t sw = kNoStatusWord;
  if (!TransmitOnce(channel, command, data, sw)) {
    channel.lastSw = kNoStatusWord;
    return {};
  }
  if ((sw >> 8) == kSw1WrongLe) {
    if (!BudgetLeft(channel)) return {};
    // Only Le changes; the data (a PIN, a digest) goes again as it was.
    Apdu retry = command;
    retry.le = static_cast<uint8_t>(sw & 0xFF);
    const bool ok = TransmitOnce(channel, retry, data, sw);
    Wipe(retry.data);
    if (!ok) {
      channel.lastSw = kNoStatusWord;
      return {};
    }
  }
  for (int i = 0; i < kMaxGetResponses && (sw >> 8) == kSw1MoreData; ++i) {
    if (!BudgetLeft(channel)) break;
    const Apdu getResponse{0x00, kInsGetResponse, 0x00, 0x00, {}, static_cast<uint8_t>(sw & 0xFF)};
    Bytes more;
    if (!TransmitOnce(channel, getResponse, more, sw)) {
      channel.lastSw = kNoStatusWord;
      return {};
    }
    data.insert(data.end(), more.begin(), more.end());
  }
  channel.lastSw = sw;
  return data;
}
