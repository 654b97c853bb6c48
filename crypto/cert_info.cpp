// SPDX-License-Identifier: GPL-3.0-or-later
// Presenting a parsed certificate.
#include <ctime>

#include "base/moment_text.h"
#include "crypto/texts.h"
#include "crypto/x509.h"

// Turns certificate fields into an expiry test, a date text and a role label, treating a
// `notAfter` below 1 as unknown.
bool IsExpired(const CertInfo& info) {
  if (!info.valid || info.notAfter < 1) return false;
  return static_cast<int64_t>(std::time(nullptr)) > info.notAfter;
}

std::string FormatExpiry(const CertInfo& info) {
  static const char kUnknown[] = "--/--/-------- --:--:--";
  if (info.notAfter < 1) return kUnknown;
  return MomentText(info.notAfter);
}

std::string CertRoleLabel(const CertInfo& info, const std::string& givenName) {
  // The order matters: a CA gets the issuer label even with a `givenName`, and `nonRepudiation`
  // counts only without one.
  if (info.isCa) return crypto_text::kIssuingCa;
  if (!givenName.empty()) return givenName;
  if (info.nonRepudiation) return crypto_text::kDnieSignature;
  return crypto_text::kDnieCertificate;
}
