// The daemon's adapter table over the compass library and its store.
#ifndef ECS_COMPASS_H
#define ECS_COMPASS_H

#include <stdint.h>

#include "ecs_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EcsCompassOps {
  int (*init)(void);
  int (*open)(void);
  int (*close)(void);
  int (*get_reload_flag)(void);
  int (*clear_reload_flag)(void);
  int (*load)(void);
  int (*sync)(void);
  int (*reset_defaults)(void);
  int (*feed)(const EcsLibSample *s);
  int (*get_orientation)(EcsOrientation *out, const EcsLibSample *s);
  int (*calibrate)(void);
} EcsCompassOps;

const EcsCompassOps *ecs_compass_ops(void);

int ecs_compass_init(void);
int ecs_compass_feed(const EcsLibSample *s);
int ecs_compass_get_orientation(EcsOrientation *out, const EcsLibSample *s);
int ecs_compass_calibrate(void);
// Completes the library's write-back of its block before the store closes
// for good (no consumer left, or the daemon stops): a block left half
// written would be rejected at the next start and the calibration lost.
int ecs_compass_finish(void);

// The library's clock: wall-clock milliseconds, low 16 bits.
int ecs_now_ms16(void);
// Replaces the clock (a simulated one in tests); null restores the wall clock.
void ecs_set_clock(uint32_t (*now_ms)(void));

float ecs_angle_to_degrees(int16_t a);
float ecs_uangle_to_degrees(uint16_t a);

#ifdef __cplusplus
}
#endif

#endif
