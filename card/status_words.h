// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status words (ISO/IEC 7816-4 clause 5.6) as texts for the user, and the
// process-wide note of the first card problem met during an operation.
#include <cstdint>
#include <string>

// SW1 * 256 + SW2; kNoStatusWord when no usable answer came.
constexpr int32_t kNoStatusWord = -1;
constexpr int32_t kSwOk = 0x9000;
constexpr int32_t kSwEndOfFile = 0x6282;  // fewer bytes than Le before the end
constexpr int32_t kSwWrongLength = 0x6700;
constexpr int32_t kSwSecurityNotSatisfied = 0x6982;
constexpr int32_t kSwPinBlocked = 0x6983;
constexpr int32_t kSwReferenceBlocked = 0x6984;
constexpr int32_t kSwConditionsNotSatisfied = 0x6985;
constexpr int32_t kSwWrongData = 0x6A80;
constexpr int32_t kSwFunctionNotSupported = 0x6A81;
constexpr int32_t kSwFileNotFound = 0x6A82;
constexpr int32_t kSwWrongP1P2 = 0x6A86;
constexpr int32_t kSwReferenceNotFound = 0x6A88;
constexpr int32_t kSwInsNotSupported = 0x6D00;
constexpr int32_t kSwClaNotSupported = 0x6E00;

// "%04X" of the value (a negative value shows all 32 bits, as printf does).
std::string Sw4(int32_t sw);
// Low 16 bits as four upper-case hexadecimal digits.
std::string Sw16(int32_t sw);
// Retry count of a 63Cx answer: the low four bits of SW2.
int RetryCount(int32_t sw);
bool IsRetryWarning(int32_t sw);  // SW1 = 63

std::string StatusWordText(int32_t sw);
std::string VerifyResultText(int32_t sw);

// Keeps only the first problem: does nothing while a note is held.
void NoteCardProblem(int32_t sw);
// Notes `sw` when nothing is noted yet, then returns the note and empties it.
std::string TakeCardProblem(int32_t sw);
void ClearCardProblem();
