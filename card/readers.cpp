// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/readers.h"

#include <array>

#include "base/ascii.h"
#include "card/pcsc_errors.h"
#include "card/texts.h"

namespace {

// Contactless words come first: "contactless" and "contact less" hold
// "contact", and "picc" holds "icc".
constexpr std::array<const char*, 6> kContactlessWords = {"contactless", "nfc",      "picc",
                                                          "proximity",   "wireless", "contact less"};
constexpr std::array<const char*, 7> kContactWords = {"contact",    "icc",  "sam", "smartcard",
                                                      "smart card", "chip", "emv"};

template <size_t N>
bool ContainsAny(const std::string& text, const std::array<const char*, N>& words) {
  for (const char* word : words) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

int FirstOfKind(const std::vector<std::string>& names, ReaderKind kind) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (ClassifyReader(names[i]) == kind) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

ReaderKind ClassifyReader(const std::string& readerName) {
  const std::string lower = ToLowerAscii(readerName);
  // The first list that matches decides: "X NFC Smartcard" is Contactless through "nfc", although
  // "smartcard" is in the other list.
  if (ContainsAny(lower, kContactlessWords)) return ReaderKind::Contactless;
  if (ContainsAny(lower, kContactWords)) return ReaderKind::Contact;
  return ReaderKind::Unknown;
}

int PickDefaultReader(const std::vector<std::string>& readerNames) {
  if (readerNames.empty()) return -1;
  // The order of this list is the preference. It holds the three values ClassifyReader can return,
  // so a non-empty list finds its reader inside the loop.
  for (ReaderKind kind : {ReaderKind::Contact, ReaderKind::Unknown, ReaderKind::Contactless}) {
    const int index = FirstOfKind(readerNames, kind);
    if (index >= 0) return index;
  }
  return -1;
}

std::vector<std::string> EnumerateReaders(std::string& message) {
  message.clear();
  SCARDCONTEXT context = 0;
  const int32_t code = PcscEstablishContext(SCARD_SCOPE_SYSTEM, context);
  if (code != kScardSuccess) {
    message = PcscErrorText(code);
    return {};
  }
  std::vector<std::string> names;
  // The result code is not kept: a failed listing leaves `names` empty and so ends in the
  // kNoReaders message.
  PcscListReaderNames(context, names);
  PcscReleaseContext(context);
  if (names.empty()) message = card_text::kNoReaders;
  return names;
}

void CardConnection::Close() {
  // The card goes first because its handle belongs to the context. Zeroing the fields afterwards
  // lets Close run again, as the destructor does, without a second disconnect or release.
  if (card != 0) PcscDisconnect(card);
  if (context != 0) PcscReleaseContext(context);
  card = 0;
  context = 0;
  protocol = 0;
}

std::string OpenCardConnection(CardConnection& connection, const std::string& readerName) {
  connection.Close();
  int32_t code = PcscEstablishContext(SCARD_SCOPE_SYSTEM, connection.context);
  if (code != kScardSuccess) {
    connection.context = 0;
    return PcscErrorText(code);
  }
  // Tested after the context is established, so a service failure is reported before a missing
  // reader choice.
  if (readerName.empty()) {
    connection.Close();
    return card_text::kChooseReader;
  }
  code = PcscConnect(connection.context, readerName, connection.card, connection.protocol);
  if (code != kScardSuccess) {
    // `code` still holds the connect result, so closing does not affect the message chosen below.
    connection.Close();
    return CardErrorText(code);
  }
  return {};
}
