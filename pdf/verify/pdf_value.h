// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PDF values parsed from their text (ISO 32000-1 7.3): numbers, names and
// strings decoded, arrays and dictionaries as trees, references kept as
// numbers. Two revisions of a document are compared through these values, so
// that spacing, number spelling, string escapes and name escapes never count
// as a change.
//
// The parser reads outside data: it never throws, never reads past its input
// and refuses nesting deeper than kMaxPdfValueDepth.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMaxPdfValueDepth = 64;

enum class PdfKind : uint8_t { Null, Boolean, Number, String, Name, Array, Dict, Reference };

struct PdfValue {
  PdfKind kind = PdfKind::Null;
  bool boolean = false;
  double number = 0;       // integers and reals alike: 595 and 595.0 are one number
  std::string text;        // a string's bytes, or a name without its slash, #xx resolved
  int64_t object = 0;      // a reference's object number
  int64_t generation = 0;  // and generation
  // An array's items, or a dictionary's values in the order of `keys`.
  std::vector<PdfValue> items;
  // A dictionary's keys, sorted; of a key written twice the first counts,
  // as the reader's key lookup takes it.
  std::vector<std::string> keys;

  // The value of `key` in a dictionary; null for others or when absent.
  const PdfValue* Get(std::string_view key) const;
  bool IsName(std::string_view name) const { return kind == PdfKind::Name && text == name; }
  bool IsDict() const { return kind == PdfKind::Dict; }
};

// The value that makes up `text` (white space and comments around it
// allowed). False when the text is not exactly one well-formed value.
bool ParsePdfValue(std::string_view text, PdfValue& out);

// Equal as values: the same kind and content; references equal when they
// name the same object (they are not followed).
bool SameValue(const PdfValue& a, const PdfValue& b);
