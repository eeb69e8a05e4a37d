// Operation tables of the two motion sensors and the axis remapping by
// mounting layout (codes 0..7; higher codes copy unchanged).
#ifndef ECS_DRIVERS_H
#define ECS_DRIVERS_H

#include <cutils/properties.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EcsAccelOps {
  int (*init)(int fd);
  int (*open)(void);
  int (*close)(int fd);
  int (*read)(int fd, int counts[3]);
  int (*get_offset)(int fd, int offsets[3]);
  int (*set_offset)(int fd, const int offsets[3]);
  int (*get_sensitivity)(int fd, int counts_per_g[3]);
  int (*get_layout)(void);
} EcsAccelOps;

typedef struct EcsMagOps {
  int (*init)(void);
  int (*open)(void);
  int (*close)(int fd);
  int (*read)(int fd, int counts[3]);
  int (*get_offset)(int fd, int centre[3]);
  int (*get_sensitivity)(int fd, int counts_per_gauss[3]);
  int (*get_layout)(void);
} EcsMagOps;

const EcsAccelOps *ecs_accel_ops(void);
const EcsMagOps *ecs_mag_ops(void);

extern int fd_offset;
extern char hw_name[PROP_VALUE_MAX];

// The accelerometer offsets text "x:%04d,y:%04d,z:%04d\n".
#define ECS_OFFSETS_TEXT_MAX 256
// True when 'x', 'y', 'z' stand at positions 0, 7 and 14 of the text.
int ecs_offsets_recognised(const char *text, size_t len);
// Parses "x:%d,y:%d,z:%d" as far as it matches, writing the values it
// reads; returns how many it read. Values beyond 32 bits saturate.
int ecs_offsets_parse(const char *text, size_t len, int out[3]);
int ecs_offsets_format(char *out, size_t size, const int offsets[3]);

void ecs_remap_axes(float dst[3], const float src[3], int layout);
void ecs_remap_report_axes(float dst[3], const float src[3], int layout);
void ecs_swap_xy_even(int v[3], int layout);
void ecs_reflect_report_axes(int v[3], const int centre[3], int layout);
void ecs_reflect_axes(int dst[3], const int src[3], const int centre[3], int layout);

#ifdef __cplusplus
}
#endif

#endif
