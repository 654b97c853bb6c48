// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Integers as decimal text, the same in every locale: PDF objects, command
// lines and user messages all carry numbers written here.
#include <charconv>
#include <concepts>
#include <string>

template <std::integral T>
std::string Decimal(T value) {
  char buffer[24];  // enough for every 64-bit value and its sign
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
