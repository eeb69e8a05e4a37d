// The menus' tables: texts by row, and the preview and snapshot sizes.
#pragma once

#include <stdint.h>

// Declares the row types and tables shared by the menu printing and the menu step, which uses the
// fps table to turn a choice into a rate.
struct CamMenuRow {
  int id;
  const char *text;
};

struct CamSizeRow {
  int id;
  uint16_t width;
  uint16_t height;
  const char *name;
  const char *description;
};

// The lengths are part of the declarations, so a changed row count must be changed here, in the
// definition and in kMenus.
extern const CamMenuRow camera_main_menu_tbl[38];
extern const CamMenuRow camera_zoom_tbl[6];
extern const CamMenuRow camera_contrast_tbl[2];
extern const CamMenuRow camera_saturation_tbl[2];
extern const CamMenuRow camera_brightness_tbl[2];
extern const CamMenuRow camera_EV_tbl[2];
extern const CamMenuRow camera_ISO_tbl[2];
extern const CamMenuRow camera_sharpness_tbl[2];
extern const CamMenuRow camera_la_tbl[2];
extern const CamMenuRow camera_aecroi_tbl[3];
extern const CamMenuRow bl_n_snow_detect_tbl[4];
extern const CamMenuRow bestshot_mode_tbl[17];
extern const CamSizeRow preview_video_dimension_tbl[9];
extern const CamSizeRow snapshot_dimension_tbl[16];
extern const uint16_t camera_fps_tbl[6];
