// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The standard security handler of encrypted PDFs (ISO 32000-1 7.6.3 and
// 7.6.4, ISO 32000-2 7.6.4.3 and 7.6.4.4): revisions 2 to 6, RC4 with 40 to
// 128-bit keys, AES-128 and AES-256, through nettle.
//
// A file with only an owner password opens with the empty user password; a
// user password, or the owner password, opens any. The file key then
// decrypts what the reader reads and encrypts what the update writes, object
// by object (7.6.2: strings and streams, never the /Encrypt dictionary, the
// cross-reference streams or a signature's /Contents).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class CryptMethod : uint8_t {
  None,    // the /Identity crypt filter: left as it is
  Rc4,     // /V2 (and /V 1, 2)
  Aes128,  // /AESV2
  Aes256,  // /AESV3
};

class DocumentCrypt {
 public:
  // Permission bits of /P (ISO 32000-1 Table 22).
  int32_t permissions = 0;
  int64_t revision = 0;
  CryptMethod strings = CryptMethod::None;
  CryptMethod streams = CryptMethod::None;
  bool encryptMetadata = true;
  std::string fileKey;
  // Whether the empty password opened it (a file with only an owner password).
  bool openedWithoutPassword = false;

  // ISO 32000-1 Table 22: bit 4 allows modifying the document, bit 9 filling
  // in forms and signing them; either allows a signature.
  bool AllowsSigning() const;

  std::string DecryptString(int64_t number, int64_t generation, std::string_view data) const;
  std::string EncryptString(int64_t number, int64_t generation, std::string_view data) const;
  std::string DecryptStream(int64_t number, int64_t generation, std::string_view data) const;
  std::string EncryptStream(int64_t number, int64_t generation, std::string_view data) const;

 private:
  std::string Apply(CryptMethod method, bool encrypt, int64_t number, int64_t generation,
                    std::string_view data) const;
};

enum class CryptOpen {
  Opened,
  NeedsPassword,  // the empty password does not open it and none was given
  WrongPassword,  // the given password is neither the user nor the owner one
  Unsupported,    // another security handler, or a revision or method we do not know
};

// Opens the security of a document. `encrypt` is the body of its /Encrypt
// dictionary, `trailer` the body of the trailer naming it (for its /ID), and
// `password` the user's text in UTF-8 (empty: none given).
CryptOpen OpenDocumentCrypt(std::string_view encrypt, std::string_view trailer, std::string_view password,
                            std::shared_ptr<const DocumentCrypt>& out);

// The bytes of a PDF string value, literal or hexadecimal (ISO 32000-1 7.3.4).
bool PdfStringBytes(std::string_view value, std::string& out);

// The value text of object `number` with every string decrypted (written back
// as a literal or hexadecimal string, as it was), except in a signature
// dictionary's /Contents.
std::string DecryptObjectText(const DocumentCrypt& crypt, int64_t number, int64_t generation,
                              std::string_view text);

// An object body as the update writes it (a value, or a dictionary followed by
// "stream" ... "endstream"), its strings and stream data encrypted for object
// `number` and /Length set to the encrypted data's length. Strings become
// hexadecimal; a signature dictionary's /Contents stays as it is. Offsets
// into the body listed in `positions` are moved to where the same bytes are
// in the result (they must not lie inside a string that changes).
std::string EncryptObjectBody(const DocumentCrypt& crypt, int64_t number, int64_t generation,
                              std::string_view body, std::vector<size_t>* positions = nullptr);
