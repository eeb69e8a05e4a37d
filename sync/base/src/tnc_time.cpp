// The agent's date-time record and its SyncML and vCalendar text form.
#include "tnc_time.h"

#include <stdio.h>
#include <string.h>

#include "tnc_str.h"

int tncTimeParseString(const char *text, TncGlobalTime *t) {
  if (!text || !t) return 0;
  uint32_t len = tncStrLen(text);
  if (len < 8) return 0;
  for (uint32_t i = 0; i + 1 < len; ++i) {
    char c = text[i];
    if (i == 8 && (c == 'T' || c == 't')) continue;
    if (c < '0' || c > '9') return 0;
  }
  memset(t, 0, sizeof *t);
  sscanf(text, "%4d%02d%02d", &t->year, &t->month, &t->day);
  if (len >= 15) sscanf(text + 9, "%02d%02d%02d", &t->hour, &t->minute, &t->second);
  t->utc = ((len == 16 && text[15] == 'Z') || (len >= 16 && text[15] == 'z')) ? 1 : 0;
  return 1;
}

uint32_t tncTimeMakeString(const TncGlobalTime *t, char *out) {
  const char *format = t->utc ? "%04d%02d%02dT%02d%02d%02dZ" : "%04d%02d%02dT%02d%02d%02d";
  int n = snprintf(out, TNC_TIME_TEXT_SIZE, format, t->year, t->month, t->day, t->hour, t->minute,
                   t->second);
  if (n < 0) return 0;
  return static_cast<uint32_t>(n) < TNC_TIME_TEXT_SIZE ? static_cast<uint32_t>(n)
                                                       : TNC_TIME_TEXT_SIZE - 1;
}
