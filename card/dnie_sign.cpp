// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/dnie_sign.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/decimal.h"
#include "base/wipe.h"
#include "card/apdu.h"
#include "card/pcsc_transport.h"
#include "card/texts.h"
#include "crypto/hex.h"
#include "crypto/rsa.h"
#include "crypto/sha256.h"

namespace {

// DER DigestInfo header for SHA-256 (RFC 8017 section 9.2, note 1).
constexpr const char* kSha256DigestInfoHeader = "3031300D060960864801650304020105000420";
constexpr uint8_t kPinPadding = 0xFF;
constexpr uint8_t kFallbackPinReference = 0x81;
// Signature bytes shown in the success text.
constexpr size_t kSummaryPrefix = 8;

// MSE SET control reference template of the row, around the key reference.
Bytes MseTemplate(const DnieProfile& profile, uint8_t key) {
  Bytes crt = profile.msePrefix;
  crt.push_back(key);
  crt.insert(crt.end(), profile.mseSuffix.begin(), profile.mseSuffix.end());
  return crt;
}

// A 256-byte signature gives "256 byte(s), " and its first 8 bytes as 16 hexadecimal digits; one
// shorter than 8 bytes is shown whole.
std::string SignatureSummary(const Bytes& signature) {
  const size_t shown = signature.size() < kSummaryPrefix ? signature.size() : kSummaryPrefix;
  return Decimal(signature.size()) + " byte(s), " + HexEncode(signature.data(), shown);
}

// After one of these TryInput verifies the PIN again; another refusal only moves the search on to
// the next input or key.
bool NeedsPinAgain(int32_t sw) { return sw == kSwSecurityNotSatisfied || sw == kSwConditionsNotSatisfied; }

// These answers blame the parameters of the command and not the PIN, so a second VERIFY under the
// other reference makes sense. The answer to a wrong PIN (63Cx) must stay out of this list, or one
// mistyped PIN would be sent twice.
bool RejectsReference(int32_t sw) {
  return sw == kSwWrongData || sw == kSwWrongP1P2 || sw == kSwReferenceNotFound;
}

// One VERIFY with the row's PIN block (two when the card rejects the
// reference); a PIN outside the rule gives 6700 and sends nothing.
int32_t VerifyPinWith(CardChannel& channel, const std::string& pin, const DnieProfile& profile) {
  // channel.lastSw still holds the status of an earlier command here, so callers must judge the
  // outcome by the return value.
  if (!PinRuleProblem(pin, profile.pin).empty()) return kSwWrongLength;
  // One allocation of the final size, so no freed buffer keeps the PIN.
  Bytes block;
  block.reserve(std::max(pin.size(), profile.pinBlockLength));
  block.assign(pin.begin(), pin.end());
  // A PIN of 4 characters with a block length of 8 becomes the 4 characters and four FF bytes;
  // with a block length of 0 it stays at 4 bytes.
  if (block.size() < profile.pinBlockLength) block.resize(profile.pinBlockLength, kPinPadding);
  SendVerify(channel, profile.pinReference, block);
  if (RejectsReference(channel.lastSw) && profile.pinReference != kFallbackPinReference) {
    SendVerify(channel, kFallbackPinReference, block);
  }
  // The second VERIFY still needs the block, so it can be wiped only after both.
  Wipe(block);
  return channel.lastSw;
}

// Every step runs; the last one must succeed.
bool SelectSigningPath(CardChannel& channel, const DnieProfile& profile) {
  // Each step overwrites the result, so an earlier refused SELECT is forgiven when the last one
  // succeeds. A row without steps counts as a failure.
  bool selected = false;
  for (const SelectStep& step : profile.signingPath) selected = RunSelectStep(channel, step);
  return selected;
}

// State of the search for a key reference and input that verify.
struct SignSearch {
  // Whether the certificate yielded an RSA key; it decides if a signature can be checked here at
  // all.
  bool isRsa = false;
  Bytes modulus;
  Bytes exponent;
  std::vector<Bytes> inputs;  // in the generation's order
  // Text of the latest MSE SET or PSO answer, quoted to the user when the search ends without a
  // signature.
  std::string lastStatus;
  Bytes unverified;  // first signature of a non-RSA certificate
  Bytes signature;
  bool verified = false;
  bool stopped = false;  // the PIN was refused again: no signature
  std::string stopMessage;
};

// On a refusal the caller sends no PSO for that input; the card's reason stays in lastStatus for
// the final message.
bool MseSet(CardChannel& channel, const DnieProfile& profile, uint8_t key, SignSearch& search) {
  SendMseSet(channel, MseTemplate(profile, key));
  if (channel.lastSw == kSwOk) return true;
  search.lastStatus = StatusWordText(channel.lastSw);
  return false;
}

// One PSO with one input, re-verifying the PIN once when the card asks.
// True when the search is over (signature found or stopped).
bool TryInput(CardChannel& channel, const DnieProfile& profile, uint8_t key, const Bytes& input,
              const std::string& pin, const Bytes& data, SignSearch& search) {
  Bytes candidate = SendPsoSignature(channel, input);
  search.lastStatus = StatusWordText(channel.lastSw);
  if (NeedsPinAgain(channel.lastSw)) {
    // The PIN is sent again at most once per input, and a refusal ends the whole search: trying
    // further keys with the same PIN would use up more of the card's tries.
    if (VerifyPinWith(channel, pin, profile) != kSwOk) {
      search.stopped = true;
      search.stopMessage = VerifyResultText(channel.lastSw);
      return true;
    }
    // The key is set again so that the second PSO does not depend on what the VERIFY left of the
    // card's security environment.
    SendMseSet(channel, MseTemplate(profile, key));
    candidate = SendPsoSignature(channel, input);
    search.lastStatus = StatusWordText(channel.lastSw);
  }
  // An answer of 9000 without data is no signature either, so the search goes on.
  if (channel.lastSw != kSwOk || candidate.empty()) return false;
  // The check uses the key of the chosen certificate. A key reference that belongs to another
  // certificate may well sign with 9000, but its signature fails here and the next input or key is
  // tried.
  if (search.isRsa) {
    if (RsaVerifySha256(search.modulus, search.exponent, candidate, data)) {
      search.signature = std::move(candidate);
      search.verified = true;
      return true;
    }
  } else if (search.unverified.empty()) {
    // Without an RSA key nothing can be compared, so the first signature is kept and later inputs
    // do not replace it.
    search.unverified = std::move(candidate);
  }
  return false;
}

// True when the search is over.
bool TryKey(CardChannel& channel, const DnieProfile& profile, uint8_t key, const std::string& pin,
            const Bytes& data, SignSearch& search) {
  if (!MseSet(channel, profile, key, search)) return false;
  for (size_t i = 0; i < search.inputs.size(); ++i) {
    // The first input uses the MSE SET sent above and each later one gets its own. With two inputs
    // and no success the card sees MSE, PSO, MSE, PSO.
    if (i > 0 && !MseSet(channel, profile, key, search)) continue;
    if (TryInput(channel, profile, key, search.inputs[i], pin, data, search)) return true;
  }
  // Reached when the inputs of this key are used up. The kept signature ends the search, so no
  // later key is tried, and `verified` stays false, which selects the unchecked wording of the
  // success text.
  if (!search.isRsa && !search.unverified.empty()) {
    search.signature = std::move(search.unverified);
    return true;
  }
  return false;
}

SignSearch PrepareSearch(const CertInfo& certificate, const Bytes& data, const DnieProfile& profile) {
  SignSearch search;
  search.isRsa = ExtractRsaPublicKey(certificate.der, search.modulus, search.exponent);
  const Bytes digest = Sha256(data);
  Bytes digestInfo = HexDecode(kSha256DigestInfoHeader);
  // The 19 header bytes and the 32 bytes of the digest make an input of 51 bytes; the bare form is
  // the 32 bytes alone.
  digestInfo.insert(digestInfo.end(), digest.begin(), digest.end());
  for (SignInput input : profile.inputs) {
    search.inputs.push_back(input == SignInput::DigestInfo ? digestInfo : digest);
  }
  return search;
}

Bytes SignAfterPin(CardChannel& channel, const DnieProfile& profile, const CertInfo& certificate,
                   const Bytes& data, const std::string& pin, std::string& cardMessage) {
  SignSearch search = PrepareSearch(certificate, data, profile);
  for (uint8_t key : profile.keyReferences) {
    if (TryKey(channel, profile, key, pin, data, search)) break;
  }
  // Tested before the empty signature: a stopped search has no signature either, and the refusal
  // of the PIN would be hidden behind the general message.
  if (search.stopped) {
    cardMessage = search.stopMessage;
    return {};
  }
  if (search.signature.empty()) {
    cardMessage = card_text::NoVerifiableSignature(search.lastStatus);
    return {};
  }
  const std::string summary = SignatureSummary(search.signature);
  cardMessage =
      search.verified ? card_text::SignedByApdu(summary) : card_text::SignedByApduUnchecked(summary);
  return search.signature;
}

// The final message when the card did not sign.
std::string FailureMessage(const std::string& pin, const std::string& cardMessage) {
  // With an empty PIN SignWithDnie opens no connection, so there is no card message to show and
  // the request for a PIN takes its place.
  if (pin.empty()) return card_text::kPinNeeded;
  return cardMessage.empty() ? std::string(card_text::kSignFailed) : cardMessage;
}

}  // namespace

