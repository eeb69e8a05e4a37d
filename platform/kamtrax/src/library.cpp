// The stand-in camera vendor library's exported objects and functions:
// configuration, frame and AF threads, free video frames, shared-memory
// buffers, and the registration of its simulated devices in the program's
// device table when the library is loaded.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

#include "handset/settings.h"
#include "stand_in.h"

KAMTRAX_OBJECT CamInputDisplay input_display = {800, 480};
KAMTRAX_OBJECT void *preview_frames_buf[4] = {};
KAMTRAX_OBJECT int max_camera_iso_type = 5;

// The library's threads test a slot before calling through it, so an event whose slot is still
// null is dropped.
KAMTRAX_OBJECT cam_frame_callback_t kxcamera_camframe_videocallback = nullptr;
KAMTRAX_OBJECT cam_frame_callback_t kxcamera_camframe_callback = nullptr;
KAMTRAX_OBJECT cam_void_callback_t camframe_timeout_callback = nullptr;
KAMTRAX_OBJECT cam_void_callback_t kxcamera_shutter_callback = nullptr;
KAMTRAX_OBJECT cam_jpegfragment_callback_t kxcamera_jpegfragment_callback = nullptr;
KAMTRAX_OBJECT cam_void_callback_t kxcamera_jpeg_callback = nullptr;

namespace kamtrax {

namespace {

// One live do_mmap region, with the size as requested and not rounded up to pages. The list is
// guarded by mapping_mutex.
struct Mapping {
  uintptr_t start;
  size_t size;
};
std::vector<Mapping> &mappings() {
  static std::vector<Mapping> m;
  return m;
}
std::mutex &mapping_mutex() {
  static std::mutex m;
  return m;
}

// A thread of the library that runs until it is asked to stop.
class Worker {
 public:
  template <class F>
  void start(F body) {
    // The old thread is joined before the flag is cleared below; in the other order it could miss
    // its stop and the join would never return.
    stop();
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = false;
    }
    thread_ = std::thread(body);
  }
  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  // Waits up to `ms` (after the time scale); false once asked to stop.
  bool pause(unsigned ms) {
    // The predicate is tested before waiting as well, so a stop requested while the body was busy
    // is still seen, and a spurious wake-up does not shorten the pause. wait_for returns the flag,
    // which is why the result is negated.
    std::unique_lock<std::mutex> lock(m_);
    return !cv_.wait_for(lock, std::chrono::milliseconds(handset_scale_ms(ms)),
                         [this] { return stopping_; });
  }
  bool running() const { return thread_.joinable(); }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::thread thread_;
};

Worker &conf_worker() {
  static Worker *w = new Worker;  // never destroyed: threads may outlive static destruction
  return *w;
}
Worker &frame_worker() {
  static Worker *w = new Worker;  // never destroyed: threads may outlive static destruction
  return *w;
}
Worker &fb_worker() {
  static Worker *w = new Worker;  // never destroyed: threads may outlive static destruction
  return *w;
}

std::mutex &free_mutex() {
  static std::mutex m;
  return m;
}
// Frames waiting to be filled, oldest first, guarded by free_mutex. The queue holds the caller's
// pointers and does not own the frames.
std::deque<CamFrame *> &free_frames() {
  static std::deque<CamFrame *> f;
  return f;
}

// Video frames while video runs, at the scenario's rate.
void video_frames() {
  // Counts frames handed out since this loop began. Ticks skipped below do not advance it, so the
  // limits are in frames and not in time.
  long n = 0;
  bool timed_out = false;
  int fps;
  {
    std::lock_guard<std::recursive_mutex> lock(state_mutex());
    fps = scenario().fps;
  }
  // The rate is read once, so a changed one applies from the next start; 30 frames per second
  // gives a pause of 33 ms before scaling.
  while (frame_worker().pause(static_cast<unsigned>(1000 / fps))) {
    long limit, timeout_after;
    bool on;
    {
      // Re-read at each tick, so switching video on or off takes effect without a restart. The
      // values are copied out so that the callbacks below run without the state mutex.
      std::lock_guard<std::recursive_mutex> lock(state_mutex());
      limit = scenario().video_frames;
      timeout_after = scenario().timeout_after;
      on = camera().video_on;
    }
    if (!on) continue;
    // Reported once per run and ahead of the frame limit, so with both set to 5 the time-out still
    // comes on the tick after the fifth frame.
    if (!timed_out && timeout_after > 0 && n >= timeout_after) {
      timed_out = true;
      log_line("\"ev\":\"timeout\",\"after\":" + std::to_string(n));
      if (camframe_timeout_callback) camframe_timeout_callback();
    }
    // A negative limit means no end. Once the limit is reached the loop keeps ticking until it is
    // stopped, so the thread stays alive for its release.
    if (limit >= 0 && n >= limit) continue;
    CamFrame *frame = nullptr;
    {
      std::lock_guard<std::mutex> lock(free_mutex());
      if (!free_frames().empty()) {
        frame = free_frames().front();
        free_frames().pop_front();
      }
    }
    // With no free frame the tick passes without a delivery. Frames come back only through
    // cam_frame_add_free_video, so a program that keeps them all stalls the video.
    if (!frame) continue;
    // Luma size w x h of a w x h/2-chroma frame; the width comes from the
    // dimension the driver was given.
    unsigned width, height;
    {
      std::lock_guard<std::recursive_mutex> lock(state_mutex());
      width = camera().dim.video_width;
      height = camera().dim.video_height;
    }
    // cbcr_off holds the luma size, and chroma adds half of it: 176 x 144 gives 25344, so 38016
    // bytes.
    size_t bytes = static_cast<size_t>(frame->cbcr_off) * 3 / 2;
    // A frame whose size does not match the driver's dimensions, or whose buffer lies outside the
    // known mappings, is left unfilled, but it is still counted and delivered.
    if (width && height && static_cast<size_t>(width) * height == frame->cbcr_off &&
        inside_mapping(frame->buffer, bytes)) {
      std::vector<uint8_t> pic = pattern_frame(width, height, n);
      memcpy(frame->buffer, pic.data(), bytes);
      log_line("\"ev\":\"frame\",\"n\":" + std::to_string(n) +
               ",\"crc32\":" + std::to_string(crc32(pic.data(), bytes)));
    }
    ++n;
    // No lock is held here, so the callback may put the frame straight back on the free queue.
    if (kxcamera_camframe_videocallback) kxcamera_camframe_videocallback(frame);
  }
}

// Preview frames go to the display; the stand-in has none to show.
void preview_frames() {
  while (fb_worker().pause(1000 / 30)) {
  }
}

void register_at(const char *fixed, handset_dev_ops ops) {
  using reg_fn = int (*)(const char *, const handset_dev_ops *, void *);
  // Looked up at run time, so the library also loads into a program that has no device table; its
  // devices are then not registered.
  auto reg = reinterpret_cast<reg_fn>(dlsym(RTLD_DEFAULT, "handset_dev_register_ops"));
  char path[512];
  if (!reg || handset_path(fixed, path, sizeof path) < 0) return;
  reg(path, &ops, nullptr);
}

// Runs as the library is loaded, before the program can look up its symbols.
__attribute__((constructor)) void on_load() {
  load_scenario();
  register_devices();
}

// The worker threads execute this library's code, so they are joined before it is unmapped.
__attribute__((destructor)) void on_unload() {
  release_threads();
}

}  // namespace

