// Settings of this handset build: where the system's fixed paths, ports and
// timings point, and the values that stand in for built-in secrets and
// permissions. Everything is read from the environment so that several
// systems can run side by side under different roots.
#ifndef HANDSET_SETTINGS_H
#define HANDSET_SETTINGS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes the fixed path `fixed` ("/data/...", "/dev/...") with HANDSET_ROOT
// put in front of it into `out`. Returns the length written, or -1 when the
// result (with its terminator) does not fit in `size` bytes.
int handset_path(const char *fixed, char *out, size_t size);

// The loopback port that stands for the system's fixed port `fixed_port`
// (HANDSET_PORT_<fixed_port>, else `fixed_port` itself).
int handset_port(int fixed_port);

// A daemon's sleep or poll interval after HANDSET_TIME_SCALE (default 1).
// A non-zero interval never becomes zero.
unsigned handset_scale_ms(unsigned ms);
unsigned handset_scale_us(unsigned us);
void handset_sleep_ms(unsigned ms);
void handset_sleep_us(unsigned us);

// The value of the setting `name` (environment variable HANDSET_<name>), or
// `default_value` when it is not set.
const char *handset_setting(const char *name, const char *default_value);
long handset_setting_long(const char *name, long default_value);

#ifdef __cplusplus
}

#include <string>
#include <string_view>

namespace handset {
// handset_path() for C++ callers.
std::string path(std::string_view fixed);
}  // namespace handset
#endif

#endif
