// The camera interface table: every camera operation of the console goes
// through one table of functions that the native or the V4L2 back end fills,
// and through one checked call, so an operation a back end lacks fails with
// -1 and sends nothing.
#pragma once

#include <stdint.h>

#include "kamtrax.h"

// The crop information handed to the get-picture operation and the encoder.
struct CamCropInfo {
  uint8_t *info;
  uint32_t len;
};

// AEC region: enable, kind (0 index, 1 location), index or x, y.
struct CamAecRoi {
  int32_t enable;
  int32_t kind;
  int32_t x_or_index;
  int32_t y;
};
static_assert(sizeof(CamAecRoi) == 16, "AEC region record");

struct CamIntrfcOps {
  void *(*frame_thread)(void *);
  int8_t (*set_dimension)(int fd, CamDimension *dim);
  int8_t (*set_default_params)(int fd);
  int8_t (*register_preview_bufs)(int fd, CamDimension *dim, CamFrame *frame, uint32_t offset,
                                  uint8_t active);
  int8_t (*unregister_preview_bufs)(int fd, CamDimension *dim, CamFrame *frame, uint32_t offset);
  int8_t (*register_video_bufs)(int fd, CamDimension *dim, CamFrame *frame, uint32_t offset,
                                uint8_t active);
  int8_t (*unregister_video_bufs)(int fd, CamDimension *dim, CamFrame *frame, uint32_t offset);
  int8_t (*start_preview)(int fd);
  int8_t (*stop_preview)(int fd);
  int8_t (*start_video)(int fd);
  int8_t (*stop_video)(int fd);
  int8_t (*start_recording)(int fd);
  int8_t (*stop_recording)(int fd);
  int8_t (*start_snapshot)(int fd);
  int8_t (*start_raw_snapshot)(int fd);
  int8_t (*register_snapshot_bufs)(int fd, CamDimension *dim, int thumb_fd, int main_fd,
                                   uint8_t *thumb, uint8_t *main);
  int8_t (*register_raw_snapshot_bufs)(int fd, CamDimension *dim, int raw_fd, uint8_t *raw);
  int8_t (*unregister_snapshot_bufs)(int fd, CamDimension *dim, int thumb_fd, int main_fd,
                                     uint8_t *thumb, uint8_t *main);
  int8_t (*unregister_raw_snapshot_bufs)(int fd, CamDimension *dim, int raw_fd, uint8_t *raw);
  int8_t (*get_picture)(int fd, CamCropInfo *crop);
  int8_t (*stop_snapshot)(int fd);
  int8_t (*jpeg_encode)(const char *dir, CamDimension *dim, int thumb_fd, int main_fd,
                        uint8_t *thumb, uint8_t *main, uint8_t *crop);
  int8_t (*set_jpeg_rotation)(int degrees);
  int8_t (*set_zoom)(int fd, int32_t *value);
  int8_t (*get_maxzoom)(int fd, int32_t *max);
  int8_t (*get_zoomratio)(int fd, uint16_t *ratios, uint32_t count);
  int8_t (*set_special_effect)(int fd, int32_t value);
  int8_t (*set_brightness)(int fd, int32_t value);
  int8_t (*set_contrast)(int fd, int32_t value);
  int8_t (*set_saturation)(int fd, int32_t value);
  int8_t (*set_ev)(int fd, int32_t value);
  int8_t (*set_antibanding)(int fd, int32_t value);
  int8_t (*set_white_balance)(int fd, int32_t value);
  int8_t (*set_aecmode)(int fd, int32_t value);
  int8_t (*set_aecroi)(int fd, const CamAecRoi *roi);
  int8_t (*set_iso)(int fd, int32_t value);
  int8_t (*set_sharpness)(int fd, int32_t value);
  int8_t (*set_afmode)(int fd, int32_t mode, CamAfCtrl *ctrl);
  int8_t (*set_hjr)(int fd, int32_t value);
  int8_t (*set_lens_shading)(int fd, int32_t value);
  int8_t (*set_led_mode)(int fd, int32_t value);
  int8_t (*get_af_sharpness)(int fd, int32_t *value);
  int8_t (*set_motion_iso)(int fd, int32_t value);
  int8_t (*set_hue)(int fd, int32_t value);
  int8_t (*af_cancel)(int fd);
  int8_t (*get_af_step)(int fd, int32_t *value);
  int8_t (*set_af_step)(int fd, int32_t value);
  int8_t (*enable_afd)(int fd);
  int8_t (*prepare_snapshot)(int fd);
  int8_t (*set_fps_mode)(int fd, int32_t value);
  int8_t (*set_fps)(int fd, int32_t value);
  int8_t (*set_af_focus_rect)(int fd, int32_t value);
  int8_t (*enable_la)(int fd, int32_t value);
  int8_t (*disable_la)(int fd, int32_t value);
  int8_t (*set_caf)(int fd, int32_t value);
  int8_t (*set_bl_detection)(int fd, int32_t value);
  int8_t (*set_snow_detection)(int fd, int32_t value);
  int8_t (*set_bestshot_mode)(int fd, int32_t value);
};
static_assert(sizeof(CamIntrfcOps) == 58 * sizeof(void *), "58 slots");

extern CamIntrfcOps intrfcCtrl;

// The one call into the table: an empty slot gives -1.
template <auto Slot, class... Args>
int intrfc_call(Args... args) {
  auto fn = intrfcCtrl.*Slot;
  if (!fn) return -1;
  return fn(args...);
}

// The back ends: fill the table and open the camera descriptor.
int camtest_native_intrfc_init(CamIntrfcOps *ops, int *fd);
int camtest_v4l2_intrfc_init(CamIntrfcOps *ops, int *fd);