bool inside_mapping(const void *addr, size_t len) {
  uintptr_t a = reinterpret_cast<uintptr_t>(addr);
  std::lock_guard<std::mutex> lock(mapping_mutex());
  for (const Mapping &m : mappings()) {
    // The range must lie within a single mapping. Comparing against the room left avoids an
    // overflowing address sum: in a 4096-byte mapping, an address 2048 bytes in accepts a length
    // of 2048 and refuses 2049.
    if (a >= m.start && a - m.start <= m.size && len <= m.size - (a - m.start)) return true;
  }
  return false;
}

void register_devices() {
  register_at("/dev/ltq_camera/control0", control_node_ops());
  register_at("/dev/video20", v4l2_device_ops());
}

void release_threads() {
  frame_worker().stop();
  fb_worker().stop();
  conf_worker().stop();
}

}  // namespace kamtrax

using namespace kamtrax;

KAMTRAX_API int launch_cam_conf_thread(void) {
  log_line("\"ev\":\"conf\",\"mode\":\"native\"");
  int r;
  {
    std::lock_guard<std::recursive_mutex> lock(state_mutex());
    r = scenario().conf_launch;
  }
  // A scripted failure is returned as it is and starts no thread. Otherwise the thread merely
  // idles until release_cam_conf_thread.
  if (r != 0) return r;
  conf_worker().start([] {
    while (conf_worker().pause(1000)) {
    }
  });
  return 0;
}

KAMTRAX_API int launch_v4l2_conf_thread(int ctrl_fd) {
  log_line("\"ev\":\"conf\",\"mode\":\"v4l2\",\"fd_ok\":" +
           std::string(ctrl_fd >= 0 ? "true" : "false"));
  return launch_cam_conf_thread();
}

KAMTRAX_API int wait_cam_conf_ready(void) {
  std::lock_guard<std::recursive_mutex> lock(state_mutex());
  return scenario().conf_ready;
}

KAMTRAX_API void release_cam_conf_thread(void) {
  log_line("\"ev\":\"conf_release\"");
  conf_worker().stop();
}

// Runs the frame loop on the caller's thread, though paced by frame_worker, so
// release_camframe_thread is what ends it.
KAMTRAX_API void *cam_frame(void *) {
  video_frames();
  return nullptr;
}

KAMTRAX_API int launch_camframe_thread(void *record) {
  log_line(std::string("\"ev\":\"camframe\",\"record\":") + (record ? "true" : "false"));
  frame_worker().start(video_frames);
  return 0;
}

