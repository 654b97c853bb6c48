// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lexical operations on PDF text: white space, comments, values, top-level
// keys of dictionary bodies and numbers. A dictionary body is the text
// between "<<" and the matching ">>", exactly as written.
//
// Every operation checks the end of its input first; nothing here throws or
// reads past the text it was given. Numbers are read without the C locale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// NUL, HT, LF, FF, CR, SP (ISO 32000-1 7.2.2, Table 1).
bool IsPdfSpace(uint8_t c);
// ( ) < > [ ] { } / % (ISO 32000-1 7.2.2, Table 2).
bool IsDelimiter(uint8_t c);
// First position at or after `pos` that is neither white space nor inside a
// comment; text.size() at the end.
size_t SkipSpace(std::string_view text, size_t pos);
// Past white space only (a % is not skipped).
size_t SkipPdfSpaceOnly(std::string_view text, size_t pos);
size_t SkipDigits(std::string_view text, size_t pos);
bool StartsWithAt(std::string_view text, size_t pos, std::string_view what);
// Position just after the value starting at the first non-space byte at or
// after `pos` (a dictionary, string, array, name, bare token or a whole
// "12 0 R" reference). text.size() at the end. Always progresses on
// non-empty input after `pos`.
size_t SkipValue(std::string_view text, size_t pos);
// The same; `closed` tells whether every dictionary and array the value
// opened was closed before the end of the text.
size_t SkipValueChecked(std::string_view text, size_t pos, bool& closed);
// Finds a top-level key (name without the slash, compared byte for byte). The
// value range [start, end) begins right after the name, so it may start with
// white space.
bool FindKey(std::string_view body, std::string_view key, size_t& start, size_t& end);
// The value of `key`, trimmed; empty when absent.
std::string_view DictValue(std::string_view body, std::string_view key);
// The value of `key` when it is exactly one integer.
bool DictInteger(std::string_view body, std::string_view key, int64_t& value);
// The value of `key` as "N 0 R" with N >= 1.
bool GetReference(std::string_view body, std::string_view key, int64_t& number);
std::string_view TrimSpace(std::string_view text);
// Dictionary body [open + 2, end - 2) of the "<<" at `open`, when the
// dictionary spans at least "<<>>".
bool DictBodyAt(std::string_view text, size_t open, std::string& body);

// --- Numbers, read as the C library's scanf patterns read them -------------
// Leading C white space (SP HT LF VT FF CR) is skipped; no locale is used.

// "%ld": optional sign and decimal digits. Advances `pos` on success; fails on
// no digits or overflow.
bool ScanInteger(std::string_view text, size_t& pos, int64_t& value);
// "%lf" for the numbers PDF writes: optional sign, digits with an optional
// dot and fraction, an optional exponent.
bool ScanReal(std::string_view text, size_t& pos, double& value);
// "%ld %ld %c": the number of items read (0 to 3), as sscanf would return.
int ScanReference(std::string_view text, size_t pos, int64_t& number, int64_t& generation, char& letter);
// The object numbers of the "N G R" items of the array `value` ("[...]"), in
// order; items of other kinds are skipped. Empty when `value` is no array.
std::vector<int64_t> ArrayReferences(std::string_view value);

// What one pass over a value's text finds: how deeply its arrays and
// dictionaries nest, and the object numbers of its "N G R" references (not
// those inside strings or comments), in order.
struct ValueFacts {
  size_t depth = 0;
  std::vector<int64_t> references;
};
ValueFacts ScanValueFacts(std::string_view text);
