// The test-suite server's commands: the name table, the local timing and
// counting commands, the dispatch of camera operations and the judging of a
// result against the expected one.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include "camtest.h"
#include "handset/settings.h"

// Identifiers 1..93 are commands; the V4L2 control names map to their
// standard control identifiers for the self-tests.
const CamTsCommand string_to_id_table[119] = {
    {"TS_SERVER_EXIT", 1},
    {"TS_CLIENT_EXIT", 2},
    {"TS_CMD_FILENAME", 3},
    {"TS_MSLEEP", 4},
    {"TS_SLEEP", 5},
    {"TS_COUNT", 6},
    {"TS_COUNT_RESET", 7},
    {"TS_TIME", 8},
    {"TS_TIME_MARKER", 9},
    {"TS_TIME_SINCE_MARKER", 10},
    {"TS_LOOP_START", 11},
    {"TS_LOOP_END", 12},
    {"TS_SYSTEM_INIT", 13},
    {"TS_SYSTEM_DESTROY", 14},
    {"TS_PREVIEW_START", 15},
    {"TS_PREVIEW_STOP", 16},
    {"TS_SNAPSHOT_YUV_PICTURE", 17},
    {"TS_SNAPSHOT_JPEG_PICTURE", 18},
    {"TS_SNAPSHOT_RAW_PICTURE", 19},
    {"TS_SNAPSHOT_STOP", 20},
    {"TS_PRINT_MAXZOOM", 21},
    {"TS_PRINT_ZOOMRATIOS", 22},
    {"TS_ZOOM_INCREASE", 23},
    {"TS_ZOOM_DECREASE", 24},
    {"TS_ZOOM_STEP_INCREASE", 25},
    {"TS_ZOOM_STEP_DECREASE", 26},
    {"TS_CONTRAST_INCREASE", 27},
    {"TS_CONTRAST_DECREASE", 28},
    {"TS_SATURATION_INCREASE", 29},
    {"TS_SATURATION_DECREASE", 30},
    {"TS_SPECIAL_EFFECT", 31},
    {"TS_BRIGHTNESS_INCREASE", 32},
    {"TS_BRIGHTNESS_DECREASE", 33},
    {"TS_EV_INCREASE", 34},
    {"TS_EV_DECREASE", 35},
    {"TS_ANTI_BANDING", 36},
    {"TS_SET_WHITE_BALANCE", 37},
    {"TS_AEC_MODE", 38},
    {"TS_ISO_INCREASE", 39},
    {"TS_ISO_DECREASE", 40},
    {"TS_SHARPNESS_INCREASE", 41},
    {"TS_SHARPNESS_DECREASE", 42},
    {"TS_SET_AUTO_FOCUS", 43},
    {"TS_SET_HJR", 44},
    {"TS_SET_LENS_SHADING", 45},
    {"TS_SET_LED_MODE", 46},
    {"TS_GET_SHARPNESS_AF", 47},
    {"TS_SNAPSHOT_RESOLUTION", 48},
    {"TS_PREVIEW_RESOLUTION", 49},
    {"TS_MOTION_ISO", 50},
    {"TS_TOGGLE_HUE", 51},
    {"TS_CANCEL_AUTO_FOCUS", 52},
    {"TS_GET_AF_STEP", 53},
    {"TS_SET_AF_STEP", 54},
    {"TS_ENABLE_AFD", 55},
    {"TS_VIDEO_START", 56},
    {"TS_VIDEO_STOP", 57},
    {"TEST_VIDIOC_QUERYMENU", 58},
    {"TEST_VIDIOC_QUERYCTRL", 59},
    {"TEST_VIDIOC_S_CTRL", 60},
    {"TEST_VIDIOC_G_CTRL", 61},
    {"TEST_VIDIOC_CROPCAP", 62},
    {"TEST_VIDIOC_G_CROP", 63},
    {"TEST_VIDIOC_S_CROP", 64},
    {"TEST_VIDIOC_G_FMT", 65},
    {"TEST_VIDIOC_S_FMT", 66},
    {"TEST_V4L2_CID_FOCUS_ABSOLUTE", 67},
    {"TEST_V4L2_CID_FOCUS_RELATIVE", 68},
    {"TEST_V4L2_CID_FOCUS_AUTO", 69},
    {"TEST_V4L2_CID_CONTRAST", 70},
    {"TEST_V4L2_CID_MPEG_CX2341X_VIDEO_LUMA_SPATIAL_FILTER_TYPE", 71},
    {"TEST_V4L2_CID_MPEG_CX2341X_VIDEO_LUMA_MEDIAN_FILTER_BOTTOM", 72},
    {"TEST_V4L2_CID_MPEG_CX2341X_VIDEO_LUMA_MEDIAN_FILTER_TOP", 73},
    {"TEST_V4L2_CID_BRIGHTNESS", 74},
    {"TEST_V4L2_CID_EXPOSURE", 75},
    {"TEST_V4L2_CID_EXPOSURE_AUTO", 76},
    {"TEST_V4L2_CID_EXPOSURE_ABSOLUTE", 77},
    {"TEST_V4L2_CID_EXPOSURE_AUTO_PRIORITY", 78},
    {"TEST_V4L2_CID_SHARPNESS", 79},
    {"TEST_V4L2_CID_HUE_AUTO", 80},
    {"TEST_V4L2_CID_SATURATION", 81},
    {"TEST_V4L2_CID_AUTO_WHITE_BALANCE_AUTO", 82},
    {"TEST_V4L2_CID_DO_WHITE_BALANCE", 83},
    {"TEST_V4L2_CID_WHITE_BALANCE_TEMPERATURE", 84},
    {"TEST_VIDIOC_ENUM_FRAMEINTERVALS", 85},
    {"TEST_VIDIOC_STREAMON", 86},
    {"TEST_VIDIOC_STREAMOFF", 87},
    {"TEST_VIDIOC_ENCODER_CMD", 88},
    {"TEST_VIDIOC_TRY_ENCODER_CMD", 89},
    {"TEST_VIDIOC_G_PARAM", 90},
    {"TEST_VIDIOC_S_PARAM", 91},
    {"TEST_V4L2_CID_START_SNAPSHOT", 92},
    {"TEST_V4L2_CID_STOP_SNAPSHOT", 93},
    {"V4L2_CID_BRIGHTNESS", 0x980900},
    {"V4L2_CID_CONTRAST", 0x980901},
    {"V4L2_CID_SATURATION", 0x980902},
    {"V4L2_CID_HUE", 0x980903},
    {"V4L2_CID_AUDIO_VOLUME", 0x980905},
    {"V4L2_CID_AUDIO_BALANCE", 0x980906},
    {"V4L2_CID_AUDIO_BASS", 0x980907},
    {"V4L2_CID_AUDIO_TREBLE", 0x980908},
    {"V4L2_CID_AUDIO_MUTE", 0x980909},
    {"V4L2_CID_AUDIO_LOUDNESS", 0x98090a},
    {"V4L2_CID_BLACK_LEVEL", 0x98090b},
    {"V4L2_CID_AUTO_WHITE_BALANCE", 0x98090c},
    {"V4L2_CID_DO_WHITE_BALANCE", 0x98090d},
    {"V4L2_CID_RED_BALANCE", 0x98090e},
    {"V4L2_CID_BLUE_BALANCE", 0x98090f},
    {"V4L2_CID_GAMMA", 0x980910},
    {"V4L2_CID_WHITENESS", 0x980910},
    {"V4L2_CID_EXPOSURE", 0x980911},
    {"V4L2_CID_AUTOGAIN", 0x980912},
    {"V4L2_CID_GAIN", 0x980913},
    {"V4L2_CID_HFLIP", 0x980914},
    {"V4L2_CID_VFLIP", 0x980915},
    {"V4L2_CID_HCENTER", 0x980916},
    {"V4L2_CID_VCENTER", 0x980917},
    {"V4L2_CID_LASTP1", 0x980922},
    {"TS_CMD_ID_INVALID", -1},
};