KAMTRAX_API int launch_camframe_fb_thread(void) {
  log_line("\"ev\":\"camframe_fb\"");
  fb_worker().start(preview_frames);
  return 0;
}

KAMTRAX_API void release_camframe_thread(void) {
  log_line("\"ev\":\"camframe_release\"");
  frame_worker().stop();
}

KAMTRAX_API void release_camframe_fb_thread(void) {
  fb_worker().stop();
}

namespace {
// One flag for all threads running v4l2_cam_frame; raising it stops each of them.
std::atomic<bool> &v4l2_frame_stop() {
  static std::atomic<bool> s{false};
  return s;
}
}  // namespace

// The V4L2 frame thread, started by the console with pthread_create.
KAMTRAX_API void *v4l2_cam_frame(void *) {
  log_line("\"ev\":\"v4l2_frame\"");
  while (!v4l2_frame_stop().load()) handset_sleep_ms(1000 / 30);
  return nullptr;
}

KAMTRAX_API void release_v4l2frame_thread(unsigned long thread) {
  log_line("\"ev\":\"v4l2_frame_release\"");
  v4l2_frame_stop() = true;
  pthread_join(static_cast<pthread_t>(thread), nullptr);
  // Lowered only after the join, so the ending thread cannot miss it and the next one does not
  // stop at once.
  v4l2_frame_stop() = false;
}

KAMTRAX_API int launch_camafctrl_thread(CamAfCtrl *ctrl) {
  int launch, status;
  {
    std::lock_guard<std::recursive_mutex> lock(state_mutex());
    launch = scenario().af_launch;
    status = scenario().af_status;
  }
  if (!ctrl) return -1;
  log_line("\"ev\":\"af\",\"mode\":" + std::to_string(ctrl->af_mode) + ",\"timeout\":" +
           std::to_string(ctrl->timeout_ms) + ",\"started\":" + (launch ? "false" : "true"));
  // When the launch fails the callback is not called, so the caller must not wait for a report.
  if (launch != 0) return launch;
  // The run ends before the launch returns, so its report comes in order.
  std::thread run([ctrl, status] {
    if (ctrl->callback) ctrl->callback(status);
  });
  // The record is not used after this, so it may live on the caller's stack. The callback runs on
  // another thread while the caller waits here, so the caller must not hold a lock that the
  // callback takes.
  run.join();
  return 0;
}

KAMTRAX_API void cam_frame_add_free_video(CamFrame *frame) {
  if (!frame) return;
  log_line("\"ev\":\"free_video\"");
  std::lock_guard<std::mutex> lock(free_mutex());
  // The frame has to stay alive until it is delivered or flushed. Adding it twice queues it twice.
  free_frames().push_back(frame);
}

#ifndef KAMTRAX_WITHOUT_FLUSH
KAMTRAX_API void cam_frame_flush_free_video(void) {
  log_line("\"ev\":\"flush_free_video\"");
  std::lock_guard<std::mutex> lock(free_mutex());
  // Forgets the waiting pointers without freeing the frames; one already taken by video_frames is
  // still delivered.
  free_frames().clear();
}
#endif

KAMTRAX_API void *do_mmap(unsigned size, int *pmem_fd) {
  log_line("\"ev\":\"mmap\",\"size\":" + std::to_string(size));
  if (!pmem_fd || size == 0) return nullptr;
  int fd = memfd_create("kamtrax_pmem", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  // A new memfd is empty, and touching mapped pages beyond its end would raise SIGBUS, so it is
  // sized before mapping.
  if (ftruncate(fd, size) != 0) {
    close(fd);
    return nullptr;
  }
  void *addr = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (addr == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  *pmem_fd = fd;
  // Recorded only once everything has succeeded; until then inside_mapping refuses the buffer and
  // nothing is drawn into it.
  std::lock_guard<std::mutex> lock(mapping_mutex());
  mappings().push_back({reinterpret_cast<uintptr_t>(addr), size});
  return addr;
}

KAMTRAX_API int do_munmap(int pmem_fd, void *addr, unsigned size) {
  log_line("\"ev\":\"munmap\",\"size\":" + std::to_string(size));
  {
    // The range is dropped before munmap, so later checks no longer accept an address that is
    // about to disappear.
    std::lock_guard<std::mutex> lock(mapping_mutex());
    auto &m = mappings();
    for (auto it = m.begin(); it != m.end(); ++it) {
      if (it->start == reinterpret_cast<uintptr_t>(addr)) {
        m.erase(it);
        break;
      }
    }
  }
  // A null address reports -1, but the descriptor is still closed below.
  int r = addr ? munmap(addr, size) : -1;
  if (pmem_fd >= 0) close(pmem_fd);
  return r;
}

KAMTRAX_API void use_overlay_fb_display_driver(void) {
  log_line("\"ev\":\"overlay\"");
}

KAMTRAX_API void test_app_camframe_callback(CamFrame *) {}
