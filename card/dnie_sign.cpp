// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/dnie_sign.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/decimal.h"
#include "base/wipe.h"
#include "card/apdu.h"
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

enum class SignInput { DigestInfo, BareDigest };

struct SigningProfile {
  size_t pinBlockLength;  // 0: the PIN unpadded
  uint8_t pinReference;   // VERIFY P2
  std::vector<uint8_t> keyReferences;
  std::vector<SignInput> inputs;
};

const SigningProfile& ProfileOf(DnieGeneration generation) {
  static const SigningProfile gen1{8, 0x04, {0x02}, {SignInput::DigestInfo, SignInput::BareDigest}};
  static const SigningProfile gen2{0, 0x81, {0x81, 0x82}, {SignInput::DigestInfo, SignInput::BareDigest}};
  static const SigningProfile gen3{
      12, 0x03, {0x82, 0x81, 0x83}, {SignInput::BareDigest, SignInput::DigestInfo}};
  if (generation == DnieGeneration::Dnie1) return gen1;
  if (generation == DnieGeneration::Dnie2) return gen2;
  return gen3;
}

// MSE SET control reference template: tag 80 algorithm, tag 83/84 key.
Bytes MseTemplate(DnieGeneration generation, uint8_t key) {
  if (generation == DnieGeneration::Dnie1) return {0x80, 0x01, 0x11, 0x83, 0x01, key};
  if (generation == DnieGeneration::Dnie2) return {0x80, 0x01, 0x8A, 0x84, 0x01, key};
  return {0x84, 0x01, key, 0x80, 0x01, 0x42};
}

std::string SignatureSummary(const Bytes& signature) {
  const size_t shown = signature.size() < kSummaryPrefix ? signature.size() : kSummaryPrefix;
  return Decimal(signature.size()) + " byte(s), " + HexEncode(signature.data(), shown);
}

bool NeedsPinAgain(int32_t sw) { return sw == kSwSecurityNotSatisfied || sw == kSwConditionsNotSatisfied; }

bool RejectsReference(int32_t sw) {
  return sw == kSwWrongData || sw == kSwWrongP1P2 || sw == kSwReferenceNotFound;
}

// State of the search for a key reference and input that verify.
struct SignSearch {
  bool isRsa = false;
  Bytes modulus;
  Bytes exponent;
  std::vector<Bytes> inputs;  // in the generation's order
  std::string lastStatus;
  Bytes unverified;  // first signature of a non-RSA certificate
  Bytes signature;
  bool verified = false;
  bool stopped = false;  // the PIN was refused again: no signature
  std::string stopMessage;
};

bool MseSet(CardChannel& channel, DnieGeneration generation, uint8_t key, SignSearch& search) {
  SendMseSet(channel, MseTemplate(generation, key));
  if (channel.lastSw == kSwOk) return true;
  search.lastStatus = StatusWordText(channel.lastSw);
  return false;
}

// One PSO with one input, re-verifying the PIN once when the card asks.
// True when the search is over (signature found or stopped).
bool TryInput(CardChannel& channel, DnieGeneration generation, uint8_t key, const Bytes& input,
              const std::string& pin, const Bytes& data, SignSearch& search) {
  Bytes candidate = SendPsoSignature(channel, input);
  search.lastStatus = StatusWordText(channel.lastSw);
  if (NeedsPinAgain(channel.lastSw)) {
    if (VerifyPin(channel, pin, generation) != kSwOk) {
      search.stopped = true;
      search.stopMessage = VerifyResultText(channel.lastSw);
      return true;
    }
    SendMseSet(channel, MseTemplate(generation, key));
    candidate = SendPsoSignature(channel, input);
    search.lastStatus = StatusWordText(channel.lastSw);
  }
  if (channel.lastSw != kSwOk || candidate.empty()) return false;
  if (search.isRsa) {
    if (RsaVerifySha256(search.modulus, search.exponent, candidate, data)) {
      search.signature = std::move(candidate);
      search.verified = true;
      return true;
    }
  } else if (search.unverified.empty()) {
    search.unverified = std::move(candidate);
  }
  return false;
}

// True when the search is over.
bool TryKey(CardChannel& channel, DnieGeneration generation, uint8_t key, const std::string& pin,
            const Bytes& data, SignSearch& search) {
  if (!MseSet(channel, generation, key, search)) return false;
  for (size_t i = 0; i < search.inputs.size(); ++i) {
    if (i > 0 && !MseSet(channel, generation, key, search)) continue;
    if (TryInput(channel, generation, key, search.inputs[i], pin, data, search)) return true;
  }
  if (!search.isRsa && !search.unverified.empty()) {
    search.signature = std::move(search.unverified);
    return true;
  }
  return false;
}

