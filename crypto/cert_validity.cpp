// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/cert_validity.h"

#include <ctime>

#include "base/decimal.h"
#include "crypto/texts.h"

namespace {

// Checks a time against a certificate's validity bounds and words the refusal with the holder's
// name and the UTC day.
std::string TwoDigits(int value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string HolderName(const CertInfo& cert) {
  return cert.subjectName.empty() ? cert.subjectDn : cert.subjectName;
}

}  // namespace

std::string DayText(int64_t time) {
  const std::time_t value = static_cast<std::time_t>(time);
  std::tm utc{};
  gmtime_r(&value, &utc);
  // `tm_mon` counts from 0 and `tm_year` from 1900, so time 0 gives "01/01/1970".
  return TwoDigits(utc.tm_mday) + "/" + TwoDigits(utc.tm_mon + 1) + "/" +
         Decimal(static_cast<int64_t>(utc.tm_year) + 1900);
}

std::string ValidityProblem(const CertInfo& cert, int64_t now) {
  // A bound of 0 means unknown. The comparisons are strict, so the exact second of either bound
  // still passes.
  if (cert.notAfter != 0 && now > cert.notAfter) {
    return crypto_text::Expired(HolderName(cert), DayText(cert.notAfter));
  }
  if (cert.notBefore != 0 && now < cert.notBefore) {
    return crypto_text::NotYetValid(HolderName(cert), DayText(cert.notBefore));
  }
  return {};
}
