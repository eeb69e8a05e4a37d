// The native and V4L2 back ends against the stand-in camera library in this
// process: what each operation sends, the result conventions, buffer
// registrations, and the V4L2 self-tests' requests and prints.
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "camera_log.h"
#include "camtest.h"
#include "env_guard.h"
#include "handset/devices.h"

namespace {

// Calls the operation table of each back end and compares results, printed text and the library's
// log with fixed expectations. open_backend writes the scenario file, which scripts failures such
// as cmd.39=-1, then fills intrfcCtrl, opens camfd and drops what the opening itself logged. The
// tests call through the table or the self-test functions and read the log back by entry kind. The
// table and camfd are program globals, so the teardown closes the device and empties the table
// before the next test. The last test needs no back end and checks the table of names and ids.
class Backend : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/camtest_backend_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    log_ = dir_ + "/log.json";
    scenario_ = dir_ + "/scenario";
    env_.set("HANDSET_CAMERA_LOG", log_);
    env_.set("HANDSET_CAMERA_SCENARIO", scenario_);
    camtest_settings_reset();
  }
  void TearDown() override {
    if (camfd >= 0) handset_dev_close(camfd);
    camfd = -1;
    intrfcCtrl = {};
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  void open_backend(int type, const std::string &scenario = "") {
    // The temporary stream closes at the end of this statement, so the whole scenario is on disk
    // before the init below. Without a scenario the file is empty.
    std::ofstream(scenario_) << scenario;
    interfaceType = type;
    int ok = type == CAMTEST_V4L2 ? camtest_v4l2_intrfc_init(&intrfcCtrl, &camfd)
                                  : camtest_native_intrfc_init(&intrfcCtrl, &camfd);
    ASSERT_EQ(ok, 1);
    // Removes what the init logged, so that a test can compare exact counts. A failed assertion
    // above leaves only this helper; the calling test still runs on.
    unlink(log_.c_str());
  }
  // Reads the file anew at each call. A missing file gives an empty list, which is how a test sees
  // that nothing was sent.
  std::vector<LogEntry> log() { return read_camera_log(log_); }
  void clear_log() { unlink(log_.c_str()); }

  std::string dir_, log_, scenario_;
  EnvGuard env_;
};

struct Sent {
  const char *what;
  std::function<void()> call;
  int type, length, timeout;
  // The payload bytes in memory order as hex: the ev argument (2 << 16) | 6 is 0x00020006, stored
  // low byte first as 06000200.
  const char *value;
};