int32_t VerifyPin(CardChannel& channel, const std::string& pin, DnieGeneration generation) {
  const DnieProfile* profile = FindDnieProfile(generation);
  if (profile == nullptr) return kNoStatusWord;
  return VerifyPinWith(channel, pin, *profile);
}

bool SelectSigningApplication(CardChannel& channel, DnieGeneration generation) {
  const DnieProfile* profile = FindDnieProfile(generation);
  return profile != nullptr && SelectSigningPath(channel, *profile);
}

Bytes SignOnCard(CardChannel& channel, ReaderKind kind, const Bytes& atr, const CertInfo& certificate,
                 const Bytes& data, const std::string& pin, std::string& cardMessage) {
  // A PIN outside the rule never reaches the card, not even its identification.
  if (const std::string problem = PinRuleProblem(pin); !problem.empty()) {
    cardMessage = problem;
    return {};
  }
  // An unidentified card has no row, so the lookup gives null and one test covers both cases.
  const DnieProfile* found = FindDnieProfile(IdentifyDnie(channel, kind, atr));
  if (found == nullptr) {
    NoteCardProblem(channel.lastSw);
    cardMessage = std::string(card_text::kNotDnie) + " " + TakeCardProblem(channel.lastSw);
    return {};
  }
  const DnieProfile& profile = *found;
  // The path comes before the VERIFY, so a card whose application cannot be selected costs the
  // user no try of the PIN.
  if (!SelectSigningPath(channel, profile)) {
    cardMessage = card_text::SigningKeyFolderFailed(Sw4(channel.lastSw));
    return {};
  }
  const int32_t sw = VerifyPinWith(channel, pin, profile);
  if (sw != kSwOk) {
    cardMessage = VerifyResultText(sw);
    return {};
  }
  return SignAfterPin(channel, profile, certificate, data, pin, cardMessage);
}

