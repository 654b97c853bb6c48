// SPDX-License-Identifier: GPL-3.0-or-later
// Presenting a parsed certificate.
#include <cstdio>
#include <ctime>

#include "crypto/texts.h"
#include "crypto/x509.h"

bool IsExpired(const CertInfo& info) {
  if (!info.valid || info.notAfter < 1) return false;
  return static_cast<int64_t>(std::time(nullptr)) > info.notAfter;
}

std::string FormatExpiry(const CertInfo& info) {
  static const char kUnknown[] = "--/--/-------- --:--:--";
  if (info.notAfter < 1) return kUnknown;
  const std::time_t when = static_cast<std::time_t>(info.notAfter);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return kUnknown;
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string CertRoleLabel(const CertInfo& info, const std::string& givenName) {
  if (info.isCa) return crypto_text::kIssuingCa;
  if (!givenName.empty()) return givenName;
  if (info.nonRepudiation) return crypto_text::kDnieSignature;
  return crypto_text::kDnieCertificate;
}
