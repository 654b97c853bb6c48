// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a block with the time zone (TZ) set, restored afterwards.
#include <cstdlib>
#include <ctime>
#include <string>

// A Spanish zone written out in POSIX form, so it needs no tzdata: UTC+01:00
// in winter, UTC+02:00 from the last Sunday of March to that of October.
inline constexpr const char* kMadridZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};
