// The camera actions the menus and the test-suite server run: stepped
// settings with their bounds, cycles, toggles, zoom, auto focus, AEC
// regions, sizes, and the start and stop wrappers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "camtest.h"
#include "handset/settings.h"
#include "menu_tables.h"

int brightness, contrast, saturation, sharpness, autoWB, afFocusRect, aec_mode, position, steps,
    lens_shading_enabled;
int effect, ev_num, iso, hjr_status, antibanding, led_mode, motion_iso, hue, fps_mode, caf_ctrl,
    af_mode, jpeg_rotation_value, g_camParmInfo_current_value;
CamAfCtrl af_ctrl;
uint16_t *zoomRatios = nullptr;

// Gives the actions below their starting values. The variables are plain globals that are zero
// until this runs, and zero is not the start for settings such as contrast or aec_mode.
void camtest_settings_reset() {
  brightness = 3;
  contrast = 5;
  saturation = 5;
  sharpness = 10;
  autoWB = 1;
  afFocusRect = 1;
  aec_mode = 1;
  // Position 36 with steps -1 is the upper end heading down, so the first camtest_step_af moves to
  // 35.
  position = 36;
  steps = -1;
  lens_shading_enabled = 1;
  effect = ev_num = iso = hjr_status = antibanding = led_mode = motion_iso = hue = fps_mode =
      caf_ctrl = af_mode = jpeg_rotation_value = g_camParmInfo_current_value = 0;
  af_ctrl = CamAfCtrl{};
}

namespace {

// A zero low byte is a failure, and so is an empty slot's -1.
int low_byte_ok(int r) {
  // Only the low byte tells success: 1 gives 0, while 0x100 gives -1. An int of -1 has the low
  // byte 0xff, which is why the sign is tested too.
  return (r & 0xff) == 0 || r < 0 ? -1 : 0;
}

using Setter = int8_t (*CamIntrfcOps::*)(int, int32_t);

// The operation is chosen at compile time as a member of the interface table, so one template
// serves the setters that take the camera descriptor and one 32-bit value.
template <Setter Slot>
int send(int value) {
  return intrfc_call<Slot>(camfd, static_cast<int32_t>(value));
}

// A setting stepped within bounds; the value is sent also at the bound.
struct Stepped {
  // Points at the global itself, so that a step starts from whatever a reset or an earlier step
  // left there.
  int *value;
  int step, minimum, maximum;
  const char *name;
};

// Moves one step and clamps the result before storing it: sharpness 29 stepped up by 2 would be 31
// and becomes 30. The driver's answer is ignored and the result is 0 in either case.
template <Setter Slot>
int step_setting(const Stepped &s, bool up) {
  int v = *s.value + (up ? s.step : -s.step);
  if (up && v > s.maximum) {
    v = s.maximum;
    printf("Reached max %s. ", s.name);
  } else if (!up && v < s.minimum) {
    v = s.minimum;
    printf("Reached min %s. ", s.name);
  } else {
    printf("%s %s to %d\n", up ? "Increase" : "Decrease", s.name, v);
  }
  *s.value = v;
  send<Slot>(v);
  return 0;
}

const Stepped kContrast{&contrast, 1, 0, 10, "CONTRAST"};
const Stepped kSaturation{&saturation, 1, 0, 10, "SATURATION"};
const Stepped kBrightness{&brightness, 1, 0, 6, "BRIGHTNESS"};
const Stepped kSharpness{&sharpness, 2, 0, 30, "SHARPNESS"};

int32_t max_zoom() {
  int32_t max = 0;
  // max keeps its 0 if the call does not fill it in, which makes the zoom-in action report that it
  // is at the maximum.
  intrfc_call<&CamIntrfcOps::get_maxzoom>(camfd, &max);
  return max;
}

// The stored zoom position changes only after the driver has accepted the value, so a refused step
// leaves it as it was. The driver gets a copy by pointer, and the requested value is what is
// remembered.
int zoom_to(int32_t value, const char *what) {
  int32_t v = value;
  if ((intrfc_call<&CamIntrfcOps::set_zoom>(camfd, &v) & 0xff) == 0) return -1;
  printf("%s zoom: value is %d \n", what, static_cast<int>(value));
  // A smooth zoom pauses here on each step of 3, so going from 0 to 30 takes ten pauses, about one
  // second.
  handset_sleep_ms(100);
  g_camParmInfo_current_value = value;
  return 0;
}

void afStatus_ctrl(int status) {
  const char *what = status == 0    ? "AF is sucessful"
                     : status == -1 ? "AF is failed or rejected"
                     : status == -2 ? "AF is aborted"
                                    : "Invalid AF status";
  printf("\n%s: %s\n", "afStatus_ctrl", what);
  fflush(stdout);
}

// A number typed at a prompt; false when the line does not hold one.
bool read_number(long *out) {
  char line[64];
  // Fails at end of input as well as when no input stream is set, so a prompt cannot loop on a
  // finished script.
  if (!camtest_input || !fgets(line, sizeof line, camtest_input)) return false;
  char *end = nullptr;
  long v = strtol(line, &end, 10);
  // strtol leaves end at the start when it finds no digits, which tells an empty line from a typed
  // 0.
  if (end == line) return false;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  // Trailing blanks were skipped above, so "12 \n" is accepted and "12x" is not. On failure *out
  // keeps its old value.
  if (*end != '\0') return false;
  *out = v;
  return true;
}

int send_roi(const CamAecRoi &roi) {
  // Narrowing to a signed byte makes a low byte of 0xff negative, which the callers test for.
  return static_cast<int8_t>(intrfc_call<&CamIntrfcOps::set_aecroi>(camfd, &roi));
}

}  // namespace

