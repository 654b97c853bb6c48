// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/moment_text.h"

#include <ctime>

#include "base/decimal.h"

namespace {

// Beyond this many seconds from the epoch (some thirty million years) no
// offset is applied, so that adding it cannot overflow.
constexpr int64_t kLargestShifted = int64_t{1} << 50;

std::string Padded(int64_t value, size_t width) {
  std::string digits = Decimal(value < 0 ? -value : value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

CivilTime CivilOf(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Inverse of the days-from-civil formula (proleptic Gregorian), in eras of
  // 400 years.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = yoe + era * 400 + (t.month <= 2);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

std::string MomentTextAt(int64_t seconds, int64_t utcOffset) {
  if (utcOffset % 60 != 0 || utcOffset <= -86400 || utcOffset >= 86400 || seconds > kLargestShifted ||
      seconds < -kLargestShifted)
    utcOffset = 0;
  const CivilTime t = CivilOf(seconds + utcOffset);
  std::string text = Padded(t.day, 2) + "/" + Padded(t.month, 2) + "/" + Padded(t.year, 4) + " " +
                     Padded(t.hour, 2) + ":" + Padded(t.minute, 2) + ":" + Padded(t.second, 2) + " UTC";
  if (utcOffset != 0) {
    const int64_t minutes = (utcOffset < 0 ? -utcOffset : utcOffset) / 60;
    text += (utcOffset < 0 ? "-" : "+") + Padded(minutes / 60, 2) + ":" + Padded(minutes % 60, 2);
  }
  return text;
}

std::string MomentText(int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  const int64_t offset = localtime_r(&time, &local) != nullptr ? static_cast<int64_t>(local.tm_gmtoff) : 0;
  return MomentTextAt(seconds, offset);
}
