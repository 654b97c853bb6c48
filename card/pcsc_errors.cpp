// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/pcsc_errors.h"

#include "card/pcsc_binding.h"
#include "card/texts.h"

// Words result codes for the user in two layers. CardErrorText picks out the codes that concern
// the card in the reader and hands the rest to PcscErrorText, which ends in the bare hexadecimal
// code when it has no text of its own. For the missing service it also asks the binding for its
// state, which loads the library if nothing has yet.
std::string Hex32(int32_t code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const uint32_t value = static_cast<uint32_t>(code);
  std::string text(8, '0');
  // Fills from the right: i = 0 puts the lowest four bits at text[7], so a code of 10 gives
  // "0000000A".
  for (int i = 0; i < 8; ++i) text[7 - i] = kDigits[(value >> (4 * i)) & 0xF];
  return text;
}

std::string PcscErrorText(int32_t code) {
  // The wrappers answer with this same code when the library is missing, so PcscAvailable has to
  // tell that case from a service that is not running.
  if (code == kScardENoService) {
    std::string text = PcscAvailable() ? std::string(card_text::kServiceNotRunning)
                                       : card_text::ServiceMissing(PcscServiceHint());
    const std::string loadError = PcscLoadError();
    if (!loadError.empty()) text += " " + loadError;
    return text;
  }
  if (code == kScardEServiceStopped) return card_text::kServiceStopped;
  if (code == kScardEUnknownReader) return card_text::kReaderUnavailable;
  return card_text::PcscError(Hex32(code));
}

std::string CardErrorText(int32_t code) {
  switch (code) {
    case kScardEReaderUnsupported: return card_text::kReaderUnsupported;
    case kScardWUnresponsiveCard:
    case kScardWUnpoweredCard: return card_text::kCardMute;
    case kScardWRemovedCard:
    case kScardENoSmartcard: return card_text::kNoCard;
    case kScardESharingViolation: return card_text::kReaderBusy;
    default: return PcscErrorText(code);
  }
}
