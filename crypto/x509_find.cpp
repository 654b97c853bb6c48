// SPDX-License-Identifier: GPL-3.0-or-later
// Card files hold a certificate with headers and padding around it.
#include "crypto/x509.h"
#include "crypto/x509_internal.h"

namespace {

// Plausible certificate sizes for the first scan.
constexpr uint64_t kMinCandidateBytes = 50;
constexpr uint64_t kMaxCandidateBytes = 8192;
// The unbounded last scan gives up after this many failed parses.
constexpr int kMaxFailedParses = 24;
constexpr size_t kHeaderLookahead = 5;  // a position needs a few bytes after it

// Calls `tryParse(start, size)` for every SEQUENCE candidate of at least
// kMinCandidateBytes and at most `maxBytes` bytes; stops when it returns true
// or `budget` failures were spent (budget < 0: no limit).
template <typename TryParse>
bool ScanCandidates(const Bytes& data, uint64_t maxBytes, int budget, TryParse tryParse) {
  for (size_t i = 0; i + kHeaderLookahead < data.size(); ++i) {
    if (data[i] != der::kSequence) continue;
    size_t pos = i;
    DerTlv element;
    if (!ReadTlv(data.data(), data.size(), pos, element) || element.end <= i + 2) continue;
    const uint64_t size = element.end - i;
    if (size < kMinCandidateBytes || size > maxBytes) continue;
    if (tryParse(i, static_cast<size_t>(size))) return true;
    if (budget >= 0 && --budget == 0) return false;
  }
  return false;
}

}  // namespace

bool FindCertificate(const Bytes& data, CertInfo& out) {
  out = CertInfo{};
  if (data.size() < x509::kMinCertificateBytes) return false;
  auto tryParse = [&](size_t start, size_t size) { return ParseCertificate(data.data() + start, size, out); };
  if (ScanCandidates(data, kMaxCandidateBytes, -1, tryParse)) return true;
  if (ParseCertificate(data, out)) return true;
  if (ScanCandidates(data, UINT64_MAX, kMaxFailedParses, tryParse)) return true;
  out = CertInfo{};
  return false;
}
