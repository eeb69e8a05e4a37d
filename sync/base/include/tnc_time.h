// The agent's date-time record and its SyncML/vCalendar text form
// "YYYYMMDDTHHMMSS[Z]".
#pragma once

#include <stdint.h>

struct TncGlobalTime {
  int32_t reserved;
  int32_t year;       // full year, e.g. 2011
  int32_t month;      // 1-12
  int32_t dayOfWeek;  // 0 = Sunday
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t utc;  // 1 when the time is UTC
  int32_t reserved2[2];
};

// Room for the longest text tncTimeMakeString writes, with its terminator.
constexpr uint32_t TNC_TIME_TEXT_SIZE = 17;

// Returns 1 and fills `t`, or 0 and leaves `t` as it was.
int tncTimeParseString(const char *text, TncGlobalTime *t);
// Writes at most TNC_TIME_TEXT_SIZE bytes; returns the length.
uint32_t tncTimeMakeString(const TncGlobalTime *t, char *out);
