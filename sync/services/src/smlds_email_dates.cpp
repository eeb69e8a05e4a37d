// Mail dates of the e-mail adapter: the formatter's "Tue, 2 Mar 2010 9:5:7
// +0900" and a parser that reads it and RFC 5322 dates.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "smlds_email_adapter.h"
#include "tnc_str.h"

namespace {

const char *const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Only the first three characters count, so "Tuesday" gives 2 just as "Tue" does, and "Mar" gives
// 2 in the month table. A shorter token never matches.
int32_t nameIndex(const std::string &token, const char *const *names, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (tncStrNICmp(token.c_str(), names[i], 3) == 0 && token.size() >= 3) return i;
  return -1;
}

// Takes one to four digits and nothing else, so the value stays within 0 to 9999 and cannot
// overflow. A sign makes it fail, and *out is written only on success.
bool number(const std::string &token, int32_t *out) {
  if (token.empty() || token.size() > 4) return false;
  int32_t v = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

uint32_t smldsEmailFormatDate(const TncGlobalTime *t, char *out, uint32_t size) {
  if (t == nullptr || out == nullptr || size == 0) return 0;
  int32_t dow = t->dayOfWeek >= 0 && t->dayOfWeek < 7 ? t->dayOfWeek : 0;
  int32_t month = t->month >= 1 && t->month <= 12 ? t->month : 1;
  int n = snprintf(out, size, "%s, %d %s %d %d:%d:%d +0900", kDays[dow], t->day, kMonths[month - 1],
                   t->year, t->hour, t->minute, t->second);
  if (n < 0) return 0;
  // snprintf reports the untruncated length. With size 10 and a longer date the buffer holds nine
  // characters and a NUL, and 9 is returned.
  return static_cast<uint32_t>(n) < size ? static_cast<uint32_t>(n) : size - 1;
}

int32_t smldsEmailParseDate(const char *text, TncGlobalTime *t) {
  if (text == nullptr || t == nullptr) return 0;
  std::vector<std::string> tokens;
  std::string token;
  bool plus = false;
  for (const char *p = text;; ++p) {
    char c = *p;
    if (c == ',') continue;
    // The colon splits the time as blanks split the rest, so "9:5:7" becomes three tokens.
    if (c == '\0' || c == ' ' || c == '\t' || c == ':') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (c == '\0') break;
      continue;
    }
    if (c == '+') plus = true;
    token += c;
  }
  size_t i = 0;
  // Filled on the side, so that *t keeps its old content when the parse fails.
  TncGlobalTime r = {};
  r.dayOfWeek = 0;
  if (i < tokens.size() && nameIndex(tokens[i], kDays, 7) >= 0)
    r.dayOfWeek = nameIndex(tokens[i++], kDays, 7);
  // Day, month, year, hour, minute and second must follow the optional weekday. Later tokens, such
  // as the zone, are not needed.
  if (tokens.size() < i + 6) return 0;
  int32_t month = nameIndex(tokens[i + 1], kMonths, 12);
  if (!number(tokens[i], &r.day) || month < 0 || !number(tokens[i + 2], &r.year) ||
      !number(tokens[i + 3], &r.hour) || !number(tokens[i + 4], &r.minute) ||
      !number(tokens[i + 5], &r.second))
    return 0;
  r.month = month + 1;
  // Hour, minute and second need no lower bound because number() accepts no sign. Second 60 leaves
  // room for a leap second.
  if (r.day < 1 || r.day > 31 || r.hour > 23 || r.minute > 59 || r.second > 60) return 0;
  r.utc = plus ? 1 : 0;
  *t = r;
  return 1;
}
