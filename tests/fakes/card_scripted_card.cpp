// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/card_scripted_card.h"

#include <gtest/gtest.h>

#include "crypto/hex.h"

ScriptedCard& ScriptedCard::Expect(const std::string& commandHex, const std::string& responseHex) {
  steps_.push_back({false, false, HexDecode(commandHex), HexDecode(responseHex)});
  return *this;
}

ScriptedCard& ScriptedCard::Answer(const std::string& responseHex) {
  steps_.push_back({true, false, {}, HexDecode(responseHex)});
  return *this;
}

ScriptedCard& ScriptedCard::Fail() {
  steps_.push_back({true, true, {}, {}});
  return *this;
}

int32_t ScriptedCard::Transmit(const Bytes& command, Bytes& response) {
  sent_.push_back(command);
  response.clear();
  if (steps_.empty()) {
    response = handler_ ? handler_(command) : Bytes{0x6D, 0x00};
    return 0;
  }
  // Copied, because pop_front destroys the element a reference would point to.
  const Step step = steps_.front();
  steps_.pop_front();
  if (!step.anyCommand) {
    // A mismatch marks the test as failed but does not stop it, and the scripted answer is still
    // given. The number starts at 1, since the command is already in sent_.
    EXPECT_EQ(HexEncode(step.command), HexEncode(command)) << "command #" << sent_.size();
  }
  if (step.fail) return static_cast<int32_t>(0x80100016U);  // SCARD_E_NOT_TRANSACTED
  response = step.response;
  return 0;
}

std::vector<std::string> ScriptedCard::SentHex() const {
  std::vector<std::string> out;
  for (const Bytes& command : sent_) out.push_back(HexEncode(command));
  return out;
}
