// The camera test console's test-suite server fed a client's byte stream:
// receive, parse and execute, with the camera operations behind a recording
// interface table and every sleep shortened through the time scale.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <type_traits>

#include "camtest.h"

namespace {

// Shared by every stub: the low bit of this count decides what the next one returns.
unsigned long calls = 0;

template <class F>
struct Stub;
// Splits a function pointer type into result and arguments, so one body fits slots of any
// signature. R must be void or a type an int can be cast to.
template <class R, class... A>
struct Stub<R (*)(A...)> {
  static R call(A...) {
    ++calls;
    // The count has already gone up, so the first call returns 1, the second 0, the third 1:
    // callers meet both results.
    return static_cast<R>(calls & 1 ? 1 : 0);
  }
};

// decltype of the member access is a reference, which the specialisation above would not match,
// hence remove_reference_t.
template <auto... Slots>
void fill(CamIntrfcOps &t) {
  ((t.*Slots = &Stub<std::remove_reference_t<decltype(t.*Slots)>>::call), ...);
}

// Written by hand because the stub's cast from int to a pointer would not compile.
void *no_thread(void *) {
  return nullptr;
}

void recording_table(CamIntrfcOps &t) {
  using O = CamIntrfcOps;
  fill<&O::set_dimension, &O::set_default_params, &O::register_preview_bufs,
       &O::unregister_preview_bufs, &O::register_video_bufs, &O::unregister_video_bufs,
       &O::start_preview, &O::stop_preview, &O::start_video, &O::stop_video, &O::start_recording,
       &O::stop_recording, &O::start_snapshot, &O::start_raw_snapshot, &O::register_snapshot_bufs,
       &O::register_raw_snapshot_bufs, &O::unregister_snapshot_bufs,
       &O::unregister_raw_snapshot_bufs, &O::get_picture, &O::stop_snapshot, &O::jpeg_encode,
       &O::set_jpeg_rotation, &O::set_zoom, &O::get_maxzoom, &O::get_zoomratio,
       &O::set_special_effect, &O::set_brightness, &O::set_contrast, &O::set_saturation, &O::set_ev,
       &O::set_antibanding, &O::set_white_balance, &O::set_aecmode, &O::set_aecroi, &O::set_iso,
       &O::set_sharpness, &O::set_afmode, &O::set_hjr, &O::set_lens_shading, &O::set_led_mode,
       &O::get_af_sharpness, &O::set_motion_iso, &O::set_hue, &O::af_cancel, &O::get_af_step,
       &O::set_af_step, &O::enable_afd, &O::prepare_snapshot, &O::set_fps_mode, &O::set_fps,
       &O::set_af_focus_rect, &O::enable_la, &O::disable_la, &O::set_caf, &O::set_bl_detection,
       &O::set_snow_detection, &O::set_bestshot_mode>(t);
  t.frame_thread = no_thread;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("HANDSET_TIME_SCALE", "1000000", 1);
  // Pictures cannot be saved, so no run leaves files behind.
  setenv("HANDSET_ROOT", "/nonexistent/camtest-fuzz", 1);
  if (!freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 256 * 1024) return 0;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  camtest_ts_reset();
  camtest_settings_reset();
  camtest_streams_reset();
  camtest_v4l2_selftest_reset();
  snprintf(sdcard_path, sizeof sdcard_path, "/nonexistent/camtest-fuzz");
  interfaceType = CAMTEST_NATIVE;
  camfd = -1;
  recording_table(intrfcCtrl);
  // The client: sends the bytes, then reads every reply until the server
  // closes its end.
  std::thread client([&] {
    size_t at = 0;
    while (at < size) {
      // If the server end is already shut, MSG_NOSIGNAL turns the SIGPIPE that would end the
      // process into an error that leaves the loop.
      ssize_t w = send(sv[1], data + at, size - at, MSG_NOSIGNAL);
      if (w <= 0) break;
      at += static_cast<size_t>(w);
    }
    // Closes only the sending half: the server sees end of input while its replies can still
    // arrive.
    shutdown(sv[1], SHUT_WR);
    char buf[4096];
    // Replies must be drained, or a full socket buffer could block the server in a write.
    while (recv(sv[1], buf, sizeof buf, 0) > 0) {
    }
  });
  testsuite_server(sv[0]);
  camtest_teardown_streams();
  // Must come before the join: the client's recv loop ends only once this side is shut. The
  // descriptors are closed after the join, when the client no longer uses them.
  shutdown(sv[0], SHUT_RDWR);
  client.join();
  close(sv[0]);
  close(sv[1]);
  return 0;
}