// Unlike most of the setting actions, the start and stop wrappers pass the driver's outcome on, as
// 0 or -1.
int camtest_start_video() {
  return low_byte_ok(intrfc_call<&CamIntrfcOps::start_video>(camfd));
}
int camtest_stop_video() {
  return low_byte_ok(intrfc_call<&CamIntrfcOps::stop_video>(camfd));
}
int camtest_start_recording() {
  return low_byte_ok(intrfc_call<&CamIntrfcOps::start_recording>(camfd));
}
int camtest_stop_recording() {
  return low_byte_ok(intrfc_call<&CamIntrfcOps::stop_recording>(camfd));
}
int camtest_start_preview() {
  return low_byte_ok(intrfc_call<&CamIntrfcOps::start_preview>(camfd));
}
int camtest_stop_preview() {
  return low_byte_ok(intrfc_call<&CamIntrfcOps::stop_preview>(camfd));
}

int camtest_contrast_up() {
  return step_setting<&CamIntrfcOps::set_contrast>(kContrast, true);
}
int camtest_contrast_down() {
  return step_setting<&CamIntrfcOps::set_contrast>(kContrast, false);
}
int camtest_saturation_up() {
  return step_setting<&CamIntrfcOps::set_saturation>(kSaturation, true);
}
int camtest_saturation_down() {
  return step_setting<&CamIntrfcOps::set_saturation>(kSaturation, false);
}
int camtest_brightness_up() {
  return step_setting<&CamIntrfcOps::set_brightness>(kBrightness, true);
}
int camtest_brightness_down() {
  return step_setting<&CamIntrfcOps::set_brightness>(kBrightness, false);
}
int camtest_sharpness_up() {
  return step_setting<&CamIntrfcOps::set_sharpness>(kSharpness, true);
}
int camtest_sharpness_down() {
  return step_setting<&CamIntrfcOps::set_sharpness>(kSharpness, false);
}

static int32_t ev_value(int ev) {
  // The step goes in the high 16 bits and 6 in the low 16: 1 becomes 0x00010006 and -1 becomes
  // 0xFFFF0006. Shifting as unsigned avoids a left shift of a negative number.
  return static_cast<int32_t>((static_cast<uint32_t>(ev) << 16) | 6u);
}

