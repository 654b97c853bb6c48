// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The APDU session over one open card: every exchange goes through
// Transceive, which completes 61xx and 6Cxx answers (ISO/IEC 7816-4 clause
// 5.3.4) and counts transmissions against a fixed budget.
#include <cstdint>

#include "base/bytes.h"
#include "card/readers.h"
#include "card/status_words.h"

// Carries command APDUs to a card. PcscCardTransport in production; tests
// use a scripted card.
class CardTransport {
 public:
  virtual ~CardTransport() = default;
  // False when no card is connected (a zero card handle).
  virtual bool Connected() const = 0;
  // A PC/SC result code; on success `response` holds data, SW1 and SW2.
  virtual int32_t Transmit(const Bytes& command, Bytes& response) = 0;
};

class PcscCardTransport final : public CardTransport {
 public:
  explicit PcscCardTransport(const CardConnection& connection)
      : card_(connection.card), protocol_(connection.protocol) {}
  bool Connected() const override { return card_ != 0; }
  int32_t Transmit(const Bytes& command, Bytes& response) override {
    return PcscTransmit(card_, protocol_, command, response);
  }

 private:
  SCARDHANDLE card_;
  DWORD protocol_;
};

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
// status word in the channel. Transport failures give status word -1 and no
// data; once the budget is spent, nothing is sent and the status word stays.
Bytes Transceive(CardChannel& channel, const Bytes& command);
