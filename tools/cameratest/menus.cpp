// The menu state machine: keys to choices, a menu step to the next menu and
// action, the run of one menu session and the dispatcher of its actions.
#include <stdio.h>
#include <string.h>

#include "camtest.h"
#include "handset/settings.h"
#include "menu_tables.h"

namespace {

// Runs one camera session as a loop: print the menu, read a line, turn its first character into a
// choice, step to the next menu and perhaps an action, then run that action. camtest_menu_step
// only decides, while run_action does the work, and its false result ends the session. Streams are
// set up before the loop and torn down on every way out. The value 15 lies just past the last menu
// number, 14, so a step can return it to mean that the current menu stays.
constexpr int kStay = 15;

// Main-menu choices that open a sub-menu.
int submenu_of(int choice) {
  // Pairs of main-menu choice and menu number: key D is choice 4 and opens menu 1, zoom.
  static const int kSub[][2] = {{4, 1},  {5, 2},  {6, 3},   {8, 4},   {9, 5},   {13, 6},  {15, 7},
                                {21, 8}, {22, 9}, {30, 10}, {33, 11}, {35, 12}, {36, 13}, {39, 14}};
  for (const auto &s : kSub) {
    if (s[0] == choice) return s[1];
  }
  // 0 can mean "none" because menu 0 is the main menu itself.
  return 0;
}

// Main-menu choices that run an action.
int action_of(int choice) {
  // Pairs of main-menu choice and action number for run_action. No choice appears both here and in
  // kSub, where it would be found first.
  static const int kAct[][2] = {{1, 1},   {2, 2},   {3, 3},   {7, 14},  {10, 19}, {11, 20},
                                {12, 21}, {14, 24}, {16, 27}, {17, 28}, {18, 29}, {19, 30},
                                {20, 31}, {23, 34}, {24, 35}, {25, 36}, {26, 37}, {27, 38},
                                {28, 39}, {29, 40}, {31, 42}, {32, 43}, {34, 49}, {37, 54}};
  for (const auto &a : kAct) {
    if (a[0] == choice) return a[1];
  }
  return 0;
}

// Sub-menus with one action per row: the first row's action, the next rows
// following in order.
struct RowActions {
  int menu;
  int rows;
  int first_action;
};
// For menu 11 and key B this gives 44 + 2 - 1 = 45, which disables luma adaptation.
constexpr RowActions kRowActions[] = {{2, 2, 10}, {3, 2, 12}, {4, 2, 15}, {5, 2, 17},
                                      {6, 2, 22}, {7, 2, 25}, {11, 2, 44}};

// Returns the next menu: 0 after an accepted choice, and as a rule the same menu after a bad key,
// so that it is asked again. The action and parameter were zeroed by camtest_menu_step and are set
// just for an accepted choice.
int step_submenu(int menu, int c, int *action, int *parameter) {
  static const int kZoom[6] = {6, 7, 8, 9, 4, 5};
  switch (menu) {
    case 1:
      if (c >= 1 && c <= 6) {
        *action = kZoom[c - 1];
        return 0;
      }
      return menu;
    case 8:
    case 9:
      if (c >= 1 && c <= (menu == 8 ? 9 : 16)) {
        *action = menu == 8 ? 32 : 33;
        *parameter = c;
        return 0;
      }
      return menu;
    case 10:
      if (c >= 1 && c <= 6) {
        *action = 41;
        *parameter = camera_fps_tbl[c - 1];
      }
      // Unlike the other sub-menus, this one goes back to the main menu on a bad key too, with no
      // action.
      return 0;
    case 12:
      if (c == 2) puts("DECREASE_STEP_ROI_INDEX");
      if (c == 3) puts("Disable aec ROI");
      if (c >= 1 && c <= 3) {
        *action = 45 + c;
        return 0;
      }
      return menu;
    case 13: {
      static const char *const kTexts[4] = {"BL_DETECTION_ON", "BL_DETECTION_OFF",
                                            "SNOW_DETECTION_ON", "SNOW_DETECTION_OFF"};
      if (c >= 1 && c <= 4) {
        puts(kTexts[c - 1]);
        *action = 49 + c;
        return 0;
      }
      puts("Invalidate Id");
      return menu;
    }
    case 14:
      if (c >= 1 && c <= 17) {
        *action = 55;
        *parameter = c - 1;
        return 0;
      }
      return menu;
    default:
      for (const RowActions &r : kRowActions) {
        if (r.menu != menu) continue;
        if (c >= 1 && c <= r.rows) {
          *action = r.first_action + c - 1;
          return 0;
        }
        return menu;
      }
      return 0;
  }
}

// Runs `action`; false when the run must end at once.
bool run_action(int action, int parameter, bool *preview_size_changed) {
  switch (action) {
    case 1:
    case 2:
      // The cast reads the result as a signed byte, so 0xff counts as -1, a failure.
      if (static_cast<int8_t>(intrfc_call<&CamIntrfcOps::prepare_snapshot>(camfd)) < 0)
        return false;
      if (camtest_stop_video() != 0) return false;
      // The action number tells the two snapshot kinds apart. Video is stopped before the picture
      // and started again after it, and a failure of either step ends the session.
      camtest_take_snapshot(action);
      return camtest_start_video() == 0;
    case 3:
      return camtest_stop_video() == 0;
    case 4:
      camtest_print_max_zoom();
      return true;
    case 5:
      camtest_print_zoom_ratios();
      return true;
    case 6:
      camtest_zoom_in(true);
      return true;
    case 7:
      camtest_zoom_out(true);
      return true;
    case 8:
      camtest_zoom_in(false);
      return true;
    case 9:
      camtest_zoom_out(false);
      return true;
    case 24:
      if (camtest_stop_video() != 0) return false;
      camtest_take_raw_snapshot();
      return camtest_start_video() == 0;
    case 27:
      camtest_toggle_hjr();
      intrfc_call<&CamIntrfcOps::set_iso>(camfd, static_cast<int32_t>(iso));
      return true;
    case 32:
      // Video is not restarted here: the menu loop ends after action 32 and tears the streams
      // down.
      if (camtest_stop_video() != 0) return false;
      camtest_set_preview_size(parameter);
      *preview_size_changed = true;
      return true;
    case 33:
      camtest_set_snapshot_size(parameter);
      return camtest_stop_video() == 0 && camtest_start_video() == 0;
    case 41:
      camtest_set_fps(parameter);
      return true;
    case 42:
      return camtest_start_recording() == 0;
    case 43:
      return camtest_stop_recording() == 0;
    case 50:
    case 51:
      camtest_bl_detection(action == 50 ? 1 : 0);
      return true;
    case 52:
    case 53:
      camtest_snow_detection(action == 52 ? 1 : 0);
      return true;
    case 55:
      camtest_set_bestshot(parameter);
      return true;
    default:
      break;
  }
  // Actions that take no parameter and never end the run.
  struct Simple {
    int action;
    int (*fn)();
  };
  static const Simple kActions[] = {
      {10, camtest_contrast_up},
      {11, camtest_contrast_down},
      {12, camtest_saturation_up},
      {13, camtest_saturation_down},
      {14, camtest_cycle_effect},
      {15, camtest_brightness_up},
      {16, camtest_brightness_down},
      {17, camtest_ev_up},
      {18, camtest_ev_down},
      {19, camtest_cycle_antibanding},
      {20, camtest_cycle_white_balance},
      {21, camtest_cycle_aec_mode},
      {22, camtest_iso_up},
      {23, camtest_iso_down},
      {25, camtest_sharpness_up},
      {26, camtest_sharpness_down},
      {28, camtest_toggle_af_mode},
      {29, camtest_toggle_lens_shading},
      {30, camtest_cycle_led_mode},
      {31, camtest_print_af_sharpness},
      {34, camtest_toggle_motion_iso},
      {35, camtest_cycle_hue},
      {36, camtest_cancel_af},
      {37, camtest_print_af_step},
      {38, camtest_step_af},
      {39, camtest_enable_afd},
      {40, camtest_toggle_fps_mode},
      {44, camtest_enable_la},
      {45, camtest_disable_la},
      {46, camtest_aec_roi_index_prompt},
      {47, camtest_aec_roi_location_prompt},
      {48, camtest_aec_roi_disable},
      {49, camtest_toggle_caf},
      {54, camtest_rotate_jpeg},
  };
  for (const Simple &s : kActions) {
    if (s.action == action) {
      // The result is dropped, so a failed setting does not end the session. A number without an
      // entry does nothing and also returns true.
      s.fn();
      break;
    }
  }
  return true;
}

}  // namespace