int camtest_ev_up() {
  ++ev_num;
  if (ev_num > 12) {
    printf("Reached max EV. ");
    return 0;
  }
  printf("Increase EV to %d\n", ev_num);
  send<&CamIntrfcOps::set_ev>(ev_value(ev_num));
  return 0;
}

int camtest_ev_down() {
  --ev_num;
  if (ev_num > -12) {
    printf("Decrease EV to %d\n", ev_num);
    send<&CamIntrfcOps::set_ev>(ev_value(ev_num));
  } else {
    printf("Reached min EV. ");
  }
  return 0;
}

int camtest_iso_up() {
  // At the upper bound iso stays put, but the value is still sent again.
  if (iso < max_camera_iso_type) ++iso;
  send<&CamIntrfcOps::set_iso>(iso);
  printf("Increase ISO to %d\n", iso);
  return 0;
}

int camtest_iso_down() {
  if (iso > 0) --iso;
  send<&CamIntrfcOps::set_iso>(iso);
  printf("Decrease ISO to %d\n", iso);
  return 0;
}

namespace {
// value -> next, back to 0 after `last`.
int cycle(int *value, int last) {
  *value = *value >= last ? 0 : *value + 1;
  return *value;
}
}  // namespace

int camtest_cycle_effect() {
  // Walks 0 to 8 and then returns to 0, nine values in all. The comma operator drops the driver's
  // answer, so the action returns 0.
  return send<&CamIntrfcOps::set_special_effect>(cycle(&effect, 8)), 0;
}
int camtest_cycle_aec_mode() {
  // A reset leaves this at 1, so the first presses send 2, 0 and 1.
  return send<&CamIntrfcOps::set_aecmode>(cycle(&aec_mode, 2)), 0;
}
int camtest_cycle_led_mode() {
  return send<&CamIntrfcOps::set_led_mode>(cycle(&led_mode, 3)), 0;
}

int camtest_cycle_hue() {
  hue += 60;
  // Six values, 0 to 300 in steps of 60; 360 would be the same angle as 0.
  if (hue > 300) hue = 0;
  printf("\n\n Hue = %d\n", hue);
  send<&CamIntrfcOps::set_hue>(hue);
  return 0;
}

int camtest_rotate_jpeg() {
  jpeg_rotation_value = (jpeg_rotation_value + 90) % 360;
  // This operation takes no camera descriptor, so it cannot go through send().
  intrfc_call<&CamIntrfcOps::set_jpeg_rotation>(jpeg_rotation_value);
  printf("\n\n Jpeg Rotation = %d\n", jpeg_rotation_value);
  return 0;
}

namespace {
struct CycleStep {
  int from, to;
  const char *text;
};

// Replaces the value by the one its row leads to and prints that row's text. A value that matches
// no row stays unchanged and is returned all the same, so the caller sends it again.
int run_cycle(int *value, const CycleStep *steps_table, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (steps_table[i].from == *value) {
      *value = steps_table[i].to;
      puts(steps_table[i].text);
      // Needed because a new value can match a later row: in the white balance table 1 would run
      // on through 5, 3 and 4 and end at 1 again.
      break;
    }
  }
  return *value;
}
}  // namespace

int camtest_cycle_white_balance() {
  static const CycleStep kSteps[] = {{1, 5, "Set auto white balance to daylight."},
                                     {5, 3, "Set auto white balance to incandescent"},
                                     {3, 4, "Set auto white balance to fluorescent"},
                                     {4, 1, "Set auto white balance to auto"}};
  // The order follows the table and not the numbers: 1, 5, 3, 4 and back to 1.
  send<&CamIntrfcOps::set_white_balance>(run_cycle(&autoWB, kSteps, 4));
  return 0;
}

int camtest_cycle_antibanding() {
  // After a reset the value is 0, so the second row applies first and the presses give 2, 1 and 0.
  static const CycleStep kSteps[] = {{1, 0, "Turn off anti flicking"},
                                     {0, 2, "Set anti flicking 50Hz"},
                                     {2, 1, "Set anti flicking 60Hz"}};
  send<&CamIntrfcOps::set_antibanding>(run_cycle(&antibanding, kSteps, 3));
  return 0;
}

