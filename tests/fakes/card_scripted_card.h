// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A card transport that answers from a script, for APDU-level tests without
// a reader: each step names the exact command expected and the answer
// (data + SW1 SW2, hexadecimal). Unscripted commands go to an optional
// handler, else they get 6D00.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "card/card_channel.h"

class ScriptedCard : public CardTransport {
 public:
  ScriptedCard& Expect(const std::string& commandHex, const std::string& responseHex);
  // Any command: the next answer, whatever was sent.
  ScriptedCard& Answer(const std::string& responseHex);
  // A transport failure (PC/SC error) for the next transmission.
  ScriptedCard& Fail();
  void SetHandler(std::function<Bytes(const Bytes& command)> handler) { handler_ = std::move(handler); }

  bool Connected() const override { return connected; }
  int32_t Transmit(const Bytes& command, Bytes& response) override;

  const std::vector<Bytes>& Sent() const { return sent_; }
  std::vector<std::string> SentHex() const;
  size_t Pending() const { return steps_.size(); }

  bool connected = true;

 private:
  struct Step {
    bool anyCommand;
    bool fail;
    Bytes command;
    Bytes response;
  };
  std::deque<Step> steps_;
  std::vector<Bytes> sent_;
  std::function<Bytes(const Bytes&)> handler_;
};