namespace {

// TS_COUNT increments before printing, so the first count after a reset shows 1. TS_COUNT_RESET
// and camtest_ts_reset both return it to 0.
int ts_counter = 0;
// Set by TS_TIME_MARKER and read by TS_TIME_SINCE_MARKER. It is zero until a marker is taken, and
// the difference is then counted from the epoch.
timeval time_marker = {};
// Stays open between calls of camtest_ts_read_script so that each call continues at the next line.
// Null means that the next call with a path opens the file.
FILE *script = nullptr;

// Prints the UTC time of day with microseconds padded to six digits, so 5 microseconds past the
// second shows as .000005. The date is dropped, and output from either side of midnight therefore
// appears to run backwards.
void print_time(const timeval &tv) {
  struct tm t;
  time_t secs = tv.tv_sec;
  gmtime_r(&secs, &t);
  printf("%02d:%02d:%02d.%06ld\n", t.tm_hour, t.tm_min, t.tm_sec, static_cast<long>(tv.tv_usec));
}

timeval now() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return tv;
}

// A number argument; a missing one reads as 0, a negative sleep as 0.
long sleep_arg(const char *argument) {
  // atol yields 0 for text that does not start with a number, so such an argument means no delay.
  // Clamping negatives here matters because ts_sleep converts the amount to unsigned, where -1
  // would become a huge delay.
  long v = argument ? atol(argument) : 0;
  return v < 0 ? 0 : v;
}

