/*
 * Builds date texts from zero-padded numbers; the RFC 3339 form runs the pattern formatter for
 * date and time, then appends fraction and offset.
 */
#include "platform/local_time_text.hpp"

#include <cstdio>
#include <cstdlib>

namespace vaskel::platform {

namespace {

// At least `digits` digits, zeros in front.
std::string padded(long long value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", digits, value);
  return buffer;
}

std::string fraction_text(std::uint32_t nanosecond) {
  if (nanosecond == 0) return "";
  // Tries the coarsest unit first: 120,000,000 gives ".120", while 1,500 is no whole number of
  // microseconds and gives ".000001500".
  if (nanosecond % 1'000'000 == 0) return "." + padded(nanosecond / 1'000'000, 3);
  if (nanosecond % 1'000 == 0) return "." + padded(nanosecond / 1'000, 6);
  return "." + padded(nanosecond, 9);
}

std::string offset_text(int offset_seconds) {
  // The sign is written separately, so the division works on the absolute value: -12600 is 210
  // minutes, "-03:30".
  const int minutes = std::abs(offset_seconds) / 60;
  return (offset_seconds < 0 ? "-" : "+") + padded(minutes / 60, 2) + ":" + padded(minutes % 60, 2);
}

}  // namespace

std::string rfc3339_text(const LocalDateTime& time) {
  return format_local_time(time, "%Y-%m-%dT%H:%M:%S") + fraction_text(time.nanosecond) +
         offset_text(time.utc_offset_seconds);
}

std::string format_local_time(const LocalDateTime& time, std::string_view pattern) {
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A "%" at the very end has no letter after it and is kept as text.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      text += pattern[i];
      continue;
    }
    switch (pattern[++i]) {
      case 'Y': text += padded(time.year, 4); break;
      case 'm': text += padded(time.month, 2); break;
      case 'd': text += padded(time.day, 2); break;
      case 'H': text += padded(time.hour, 2); break;
      case 'M': text += padded(time.minute, 2); break;
      case 'S': text += padded(time.second, 2); break;
      case '%': text += '%'; break;
      default:
        // An unknown letter keeps its "%", so "%q" stays "%q".
        text += '%';
        text += pattern[i];
    }
  }
  return text;
}

}  // namespace vaskel::platform
