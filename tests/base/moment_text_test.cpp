// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/moment_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>

#include "tests/support/time_zone.h"

namespace {

TEST(MomentText, DayFirstFullTimeAndTheZone) {
  // A Spanish locale must not reach the digits.
  std::setlocale(LC_ALL, "es_ES.UTF-8");
  const struct {
    int64_t seconds, offset;
    const char* text;
  } cases[] = {
      {1797642903, 0, "19/12/2026 01:15:03 UTC"},
      {1797642903, -5 * 3600, "18/12/2026 20:15:03 UTC-05:00"},
      {1797642903, 5 * 3600 + 1800, "19/12/2026 06:45:03 UTC+05:30"},
      {1709164800, -60, "28/02/2024 23:59:00 UTC-00:01"},  // the day before a leap day
      {0, 0, "01/01/1970 00:00:00 UTC"},
      {-1, 0, "31/12/1969 23:59:59 UTC"},
      {253402300799, 0, "31/12/9999 23:59:59 UTC"},
      {-62135596800, 0, "01/01/0001 00:00:00 UTC"},
      // Offsets no zone has (seconds, a whole day) would misstate the moment.
      {1797642903, 30, "19/12/2026 01:15:03 UTC"},
      {1797642903, 86400, "19/12/2026 01:15:03 UTC"},
  };
  for (const auto& c : cases) EXPECT_EQ(MomentTextAt(c.seconds, c.offset), c.text) << c.seconds;
  // Far moments (outside data may say anything) take no offset, so none overflows.
  const int64_t far = INT64_MAX - 60;
  EXPECT_EQ(MomentTextAt(far, 3600), MomentTextAt(far, 0));
  EXPECT_EQ(MomentTextAt(-far, -3600), MomentTextAt(-far, 0));
  std::setlocale(LC_ALL, "C");
}

TEST(MomentText, TheLocalZoneWithItsOffsetAtThatMoment) {
  const ZoneGuard zone(kMadridZone);
  EXPECT_EQ(MomentText(1797642903), "19/12/2026 02:15:03 UTC+01:00");
  EXPECT_EQ(MomentText(1782907200), "01/07/2026 14:00:00 UTC+02:00");  // summer time
  const ZoneGuard utc("UTC0");
  EXPECT_EQ(MomentText(1797642903), "19/12/2026 01:15:03 UTC");
}

TEST(CivilOf, MatchesTheCalendar) {
  const CivilTime t = CivilOf(951782400);  // 2000-02-29 00:00:00 UTC
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(CivilOf(951782400 + 86400 - 1).day, 29);
  EXPECT_EQ(CivilOf(951782400 + 86400).month, 3);
}

}  // namespace