SignSearch PrepareSearch(const CertInfo& certificate, const Bytes& data, DnieGeneration generation) {
  SignSearch search;
  search.isRsa = ExtractRsaPublicKey(certificate.der, search.modulus, search.exponent);
  const Bytes digest = Sha256(data);
  Bytes digestInfo = HexDecode(kSha256DigestInfoHeader);
  digestInfo.insert(digestInfo.end(), digest.begin(), digest.end());
  for (SignInput input : ProfileOf(generation).inputs) {
    search.inputs.push_back(input == SignInput::DigestInfo ? digestInfo : digest);
  }
  return search;
}

Bytes SignAfterPin(CardChannel& channel, DnieGeneration generation, const CertInfo& certificate,
                   const Bytes& data, const std::string& pin, std::string& cardMessage) {
  SignSearch search = PrepareSearch(certificate, data, generation);
  for (uint8_t key : ProfileOf(generation).keyReferences) {
    if (TryKey(channel, generation, key, pin, data, search)) break;
  }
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
  if (pin.empty()) return card_text::kPinNeeded;
  return cardMessage.empty() ? std::string(card_text::kSignFailed) : cardMessage;
}

}  // namespace

int32_t VerifyPin(CardChannel& channel, const std::string& pin, DnieGeneration generation) {
  if (pin.size() < kMinPinLength || pin.size() > kMaxPinLength) return kSwWrongLength;
  const SigningProfile& profile = ProfileOf(generation);
  // One allocation of the final size, so no freed buffer keeps the PIN.
  Bytes block;
  block.reserve(std::max(pin.size(), profile.pinBlockLength));
  block.assign(pin.begin(), pin.end());
  if (block.size() < profile.pinBlockLength) block.resize(profile.pinBlockLength, kPinPadding);
  SendVerify(channel, profile.pinReference, block);
  if (RejectsReference(channel.lastSw) && profile.pinReference != kFallbackPinReference) {
    SendVerify(channel, kFallbackPinReference, block);
  }
  Wipe(block);
  return channel.lastSw;
}

bool SelectSigningApplication(CardChannel& channel, DnieGeneration generation) {
  switch (generation) {
    case DnieGeneration::Dnie1:
      SelectWithP1(channel, kSelectByFileId, FileIdMaster(), {0x00, 0x04});
      return SelectWithP1(channel, kSelectByFileId, FileIdGen1CertDir(), {0x00, 0x04});
    case DnieGeneration::Dnie2: return SelectByName(channel, DnieAid2(), {0x04, 0x00, 0x0C});
    case DnieGeneration::Dnie3:
      SelectByName(channel, DnieAid3(), {0x0C, 0x00});
      return SelectByName(channel, DnieAid2(), {0x04, 0x00, 0x0C});
    default: return false;
  }
}

Bytes SignOnCard(CardChannel& channel, ReaderKind kind, const Bytes& atr, const CertInfo& certificate,
                 const Bytes& data, const std::string& pin, std::string& cardMessage) {
  const DnieGeneration generation = kind == ReaderKind::Contactless ? IdentifyContactlessCard(channel, atr)
                                                                    : IdentifyContactCard(channel, atr);
  if (generation == DnieGeneration::Unidentified) {
    NoteCardProblem(channel.lastSw);
    cardMessage = std::string(card_text::kNotDnie) + " " + TakeCardProblem(channel.lastSw);
    return {};
  }
  if (!SelectSigningApplication(channel, generation)) {
    cardMessage = card_text::SigningKeyFolderFailed(Sw4(channel.lastSw));
    return {};
  }
  const int32_t sw = VerifyPin(channel, pin, generation);
  if (sw != kSwOk) {
    cardMessage = VerifyResultText(sw);
    return {};
  }
  return SignAfterPin(channel, generation, certificate, data, pin, cardMessage);
}

Bytes SignWithDnie(const std::string& readerName, const CertInfo& certificate, const Bytes& data,
                   const std::string& pin, std::string& message) {
  message.clear();
  if (data.empty()) {
    message = card_text::kNoData;
    return {};
  }
  std::string cardMessage;
  if (!pin.empty()) {
    if (readerName.empty()) {
      cardMessage = card_text::kChooseReader;
    } else {
      CardConnection connection;
      cardMessage = OpenCardConnection(connection, readerName);
      if (cardMessage.empty()) {
        std::string atrHex;
        DWORD protocol = 0;
        PcscStatus(connection.card, atrHex, protocol);
        PcscCardTransport transport(connection);
        CardChannel channel(transport);
        Bytes signature = SignOnCard(channel, ClassifyReader(readerName), HexDecode(atrHex), certificate,
                                     data, pin, cardMessage);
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
