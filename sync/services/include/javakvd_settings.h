// Limits of the provider bridge, from the settings module: what a reply may
// hold and how long the provider may stay silent.
#pragma once

#include <stdint.h>

// SYNC_PROVIDER_TIMEOUT_MS (default 30000): a receive that waits longer ends
// the reply as a failure and marks the connection for reconnection.
uint32_t javakvdReceiveTimeoutMs();
// SYNC_PROVIDER_TEXT_MAX (default 4 MiB): the bytes of one reply's texts
// together (lines, body, SMS items).
uint32_t javakvdTextMax();
// SYNC_PROVIDER_BLOCK_MAX (default 16 MiB): a counted raw block.
uint32_t javakvdBlockMax();
// SYNC_PROVIDER_COUNT_MAX (default 65535): the largest count a reply may give.
uint32_t javakvdCountMax();
