// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 5280 section 4.1.2.5: UTCTime "YYMMDDhhmm[ss]Z", GeneralizedTime
// "YYYYMMDDhhmm[ss]Z". The Z is not read; an explicit "+hhmm"/"-hhmm"
// differential after the seconds is applied so the result stays UTC.
#include <string>

#include "crypto/der.h"
#include "crypto/x509.h"

namespace {

constexpr size_t kUtcMinChars = 10, kUtcWithTimeChars = 12, kUtcWithSecondsChars = 12;
constexpr size_t kGenMinChars = 12, kGenWithSecondsChars = 14;
constexpr int kUtcCenturyPivot = 50;  // RFC 5280: YY < 50 is 20YY, else 19YY
constexpr int64_t kSecondsPerDay = 86400;

// The defaults matter: a month, day or time field that cannot be read keeps its value here, so the
// moment falls back to 1 January, 00:00:00.
struct CivilTime {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Decimal digits text[at, at + count) into `value`; false leaves it unchanged.
bool ReadNumber(const std::string& text, size_t at, size_t count, int& value) {
  // The bound is checked before any character is touched, and `value` is written only after all
  // digits have passed.
  if (at + count > text.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  value = v;
  return true;
}

// "+hhmm" or "-hhmm" exactly at `at` and ending the text: seconds to add.
int64_t DifferentialCorrection(const std::string& text, size_t at) {
  // Exactly five characters must remain, so a plain "Z" gives no correction.
  if (at >= text.size() || text.size() - at != 5) return 0;
  if (text[at] != '+' && text[at] != '-') return 0;
  int hours = 0, minutes = 0;
  if (!ReadNumber(text, at + 1, 2, hours) || !ReadNumber(text, at + 3, 2, minutes)) return 0;
  const int64_t offset = hours * 3600 + minutes * 60;
  // A clock ahead of UTC has to be turned back: "+0200" gives -7200, "-0130" gives +5400.
  return text[at] == '+' ? -offset : offset;
}

bool ReadUtcTime(const std::string& text, CivilTime& t, size_t& after) {
  if (text.size() < kUtcMinChars) return false;
  int yy = 0;
  if (!ReadNumber(text, 0, 2, yy)) return false;
  // 49 becomes 2049 and 50 becomes 1950.
  t.year = yy < kUtcCenturyPivot ? 2000 + yy : 1900 + yy;
  // Results are ignored on purpose: only the year is required, and ParseTime checks the month and
  // day ranges afterwards.
  ReadNumber(text, 2, 2, t.month);
  ReadNumber(text, 4, 2, t.day);
  // Zero tells ParseTime that no seconds were reached, so it looks for no differential.
  after = 0;
  if (text.size() >= kUtcWithTimeChars) {
    ReadNumber(text, 6, 2, t.hour);
    ReadNumber(text, 8, 2, t.minute);
    ReadNumber(text, 10, 2, t.second);
    after = kUtcWithSecondsChars;
  }
  return true;
}

// Same contract as ReadUtcTime, with a four-digit year and hours and minutes already within the
// minimum length. "202501311200Z" gives 12:00 with second 0.
bool ReadGeneralizedTime(const std::string& text, CivilTime& t, size_t& after) {
  if (text.size() < kGenMinChars) return false;
  if (!ReadNumber(text, 0, 4, t.year)) return false;
  ReadNumber(text, 4, 2, t.month);
  ReadNumber(text, 6, 2, t.day);
  ReadNumber(text, 8, 2, t.hour);
  ReadNumber(text, 10, 2, t.minute);
  after = 0;
  if (text.size() >= kGenWithSecondsChars) {
    ReadNumber(text, 12, 2, t.second);
    after = kGenWithSecondsChars;
  }
  return true;
}

}  // namespace

int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as months of the year before, which puts the leap day at the end of
  // the shifted year.
  y -= m <= 2;
  // Rounds down for negative years too, as plain division would round towards zero; this keeps
  // `yoe` within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: April is month 1, and (153 + 2) / 5 = 31, the length of March.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days. For 1970-01-01, era 4 and doe 135080 give 584388 + 135080 - 719468
  // = 0.
  return era * 146097 + doe - 719468;
}

// 0 stands for unknown, so the first second of 1970 cannot be told apart from a failure.
int64_t ParseTime(const DerTlv& element) {
  if (element.tag != der::kUtcTime && element.tag != der::kGeneralizedTime) return 0;
  if (element.content == nullptr || element.length == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(element.content), static_cast<size_t>(element.length));
  CivilTime t;
  size_t after = 0;
  bool ok = element.tag == der::kUtcTime ? ReadUtcTime(text, t, after) : ReadGeneralizedTime(text, t, after);
  if (!ok) return 0;
  // Needed because two digits can be anything from 00 to 99, while DaysFromCivil expects a month
  // from 1 to 12.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return 0;
  // Computed in 64 bits, since dates after January 2038 exceed a 32-bit count of seconds.
  const int64_t seconds = DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + int64_t{t.hour} * 3600 +
                          int64_t{t.minute} * 60 + t.second;
  // "250101000000+0100" loses 3600 seconds and becomes 23:00 UTC on 31 December 2024.
  return after > 0 ? seconds + DifferentialCorrection(text, after) : seconds;
}
