// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Joins the pieces of one sentence: the texts.h functions build each user
// text in one expression from its words and its variable parts.
#include <initializer_list>
#include <string>
#include <string_view>

inline std::string Concat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (std::string_view part : parts) text += part;
  return text;
}