// Each row makes one call and must find exactly one command with the given type, length, timeout
// and payload. The log is cleared before each row, so the count speaks for that call alone.
TEST_F(Backend, NativeOperationsSendTheirControlCommands) {
  open_backend(CAMTEST_NATIVE);
  static CamAfCtrl af;
  int32_t cell = 0;
  uint16_t ratios[3] = {};
  const int fd = camfd;
  const CamIntrfcOps &t = intrfcCtrl;
  const Sent cases[] = {
      {"set_zoom",
       [&] {
         cell = 7;
         t.set_zoom(fd, &cell);
       },
       2, 4, 1000, "07000000"},
      {"af_focus_rect", [&] { t.set_af_focus_rect(fd, 2); }, 4, 2, 1000, "0200"},
      {"enable_la", [&] { t.enable_la(fd, 1); }, 5, 4, 1000, "01000000"},
      {"disable_la", [&] { t.disable_la(fd, 0); }, 5, 4, 1000, "00000000"},
      {"contrast", [&] { t.set_contrast(fd, 6); }, 6, 4, 1000, "06000000"},
      {"brightness", [&] { t.set_brightness(fd, 4); }, 7, 4, 1000, "04000000"},
      {"ev", [&] { t.set_ev(fd, (2 << 16) | 6); }, 8, 4, 1000, "06000200"},
      {"sharpness", [&] { t.set_sharpness(fd, 12); }, 9, 4, 1000, "0c000000"},
      {"hue", [&] { t.set_hue(fd, 60); }, 10, 4, 5000, "3c000000"},
      {"saturation", [&] { t.set_saturation(fd, 3); }, 11, 4, 1000, "03000000"},
      {"aecmode", [&] { t.set_aecmode(fd, 2); }, 12, 4, 1000, "02000000"},
      {"afmode", [&] { t.set_afmode(fd, 1, &af); }, 13, 4, 1000, "01000000"},
      {"white_balance", [&] { t.set_white_balance(fd, 5); }, 14, 4, 1000, "05000000"},
      {"special_effect", [&] { t.set_special_effect(fd, 8); }, 15, 4, 1000, "08000000"},
      {"fps", [&] { t.set_fps(fd, 30); }, 16, 2, 1000, "1e00"},
      {"antibanding", [&] { t.set_antibanding(fd, 2); }, 21, 4, 1000, "02000000"},
      {"af_step", [&] { t.set_af_step(fd, -1); }, 23, 4, 5000, "ffffffff"},
      {"iso", [&] { t.set_iso(fd, 3); }, 26, 4, 1000, "03000000"},
      {"bestshot", [&] { t.set_bestshot_mode(fd, 16); }, 27, 1, 1000, "10"},
      {"hjr", [&] { t.set_hjr(fd, 1); }, 36, 1, 1000, "01"},
      {"lens_shading", [&] { t.set_lens_shading(fd, 0); }, 37, 1, 1000, "00"},
      {"stop_preview", [&] { t.stop_preview(fd); }, 38, 0, 1000, ""},
      {"start_preview", [&] { t.start_preview(fd); }, 39, 0, 1000, ""},
      {"start_snapshot", [&] { t.start_snapshot(fd); }, 40, 0, 1000, ""},
      {"start_raw_snapshot", [&] { t.start_raw_snapshot(fd); }, 41, 0, 1000, ""},
      {"stop_snapshot", [&] { t.stop_snapshot(fd); }, 42, 0, 1000, ""},
      {"get_maxzoom",
       [&] {
         // Zeroed so that the expected payload does not depend on what an earlier row left in
         // cell, such as the 7 of set_zoom.
         cell = 0;
         t.get_maxzoom(fd, &cell);
       },
       47, 4, 1000, "00000000"},
      {"get_zoomratio", [&] { t.get_zoomratio(fd, ratios, 3); }, 48, 6, 5000, "000000000000"},
      {"af_sharpness",
       [&] {
         cell = 0;
         t.get_af_sharpness(fd, &cell);
       },
       49, 4, 1000, "00000000"},
      {"led_mode", [&] { t.set_led_mode(fd, 3); }, 50, 4, 1000, "03000000"},
      {"motion_iso", [&] { t.set_motion_iso(fd, 1); }, 51, 4, 5000, "01000000"},
      {"af_cancel", [&] { t.af_cancel(fd); }, 52, 0, 5000, ""},
      {"get_af_step",
       [&] {
         cell = 0;
         t.get_af_step(fd, &cell);
       },
       53, 4, 5000, "00000000"},
      {"enable_afd", [&] { t.enable_afd(fd); }, 54, 0, 1000, ""},
      {"prepare_snapshot", [&] { t.prepare_snapshot(fd); }, 55, 0, 1000, ""},
      {"fps_mode", [&] { t.set_fps_mode(fd, 1); }, 56, 4, 1000, "01000000"},
      {"start_video", [&] { t.start_video(fd); }, 57, 0, 1000, ""},
      {"stop_video", [&] { t.stop_video(fd); }, 58, 0, 1000, ""},
      {"start_recording", [&] { t.start_recording(fd); }, 59, 0, 1000, ""},
      {"stop_recording", [&] { t.stop_recording(fd); }, 60, 0, 1000, ""},
      {"aecroi",
       [&] {
         // Four 32-bit fields make the 16 bytes, logged in the order 1, 1, 5, 9.
         CamAecRoi roi{1, 1, 5, 9};
         t.set_aecroi(fd, &roi);
       },
       61, 16, 1000, "01000000010000000500000009000000"},
      {"caf", [&] { t.set_caf(fd, 1); }, 62, 4, 5000, "01000000"},
      {"bl_detection", [&] { t.set_bl_detection(fd, 1); }, 63, 1, 1000, "01"},
      {"snow_detection", [&] { t.set_snow_detection(fd, 0); }, 64, 1, 1000, "00"},
  };
  for (const Sent &c : cases) {
    clear_log();
    c.call();
    std::vector<LogEntry> cmds = log_events(log(), "cmd");
    ASSERT_EQ(cmds.size(), 1u) << c.what;
    EXPECT_EQ(cmds[0]["type"], std::to_string(c.type)) << c.what;
    EXPECT_EQ(cmds[0]["len"], std::to_string(c.length)) << c.what;
    EXPECT_EQ(cmds[0]["timeout"], std::to_string(c.timeout)) << c.what;
    // operator[] gives an empty string for an absent key, so a row without payload matches an
    // entry with an empty value or with none.
    EXPECT_EQ(cmds[0]["value"], c.value) << c.what;
  }
}

