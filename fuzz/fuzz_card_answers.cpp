// SPDX-License-Identifier: GPL-3.0-or-later
// Card answers from outside: whatever a card replies, reading certificates
// and signing stay within the exchange budget and never read past an answer.
#include <cstddef>
#include <cstdint>

#include "card/dnie_certificates.h"
#include "card/dnie_sign.h"

namespace {

// Each answer is one length byte and that many bytes of the input; the
// input running out makes the card mute (a transport failure).
class FuzzedCard : public CardTransport {
 public:
  FuzzedCard(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Connected() const override { return true; }
  int32_t Transmit(const Bytes&, Bytes& response) override {
    if (pos_ >= size_) return static_cast<int32_t>(0x80100016U);
    const size_t length = data_[pos_++];
    const size_t take = length < size_ - pos_ ? length : size_ - pos_;
    response.assign(data_ + pos_, data_ + pos_ + take);
    pos_ += take;
    return 0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ReaderKind kind = static_cast<ReaderKind>(data[0] % 3);
  const Bytes atr = data[0] & 0x80 ? FindDnieProfile(DnieGeneration::Dnie2)->contactAtr
                                   : FindDnieProfile(DnieGeneration::Dnie2)->contactlessAtr;
  {
    FuzzedCard card(data + 1, size - 1);
    CardChannel channel(card);
    std::vector<CardCertEntry> entries;
    CardReadStatus status;
    std::string message;
    ReadDnieCertificatesOn(channel, kind, atr, entries, status, message);
    if (channel.exchanges > kExchangeBudget) __builtin_trap();
  }
  {
    FuzzedCard card(data + 1, size - 1);
    CardChannel channel(card);
    std::string message;
    const Bytes signature = SignOnCard(channel, kind, atr, CertInfo{}, Bytes{1, 2, 3}, "1234", message);
    if (channel.exchanges > kExchangeBudget || (signature.empty() && message.empty())) __builtin_trap();
  }
  ClearCardProblem();
  return 0;
}
