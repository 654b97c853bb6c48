// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transport over an open PC/SC connection.
#include "card/card_transport.h"
#include "card/readers.h"

// Sends commands through PcscTransmit with a handle and protocol copied at construction. It does
// not own the connection, which must stay open until the last Transmit; Connected only tells
// whether the copied handle was nonzero.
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
