// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/pin_rule.h"

#include <algorithm>

#include "base/decimal.h"
#include "card/texts.h"

// Tests length and characters together and answers either failure with one message built from the
// limits alone, never from the PIN: by default "1234" passes and "123" does not.
bool IsPinCharacter(char c) { return c >= 0x20 && c <= 0x7E; }

std::string PinRuleProblem(const std::string& pin, const PinRule& rule) {
  const bool fits = pin.size() >= rule.minLength && pin.size() <= rule.maxLength &&
                    std::all_of(pin.begin(), pin.end(), IsPinCharacter);
  if (fits) return {};
  return card_text::PinOutsideRule(Decimal(rule.minLength), Decimal(rule.maxLength));
}
