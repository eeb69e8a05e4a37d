// The daemon: start-up, the 50 ms loop, signals, the report and the log.
#ifndef ECS_DAEMON_H
#define ECS_DAEMON_H

#include <stdint.h>

#include "ecs_types.h"

#ifdef __cplusplus
extern "C" {
#endif

int ecs_main(void);
int ecs_daemonize(void);
void ecs_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
void ecs_install_signal(int signo);
void ecs_signal_handler(int signo);
int ecs_get_active_flags(int fd);
int ecs_sample_and_report(void);

// Start-up after detaching: opens the control device and both sensors and
// initialises the sensors; -1 when a device cannot be opened.
int ecs_daemon_start(void);
// One cycle of the loop, paced to 50 ms.
void ecs_daemon_cycle(void);

// Conversions into the library's fixed-point sample.
int16_t ecs_g_to_q15(float g);
uint16_t ecs_gauss_to_mag16(float gauss);
void ecs_make_lib_sample(EcsLibSample *out, float ax, float ay, float az, float mx, float my,
                         float mz);
// A scaled value as a report word: truncated toward zero, saturated.
int32_t ecs_report_word(float v);
// Accuracy 0..3 from the calibration quality 0..100.
int ecs_accuracy(int quality);
int ecs_shift_count(int v);
int ecs_range_to_q15(int v, int centre, int half);

#ifdef __cplusplus
}
#endif

#endif
