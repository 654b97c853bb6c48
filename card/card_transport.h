// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How encoded command APDUs reach a card. The PC/SC form lives in
// card/pcsc_transport.h, so the card's logic compiles without PC/SC headers.
#include <cstdint>

#include "base/bytes.h"

// Carries encoded command APDUs to a card. PcscCardTransport in production;
// tests use a scripted card.
class CardTransport {
 public:
  virtual ~CardTransport() = default;
  // False when no card is connected (a zero card handle).
  virtual bool Connected() const = 0;
  // A PC/SC result code; on success `response` holds data, SW1 and SW2.
  virtual int32_t Transmit(const Bytes& command, Bytes& response) = 0;
};
