// Limits of the provider bridge, from the settings module.
#include "javakvd_settings.h"

#include "handset/settings.h"

namespace {

uint32_t setting(const char *name, uint32_t fallback, uint32_t lowest) {
  long v = handset_setting_long(name, static_cast<long>(fallback));
  if (v < static_cast<long>(lowest)) return lowest;
  if (static_cast<unsigned long>(v) > 0x7FFFFFFFul) return 0x7FFFFFFFu;
  return static_cast<uint32_t>(v);
}

}  // namespace

// A deadline, not a pause: HANDSET_TIME_SCALE, which shortens the daemon's
// pauses in tests, leaves it as it is, or a busy machine would miss it.
uint32_t javakvdReceiveTimeoutMs() {
  return setting("SYNC_PROVIDER_TIMEOUT_MS", 30000u, 1u);
}

uint32_t javakvdTextMax() {
  return setting("SYNC_PROVIDER_TEXT_MAX", 4u << 20, 1u);
}

uint32_t javakvdBlockMax() {
  return setting("SYNC_PROVIDER_BLOCK_MAX", 16u << 20, 1u);
}

uint32_t javakvdCountMax() {
  return setting("SYNC_PROVIDER_COUNT_MAX", 65535u, 0u);
}
