// The accelerometer offsets text as read from the driver's file: at most 255
// bytes, recognised by its letters and parsed.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ecs_drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  char text[ECS_OFFSETS_TEXT_MAX];
  size_t len = size < sizeof text - 1 ? size : sizeof text - 1;
  memcpy(text, data, len);
  int offsets[3] = {0, 0, 0};
  if (ecs_offsets_recognised(text, len)) ecs_offsets_parse(text, len, offsets);
  int n = ecs_offsets_parse(text, len, offsets);
  if (n < 0 || n > 3) __builtin_trap();
  char out[ECS_OFFSETS_TEXT_MAX];
  int w = ecs_offsets_format(out, sizeof out, offsets);
  if (w < 0 || static_cast<size_t>(w) >= sizeof out) __builtin_trap();
  // What the driver writes back it must read back the same.
  int again[3];
  if (ecs_offsets_parse(out, static_cast<size_t>(w), again) != 3) __builtin_trap();
  if (memcmp(again, offsets, sizeof again) != 0) __builtin_trap();
  return 0;
}
