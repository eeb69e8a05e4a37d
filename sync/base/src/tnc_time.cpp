// The agent's date-time record and its SyncML and vCalendar text form.
#include "tnc_time.h"

#include <stdio.h>
#include <string.h>

#include "tnc_str.h"

namespace {

// The value of up to `width` decimal digits at s, stopping at the first
// byte that is not one.
int32_t digitsAt(const char *s, int width) {
  int32_t v = 0;
  for (int i = 0; i < width && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

}  // namespace

int tncTimeParseString(const char *text, TncGlobalTime *t) {
  if (!text || !t) return 0;
  uint32_t len = tncStrLen(text);
  if (len < 8) return 0;
  for (uint32_t i = 0; i + 1 < len; ++i) {
    char c = text[i];
    if (i == 8 && (c == 'T' || c == 't')) continue;
    if (c < '0' || c > '9') return 0;
  }
  // Every field but the last of each group is all digits by the check above;
  // the last byte of the text is not checked, so a field ending on it reads
  // as far as it has digits.
  memset(t, 0, sizeof *t);
  t->year = digitsAt(text, 4);
  t->month = digitsAt(text + 4, 2);
  t->day = digitsAt(text + 6, 2);
  if (len >= 15) {
    t->hour = digitsAt(text + 9, 2);
    t->minute = digitsAt(text + 11, 2);
    t->second = digitsAt(text + 13, 2);
  }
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
