// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A moment as people read it, the one shape of the whole product (the stamp,
// the signatures bar and list, messages, verificar's text): day first, the
// full time, and the zone always stated, "04/01/2027 23:12:01 UTC+01:00", or
// "... UTC" when the zone is UTC itself. Built from digits, never through the
// locale. Machine outputs (PDF dates, CMS, JSON) keep their own formats.
#include <cstdint>
#include <string>

// A moment of the proleptic Gregorian calendar.
struct CivilTime {
  int64_t year = 1970;
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Seconds since 1970-01-01 00:00:00 UTC as the calendar's date and time (UTC).
CivilTime CivilOf(int64_t seconds);

// `seconds` (since the epoch, UTC) as seen `utcOffset` seconds east of UTC.
// An offset that is not whole minutes, or a day or more, is taken as 0: the
// text must never misstate the moment.
std::string MomentTextAt(int64_t seconds, int64_t utcOffset);

// `seconds` in the local time zone (TZ), with its offset at that moment.
std::string MomentText(int64_t seconds);
