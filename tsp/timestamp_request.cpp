// SPDX-License-Identifier: GPL-3.0-or-later
#include "tsp/timestamp_request.h"

#include <sys/random.h>

#include "crypto/der_cursor.h"
#include "crypto/der_write.h"
#include "crypto/oids.h"

namespace {

// Makes the DER body of a time-stamp query and the nonce that ties an answer to it. A DER length
// precedes its content, so the inner buffers are filled first and then wrapped from the inside
// out. The nonce goes in exactly as given, so it must already be valid INTEGER content, and the
// caller keeps it to compare with the answer.
constexpr size_t kSha256Size = 32;
constexpr uint8_t kTrue = 0xFF;  // DER BOOLEAN TRUE (X.690 11.1)

Bytes Tlv(uint8_t tag, const Bytes& content) {
  Bytes out;
  DerAppendTlv(out, tag, content);
  return out;
}

void Append(Bytes& out, const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); }

}  // namespace

Bytes RandomNonce() {
  uint8_t random[kNonceSize];
  size_t got = 0;
  // getrandom may return fewer bytes than asked, so the loop continues from `got`; an error or a
  // zero gives up with an empty nonce.
  while (got < sizeof random) {
    const ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n <= 0) return {};
    got += static_cast<size_t>(n);
  }
  // Positive and minimal: the first byte never zero, a leading 00 before a
  // high bit.
  if (random[0] == 0) random[0] = 1;
  Bytes nonce;
  // A first byte of 9C would read as negative, so it becomes 00 9C and the nonce has 9 bytes; with
  // 3C it stays at 8.
  if (random[0] & 0x80) nonce.push_back(0x00);
  nonce.insert(nonce.end(), random, random + sizeof random);
  return nonce;
}

Bytes BuildTimeStampRequest(const uint8_t imprint[32], const Bytes& nonce) {
  Bytes algorithm;
  DerAppendTlv(algorithm, der::kOid, oid::kSha256, sizeof oid::kSha256);
  Append(algorithm, Bytes{der::kNull, 0x00});
  Bytes messageImprint = Tlv(der::kSequence, algorithm);
  // The buffer holds the content alone until the SEQUENCE header is put around it below.
  DerAppendTlv(messageImprint, der::kOctetString, imprint, kSha256Size);
  Bytes request = {der::kInteger, 0x01, 0x01};
  Append(request, Tlv(der::kSequence, messageImprint));
  DerAppendTlv(request, der::kInteger, nonce);
  Append(request, Bytes{der::kBoolean, 0x01, kTrue});
  return Tlv(der::kSequence, request);
}