int camtest_cycle_focus_rect() {
  static const CycleStep kSteps[] = {{1, 2, "Set focus rectanlge to SPOT."},
                                     {2, 3, "Set focus rectanlge to CENTER_WEIGHTED."},
                                     {3, 4, "Set focus rectanlge to AVERAGE."},
                                     {4, 1, "Set focus rectanlge to AUTO."}};
  run_cycle(&afFocusRect, kSteps, 4);
  printf("Set focus rectanlge to %d.\n", afFocusRect);
  send<&CamIntrfcOps::set_af_focus_rect>(afFocusRect);
  return 0;
}

int camtest_toggle_hjr() {
  hjr_status = !hjr_status;
  // Overwrites the ISO position without sending it: an earlier 4 is lost and the next ISO step
  // counts from 1 or 0.
  iso = hjr_status;
  send<&CamIntrfcOps::set_hjr>(hjr_status);
  return 0;
}

int camtest_toggle_lens_shading() {
  lens_shading_enabled = !lens_shading_enabled;
  send<&CamIntrfcOps::set_lens_shading>(lens_shading_enabled);
  return 0;
}

int camtest_toggle_fps_mode() {
  fps_mode = !fps_mode;
  printf("\n\n Fps mode = %d,(AUTO=0, FIXED=1)\n", fps_mode);
  send<&CamIntrfcOps::set_fps_mode>(fps_mode);
  return 0;
}

int camtest_toggle_motion_iso() {
  motion_iso = !motion_iso;
  printf("\n\n Motion iso = %d\n", motion_iso);
  send<&CamIntrfcOps::set_motion_iso>(motion_iso);
  return 0;
}

int camtest_toggle_caf() {
  caf_ctrl = !caf_ctrl;
  printf("\n\n CAF = %d\n", caf_ctrl);
  send<&CamIntrfcOps::set_caf>(caf_ctrl);
  return 0;
}

int camtest_toggle_af_mode() {
  af_mode = af_mode == 0 ? 1 : 0;
  puts(af_mode ? "Auto focus: Macro Mode." : "Auto focus: Normal Mode.");
  fflush(stdout);
  af_ctrl.callback = afStatus_ctrl;
  af_ctrl.af_mode = af_mode;
  // The thread is handed the address of a global, which outlives this call. The callback and mode
  // are filled in first, as the thread may read them at once.
  launch_camafctrl_thread(&af_ctrl);
  return 0;
}

// Swings position between 36 and 0, with steps as the direction. From a reset, 36 presses bring it
// to 0, where steps turns to 1; on reaching 36 again it turns back to -1.
int camtest_step_af() {
  if (steps == -1) {
    --position;
    if (position <= 0) steps = 1;
  } else {
    ++position;
    if (position > 35) steps = -1;
  }
  send<&CamIntrfcOps::set_af_step>(steps);
  printf("\n\n Moved to %d, step is %d\n", position, steps);
  return 0;
}

int camtest_print_af_step() {
  int32_t step = 0;
  intrfc_call<&CamIntrfcOps::get_af_step>(camfd, &step);
  printf("\n\n Get AF step = %d\n", static_cast<int>(step));
  return 0;
}

int camtest_print_af_sharpness() {
  int32_t cell = 0;
  // Uses the shared cell when one is set and a local one otherwise, so the driver gets a valid
  // address either way.
  int32_t *out = sharpness_AF ? sharpness_AF : &cell;
  intrfc_call<&CamIntrfcOps::get_af_sharpness>(camfd, out);
  printf("\n\n AF sharpness = %d\n", static_cast<int>(*out));
  return 0;
}

int camtest_cancel_af() {
  puts("Cancel Auto Focus");
  intrfc_call<&CamIntrfcOps::af_cancel>(camfd);
  return 0;
}

int camtest_enable_afd() {
  intrfc_call<&CamIntrfcOps::enable_afd>(camfd);
  return 0;
}

int camtest_enable_la() {
  intrfc_call<&CamIntrfcOps::enable_la>(camfd, 1);
  return 0;
}

