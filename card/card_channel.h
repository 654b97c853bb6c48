// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The APDU session over one open card: every exchange goes through
// Transceive, which completes 61xx and 6Cxx answers (ISO/IEC 7816-4 clause
// 5.3.4) and counts transmissions against a fixed budget.
#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "card/card_transport.h"
#include "card/status_words.h"

// One command APDU in short form (ISO/IEC 7816-4 clause 5.1), kept as its
// fields so that completing it (a new Le) never touches its data, which may
// be the PIN.
struct Apdu {
  uint8_t cla = 0x00;
  uint8_t ins = 0;
  uint8_t p1 = 0;
  uint8_t p2 = 0;
  Bytes data;                 // sent with Lc when not empty
  std::optional<uint8_t> le;  // absent: no data expected; 00 asks for up to 256 bytes
};

// CLA INS P1 P2 [Lc data] [Le]; empty when the data does not fit a short Lc.
Bytes EncodeApdu(const Apdu& apdu);

// Transmissions allowed per channel (bounds a whole card operation).
constexpr int32_t kExchangeBudget = 150;
// GET RESPONSE commands chained after one 61xx answer at most.
constexpr int kMaxGetResponses = 8;

struct CardChannel {
  explicit CardChannel(CardTransport& cardTransport) : transport(&cardTransport) {}
  CardTransport* transport;
  int32_t lastSw = kNoStatusWord;  // of the last completed exchange
  int32_t exchanges = 0;           // transmissions so far, retries included
};

// Sends `command`; returns the response data without SW1 SW2 and leaves the
// status word in the channel. A 6Cxx answer is followed by the same command
// with Le = SW2, and 61xx by GET RESPONSE. Transport failures give status
// word -1 and no data; once the budget is spent, nothing is sent and the
// status word stays. Every encoded copy of the command is wiped after use.
Bytes Transceive(CardChannel& channel, const Apdu& command);
