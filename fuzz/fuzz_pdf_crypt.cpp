// SPDX-License-Identifier: GPL-3.0-or-later
// The standard security handler over arbitrary input. Mode byte bit 0 clear:
// an /Encrypt dictionary, a NUL, a trailer, a NUL, a password, opened.
// Set: methods and a key from the next bytes, then object text that is
// decrypted, encrypted as an update body and scanned; offsets asked to be
// kept stay within the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/sign/encryption.h"
#include "pdf/sign/pdf_lexer.h"

namespace {

constexpr size_t kKeyBytes = 32;
constexpr CryptMethod kMethods[] = {CryptMethod::None, CryptMethod::Rc4, CryptMethod::Aes128,
                                    CryptMethod::Aes256};

void OpenEncrypt(std::string_view input) {
  const size_t first = input.find('\0');
  const size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
  if (second == std::string_view::npos) return;
  std::shared_ptr<const DocumentCrypt> crypt;
  // The password is bounded as the dialog and the command line bound it.
  const std::string_view password = input.substr(second + 1, 128);
  OpenDocumentCrypt(input.substr(0, first), input.substr(first + 1, second - first - 1), password, crypt);
}

void ChangeText(uint8_t mode, std::string_view input) {
  if (input.size() < kKeyBytes) return;
  DocumentCrypt crypt;
  crypt.strings = kMethods[(mode >> 1) & 3];
  crypt.streams = kMethods[(mode >> 3) & 3];
  const size_t keyLength = crypt.strings == CryptMethod::Aes256 || crypt.streams == CryptMethod::Aes256
                               ? kKeyBytes
                               : 5 + (mode >> 5) * 2;
  crypt.fileKey = std::string(input.substr(0, keyLength));
  const std::string_view text = input.substr(kKeyBytes);
  const std::string plain = DecryptObjectText(crypt, 12, 0, text);
  // The end of the value is never inside a string: it must map into the body.
  const size_t valueEnd = SkipValue(text, 0);
  std::vector<size_t> positions = {0, valueEnd};
  const std::string body = EncryptObjectBody(crypt, 12, 0, text, &positions);
  if (positions[0] != 0 || positions[1] > body.size()) std::abort();
  const ValueFacts facts = ScanValueFacts(plain);
  for (int64_t number : facts.references)
    if (number < 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0)
    OpenEncrypt(input);
  else
    ChangeText(data[0], input);
  return 0;
}