int camtest_disable_la() {
  intrfc_call<&CamIntrfcOps::disable_la>(camfd, 0);
  return 0;
}

int camtest_set_fps(int fps) {
  // Only the low 16 bits reach the driver: 65566 is sent as 30, although the line below prints the
  // full number.
  intrfc_call<&CamIntrfcOps::set_fps>(camfd, static_cast<int32_t>(static_cast<uint16_t>(fps)));
  printf("\n\n Set fps = %d\n", fps);
  return 0;
}

int camtest_bl_detection(int on) {
  send<&CamIntrfcOps::set_bl_detection>(on);
  return 0;
}

int camtest_snow_detection(int on) {
  send<&CamIntrfcOps::set_snow_detection>(on);
  return 0;
}

int camtest_set_bestshot(int row) {
  send<&CamIntrfcOps::set_bestshot_mode>(row);
  return 0;
}

int camtest_zoom_in(bool smooth) {
  int32_t max = max_zoom();
  int32_t v = g_camParmInfo_current_value + 3;
  // Checks the first target before anything is sent, which lets the loop below run its body before
  // its own test.
  if (v > max) {
    puts("Increase zoom: the value is maximum now");
    return -1;
  }
  // With a maximum of 10 and a start at 0, one plain press sends 3 and a smooth zoom sends 3, 6
  // and 9. A refusal midway leaves the last accepted value as the position.
  do {
    if (zoom_to(v, "Increase") != 0) return -1;
    v += 3;
  } while (smooth && v <= max);
  if (smooth) g_camParmInfo_current_value = v;
  return 0;
}

int camtest_zoom_out(bool smooth) {
  int32_t max = max_zoom();
  // A stored position of 0 is taken as the maximum: with a maximum of 30, zooming out from 0 sends
  // 27.
  int32_t current = g_camParmInfo_current_value == 0 ? max : g_camParmInfo_current_value;
  int32_t v = current - 3;
  if (v < 0) {
    puts("Decrease zoom: the value is minimum now");
    return -1;
  }
  // From 9 a plain press sends 6, and a smooth zoom sends 6, 3 and 0.
  do {
    if (zoom_to(v, "Decrease") != 0) return -1;
    v -= 3;
  } while (smooth && v >= 0);
  if (smooth) g_camParmInfo_current_value = v;
  return 0;
}

int camtest_print_max_zoom() {
  printf("main: Max Zoom value is: %d \n", static_cast<int>(max_zoom()));
  return 0;
}

int camtest_print_zoom_ratios() {
  int32_t max = max_zoom();
  // Kept within 0 to 32767, so a negative maximum gives an empty list and the count fits the
  // driver's range of positive 16-bit values.
  uint32_t count = max < 0 ? 0 : (max > 32767 ? 32767u : static_cast<uint32_t>(max));
  // Asks for at least one entry because calloc may return null for zero, which would look like a
  // failed allocation. The zero fill gives the print loop defined values even when the driver
  // writes nothing.
  zoomRatios = static_cast<uint16_t *>(calloc(count ? count : 1, sizeof(uint16_t)));
  if (!zoomRatios) return -1;
  // Here only a result of exactly 1 counts as success. A failure is reported, but the table is
  // still printed and the action returns 0.
  if (intrfc_call<&CamIntrfcOps::get_zoomratio>(camfd, zoomRatios, count) != 1) {
    puts("Failed to get zoomratios...report upper layers accordingly");
  }
  for (uint32_t i = 0; i < count; ++i) printf("ZoomRatios[%u] = %d \n", i, zoomRatios[i]);
  free(zoomRatios);
  // The pointer is a global, so it is cleared to keep other code from reaching the freed table.
  zoomRatios = nullptr;
  return 0;
}

int camtest_set_preview_size(int id) {
  for (const CamSizeRow &r : preview_video_dimension_tbl) {
    if (r.id != id) continue;
    // The size block may be absent; the choice is still recorded in input_display and the flag. No
    // driver call is made here, unlike for the snapshot size.
    if (dimension) {
      dimension->display_width = r.width;
      dimension->display_height = r.height;
    }
    input_display.user_input_display_width = r.width;
    input_display.user_input_display_height = r.height;
    preview_video_resolution_flag = 1;
    return 0;
  }
  // An unknown id changes nothing.
  return -1;
}

