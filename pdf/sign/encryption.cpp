// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/encryption.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/pdf_strings.h"

namespace {

// ISO 32000-1 7.6.3.3, Algorithm 2 step a: the padding of passwords.
constexpr uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                  0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                  0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
// These come on top of the first hash, so a file key takes 51 MD5 calls.
constexpr int kMd5Rounds = 50;  // Algorithm 2 step h (revision 3 and later)
// With the first pass under the plain key this makes 20 passes, the key XORed with 0 to 19.
constexpr int kRc4Rounds = 19;  // Algorithm 5 step e
// Revisions 5 and 6: U and O hold a hash, a validation salt and a key salt.
constexpr size_t kHashLength = 32;
// 32 + 8 + 8 = 48: the hash is at 0, the validation salt at 32 and the key salt at 40.
constexpr size_t kSaltLength = 8;
constexpr size_t kUserData = 48;          // all of U, what owner hashes add
constexpr size_t kMaxUtf8Password = 127;  // ISO 32000-2 7.6.4.3.3
constexpr size_t kAesBlock = 16;
constexpr const char* kAesSalt = "sAlT";   // Algorithm 1 step b for AES
constexpr int32_t kModifyBit = 1 << 3;     // bit 4
constexpr int32_t kFillFormsBit = 1 << 8;  // bit 9

const uint8_t* Data(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint8_t* Data(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

std::string Padding() { return std::string(reinterpret_cast<const char*>(kPadding), sizeof kPadding); }

// Gives the 16 raw bytes, not hexadecimal text, since they are hashed again or used as a key.
std::string Md5(std::string_view data) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, data.size(), Data(data));
  std::string digest(MD5_DIGEST_SIZE, '\0');
  md5_digest(&context, digest.size(), Data(digest));
  return digest;
}

// Any value of `bits` other than 256 and 384 means SHA-512.
std::string Sha(int bits, std::string_view data) {
  std::string digest;
  if (bits == 256) {
    sha256_ctx c;
    sha256_init(&c);
    sha256_update(&c, data.size(), Data(data));
    digest.resize(SHA256_DIGEST_SIZE);
    sha256_digest(&c, digest.size(), Data(digest));
  } else if (bits == 384) {
    sha384_ctx c;
    sha384_init(&c);
    sha384_update(&c, data.size(), Data(data));
    digest.resize(SHA384_DIGEST_SIZE);
    sha384_digest(&c, digest.size(), Data(digest));
  } else {
    sha512_ctx c;
    sha512_init(&c);
    sha512_update(&c, data.size(), Data(data));
    digest.resize(SHA512_DIGEST_SIZE);
    sha512_digest(&c, digest.size(), Data(digest));
  }
  return digest;
}

// RC4 XORs the data with a key stream, so this one function both encrypts and decrypts, and the
// length stays the same.
std::string Rc4(std::string_view key, std::string_view data) {
  arcfour_ctx context;
  arcfour_set_key(&context, key.size(), Data(key));
  std::string out(data.size(), '\0');
  arcfour_crypt(&context, data.size(), Data(out), Data(data));
  return out;
}

// AES-CBC without padding over whole blocks; a key of 16 or 32 bytes.
std::string AesCbc(std::string_view key, std::string_view iv, std::string_view data, bool encrypt) {
  std::string out(data.size(), '\0');
  // Nettle overwrites the vector with the last cipher block as it runs, so it gets a copy. `iv`
  // must hold at least 16 bytes and `data` a multiple of 16.
  std::array<uint8_t, kAesBlock> chain{};
  std::copy(iv.begin(), iv.begin() + static_cast<std::ptrdiff_t>(kAesBlock), chain.begin());
  if (key.size() == AES128_KEY_SIZE) {
    aes128_ctx c;
    if (encrypt) {
      aes128_set_encrypt_key(&c, Data(key));
      cbc_encrypt(&c, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), kAesBlock, chain.data(),
                  data.size(), Data(out), Data(data));
    } else {
      aes128_set_decrypt_key(&c, Data(key));
      cbc_decrypt(&c, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), kAesBlock, chain.data(),
                  data.size(), Data(out), Data(data));
    }
  } else {
    aes256_ctx c;
    if (encrypt) {
      aes256_set_encrypt_key(&c, Data(key));
      cbc_encrypt(&c, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), kAesBlock, chain.data(),
                  data.size(), Data(out), Data(data));
    } else {
      aes256_set_decrypt_key(&c, Data(key));
      cbc_decrypt(&c, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), kAesBlock, chain.data(),
                  data.size(), Data(out), Data(data));
    }
  }
  return out;
}