int camtest_key_to_choice(int c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  if (c >= '1' && c <= '9') return c - '1' + 27;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  return 0;
}

int camtest_menu_step(int menu, int key, int *action, int *parameter) {
  *action = 0;
  *parameter = 0;
  int c = camtest_key_to_choice(key);
  if (menu != 0) return step_submenu(menu, c, action, parameter);
  // Choice 0, from an empty line or an unknown key, matches neither table and shows the main menu
  // again.
  if (int sub = submenu_of(c)) return sub;
  if (int a = action_of(c)) {
    *action = a;
    return kStay;
  }
  return 0;
}

int camtest_menu_loop() {
  bool preview_size_changed = false;
  if (camtest_setup_streams() != 0 || camtest_start_video() != 0) {
    camtest_teardown_streams();
    return 0;
  }
  int menu = 0;
  for (;;) {
    camtest_print_menu(menu);
    char line[256];
    // End of input stops the camera and ends the run, as key 'C' does.
    int key = 'C';
    if (fgets(line, sizeof line, camtest_input)) {
      key = static_cast<unsigned char>(line[0]);
      size_t len = strlen(line);
      // A line longer than the buffer: the rest is not a key of its own.
      while (len && line[len - 1] != '\n' && fgets(line, sizeof line, camtest_input)) {
        len = strlen(line);
      }
    } else {
      // 'C' means "stop and exit" in the main menu alone; in a sub-menu it would pick the third
      // row.
      menu = 0;
    }
    int action = 0, parameter = 0;
    int next = camtest_menu_step(menu, key, &action, &parameter);
    if (action) {
      // Checked before the action runs, so after a reported error the chosen action is skipped and
      // the session closes.
      if (camtest_error_flag == -1) {
        puts("Preview/Video ERROR condition reported Closing Camera APP");
        break;
      }
      bool go_on = run_action(action, parameter, &preview_size_changed);
      if (!go_on) break;
      handset_sleep_ms(1000);
      camtest_error_flag = 0;
      // Both actions have already stopped the video, so the loop can't go on with these streams.
      if (action == 32 || action == 3) break;
    }
    // Actions from the main menu return kStay, which must not be stored as a menu number.
    if (next != kStay) menu = next;
  }
  camtest_teardown_streams();
  // 1 tells the caller that the session ended with a new preview size; other endings give 0.
  return preview_size_changed ? 1 : 0;
}