int camtest_set_snapshot_size(int id) {
  if (!dimension) return -1;
  for (const CamSizeRow &r : snapshot_dimension_tbl) {
    if (r.id != id) continue;
    // Tested before any field is written, so a size beyond the sensor's raw picture in either
    // direction leaves the current one in place.
    if (r.width > dimension->raw_picture_width || r.height > dimension->raw_picture_height) {
      puts("snapshot resolution input is wrong, fail to select!!!");
      puts("sensor doesn't support higher snapshot dimension");
      return -1;
    }
    dimension->picture_width = r.width;
    dimension->picture_height = r.height;
    // The thumbnail for sizes not named below. The named ones keep the picture's shape: 1920x1080
    // gets 256x144, both 16:9, and 352x288 is halved to 176x144.
    uint16_t tw = 320, th = 240;
    if (r.width == 128 && r.height == 96) {
      tw = 128, th = 96;
    } else if ((r.width == 176 && r.height == 144) || (r.width == 352 && r.height == 288)) {
      tw = 176, th = 144;
    } else if ((r.width == 1280 && r.height == 720) || (r.width == 1920 && r.height == 1080)) {
      tw = 256, th = 144;
    } else if (r.width == 4000 && r.height == 3000) {
      tw = 512, th = 384;
    }
    dimension->ui_thumbnail_width = tw;
    dimension->ui_thumbnail_height = th;
    // The whole block is sent, so the picture and thumbnail fields must both be set by now.
    return low_byte_ok(intrfc_call<&CamIntrfcOps::set_dimension>(camfd, dimension));
  }
  return -1;
}

int camtest_aec_roi_index_prompt() {
  printf("Enter the ROI Index (Between 0 and 255):");
  fflush(stdout);
  long index = -1;
  bool ok = read_number(&index);
  printf("CurrROIindx is %ld\n", ok ? index : -1L);
  // Tests ok first, as text that is no number leaves index at its initial -1.
  if (!ok || index < 0 || index > 255) {
    puts("Incorrect index entered, returning..");
    return -1;
  }
  // The second value tells the two forms apart: 0 goes with an index, 1 with an x and y pair. The
  // first is 1 in both and 0 in the disable call.
  int r = send_roi(CamAecRoi{1, 0, static_cast<int32_t>(index), 0});
  handset_sleep_ms(500);
  return r < 0 ? -1 : 0;
}

int camtest_aec_roi_location_prompt() {
  // Without a size block both limits are 0, so 0 is the only coordinate accepted.
  int width = dimension ? dimension->display_width : 0;
  int height = dimension ? dimension->display_height : 0;
  printf("Enter the ROI x (Between 0 and %d):", width);
  fflush(stdout);
  long x = -1, y = -1;
  bool ok = read_number(&x);
  printf("x is %ld\n", ok ? x : -1L);
  if (!ok || x < 0 || x > width) {
    puts("Incorrect x entered, returning..");
    return -1;
  }
  printf("Enter the ROI y (Between 0 and %d):", height);
  fflush(stdout);
  // Read only after x was accepted. With scripted input, a bad x therefore leaves the y line for
  // whatever reads next.
  ok = read_number(&y);
  printf("y is %ld\n", ok ? y : -1L);
  if (!ok || y < 0 || y > height) {
    puts("Incorrect y entered, returning..");
    return -1;
  }
  int r = send_roi(CamAecRoi{1, 1, static_cast<int32_t>(x), static_cast<int32_t>(y)});
  handset_sleep_ms(500);
  return r < 0 ? -1 : 0;
}

int camtest_aec_roi_disable() {
  int r = send_roi(CamAecRoi{0, 0, 0, 0});
  handset_sleep_ms(100);
  // Returns the driver's signed byte as it is, where the two prompts reduce it to 0 or -1.
  return r;
}
