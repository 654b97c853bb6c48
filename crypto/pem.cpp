// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/pem.h"

#include "crypto/base64.h"

namespace {

// Shorter blocks cannot be a certificate or key worth returning.
constexpr size_t kMinBlockBytes = 64;

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

}  // namespace

std::vector<Bytes> PemBlocks(const std::string& text, const std::string& label) {
  const std::string begin = "-----BEGIN " + label + "-----";
  const std::string end = "-----END " + label + "-----";
  std::vector<Bytes> blocks;
  size_t at = text.find(begin);
  while (at != std::string::npos) {
    size_t bodyStart = at + begin.size();
    size_t bodyEnd = text.find(end, bodyStart);
    // Blocks collected before the unfinished one are still returned.
    if (bodyEnd == std::string::npos) break;
    std::string body;
    for (size_t i = bodyStart; i < bodyEnd; ++i) {
      // Dropping line breaks and spaces here hands Base64Decode one unbroken run.
      if (IsBase64Char(text[i])) body.push_back(text[i]);
    }
    Bytes decoded;
    // A block that decodes to 63 bytes is dropped, one of 64 is kept.
    if (!body.empty() && Base64Decode(body, decoded) && decoded.size() >= kMinBlockBytes) {
      blocks.push_back(std::move(decoded));
    }
    // The search resumes after the end marker, so a begin marker inside a body does not open a
    // block of its own.
    at = text.find(begin, bodyEnd + end.size());
  }
  return blocks;
}
