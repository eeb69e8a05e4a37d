// Compass slots 0, 8, 9 and 10: library init over the store, feeding,
// calibration steps and the orientation in the report's conventions.
#include "ecs_compass.h"

#include <handset/settings.h>
#include <stdio.h>
#include <sys/time.h>

#include "ecs_daemon.h"
#include "ecs_store.h"
#include "rsk_h6.h"

namespace {

RskH6Config config;
uint32_t (*clock_source)(void) = nullptr;

// Slot 9's low-pass state: acceleration x, y, z, then field x, y, z. It
// starts from the first sample oriented after each library start, so that
// the first heading is that sample's, not one drawn from 0.
int16_t filt_acc[3];
uint16_t filt_mag[3];
bool filt_started;
// The estimator's counts last logged.
uint32_t logged_disagreeing, logged_restarts;
// Angles of the last orientation computed, repeated while none is new.
int16_t last_yaw, last_pitch, last_roll;

int16_t toward_s(int16_t s, int16_t v) {
  return static_cast<int16_t>(s + ((static_cast<int32_t>(v) - s) >> 4));
}
uint16_t toward_u(uint16_t s, uint16_t v) {
  return static_cast<uint16_t>(s + ((static_cast<int32_t>(v) - s) >> 4));
}

// A solution left out of the average, or an average started over, is worth
// a line: it tells a handset whose field is disturbed from one whose
// calibration simply has not settled.
void log_estimator() {
  uint32_t d = rsk_h6_get_disagreeing(), r = rsk_h6_get_restarts();
  if (d != logged_disagreeing) {
    printf("Calibration: solution disagrees, not averaged (%u so far)\n", d);
    ecs_log("calibration solution disagrees, not averaged (%u so far)\n", d);
  }
  if (r != logged_restarts) {
    printf("Calibration: started over from agreeing solutions (%u so far)\n", r);
    ecs_log("calibration started over from agreeing solutions (%u so far)\n", r);
  }
  logged_disagreeing = d;
  logged_restarts = r;
}

const EcsCompassOps kOps = {
    ecs_compass_init,
    ecs_compass_open,
    ecs_compass_close,
    ecs_compass_get_reload_flag,
    ecs_compass_clear_reload_flag,
    rsk_h6_nvm_load,
    ecs_nvm_sync,
    ecs_nvm_reset_defaults,
    ecs_compass_feed,
    ecs_compass_get_orientation,
    ecs_compass_calibrate,
};

}  // namespace

extern "C" const EcsCompassOps *ecs_compass_ops(void) {
  return &kOps;
}

extern "C" int ecs_now_ms16(void) {
  uint32_t ms;
  if (clock_source) {
    ms = clock_source();
  } else {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    ms = static_cast<uint32_t>(tv.tv_sec) * 1000u + static_cast<uint32_t>(tv.tv_usec) / 1000u;
  }
  return static_cast<int>(ms & 0xffff);
}

extern "C" void ecs_set_clock(uint32_t (*now_ms)(void)) {
  clock_source = now_ms;
}

extern "C" float ecs_angle_to_degrees(int16_t a) {
  return static_cast<float>(a) * 360.0f / 65536.0f;
}
extern "C" float ecs_uangle_to_degrees(uint16_t a) {
  return static_cast<float>(a) * 360.0f / 65536.0f;
}

extern "C" int ecs_compass_init(void) {
  rsk_h6_nvm_load();
  uint8_t d[6];
  rsk_h6_get_build_date(d);
  puts("Algorithm Library Info:");
  printf("Build date: %02x-%02x-%02x, %02x:%02x:%02x\n", d[0], d[1], d[2], d[3], d[4], d[5]);
  printf("NVM block size: %d\n", rsk_h6_get_nvm_size());
  printf("Version: %04x\n", rsk_h6_get_version());
  printf("Auto-Calibration: %d\n", rsk_h6_get_auto_cal());
  config.size = RSK_H6_CONFIG_SIZE;
  config.version = 1;
  config.reserved = 0;
  config.nvm_read = rsk_h6_nvm_read;
  config.nvm_write = rsk_h6_nvm_write;
  int r = rsk_h6_init(&config);
  printf("CompassLib init result: %d\n", r);
  filt_started = false;
  return r;
}

extern "C" int ecs_compass_finish(void) {
  return rsk_h6_flush();
}

extern "C" int ecs_compass_feed(const EcsLibSample *s) {
  rsk_h6_put_mag(s->acc[0], s->acc[1], s->acc[2], s->mag[0], s->mag[1], s->mag[2]);
  return 0;
}

extern "C" int ecs_compass_calibrate(void) {
  if (rsk_h6_get_status() > RSK_H6_STATUS_IDLE) {
    while (rsk_h6_process(static_cast<uint16_t>(ecs_now_ms16())) == RSK_H6_STATUS_WORKED) {
    }
    log_estimator();
    printf("Calibration: [Auto: %2d] [Quality: %3d] [Noise-Level: %3d]\n", rsk_h6_get_auto_cal(),
           rsk_h6_get_quality(), rsk_h6_get_noise_level());
    handset_sleep_ms(20);
  }
  return 0;
}

extern "C" int ecs_compass_get_orientation(EcsOrientation *out, const EcsLibSample *s) {
  int noise = rsk_h6_get_noise_level();
  int quality = rsk_h6_get_quality();
  if (noise == 0 && quality > 0) {
    for (int c = 0; c < 3; ++c) {
      filt_acc[c] = filt_started ? toward_s(filt_acc[c], s->acc[c]) : s->acc[c];
      filt_mag[c] = filt_started ? toward_u(filt_mag[c], s->mag[c]) : s->mag[c];
    }
    filt_started = true;
    int16_t o[3];
    rsk_h6_get_orientation(o, filt_acc[0], filt_acc[1], filt_acc[2], filt_mag[0], filt_mag[1],
                           filt_mag[2]);
    int16_t R = o[0], P = o[1], H = o[2];
    int16_t az = s->acc[2];
    if (az > 0) {
      P = static_cast<int16_t>(-0x8000 - P);
    } else if (az == 0) {
      H = static_cast<int16_t>(-H);
      P = static_cast<int16_t>(-0x8000 - P);
    } else {
      H = static_cast<int16_t>(-H);
    }
    int16_t r =
        (R >= -0x4000 && R <= 0x3fff) ? static_cast<int16_t>(-R) : static_cast<int16_t>(R - 0x8000);
    printf("Orientation: [Roll: %3.3f] [Pitch: %3.3f] [Yaw: %3.3f]\n",
           static_cast<double>(ecs_uangle_to_degrees(static_cast<uint16_t>(r))),
           static_cast<double>(ecs_angle_to_degrees(P)),
           static_cast<double>(ecs_angle_to_degrees(H)));
    last_yaw = H;
    last_pitch = P;
    last_roll = r;
  }
  out->yaw = static_cast<uint16_t>(last_yaw);
  out->pitch = last_pitch;
  out->roll = last_roll;
  out->noise = noise;
  out->quality = quality;
  return 0;
}
