// The settings module: fixed paths under HANDSET_ROOT, ports, time scale and settings.
#include "handset/settings.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

namespace {

// Turns environment variables into paths, ports, delays and named settings, reading them again on
// each call, so a change takes effect at once. Path, port, scale and number lookups fall back to
// the fixed value or default when a variable is missing, empty or, for numbers, malformed. Delays
// are divided by the time scale, so a larger scale makes them shorter.
const char *env(const char *name) {
  const char *v = getenv(name);
  return (v && *v) ? v : nullptr;
}

unsigned time_scale() {
  const char *v = env("HANDSET_TIME_SCALE");
  if (!v) return 1;
  char *end = nullptr;
  unsigned long s = strtoul(v, &end, 10);
  // Overflow needs no errno check, since strtoul then returns ULONG_MAX, which is above the limit.
  if (end == v || *end != '\0' || s == 0 || s > 1000000UL) return 1;
  return static_cast<unsigned>(s);
}

void sleep_ns(unsigned long long ns) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(ns / 1000000000ULL);
  ts.tv_nsec = static_cast<long>(ns % 1000000000ULL);
  // nanosleep stores the time left in ts, so an interrupted sleep resumes for the remainder only.
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

}  // namespace

extern "C" int handset_path(const char *fixed, char *out, size_t size) {
  if (!fixed || !out || size == 0) return -1;
  const char *root = env("HANDSET_ROOT");
  size_t rl = root ? strlen(root) : 0;
  // "/root/" + "/data/x" must not give "//data/x".
  while (rl > 0 && root[rl - 1] == '/' && fixed[0] == '/') --rl;
  size_t fl = strlen(fixed);
  if (rl + fl + 1 > size) return -1;
  if (rl) memcpy(out, root, rl);
  memcpy(out + rl, fixed, fl + 1);
  // Length without the terminating zero: "/root/" loses its slash, so with "/data/x" it is 5 + 7 =
  // 12.
  return static_cast<int>(rl + fl);
}

extern "C" int handset_port(int fixed_port) {
  char name[40];
  snprintf(name, sizeof name, "HANDSET_PORT_%d", fixed_port);
  const char *v = env(name);
  if (!v) return fixed_port;
  char *end = nullptr;
  long p = strtol(v, &end, 10);
  if (end == v || *end != '\0' || p <= 0 || p > 65535) return fixed_port;
  return static_cast<int>(p);
}

extern "C" unsigned handset_scale_ms(unsigned ms) {
  if (ms == 0) return 0;
  unsigned r = ms / time_scale();
  // A nonzero delay never becomes 0: 5 ms at scale 10 divides to 0 and gives 1.
  return r ? r : 1;
}

extern "C" unsigned handset_scale_us(unsigned us) {
  if (us == 0) return 0;
  unsigned r = us / time_scale();
  return r ? r : 1;
}

extern "C" void handset_sleep_ms(unsigned ms) {
  // Widened and multiplied before dividing, so fractions survive: 5 ms at scale 10 sleeps 500000
  // ns.
  sleep_ns(static_cast<unsigned long long>(ms) * 1000000ULL / time_scale());
}

extern "C" void handset_sleep_us(unsigned us) {
  sleep_ns(static_cast<unsigned long long>(us) * 1000ULL / time_scale());
}

extern "C" const char *handset_setting(const char *name, const char *default_value) {
  if (!name) return default_value;
  std::string key = "HANDSET_";
  key += name;
  // Plain getenv, so a variable set to an empty string is returned as empty and does not select
  // the default.
  const char *v = getenv(key.c_str());
  return v ? v : default_value;
}

extern "C" long handset_setting_long(const char *name, long default_value) {
  const char *v = handset_setting(name, nullptr);
  if (!v || !*v) return default_value;
  char *end = nullptr;
  // strtol leaves errno alone on success, so an old ERANGE would otherwise reject a good number.
  errno = 0;
  // Base 0 accepts prefixes: "0x10" gives 16 and "010" gives 8.
  long r = strtol(v, &end, 0);
  if (end == v || *end != '\0' || errno == ERANGE) return default_value;
  return r;
}

namespace handset {
// Same joining rule as handset_path, but the string grows as needed, so there is no size failure.
std::string path(std::string_view fixed) {
  const char *root = env("HANDSET_ROOT");
  std::string r = root ? root : "";
  while (!r.empty() && r.back() == '/' && !fixed.empty() && fixed.front() == '/') r.pop_back();
  r.append(fixed);
  return r;
}
}  // namespace handset
