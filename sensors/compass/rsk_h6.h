// The auto-calibrating compass library: fixed-point, one instance per process.
// Magnetometer samples arrive as unsigned 16-bit values centred on 32768
// (4096 counts per gauss), acceleration as signed Q15 (32768 = 1 g); angles
// are 16-bit (65536 = 360 degrees), times 16-bit milliseconds that wrap.
#ifndef RSK_H6_H
#define RSK_H6_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Storage callbacks: read gives the byte in the low 8 bits, any high bit set
// means the read failed; the library checks writes by reading back.
typedef uint16_t (*RskH6NvmRead)(uint32_t pos);
typedef int (*RskH6NvmWrite)(uint32_t pos, uint32_t value);

// The caller's configuration, kept by reference (12 bytes on the phone).
typedef struct RskH6Config {
  uint16_t size;     // 12
  uint8_t version;   // 1
  uint8_t reserved;  // 0
  RskH6NvmRead nvm_read;
  RskH6NvmWrite nvm_write;
} RskH6Config;

#define RSK_H6_CONFIG_SIZE 12
#define RSK_H6_NVM_SIZE 26

// rsk_h6_init results.
#define RSK_H6_OK 0
#define RSK_H6_BAD_SIZE 1
#define RSK_H6_BAD_VERSION 2
#define RSK_H6_BLOCK_REJECTED 4

// rsk_h6_get_status / rsk_h6_process results.
#define RSK_H6_STATUS_NONE 0
#define RSK_H6_STATUS_IDLE 1
#define RSK_H6_STATUS_CALIBRATING 2
#define RSK_H6_STATUS_WORKED 3

uint16_t rsk_h6_get_version(void);
uint8_t *rsk_h6_get_build_date(uint8_t out[6]);
int rsk_h6_get_nvm_size(void);
int rsk_h6_init(const RskH6Config *config);
int rsk_h6_get_status(void);
int rsk_h6_process(uint16_t now_ms16);
void rsk_h6_put_mag(int16_t ax, int16_t ay, int16_t az, uint16_t mx, uint16_t my, uint16_t mz);
// out = roll, pitch, heading.
void rsk_h6_get_orientation(int16_t out[3], int16_t ax, int16_t ay, int16_t az, uint16_t mx,
                            uint16_t my, uint16_t mz);
int rsk_h6_get_noise_level(void);
int rsk_h6_get_quality(void);
// Runs a write-back still in progress to its end, so that the store holds
// the whole block when the caller stops processing; 0 when complete.
int rsk_h6_flush(void);
// Solutions found since the process started that disagreed with the
// calibration (or, before there is one, with the other solutions found) and
// were not averaged; and how often the calibration started over from
// disagreeing solutions that agreed among themselves.
uint32_t rsk_h6_get_disagreeing(void);
uint32_t rsk_h6_get_restarts(void);
int rsk_h6_get_auto_cal(void);
void rsk_h6_set_auto_cal(int flag);

#ifdef __cplusplus
}
#endif

#endif