// Sleeps beyond the 32-bit millisecond range are cut to it.
int ts_sleep(long amount, long unit_ms) {
  // The product is formed in 64 bits: 5 seconds gives 5 * 1000 = 5000 ms, while 5000000 seconds
  // gives 5000000000, which is above UINT32_MAX (4294967295) and is cut to it below.
  unsigned long long ms =
      static_cast<unsigned long long>(amount) * static_cast<unsigned long long>(unit_ms);
  // Dividing the product back by the unit reveals a wrap of the 64-bit multiplication. Without
  // this test a wrapped product could look like a short, valid delay.
  if (amount > 0 &&
      ms / static_cast<unsigned long long>(unit_ms) != static_cast<unsigned long long>(amount))
    ms = UINT32_MAX;
  handset_sleep_ms(ms > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(ms));
  return 0;
}

// Pairs a command identifier with a function that takes no argument. Commands that use their
// argument text are handled in the switch of camtest_ts_dispatch instead.
struct Operation {
  int id;
  int (*run)();
};

// Back-end operations report 0 for failure and nonzero for success, while the dispatcher's callers
// expect 0 for success. This turns one convention into the other, looking at the low byte of the
// result.
int stop_snapshot() {
  return (intrfc_call<&CamIntrfcOps::stop_snapshot>(camfd) & 0xff) == 0 ? -1 : 0;
}

// Identifiers must agree with string_to_id_table, since the number is the sole link between a name
// and its function. Lambdas without captures convert to plain function pointers and let one
// function serve two commands with different fixed arguments.
const Operation kOperations[] = {
    {13, camtest_setup_streams},
    {14, camtest_teardown_streams},
    {15, camtest_start_preview},
    {16, camtest_stop_preview},
    {17, [] { return camtest_take_snapshot(1); }},
    {18, [] { return camtest_take_snapshot(2); }},
    {19, camtest_take_raw_snapshot},
    {20, stop_snapshot},
    {21, camtest_print_max_zoom},
    {22, camtest_print_zoom_ratios},
    {23, [] { return camtest_zoom_in(true); }},
    {24, [] { return camtest_zoom_out(true); }},
    {25, [] { return camtest_zoom_in(false); }},
    {26, [] { return camtest_zoom_out(false); }},
    {27, camtest_contrast_up},
    {28, camtest_contrast_down},
    {29, camtest_saturation_up},
    {30, camtest_saturation_down},
    {31, camtest_cycle_effect},
    {32, camtest_brightness_up},
    {33, camtest_brightness_down},
    {34, camtest_ev_up},
    {35, camtest_ev_down},
    {36, camtest_cycle_antibanding},
    {37, camtest_cycle_white_balance},
    {38, camtest_cycle_aec_mode},
    {39, camtest_iso_up},
    {40, camtest_iso_down},
    {41, camtest_sharpness_up},
    {42, camtest_sharpness_down},
    {43, camtest_toggle_af_mode},
    {44, camtest_toggle_hjr},
    {45, camtest_toggle_lens_shading},
    {46, camtest_cycle_led_mode},
    {47, camtest_print_af_sharpness},
    {50, camtest_toggle_motion_iso},
    {51, camtest_cycle_hue},
    {52, camtest_cancel_af},
    {53, camtest_print_af_step},
    {54, camtest_step_af},
    {55, camtest_enable_afd},
    {56, camtest_start_video},
    {57, camtest_stop_video},
    {59, [] { return ltq_v4l2_vidioc_queryctrl(nullptr); }},
    {62, ltq_v4l2_vidioc_cropcap},
    {63, ltq_v4l2_vidioc_g_crop},
    {64, ltq_v4l2_vidioc_s_crop},
    {65, ltq_v4l2_vidioc_g_fmt},
    {66, ltq_v4l2_vidioc_s_fmt},
};

}  // namespace

// Returns the counter, marker and script to their startup state. Clearing the pointer after fclose
// is needed because camtest_ts_read_script takes a non-null script for an open file.
void camtest_ts_reset() {
  ts_counter = 0;
  time_marker = timeval{};
  if (script) fclose(script);
  script = nullptr;
}

