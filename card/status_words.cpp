// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/status_words.h"

#include <charconv>

#include "base/decimal.h"
#include "card/texts.h"

namespace {

// The process-wide card-problem note (one per process, GUI thread only).
std::string& CardProblemNote() {
  static std::string note;
  return note;
}

}  // namespace

std::string Sw4(int32_t sw) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint32_t value = static_cast<uint32_t>(sw);
  std::string text;
  // The do loop writes at least one digit, so zero becomes "0" and is then padded to "0000".
  // kNoStatusWord (-1) becomes "FFFFFFFF".
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (text.size() < 4) text.insert(text.begin(), '0');
  return text;
}

std::string Sw16(int32_t sw) { return Sw4(sw & 0xFFFF); }

// Covers 0x6300 to 0x63FF. For 0x63C2 the shift gives 0x63, and RetryCount gives 2.
bool IsRetryWarning(int32_t sw) { return sw >= 0 && (sw >> 8) == 0x63; }
int RetryCount(int32_t sw) { return sw & 0x0F; }

std::string StatusWordText(int32_t sw) {
  if (IsRetryWarning(sw)) {
    return card_text::RetriesLeftSw(Decimal(RetryCount(sw)), Sw4(sw));
  }
  switch (sw) {
    case kSwSecurityNotSatisfied: return card_text::kSwSecurity;
    case kSwPinBlocked: return card_text::kSwPinBlocked;
    case kSwConditionsNotSatisfied: return card_text::kSwConditions;
    case kSwFunctionNotSupported: return card_text::kSwFunction;
    case kSwFileNotFound: return card_text::kSwFileNotFound;
    case kSwWrongP1P2: return card_text::kSwWrongP1P2;
    case kSwReferenceNotFound: return card_text::kSwReferenceNotFound;
    case kSwInsNotSupported: return card_text::kSwInstruction;
    case kSwOk: return card_text::kSwOk;
    case kNoStatusWord: return card_text::kSwNoAnswer;
    default: return card_text::OtherStatusWord(Sw16(sw));
  }
}

std::string VerifyResultText(int32_t sw) {
  if (IsRetryWarning(sw)) {
    return card_text::PinWrong(Decimal(RetryCount(sw)));
  }
  switch (sw) {
    case kSwPinBlocked:
    case kSwReferenceBlocked: return card_text::kPinBlocked;
    case kSwSecurityNotSatisfied: return card_text::kNeedsSecureChannel;
    case kSwConditionsNotSatisfied: return card_text::kConditionsNotMet;
    case kSwWrongLength:
    case kSwWrongData: return card_text::PinFormatRefused(Sw4(sw));
    case kNoStatusWord: return card_text::kStoppedAnswering;
    // Expects the answer of a failed check, since 9000 has no case here. For 0x6A88 the text is
    // "Verificación de PIN rechazada: referencia de datos no encontrada (6A88)".
    default: return card_text::PinRefused(StatusWordText(sw));
  }
}

void NoteCardProblem(int32_t sw) {
  std::string& note = CardProblemNote();
  if (!note.empty()) return;
  switch (sw) {
    case kSwSecurityNotSatisfied:
    case kSwConditionsNotSatisfied:
    case kSwFunctionNotSupported: note = card_text::NoteSecureChannel(Sw4(sw)); return;
    case kNoStatusWord: note = card_text::kNoteStoppedAnswering; return;
    case kSwInsNotSupported:
    case kSwClaNotSupported: note = card_text::NoteUnsupportedCommand(Sw4(sw)); return;
    case kSwOk:
    case kSwEndOfFile:
    case kSwFileNotFound: return;
    default: note = card_text::NoteRefusedCommand(Sw16(sw));
  }
}

std::string TakeCardProblem(int32_t sw) {
  NoteCardProblem(sw);
  std::string taken;
  // The swap returns the text and empties the shared note in one step, ready for the next
  // operation.
  taken.swap(CardProblemNote());
  return taken;
}

void ClearCardProblem() { CardProblemNote().clear(); }
