// Records and requests the daemon shares with the compass control device,
// the sensor drivers and the compass library.
#ifndef ECS_TYPES_H
#define ECS_TYPES_H

#include <stdint.h>
#include <sys/ioctl.h>

// The 52-byte report written to the control device: 13 signed 32-bit words
// in the phone's byte order.
enum {
  ECS_REPORT_ACC_X = 0,
  ECS_REPORT_ACC_STATUS = 3,
  ECS_REPORT_MAG_X = 4,
  ECS_REPORT_MAG_STATUS = 7,
  ECS_REPORT_YAW = 8,
  ECS_REPORT_PITCH = 9,
  ECS_REPORT_ROLL = 10,
  ECS_REPORT_ACCURACY = 11,
  ECS_REPORT_RESERVED = 12,
  ECS_REPORT_WORDS = 13
};
typedef struct EcsReport {
  int32_t word[ECS_REPORT_WORDS];
} EcsReport;

// What compass slot 9 fills.
typedef struct EcsOrientation {
  int32_t yaw;    // unsigned 16-bit angle
  int32_t pitch;  // signed 16-bit angle
  int32_t roll;   // signed 16-bit angle
  int32_t noise;  // 0..100
  int32_t quality;
} EcsOrientation;

// The fixed-point sample handed to the compass library.
typedef struct EcsLibSample {
  uint16_t mag[3];  // 32768 = 0 gauss, 4096 units per gauss
  int16_t acc[3];   // Q15 g
} EcsLibSample;

#ifdef __cplusplus
static_assert(sizeof(EcsReport) == 52, "report is 52 bytes");
static_assert(sizeof(EcsOrientation) == 20, "orientation is five words");
static_assert(sizeof(EcsLibSample) == 12, "library sample is 12 bytes");
#endif

// Compass control device.
#define ECS_CTRL_FLAG(k) _IOR('e', 0x11 + 2 * (k), uint16_t)
#define ECS_CTRL_REPORT _IOW('e', 0x30, EcsReport)
#define ECS_CTRL_FLAGS 4

// Accelerometer: chip type query and sample (the driver fills 6 bytes).
#define ECS_ACCEL_GET_TYPE _IOR('B', 0x5c, uint8_t)
#define ECS_ACCEL_READ _IOWR('B', 0x1a, uint8_t)
#define ECS_ACCEL_SAMPLE_BYTES 6

// Magnetometer: three signed 32-bit counts.
#define ECS_MAG_READ _IOR('m', 4, int32_t[3])

#ifdef __cplusplus
static_assert(ECS_CTRL_FLAG(0) == 0x80026511u && ECS_CTRL_FLAG(3) == 0x80026517u, "flag requests");
static_assert(ECS_CTRL_REPORT == 0x40346530u, "report request");
static_assert(ECS_ACCEL_GET_TYPE == 0x8001425cu && ECS_ACCEL_READ == 0xc001421au, "accel requests");
static_assert(ECS_MAG_READ == 0x800c6d04u, "magnetometer request");
#endif

#endif