// Compares names exactly, including case, and returns the first match. The result -1 covers a null
// name, an unknown name and the table's own TS_CMD_ID_INVALID entry, so callers test for a
// negative value. The self-tests use the same lookup to turn control names into control
// identifiers.
int camtest_ts_lookup(const char *name) {
  if (!name) return -1;
  for (const CamTsCommand &c : string_to_id_table) {
    if (strcmp(c.name, name) == 0) return c.id;
  }
  return -1;
}

// Runs one camera command and returns its raw result, which camtest_ts_execute then judges.
// Commands with an argument are matched first, then the table is searched. An identifier found in
// neither place gives 0.
int camtest_ts_dispatch(int id, const char *argument) {
  const char *arg = argument ? argument : "";
  switch (id) {
    case 48:
      return camtest_set_snapshot_size(atoi(arg));
    case 49:
      return camtest_set_preview_size(atoi(arg));
    // The argument is passed on even when null, because the menu query then falls back to the
    // control queried last. The two control requests below have no such fallback and are refused
    // without an argument.
    case 58:
      return ltq_v4l2_vidioc_querymenu(argument);
    case 60:
      return argument ? ltq_v4l2_vidioc_s_ctrl(argument) : -1;
    case 61:
      return argument ? ltq_v4l2_vidioc_g_ctrl(argument) : -1;
    default:
      break;
  }
  for (const Operation &op : kOperations) {
    if (op.id == id) return op.run();
  }
  return 0;
}

// Returns 0 for the local commands handled in the switch, 1 for a camera command that met its
// expectation and -1 for one that did not. The server relies on this split: a 0 is answered with
// OK but is not counted as an executed test.
int camtest_ts_execute(int id, const char *argument, const char *expected) {
  switch (id) {
    case 1:
      return 0;
    case 4:
      return ts_sleep(sleep_arg(argument), 1);
    case 5:
      return ts_sleep(sleep_arg(argument), 1000);
    case 6:
      printf("%5d] ---\n", ++ts_counter);
      return 0;
    case 7:
      ts_counter = 0;
      return 0;
    case 8:
      print_time(now());
      return 0;
    case 9:
      time_marker = now();
      print_time(time_marker);
      return 0;
    case 10: {
      timeval t = now();
      // The seconds are widened before multiplying, and the microsecond part may be negative. From
      // a marker at 10.900000 to 12.100000 this gives 2 * 1000000 - 800000 = 1200000.
      long long us = (static_cast<long long>(t.tv_sec) - time_marker.tv_sec) * 1000000LL +
                     (t.tv_usec - time_marker.tv_usec);
      printf("%15ld\n", static_cast<long>(us));
      print_time(t);
      return 0;
    }
    default:
      break;
  }
  int r = camtest_ts_dispatch(id, argument);
  // A test can expect a failure: with "-1" as the expected text, a result of -1 counts as passed.
  // Text that is not a number reads as 0, the same value that is required when no expectation is
  // given.
  if (expected) return r == atoi(expected) ? 1 : -1;
  return r == 0 ? 1 : -1;
}

// Delivers the script one line per call and returns the line's length, or -1 at the end. A null
// path rewinds an open script and returns 0 without touching line. While a file is open the path
// is not looked at again, so another script can start only after the end is reached or
// camtest_ts_reset is called.
int camtest_ts_read_script(const char *path, char *line) {
  if (!path) {
    if (script) rewind(script);
    return 0;
  }
  if (!script) {
    script = fopen(path, "r");
    if (!script) {
      perror("failed to open test script file");
      exit(-1);
    }
  }
  // The caller's buffer must hold 129 bytes: up to 128 characters and the terminator. A longer
  // line arrives in pieces over several calls. Closing at the end makes the next call with a path
  // start again from the first line.
  if (!fgets(line, 129, script)) {
    fclose(script);
    script = nullptr;
    return -1;
  }
  // Both line-ending styles are stripped: "abc\r\n" has length 5 and is returned as "abc" with 3.
  // A blank line gives 0, which differs from the -1 at the end of the file.
  size_t n = strlen(line);
  while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
  return static_cast<int>(n);
}

void camtest_ts_list_commands() {
  puts("Here are all test commands:");
  puts("--------------------------------");
  // The width of 2 is a minimum, so control identifiers print in full and in decimal: 0x980900
  // appears as 9963776.
  for (const CamTsCommand &c : string_to_id_table) printf(" %2d: %s\n", c.id, c.name);
  puts("--------------------------------");
}