// A fresh initialisation vector; every AES string and stream has its own.
std::string RandomIv() {
  std::string iv(kAesBlock, '\0');
  size_t filled = 0;
  while (filled < iv.size()) {
    const ssize_t got = getrandom(iv.data() + filled, iv.size() - filled, 0);
    // A signal can interrupt the call before any byte arrives; that means trying again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  return iv;
}

std::string AesEncrypt(std::string_view key, std::string_view data) {
  const std::string iv = RandomIv();
  std::string padded(data);
  // Padding is added even to whole blocks, so that the reader can always take it off: 5 bytes get
  // 11 more, 16 bytes get another 16. With the vector in front the results are 32 and 48 bytes
  // long.
  const size_t pad = kAesBlock - data.size() % kAesBlock;  // PKCS#5: 1 to 16 bytes
  padded.append(pad, static_cast<char>(pad));
  return iv + AesCbc(key, iv, padded, true);
}

// IV, then whole blocks; a malformed end is read as readers read it.
std::string AesDecrypt(std::string_view key, std::string_view data) {
  // Below 32 bytes there is no room for the vector and one block, so the result is empty. This
  // also makes out.back() below valid.
  if (data.size() < 2 * kAesBlock) return {};
  // Rounds down to whole blocks: of 40 bytes, 16 are the vector, 16 are decrypted and the last 8
  // are dropped.
  const std::string_view body = data.substr(kAesBlock, (data.size() - kAesBlock) / kAesBlock * kAesBlock);
  std::string out = AesCbc(key, data.substr(0, kAesBlock), body, false);
  const auto pad = static_cast<uint8_t>(out.back());
  // A last byte outside 1 to 16 is no padding length, and the text is then kept whole.
  if (pad >= 1 && pad <= kAesBlock && pad <= out.size()) out.resize(out.size() - pad);
  return out;
}

// --- Passwords --------------------------------------------------------------

// Revisions 2 to 4 take the password in PDFDocEncoding: Latin-1 text of the
// UTF-8 the user typed (other characters cannot be in such a password).
std::string LegacyPassword(std::string_view utf8) {
  // Stops at 32 bytes, since the algorithms use no more of a password.
  std::string out;
  for (size_t i = 0; i < utf8.size() && out.size() < sizeof kPadding; ++i) {
    const auto c = static_cast<uint8_t>(utf8[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      // Joins a two-byte UTF-8 sequence into one Latin-1 byte: C3 A9 gives (3 << 6) | 29 hex = E9.
      // Other bytes pass through unchanged.
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<uint8_t>(utf8[++i]) & 0x3F));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The result has exactly 32 bytes: a password of 5 is followed by the first 27 padding bytes, an
// empty one gives the padding alone, and a longer one is cut.
std::string Padded(std::string_view password) {
  return std::string(password.substr(0, sizeof kPadding)) +
         Padding().substr(0, sizeof kPadding - std::min(password.size(), sizeof kPadding));
}

// `keyLength` is in bytes, so the default 5 is a 40-bit key. The strings hold decoded bytes, not
// their PDF notation.
struct LegacyParams {
  int64_t revision = 0;
  size_t keyLength = 5;
  std::string o, u, id;
  int32_t permissions = 0;
  bool encryptMetadata = true;
};

// Algorithm 2: the file key of a (padded) user password.
std::string LegacyFileKey(const LegacyParams& p, std::string_view padded) {
  // The order of the parts is fixed by the algorithm: password, /O, permissions, document ID, then
  // the metadata mark. Any change gives another key.
  std::string input(padded);
  input += p.o.substr(0, 32);
  const auto bits = static_cast<uint32_t>(p.permissions);
  // Low byte first, whatever the machine's byte order: -4 gives FC FF FF FF.
  for (int shift = 0; shift < 32; shift += 8) input += static_cast<char>((bits >> shift) & 0xFF);
  input += p.id;
  if (p.revision >= 4 && !p.encryptMetadata) input += std::string(4, '\xFF');
  std::string hash = Md5(input);
  // Only the first keyLength bytes go into each further round, unlike the owner's hash in
  // LegacyUserFromOwner, which feeds back all 16.
  if (p.revision >= 3)
    for (int i = 0; i < kMd5Rounds; ++i) hash = Md5(std::string_view(hash).substr(0, p.keyLength));
  return hash.substr(0, p.keyLength);
}

// With value 0 the key comes back unchanged, which the last owner pass relies on.
std::string XorKey(std::string_view key, int value) {
  std::string round(key);
  for (char& c : round) c = static_cast<char>(c ^ value);
  return round;
}

// Algorithms 4 and 5: whether the key gives the document's /U.
bool LegacyUserMatches(const LegacyParams& p, const std::string& key) {
  // Revision 2 encrypts the padding itself, so all 32 bytes of /U can be compared.
  if (p.revision == 2) return Rc4(key, Padding()) == p.u.substr(0, 32);
  std::string x = Rc4(key, Md5(Padding() + p.id));
  for (int i = 1; i <= kRc4Rounds; ++i) x = Rc4(XorKey(key, i), x);
  // From revision 3 on only the first 16 bytes of /U are defined by the key; the rest is filler
  // and must not be compared.
  return x == p.u.substr(0, 16);
}

// Algorithm 7: the padded user password hidden in /O by the owner password.
std::string LegacyUserFromOwner(const LegacyParams& p, std::string_view owner) {
  std::string hash = Md5(Padded(owner));
  if (p.revision >= 3)
    for (int i = 0; i < kMd5Rounds; ++i) hash = Md5(hash);
  const std::string key = hash.substr(0, p.keyLength);
  std::string user = p.o.substr(0, 32);
  if (p.revision == 2) return Rc4(key, user);
  // Undoes the 20 passes in reverse, from 19 down to 0. The result is already padded to 32 bytes,
  // so it goes to LegacyFileKey as it is, and only the check against /U shows whether the owner
  // password was right.
  for (int i = kRc4Rounds; i >= 0; --i) user = Rc4(XorKey(key, i), user);
  return user;
}

// ISO 32000-2 Algorithm 2.B (revision 6); revision 5 is one SHA-256.
std::string Hash2B(int64_t revision, std::string_view password, std::string_view salt,
                   std::string_view udata) {
  const std::string pw(password);
  std::string k = Sha(256, pw + std::string(salt) + std::string(udata));
  if (revision == 5) return k;
  for (int round = 0;; ++round) {
    std::string k1;
    // Uses the `k` of the previous round, which is 32, 48 or 64 bytes long, so the block's length
    // changes from round to round.
    const std::string block = pw + k + std::string(udata);
    k1.reserve(64 * block.size());
    // 64 copies make the length a multiple of 16 for any password, as AesCbc needs without
    // padding.
    for (int i = 0; i < 64; ++i) k1 += block;
    // The first 16 bytes of `k` are the key and the next 16 the vector.
    const std::string e =
        AesCbc(std::string_view(k).substr(0, 16), std::string_view(k).substr(16, 16), k1, true);
    // The algorithm takes the first 16 bytes as one big-endian number modulo 3. Since 256 leaves
    // remainder 1 when divided by 3, the sum of the bytes has the same remainder.
    unsigned sum = 0;
    for (size_t i = 0; i < 16; ++i) sum += static_cast<uint8_t>(e[i]);
    // Remainders 0, 1 and 2 choose SHA-256, SHA-384 and SHA-512.
    k = Sha(256 + 128 * static_cast<int>(sum % 3), e);
    // At least 64 rounds run. Round 63 ends the loop if the last byte is at most 32, round 64 if
    // it is at most 33, and so on; by round 286 the limit is 255, so it always ends.
    if (round >= 63 && static_cast<uint8_t>(e.back()) <= round - 31) break;
  }
  return k.substr(0, kHashLength);
}

// Revisions 5 and 6: the file key, when the password is the user's or the owner's.
bool ModernFileKey(int64_t revision, std::string_view password, const std::string& o, const std::string& u,
                   const std::string& oe, const std::string& ue, std::string& key) {
  // The limit is in bytes, not characters. The salts below need `o` and `u` of at least 48 bytes,
  // which OpenDocumentCrypt checks first.
  const std::string pw(password.substr(0, kMaxUtf8Password));
  const std::string zero(kAesBlock, '\0');
  const std::string_view udata = std::string_view(u).substr(0, kUserData);
  auto salt = [](const std::string& s, size_t at) { return std::string_view(s).substr(at, kSaltLength); };
  // The validation salt proves the password; the key salt then gives a different hash, which
  // unlocks the file key stored in /UE. That key is 32 bytes, encrypted with a zero vector and no
  // padding.
  if (Hash2B(revision, pw, salt(u, kHashLength), {}) == u.substr(0, kHashLength)) {
    key = AesCbc(Hash2B(revision, pw, salt(u, kHashLength + kSaltLength), {}), zero, ue.substr(0, 32), false);
    return true;
  }
  // The owner's hashes also take in all 48 bytes of /U, which ties /O to this user entry. Leaving
  // `udata` out of either call would make a right owner password fail or give a wrong key.
  if (Hash2B(revision, pw, salt(o, kHashLength), udata) == o.substr(0, kHashLength)) {
    key = AesCbc(Hash2B(revision, pw, salt(o, kHashLength + kSaltLength), udata), zero, oe.substr(0, 32),
                 false);
    return true;
  }
  return false;
}

CryptMethod MethodOfFilter(std::string_view encrypt, std::string_view filterKey, bool& known) {
  const std::string_view name = DictValue(encrypt, filterKey);
  // A filter that is not named means Identity, so the data stays as it is.
  if (name.empty() || name == "/Identity") return CryptMethod::None;
  std::string_view filters = DictValue(encrypt, "CF");
  std::string body, filter;
  // The name's slash is dropped to look it up in /CF: /StdCF is found under StdCF. `known` is only
  // ever cleared here, so one flag can collect the outcome of several calls.
  if (!DictBodyAt(filters, 0, body) || name.front() != '/' ||
      !DictBodyAt(DictValue(body, name.substr(1)), 0, filter)) {
    known = false;
    return CryptMethod::None;
  }
  const std::string_view method = DictValue(filter, "CFM");
  if (method == "/V2") return CryptMethod::Rc4;
  if (method == "/AESV2") return CryptMethod::Aes128;
  if (method == "/AESV3") return CryptMethod::Aes256;
  if (method.empty() || method == "/None") return CryptMethod::None;
  known = false;
  return CryptMethod::None;
}

// --- Strings in object text ---------------------------------------------------

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits per byte hold any binary data without escapes.
std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (char c : bytes) {
    out += kDigits[static_cast<uint8_t>(c) >> 4];
    out += kDigits[static_cast<uint8_t>(c) & 0x0F];
  }
  return out + ">";
}

// A literal that reads back as exactly these bytes: an unescaped CR would
// read as LF (ISO 32000-1 7.3.4.2).
std::string LiteralText(std::string_view bytes) {
  std::string out = "(";
  for (char c : bytes) {
    // Parentheses are escaped even when balanced, so no count is needed: the bytes a, ( and CR
    // become (a\(\r).
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out += c;
  }
  return out + ")";
}

// The range of a signature dictionary's /Contents, whose bytes are never
// encrypted (ISO 32000-2 7.6.2): in a top-level dictionary with /ByteRange.
void SignatureContents(std::string_view text, size_t& from, size_t& to) {
  // An empty range means that nothing is skipped, which is the result for objects that are not
  // signature dictionaries.
  from = to = 0;
  std::string body;
  const size_t open = SkipSpace(text, 0);
  if (!DictBodyAt(text, open, body) || DictValue(body, "ByteRange").empty()) return;
  size_t start = 0, end = 0;
  if (!FindKey(body, "Contents", start, end)) return;
  // FindKey counts from the start of the body, which lies two bytes after the opening "<<".
  from = open + 2 + start;
  to = open + 2 + end;
}

// Every string of `text` outside [skipFrom, skipTo) replaced by `change`,
// which gets its bytes and whether it was a literal.
template <typename Change>
std::string ChangeStrings(std::string_view text, size_t skipFrom, size_t skipTo, Change change,
                          std::vector<size_t>* positions) {
  std::string out;
  out.reserve(text.size());
  std::vector<std::pair<size_t, int64_t>> shifts;  // input end of a change, total shift after it
  int64_t shift = 0;
  // `copied` marks how far the input has reached the output. Text that is passed over, skipped
  // strings included, is copied along before the next change or at the end.
  size_t copied = 0, p = 0;
  while (p < text.size()) {
    const char c = text[p];
    // Parentheses in a comment are not strings, so everything up to the line end is passed over.
    if (c == '%') {
      while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
      continue;
    }
    if (c == '/') {  // a name may hold bytes that look like a string's start
      ++p;
      while (p < text.size() && !IsPdfSpace(static_cast<uint8_t>(text[p])) &&
             !IsDelimiter(static_cast<uint8_t>(text[p])))
        ++p;
      continue;
    }
    const bool literal = c == '(';
    const bool hex = c == '<' && !(p + 1 < text.size() && text[p + 1] == '<');
    if (!literal && !hex) {
      // Both characters of "<<" are passed at once; otherwise the second one would look like the
      // start of a hexadecimal string.
      p += c == '<' ? 2 : 1;
      continue;
    }
    const size_t end = SkipValue(text, p);
    // The string's start decides, since the skipped range can begin with the space before it.
    if (p >= skipFrom && p < skipTo) {
      p = end;
      continue;
    }
    std::string bytes;
    if (!PdfStringBytes(text.substr(p, end - p), bytes)) {  // an unclosed string ends the text
      p = end;
      continue;
    }
    const std::string replaced = change(bytes, literal);
    out.append(text.substr(copied, p - copied));
    out += replaced;
    // Totals run on. Replacing the 4 bytes of (ab) with 66 bytes of hexadecimal AES text adds 62
    // to every position after it.
    shift += static_cast<int64_t>(replaced.size()) - static_cast<int64_t>(end - p);
    shifts.emplace_back(end, shift);
    copied = p = end;
  }
  out.append(text.substr(copied));
  if (positions != nullptr)
    for (size_t& at : *positions) {
      int64_t moved = 0;
      for (const auto& [inputEnd, total] : shifts)
        if (inputEnd <= at) moved = total;
      at = static_cast<size_t>(static_cast<int64_t>(at) + moved);
    }
  return out;
}

}  // namespace

bool PdfStringBytes(std::string_view value, std::string& out) {
  out.clear();
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
    out = PdfDecodeLiteral(value.substr(1, value.size() - 2));
    return true;
  }
  if (value.size() < 2 || value.front() != '<' || value.back() != '>') return false;
  // -1 means that no first digit is waiting. White space between digits is ignored, so <48 6>
  // gives the bytes 48 and 60.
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

bool DocumentCrypt::AllowsSigning() const {
  // Either bit is enough: -44 has the modify bit clear but the form bit set, so it allows signing.
  return (permissions & kModifyBit) != 0 || (permissions & kFillFormsBit) != 0;
}

std::string DocumentCrypt::Apply(CryptMethod method, bool encrypt, int64_t number, int64_t generation,
                                 std::string_view data) const {
  if (method == CryptMethod::None) return std::string(data);
  // AES-256 uses the file key directly; the other methods derive a key per object, so the same
  // text must be encrypted anew when it moves to another object number.
  std::string key = fileKey;
  if (method != CryptMethod::Aes256) {
    // Algorithm 1: the object's own key.
    std::string input = fileKey;
    const auto n = static_cast<uint64_t>(number);
    const auto g = static_cast<uint64_t>(generation);
    // Three low bytes of the number, then two of the generation, low byte first: object 300
    // generation 0 adds 2C 01 00 00 00.
    for (int shift = 0; shift < 24; shift += 8) input += static_cast<char>((n >> shift) & 0xFF);
    for (int shift = 0; shift < 16; shift += 8) input += static_cast<char>((g >> shift) & 0xFF);
    if (method == CryptMethod::Aes128) input += kAesSalt;
    // Five bytes longer than the file key, but at most the 16 that MD5 gives: a 5-byte file key
    // makes a 10-byte object key, a 16-byte one stays at 16.
    key = Md5(input).substr(0, std::min<size_t>(fileKey.size() + 5, 16));
  }
  // `encrypt` does not matter for RC4, which is its own inverse.
  if (method == CryptMethod::Rc4) return Rc4(key, data);
  return encrypt ? AesEncrypt(key, data) : AesDecrypt(key, data);
}

std::string DocumentCrypt::DecryptString(int64_t number, int64_t generation, std::string_view data) const {
  return Apply(strings, false, number, generation, data);
}
std::string DocumentCrypt::EncryptString(int64_t number, int64_t generation, std::string_view data) const {
  return Apply(strings, true, number, generation, data);
}
std::string DocumentCrypt::DecryptStream(int64_t number, int64_t generation, std::string_view data) const {
  return Apply(streams, false, number, generation, data);
}
std::string DocumentCrypt::EncryptStream(int64_t number, int64_t generation, std::string_view data) const {
  return Apply(streams, true, number, generation, data);
}

CryptOpen OpenDocumentCrypt(std::string_view encrypt, std::string_view trailer, std::string_view password,
                            std::shared_ptr<const DocumentCrypt>& out) {
  // Filled step by step but handed to `out` only on success, so every other result leaves the
  // caller's pointer alone.
  auto crypt = std::make_shared<DocumentCrypt>();
  int64_t version = 0, revision = 0, permissions = 0;
  std::string o, u;
  if (DictValue(encrypt, "Filter") != "/Standard" || !DictInteger(encrypt, "R", revision) ||
      !DictInteger(encrypt, "P", permissions) || !PdfStringBytes(DictValue(encrypt, "O"), o) ||
      !PdfStringBytes(DictValue(encrypt, "U"), u))
    return CryptOpen::Unsupported;
  if (!DictInteger(encrypt, "V", version)) version = 0;
  crypt->revision = revision;
  // Some files write /P as an unsigned number: 4294967292 becomes -4, the same 32 bits.
  crypt->permissions = static_cast<int32_t>(static_cast<uint32_t>(permissions));
  // Only an explicit false turns this off; a missing entry means true.
  crypt->encryptMetadata = DictValue(encrypt, "EncryptMetadata") != "false";
  bool known = true;
  if (version == 1 || version == 2) {
    crypt->strings = crypt->streams = CryptMethod::Rc4;
  } else if (version == 4 || version == 5) {
    // Strings and streams each name their own filter, so their methods can differ.
    crypt->strings = MethodOfFilter(encrypt, "StrF", known);
    crypt->streams = MethodOfFilter(encrypt, "StmF", known);
  } else {
    known = false;
  }
  if (!known) return CryptOpen::Unsupported;

  if (revision >= 2 && revision <= 4) {
    LegacyParams p;
    p.revision = revision;
    p.o = o;
    p.u = u;
    p.permissions = crypt->permissions;
    p.encryptMetadata = crypt->encryptMetadata;
    int64_t bits = 40, declared = 0;
    // /Length is in bits. Without it the key has 40 bits; 128 gives 16 bytes, while 100 is refused
    // because it is not a whole number of bytes.
    if (revision >= 3 && !DictValue(encrypt, "Length").empty()) {
      if (!DictInteger(encrypt, "Length", declared) || declared < 40 || declared > 128 || declared % 8 != 0)
        return CryptOpen::Unsupported;
      bits = declared;
    }
    // AES-256 belongs to revisions 5 and 6, whose keys are 32 bytes.
    if (crypt->strings == CryptMethod::Aes256 || crypt->streams == CryptMethod::Aes256)
      return CryptOpen::Unsupported;
    // AES-128 needs a 16-byte key, so this overrides whatever /Length says.
    if (version == 4 && (crypt->strings == CryptMethod::Aes128 || crypt->streams == CryptMethod::Aes128))
      bits = 128;
    p.keyLength = revision == 2 ? 5 : static_cast<size_t>(bits / 8);
    if (o.size() < 32 || u.size() < 32) return CryptOpen::Unsupported;
    // Only the first of the two IDs enters the hashes. Without an /ID array the part stays empty.
    const std::string_view ids = DictValue(trailer, "ID");
    if (ids.size() >= 2 && ids.front() == '[') {
      const size_t first = SkipSpace(ids, 1);
      PdfStringBytes(ids.substr(first, SkipValue(ids, first) - first), p.id);
    }
    const std::string legacy = LegacyPassword(password);
    // The empty user password comes first, so a file that anyone can open needs no password, and
    // one given for it is not looked at.
    std::string key = LegacyFileKey(p, Padded(""));
    crypt->openedWithoutPassword = LegacyUserMatches(p, key);
    if (!crypt->openedWithoutPassword) {
      if (password.empty()) return CryptOpen::NeedsPassword;
      // The password is tried as the user's and then as the owner's; both ways end in the same
      // check against /U.
      key = LegacyFileKey(p, Padded(legacy));
      if (!LegacyUserMatches(p, key)) {
        key = LegacyFileKey(p, LegacyUserFromOwner(p, legacy));
        if (!LegacyUserMatches(p, key)) return CryptOpen::WrongPassword;
      }
    }
    crypt->fileKey = key;
  } else if (revision == 5 || revision == 6) {
    std::string oe, ue;
    // The lengths are checked here because ModernFileKey cuts salts and keys at fixed offsets.
    if (!PdfStringBytes(DictValue(encrypt, "OE"), oe) || !PdfStringBytes(DictValue(encrypt, "UE"), ue) ||
        o.size() < kUserData || u.size() < kUserData || oe.size() < 32 || ue.size() < 32)
      return CryptOpen::Unsupported;
    std::string key;
    crypt->openedWithoutPassword = ModernFileKey(revision, "", o, u, oe, ue, key);
    if (!crypt->openedWithoutPassword) {
      if (password.empty()) return CryptOpen::NeedsPassword;
      if (!ModernFileKey(revision, password, o, u, oe, ue, key)) return CryptOpen::WrongPassword;
    }
    crypt->fileKey = key;
  } else {
    return CryptOpen::Unsupported;
  }
  out = std::move(crypt);
  return CryptOpen::Opened;
}

std::string DecryptObjectText(const DocumentCrypt& crypt, int64_t number, int64_t generation,
                              std::string_view text) {
  // Found in the still encrypted text, which works because only strings are encrypted, not the
  // names or the numbers of /ByteRange.
  size_t from = 0, to = 0;
  SignatureContents(text, from, to);
  return ChangeStrings(
      text, from, to,
      [&](const std::string& bytes, bool literal) {
        const std::string plain = crypt.DecryptString(number, generation, bytes);
        // Keeps the notation of each string, so a literal stays a literal and a hexadecimal string
        // stays hexadecimal.
        return literal ? LiteralText(plain) : HexText(plain);
      },
      nullptr);
}

std::string EncryptObjectBody(const DocumentCrypt& crypt, int64_t number, int64_t generation,
                              std::string_view body, std::vector<size_t>* positions) {
  const size_t open = SkipSpace(body, 0);
  const size_t valueEnd = SkipValue(body, open);
  // Only the value before the stream is searched for strings; bytes of stream data could look like
  // one.
  std::string_view value = body.substr(0, valueEnd);
  std::string_view rest = body.substr(valueEnd);
  // A stream: "stream" + EOL + data + EOL + "endstream" after the dictionary.
  const size_t keyword = SkipSpace(rest, 0);
  // Searches from the end, because the data itself can contain the word "endstream".
  const size_t close = rest.rfind("endstream");
  std::string data;
  bool stream = false;
  if (StartsWithAt(rest, keyword, "stream") && close != std::string_view::npos && close > keyword) {
    size_t start = keyword + 6;
    // CR LF counts as one line end; taking only the CR would encrypt the LF as data.
    if (StartsWithAt(rest, start, "\r\n"))
      start += 2;
    else if (start < rest.size() && (rest[start] == '\n' || rest[start] == '\r'))
      ++start;
    size_t stop = close;
    if (stop > start && rest[stop - 1] == '\n') --stop;
    if (stop > start && rest[stop - 1] == '\r') --stop;
    data = crypt.EncryptStream(number, generation, rest.substr(start, stop - start));
    stream = true;
  }
  size_t from = 0, to = 0;
  SignatureContents(value, from, to);
  // Strings come out in hexadecimal whatever they were, since cipher text is arbitrary bytes.
  std::string out = ChangeStrings(
      value, from, to,
      [&](const std::string& bytes, bool) { return HexText(crypt.EncryptString(number, generation, bytes)); },
      positions);
  if (!stream) return out + std::string(rest);
  std::string dict;
  const size_t dictOpen = SkipSpace(out, 0);
  if (!DictBodyAt(out, dictOpen, dict)) return out + std::string(rest);
  size_t start = 0, end = 0;
  // The encrypted size: AES adds a vector and padding, so the old /Length no longer fits.
  const std::string length = FormatInteger(static_cast<int64_t>(data.size()));
  const size_t bodyAt = dictOpen + 2;  // where the dictionary's body starts in `out`
  std::string lengthEntry;
  // Replaces the whole value, so a reference to a length object becomes a direct number.
  if (FindKey(dict, "Length", start, end)) {
    lengthEntry = " " + length;
  } else {
    // An empty range at the end of the dictionary turns the replacement below into an insertion.
    start = end = dict.size();
    lengthEntry = " /Length " + length;
  }
  // Positions were already moved for the strings and now move for the new length too: " 5"
  // replaced by " 32" adds 1 to those at or after the old value's end. A shorter entry works as
  // well, since unsigned arithmetic wraps back to the right offset.
  if (positions != nullptr)
    for (size_t& at : *positions)
      if (at >= bodyAt + end) at = at + lengthEntry.size() - (end - start);
  dict = dict.substr(0, start) + lengthEntry + dict.substr(end);
  return out.substr(0, dictOpen) + "<<" + dict + ">>\nstream\n" + data + "\nendstream";
}