// Expects the result 1 and eight commands in exactly this order, so a new default has to be
// entered at its own place in the list. The last command carries eight bytes, the others four.
TEST_F(Backend, NativeDefaultParametersInOrder) {
  open_backend(CAMTEST_NATIVE);
  EXPECT_EQ(intrfcCtrl.set_default_params(camfd), 1);
  std::vector<LogEntry> cmds = log_events(log(), "cmd");
  const std::pair<const char *, const char *> expected[] = {
      {"20", "00000000"}, {"28", "00000000"}, {"14", "01000000"}, {"15", "01000000"},
      {"18", "00000000"}, {"5", "00000000"},  {"21", "00000000"}, {"29", "983ae803983ae803"}};
  ASSERT_EQ(cmds.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(cmds[i]["type"], expected[i].first);
    EXPECT_EQ(cmds[i]["value"], expected[i].second);
  }
}

TEST_F(Backend, NativeResultConventions) {
  // A failed ioctl: the status byte still decides set_dimension; a start
  // gives 0 and its wrapper -1; an ioctl result is -1.
  open_backend(CAMTEST_NATIVE, "cmd.1=-1,7\ncmd.39=-1\ncmd.6=-1\n");
  CamDimension dim = {};
  // The scripted ioctl result is -1, yet the status 7 comes back.
  EXPECT_EQ(intrfcCtrl.set_dimension(camfd, &dim), 7);
  EXPECT_EQ(intrfcCtrl.start_preview(camfd), 0);
  // Same failure as in the line above: the table gives 0 and the wrapper turns it into -1. On
  // success, as for stop_preview below, the table gives 1 and the wrapper 0.
  EXPECT_EQ(camtest_start_preview(), -1);
  EXPECT_EQ(intrfcCtrl.set_contrast(camfd, 1), -1);
  EXPECT_EQ(intrfcCtrl.stop_preview(camfd), 1);
  EXPECT_EQ(camtest_stop_preview(), 0);
}

// This scenario names no status after the -1, unlike cmd.1=-1,7 in the test above. get_maxzoom
// answers from the status and so gives 0, where set_contrast gave -1 for a failed ioctl.
TEST_F(Backend, StatusResultIsZeroWhenTheDriverWritesNone) {
  open_backend(CAMTEST_NATIVE, "cmd.47=-1\n");
  int32_t max = 5;
  EXPECT_EQ(intrfcCtrl.get_maxzoom(camfd, &max), 0);
}

