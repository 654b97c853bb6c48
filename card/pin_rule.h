// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one rule for a DNIe PIN, read by the PIN dialog, the command line and
// the card code alike, so that a PIN is accepted or refused with the same
// words everywhere and a refused one never reaches the card.
#include <cstddef>
#include <string>

struct PinRule {
  size_t minLength;  // characters, each one byte: the card counts bytes
  size_t maxLength;
};

// What every DNIe generation accepts (card/dnie_generations.h pads it to
// each one's block).
inline constexpr PinRule kDniePinRule{4, 8};

// Printable ASCII (space to tilde): the card receives the bytes as typed, so
// letters with accents, which take two bytes and differ between keyboards,
// are refused rather than sent.
bool IsPinCharacter(char c);

// Empty when `pin` follows the rule; otherwise the message for the user.
// An empty PIN is the caller's own case (nothing was typed).
std::string PinRuleProblem(const std::string& pin, const PinRule& rule = kDniePinRule);