Bytes SignWithDnie(const std::string& readerName, const CertInfo& certificate, const Bytes& data,
                   const std::string& pin, std::string& message) {
  message.clear();
  if (data.empty()) {
    message = card_text::kNoData;
    return {};
  }
  std::string cardMessage;
  // An empty PIN skips the whole block and ends in FailureMessage; the checks inside go from the
  // PIN to the reader name to the connection, so the reader is opened only when the rest is in
  // order.
  if (!pin.empty()) {
    cardMessage = PinRuleProblem(pin);
    if (!cardMessage.empty()) {
      // Refused before any connection: the card is never asked.
    } else if (readerName.empty()) {
      cardMessage = card_text::kChooseReader;
    } else {
      CardConnection connection;
      cardMessage = OpenCardConnection(connection, readerName);
      // An empty text means that the connection is open; otherwise it already holds the reason for
      // the user.
      if (cardMessage.empty()) {
        std::string atrHex;
        DWORD protocol = 0;
        // When the status call fails atrHex stays empty, and identification then rests on the
        // probes alone.
        PcscStatus(connection.card, atrHex, protocol);
        PcscCardTransport transport(connection);
        CardChannel channel(transport);
        Bytes signature = SignOnCard(channel, ClassifyReader(readerName), HexDecode(atrHex), certificate,
                                     data, pin, cardMessage);
        // The transport keeps its own copy of the card handle, so nothing may be sent through the
        // channel after this.
        connection.Close();
        if (!signature.empty()) {
          message = cardMessage;
          return signature;
        }
      }
    }
  }
  message = FailureMessage(pin, cardMessage);
  return {};
}