TEST_F(Backend, NativeBufferRegistrations) {
  open_backend(CAMTEST_NATIVE);
  CamDimension dim = {};
  dim.display_width = 800;
  dim.display_height = 480;
  dim.video_width = 352;
  // 290 is not a multiple of 16, so the expected 352 x 290 x 3 / 2 = 153120 shows that the height
  // is taken unrounded.
  dim.video_height = 290;
  dim.orig_picture_dx = 1280;
  dim.orig_picture_dy = 960;
  dim.thumbnail_width = 320;
  dim.thumbnail_height = 240;
  dim.raw_picture_width = 2592;
  dim.raw_picture_height = 1944;
  int fd = 0;
  // One small mapping serves all the registrations, since the expected lengths follow from dim and
  // not from the mapped size.
  uint8_t *main = static_cast<uint8_t *>(do_mmap(4096, &fd));
  ASSERT_NE(main, nullptr);
  CamFrame frame = {};
  frame.buffer = main;
  frame.fd = fd;
  testing::internal::CaptureStdout();
  intrfcCtrl.register_preview_bufs(camfd, &dim, &frame, 0, 1);
  intrfcCtrl.register_video_bufs(camfd, &dim, &frame, 0, 0);
  intrfcCtrl.register_snapshot_bufs(camfd, &dim, 0, fd, nullptr, main);
  intrfcCtrl.register_raw_snapshot_bufs(camfd, &dim, fd, main);
  intrfcCtrl.unregister_preview_bufs(camfd, &dim, &frame, 0);
  // The five calls may print one line in all, with the main image's chroma offset: 1280 x 960 =
  // 1228800.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pmemBuf.cbcr_off 1228800 \n");
  std::vector<LogEntry> regs = log_events(log(), "reg");
  ASSERT_EQ(regs.size(), 4u);  // the snapshot without a thumbnail address: main image only
  // Kind, length, chroma offset and active flag, in the order of the calls above. For the preview
  // 800 x 480 gives the offset 384000, and half as much again the length 576000. The raw image
  // takes one byte per pixel, 2592 x 1944 = 5038848, and has the offset 0.
  const char *expected[][4] = {{"15", "576000", "384000", "1"},
                               {"14", "153120", "102080", "0"},
                               {"4", "1843200", "1228800", "1"},
                               {"5", "5038848", "0", "1"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(regs[i]["kind"], expected[i][0]);
    EXPECT_EQ(regs[i]["len"], expected[i][1]);
    EXPECT_EQ(regs[i]["cbcr_off"], expected[i][2]);
    EXPECT_EQ(regs[i]["active"], expected[i][3]);
  }
  std::vector<LogEntry> unregs = log_events(log(), "unreg");
  ASSERT_EQ(unregs.size(), 1u);
  EXPECT_EQ(unregs[0]["kind"], "15");
  EXPECT_EQ(unregs[0]["active"], "1");
  do_munmap(fd, main, 4096);
}

TEST_F(Backend, V4l2EmptySlotsSendNothing) {
  open_backend(CAMTEST_V4L2);
  CamAecRoi roi{1, 0, 3, 0};
  // An empty slot makes intrfc_call give -1. set_contrast below gives 1 instead and still sends
  // nothing.
  EXPECT_EQ(intrfc_call<&CamIntrfcOps::set_aecroi>(camfd, &roi), -1);
  EXPECT_EQ(intrfc_call<&CamIntrfcOps::start_video>(camfd), -1);
  EXPECT_EQ(intrfc_call<&CamIntrfcOps::set_contrast>(camfd, 4), 1);
  EXPECT_TRUE(log().empty());
  int filled = 0;
  // Reads the table as a plain array of 58 pointers, which holds as long as CamIntrfcOps contains
  // nothing but function pointers. A new operation changes the 58, and one filled in for V4L2
  // changes the 34.
  const void *const *slots = reinterpret_cast<const void *const *>(&intrfcCtrl);
  for (size_t i = 0; i < 58; ++i) filled += slots[i] != nullptr;
  EXPECT_EQ(filled, 34);
}

TEST_F(Backend, V4l2MaxZoomFailureLeavesTheOutput) {
  open_backend(CAMTEST_V4L2, "v4l2.G_CROP=22\n");
  // A start value that a real answer is unlikely to equal: after the scripted G_CROP failure the
  // result is 0 and 77 must still be there, so callers have to check the result before using the
  // output.
  int32_t max = 77;
  EXPECT_EQ(intrfcCtrl.get_maxzoom(camfd, &max), 0);
  EXPECT_EQ(max, 77);
}

TEST_F(Backend, V4l2QueryMenuWithIndexesIsEndExclusive) {
  open_backend(CAMTEST_V4L2);
  testing::internal::CaptureStdout();
  // Start 0 and end 3 ask for the indexes 0, 1 and 2; a fourth line would mean that the end was
  // included.
  EXPECT_EQ(ltq_v4l2_vidioc_querymenu("V4L2_CID_EXPOSURE,0,3"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ltq_v4l2_vidioc_querymenu: EV -2\nltq_v4l2_vidioc_querymenu: EV -1\n"
            "ltq_v4l2_vidioc_querymenu: EV 0\n");
  std::vector<LogEntry> menus;
  // log_events returns copies, so the loop does not depend on the temporary list from log().
  // Requests of other kinds are left out of the count.
  for (const LogEntry &e : log_events(log(), "v4l2")) {
    if (e.at("req") == "QUERYMENU") menus.push_back(e);
  }
  ASSERT_EQ(menus.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(menus[i]["id"], std::to_string(0x980911));
    EXPECT_EQ(menus[i]["index"], std::to_string(i));
  }
  // Without indexes: minimum to maximum, both included; without a name:
  // the control last queried.
  testing::internal::CaptureStdout();
  // Relies on the call above having made exposure the control last queried, so the two calls
  // cannot change places.
  EXPECT_EQ(ltq_v4l2_vidioc_querymenu(nullptr), 0);
  std::string all = testing::internal::GetCapturedStdout();
  EXPECT_EQ(all.rfind("ltq_v4l2_vidioc_querymenu: EV -2\n", 0), 0u);
  EXPECT_NE(all.find("ltq_v4l2_vidioc_querymenu: EV +2\n"), std::string::npos);
}

TEST_F(Backend, V4l2QueryCtrlWalksTheStandardIds) {
  open_backend(CAMTEST_V4L2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ltq_v4l2_vidioc_queryctrl(nullptr), -1);  // most ids are not supported
  std::string out = testing::internal::GetCapturedStdout();
  std::vector<uint32_t> ids;
  for (const LogEntry &e : log_events(log(), "v4l2")) {
    if (e.at("req") == "QUERYCTRL") ids.push_back(static_cast<uint32_t>(std::stoul(e.at("id"))));
  }
  // An unsupported id makes the result -1 but does not stop the walk: all 34 ids from 0x980900 to
  // 0x980921 are asked for in order.
  ASSERT_EQ(ids.size(), 34u);
  for (uint32_t i = 0; i < 34; ++i) EXPECT_EQ(ids[i], 0x980900 + i);
  EXPECT_NE(out.find("ltq_v4l2_vidioc_queryctrl: Control 0x980900 Brightness OK\n"),
            std::string::npos);
  EXPECT_NE(out.find("ltq_v4l2_vidioc_queryctrl: Control 0x980905 Volume disabled\n"),
            std::string::npos);
  EXPECT_NE(out.find("ltq_v4l2_vidioc_queryctrl failed id 0x980904 \n"), std::string::npos);
  // A menu control prints its items straight after its own line, so this searches for the joined
  // text.
  EXPECT_NE(
      out.find("Control 0x980918 Power Line Frequency OK\nltq_v4l2_vidioc_querymenu: "
               "Disabled\nltq_v4l2_vidioc_querymenu: 50 Hz\nltq_v4l2_vidioc_querymenu: 60 Hz\n"),
      std::string::npos);
}

// Each row compares the result and the complete output. Contrast without a value gives 0, the
// value 99 is refused with -1, and cropcap gives 1 where the other working calls give 0.
TEST_F(Backend, V4l2ControlSelfTests) {
  open_backend(CAMTEST_V4L2);
  struct Case {
    std::function<int()> call;
    int result;
    const char *printed;
  } cases[] = {
      {[] { return ltq_v4l2_vidioc_g_ctrl("V4L2_CID_BRIGHTNESS"); }, 0,
       "ltq_v4l2_vidioc_g_ctrl successed\n"},
      {[] { return ltq_v4l2_vidioc_g_ctrl("NO_SUCH_CONTROL"); }, -1,
       "ltq_v4l2_vidioc_g_ctrl: invalid ID\n"},
      {[] { return ltq_v4l2_vidioc_s_ctrl("V4L2_CID_CONTRAST,7"); }, 0,
       "ltq_v4l2_vidioc_s_ctrl successed\n"},
      {[] { return ltq_v4l2_vidioc_s_ctrl("V4L2_CID_CONTRAST"); }, 0,
       "ltq_v4l2_vidioc_s_ctrl successed\n"},
      {[] { return ltq_v4l2_vidioc_s_ctrl("V4L2_CID_CONTRAST 99"); }, -1,
       "ltq_v4l2_vidioc_s_ctrl failed\n"},
      {[] { return ltq_v4l2_vidioc_querymenu("V4L2_CID_GAIN,0,1"); }, -1,
       "ltq_v4l2_vidioc_querymenu failed\n"},
      {[] { return ltq_v4l2_vidioc_querymenu("V4L2_CID_HFLIP"); }, -1,
       "V4L2_CID_HFLIP not supported\n"},
      {[] { return ltq_v4l2_vidioc_g_fmt(); }, 0,
       "type:1\nwidth:640, height:480, pixelformat:0x32315659, field:1\n"},
      {[] { return ltq_v4l2_vidioc_s_fmt(); }, 0, "ltq_v4l2_vidioc_s_fmt success\n"},
      {[] { return ltq_v4l2_vidioc_cropcap(); }, 1,
       "type:1\nbounds: left-0, top-0, width-2592, height-1944\n"
       "defrect: left-0, top-0, width-2592, height-1944\n"
       "pixelaspect: numerator-1, denominator-1\n"},
      {[] { return ltq_v4l2_vidioc_g_crop(); }, 0,
       "type:1\nleft-0, top-0, width-60, height-1944\n"},
      {[] { return ltq_v4l2_vidioc_s_crop(); }, 0,
       "ltq_v4l2_vidioc_s_crop success\nltq_v4l2_vidioc_s_crop success\n"},
  };
  for (const Case &c : cases) {
    // Only one capture of stdout can be active at a time, so each row collects its output before
    // the next one begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.call(), c.result) << c.printed;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
  }
}

// Compares the names with the constants of the kernel header used in the build, so a wrong id in
// the table fails with its name.
TEST(CameraTestNames, ControlIdsEqualTheKernelHeader) {
  const std::pair<const char *, uint32_t> header[] = {
      {"V4L2_CID_BRIGHTNESS", V4L2_CID_BRIGHTNESS},
      {"V4L2_CID_CONTRAST", V4L2_CID_CONTRAST},
      {"V4L2_CID_SATURATION", V4L2_CID_SATURATION},
      {"V4L2_CID_HUE", V4L2_CID_HUE},
      {"V4L2_CID_AUDIO_VOLUME", V4L2_CID_AUDIO_VOLUME},
      {"V4L2_CID_AUDIO_BALANCE", V4L2_CID_AUDIO_BALANCE},
      {"V4L2_CID_AUDIO_BASS", V4L2_CID_AUDIO_BASS},
      {"V4L2_CID_AUDIO_TREBLE", V4L2_CID_AUDIO_TREBLE},
      {"V4L2_CID_AUDIO_MUTE", V4L2_CID_AUDIO_MUTE},
      {"V4L2_CID_AUDIO_LOUDNESS", V4L2_CID_AUDIO_LOUDNESS},
      {"V4L2_CID_BLACK_LEVEL", V4L2_CID_BLACK_LEVEL},
      {"V4L2_CID_AUTO_WHITE_BALANCE", V4L2_CID_AUTO_WHITE_BALANCE},
      {"V4L2_CID_DO_WHITE_BALANCE", V4L2_CID_DO_WHITE_BALANCE},
      {"V4L2_CID_RED_BALANCE", V4L2_CID_RED_BALANCE},
      {"V4L2_CID_BLUE_BALANCE", V4L2_CID_BLUE_BALANCE},
      {"V4L2_CID_GAMMA", V4L2_CID_GAMMA},
      {"V4L2_CID_WHITENESS", V4L2_CID_WHITENESS},
      {"V4L2_CID_EXPOSURE", V4L2_CID_EXPOSURE},
      {"V4L2_CID_AUTOGAIN", V4L2_CID_AUTOGAIN},
      {"V4L2_CID_GAIN", V4L2_CID_GAIN},
      {"V4L2_CID_HFLIP", V4L2_CID_HFLIP},
      {"V4L2_CID_VFLIP", V4L2_CID_VFLIP},
  };
  for (const auto &[name, id] : header) {
    EXPECT_EQ(camtest_ts_lookup(name), static_cast<int>(id)) << name;
  }
  EXPECT_EQ(camtest_ts_lookup("TS_SERVER_EXIT"), 1);
  EXPECT_EQ(camtest_ts_lookup("TEST_V4L2_CID_STOP_SNAPSHOT"), 93);
  // One past the ids of the query walk: 0x980900 + 34 = 0x980922.
  EXPECT_EQ(camtest_ts_lookup("V4L2_CID_LASTP1"), 0x980922);
  EXPECT_EQ(camtest_ts_lookup("TS_CMD_ID_INVALID"), -1);
  // Entry i must hold id i + 1 for the first 93 entries, so their order in the table is fixed as
  // well.
  for (int i = 0; i < 93; ++i) EXPECT_EQ(string_to_id_table[i].id, i + 1);
}

}  // namespace
