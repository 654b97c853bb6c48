// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/encryption.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <array>
#include <cstdint>
#include <string>

#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/pdf_strings.h"

namespace {

// ISO 32000-1 7.6.3.3, Algorithm 2 step a: the padding of passwords.
constexpr uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                  0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                  0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr int kMd5Rounds = 50;  // Algorithm 2 step h (revision 3 and later)
constexpr int kRc4Rounds = 19;  // Algorithm 5 step e
constexpr size_t kSaltAt = 32;  // revisions 5 and 6: hash, validation salt, key salt
constexpr size_t kSaltLength = 8;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a string value, literal or hexadecimal (ISO 32000-1 7.3.4).
bool StringBytes(std::string_view value, std::string& out) {
  out.clear();
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
    out = PdfDecodeLiteral(value.substr(1, value.size() - 2));
    return true;
  }
  if (value.size() < 2 || value.front() != '<' || value.back() != '>') return false;
  int high = -1;
  for (char c : value.substr(1, value.size() - 2)) {
    if (IsPdfSpace(static_cast<uint8_t>(c))) continue;
    const int digit = HexValue(c);
    if (digit < 0) return false;
    if (high < 0) {
      high = digit;
    } else {
      out += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high * 16);  // a final odd digit is followed by 0
  return true;
}

const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Md5(const std::string& data) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, data.size(), Data(data));
  std::string digest(MD5_DIGEST_SIZE, '\0');
  md5_digest(&context, digest.size(), reinterpret_cast<uint8_t*>(digest.data()));
  return digest;
}

std::string Rc4(const std::string& key, const std::string& data) {
  arcfour_ctx context;
  arcfour_set_key(&context, key.size(), Data(key));
  std::string out(data.size(), '\0');
  arcfour_crypt(&context, data.size(), reinterpret_cast<uint8_t*>(out.data()), Data(data));
  return out;
}

// Revisions 2 to 4 with the empty user password.
bool EmptyPasswordOpensRc4(std::string_view encrypt, int64_t revision, const std::string& o,
                           const std::string& u, const std::string& id) {
  int64_t permissions = 0, bits = 40;
  if (!DictInteger(encrypt, "P", permissions) || o.size() < 32 || u.size() < 32) return false;
  if (revision >= 3 && DictInteger(encrypt, "Length", bits) && (bits < 40 || bits > 128 || bits % 8 != 0))
    return false;
  const size_t keyLength = revision == 2 ? 5 : static_cast<size_t>(bits / 8);
  std::string input(reinterpret_cast<const char*>(kPadding), sizeof kPadding);
  input += o.substr(0, 32);
  const uint32_t p = static_cast<uint32_t>(permissions);
  for (int shift = 0; shift < 32; shift += 8) input += static_cast<char>((p >> shift) & 0xFF);
  input += id;
  if (revision >= 4 && DictValue(encrypt, "EncryptMetadata") == "false") input += std::string(4, '\xFF');
  std::string hash = Md5(input);
  if (revision >= 3)
    for (int i = 0; i < kMd5Rounds; ++i) hash = Md5(hash.substr(0, keyLength));
  const std::string key = hash.substr(0, keyLength);
  const std::string pad(reinterpret_cast<const char*>(kPadding), sizeof kPadding);
  if (revision == 2) return Rc4(key, pad) == u.substr(0, 32);
  std::string x = Rc4(key, Md5(pad + id));
  for (int i = 1; i <= kRc4Rounds; ++i) {
    std::string round = key;
    for (char& c : round) c = static_cast<char>(c ^ i);
    x = Rc4(round, x);
  }
  return x == u.substr(0, 16);
}

std::string Sha(int bits, const std::string& data) {
  std::string digest;
  if (bits == 256) {
    sha256_ctx c;
    sha256_init(&c);
    sha256_update(&c, data.size(), Data(data));
    digest.resize(SHA256_DIGEST_SIZE);
    sha256_digest(&c, digest.size(), reinterpret_cast<uint8_t*>(digest.data()));
  } else if (bits == 384) {
    sha384_ctx c;
    sha384_init(&c);
    sha384_update(&c, data.size(), Data(data));
    digest.resize(SHA384_DIGEST_SIZE);
    sha384_digest(&c, digest.size(), reinterpret_cast<uint8_t*>(digest.data()));
  } else {
    sha512_ctx c;
    sha512_init(&c);
    sha512_update(&c, data.size(), Data(data));
    digest.resize(SHA512_DIGEST_SIZE);
    sha512_digest(&c, digest.size(), reinterpret_cast<uint8_t*>(digest.data()));
  }
  return digest;
}

// ISO 32000-2 Algorithm 2.B for the empty password and no user key.
std::string Hash2B(const std::string& salt) {
  std::string k = Sha(256, salt);
  for (int round = 0;; ++round) {
    std::string k1;
    for (int i = 0; i < 64; ++i) k1 += k;
    aes128_ctx aes;
    aes128_set_encrypt_key(&aes, Data(k));
    std::array<uint8_t, 16> iv{};
    std::copy(k.begin() + 16, k.begin() + 32, iv.begin());
    std::string e(k1.size(), '\0');
    cbc_encrypt(&aes, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, iv.data(), k1.size(),
                reinterpret_cast<uint8_t*>(e.data()), Data(k1));
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += static_cast<uint8_t>(e[i]);
    k = Sha(256 + 128 * static_cast<int>(sum % 3), e);
    if (round >= 63 && static_cast<uint8_t>(e.back()) <= round - 31) break;
  }
  return k.substr(0, 32);
}

}  // namespace

Protection ClassifyProtection(std::string_view encrypt, std::string_view trailer) {
  int64_t revision = 0;
  std::string o, u;
  if (DictValue(encrypt, "Filter") != "/Standard" || !DictInteger(encrypt, "R", revision) ||
      !StringBytes(DictValue(encrypt, "O"), o) || !StringBytes(DictValue(encrypt, "U"), u))
    return Protection::Password;
  if (revision >= 2 && revision <= 4) {
    std::string_view ids = DictValue(trailer, "ID");
    std::string id;
    if (ids.size() >= 2 && ids.front() == '[') {
      const size_t first = SkipSpace(ids, 1);
      StringBytes(ids.substr(first, SkipValue(ids, first) - first), id);
    }
    return EmptyPasswordOpensRc4(encrypt, revision, o, u, id) ? Protection::OwnerOnly : Protection::Password;
  }
  if ((revision == 5 || revision == 6) && u.size() >= kSaltAt + kSaltLength) {
    const std::string salt = u.substr(kSaltAt, kSaltLength);
    const std::string hash = revision == 5 ? Sha(256, salt) : Hash2B(salt);
    return hash == u.substr(0, 32) ? Protection::OwnerOnly : Protection::Password;
  }
  return Protection::Password;
}
