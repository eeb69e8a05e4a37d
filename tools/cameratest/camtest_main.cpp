// Start-up and shutdown of the camera test console: the vendor library's
// binding, the options, the interface and its configuration thread, the
// menu runs or the test-suite server, the shutdown command.
#include <dlfcn.h>
#include <fcntl.h>
#include <getopt.h>
#include <stdio.h>
#include <string.h>

#include "camtest.h"
#include "handset/devices.h"
#include "handset/settings.h"

// Binds the camera library at run time, installs the console's callbacks in it, then runs one
// session from option parsing to camera shutdown. The globals defined here are shared with the
// other parts, so each run begins by putting them back to their defaults. The order is fixed:
// library, options, interface table and descriptor, configuration thread, then menus or server.
// Shutdown sends its last command while the camera descriptor is still open.
void *libvcamera = nullptr;
int interfaceType = CAMTEST_NATIVE;
int camfd = -1;
int ctrlfd = -1;
char sdcard_path[256] = "/data";
CamIntrfcOps intrfcCtrl = {};
std::atomic<int> camtest_error_flag{0};
FILE *camtest_input = nullptr;

void (*LINK_camframe_free_video)(CamFrame *) = nullptr;
void (*LINK_cam_frame_flush_free_video)(void) = nullptr;
cam_frame_callback_t *LINK_camframe_video_callback = nullptr;
cam_frame_callback_t *LINK_camframe_callback = nullptr;
cam_void_callback_t *LINK_camframe_timeout_callback = nullptr;
cam_void_callback_t *LINK_kxcamera_shutter_callback = nullptr;
cam_jpegfragment_callback_t *LINK_jpegfragment_callback = nullptr;
cam_void_callback_t *LINK_jpeg_callback = nullptr;

void camtest_native_reset();
void camtest_v4l2_reset();

namespace {

void test_app_camframe_timeout_callback() {
  camtest_error_flag = -1;
}

void test_receive_shutter_callback() {}

// The symbol is a callback variable inside the library, not a function, so the link receives the
// variable's address and the callback is installed later by writing through it.
template <class T>
bool bind(const char *name, T **link) {
  *link = reinterpret_cast<T *>(dlsym(libvcamera, name));
  return *link != nullptr;
}

// Looks up every run-time symbol first and stores the callbacks only when
// all were found.
bool bind_library() {
  // RTLD_NOW makes an unresolved function fail here instead of at its first call, and RTLD_LOCAL
  // keeps the library's symbols out of later lookups.
  libvcamera = dlopen("libkamtrax.so", RTLD_NOW | RTLD_LOCAL);
  if (!libvcamera) return false;
  void *free_video = dlsym(libvcamera, "cam_frame_add_free_video");
  void *flush = dlsym(libvcamera, "cam_frame_flush_free_video");
  // The chain stops at the first missing symbol. The library handle stays open on that path, and
  // the caller closes it.
  if (!free_video || !flush ||
      !bind("kxcamera_camframe_videocallback", &LINK_camframe_video_callback) ||
      !bind("kxcamera_camframe_callback", &LINK_camframe_callback) ||
      !bind("camframe_timeout_callback", &LINK_camframe_timeout_callback) ||
      !bind("kxcamera_shutter_callback", &LINK_kxcamera_shutter_callback) ||
      !bind("kxcamera_jpegfragment_callback", &LINK_jpegfragment_callback) ||
      !bind("kxcamera_jpeg_callback", &LINK_jpeg_callback)) {
    return false;
  }
  // These two symbols are functions the console calls itself, so the looked-up address is used
  // directly, unlike the callback variables below.
  LINK_camframe_free_video = reinterpret_cast<void (*)(CamFrame *)>(free_video);
  LINK_cam_frame_flush_free_video = reinterpret_cast<void (*)()>(flush);
  *LINK_camframe_video_callback = test_app_kxcamera_videoframe_callback;
  *LINK_camframe_callback = test_app_camframe_callback;
  *LINK_camframe_timeout_callback = test_app_camframe_timeout_callback;
  *LINK_kxcamera_shutter_callback = test_receive_shutter_callback;
  *LINK_jpegfragment_callback = test_app_jpeg_fwrite;
  *LINK_jpeg_callback = test_app_jpeg_fclose;
  return true;
}

void usage(const char *program) {
  printf("usage: %s [-l|-h-t] [-d <dir name>] [-f <autotest.txt>] [-a <ip address>] [-p <port>]\n",
         program);
  static const char *const kLines[] = {
      "-l:   Use V4L2 instead of native interface.      ",
      "-t:   Using automation testsuite instead.",
      "-f:   Using automation test script file.",
      "-a:   server ip address. By default it is 127.0.0.1",
      "-p:   server port number. By default it is 9009",
      "-h:   Show this usage message.                   ",
      "-d:   specify path to store file, by default the file'll be stored into /data (flash "
      "memory)",
      "-o:   use overlay fb display driver",
      "run adb port forwarding for android target:",
      "    adb forward tcp:9009 tcp:9009",
  };
  for (const char *line : kLines) puts(line);
}

void reset_state() {
  libvcamera = nullptr;
  interfaceType = CAMTEST_NATIVE;
  camfd = -1;
  ctrlfd = -1;
  intrfcCtrl = {};
  camtest_error_flag = 0;
  // An input stream set before the call is kept; standard input is only the fallback.
  if (!camtest_input) camtest_input = stdin;
  char data[256];
  // A failed lookup leaves an empty directory name, so the copy below never reads an unset buffer.
  if (handset_path("/data", data, sizeof data) < 0) data[0] = '\0';
  snprintf(sdcard_path, sizeof sdcard_path, "%s", data);
  camtest_streams_reset();
  camtest_video_reset();
  camtest_settings_reset();
  camtest_native_reset();
  camtest_v4l2_reset();
  camtest_v4l2_selftest_reset();
  camtest_ts_reset();
}

// Opens the control node and starts the configuration thread; 0 when ready.
int start_configuration() {
  // The V4L2 configuration thread is given the control node's descriptor, so the node must be open
  // before the launch. The native one takes no argument.
  if (interfaceType == CAMTEST_V4L2) {
    char path[256];
    if (handset_path("/dev/ltq_camera/control0", path, sizeof path) < 0) return -1;
    ctrlfd = handset_dev_open(path, O_RDWR);
    if (ctrlfd < 0) return -1;
    if (launch_v4l2_conf_thread(ctrlfd) != 0) return -1;
  } else if (launch_cam_conf_thread() != 0) {
    return -1;
  }
  // A launched thread is not yet a usable one, so success is reported only after the wait returns
  // 0.
  return wait_cam_conf_ready() == 0 ? 0 : -1;
}

// The command travels through camfd, so it has to go out before any descriptor is closed.
void shutdown_camera() {
  CamCtrlCmd cmd = {};
  cmd.type = 43;
  cmd.timeout_ms = 50000;
  cmd.resp_fd = camfd;
  handset_dev_ioctl(camfd, CAM_IOCTL_CTRL_COMMAND, &cmd);
  release_cam_conf_thread();
  if (interfaceType == CAMTEST_NATIVE) {
    handset_dev_close(camfd);
  } else if (ctrlfd >= 0) {
    handset_dev_close(ctrlfd);
  }
}

}  // namespace

int camtest_main(int argc, char **argv) {
  // This must come before option parsing, because it would overwrite the interface and directory
  // the options choose.
  reset_state();
  if (!bind_library()) {
    if (libvcamera) dlclose(libvcamera);
    libvcamera = nullptr;
    return -1;
  }
  bool server = false;
  const char *address = "127.0.0.1";
  const char *port = "9009";
  char port_text[16];
  // getopt keeps its position in a global, so a second run in the same process has to rewind it.
  optind = 1;
  int c;
  while ((c = getopt(argc, argv, "vlhod:ta:p:f:")) != -1) {
    switch (c) {
      case 'l':
        interfaceType = CAMTEST_V4L2;
        break;
      case 't':
      case 'f':
        server = true;
        break;
      case 'a':
        address = optarg;
        break;
      case 'p':
        port = optarg;
        break;
      case 'd':
        // Cut to the buffer, a directory too long still makes every file
        // name overflow, so every save fails.
        snprintf(sdcard_path, sizeof sdcard_path, "%s", optarg);
        break;
      case 'o':
        use_overlay_fb_display_driver();
        break;
      // Covers -h, -v, unknown options and missing arguments. The camera is not open yet, so only
      // the library needs releasing, and the status is 0.
      default:
        usage(argv[0]);
        dlclose(libvcamera);
        libvcamera = nullptr;
        return 0;
    }
  }
  // The default port number is mapped through handset_port, even when given explicitly with -p
  // 9009. Another value, such as 9010, passes through unchanged. port_text lives at function scope
  // because port may point into it until the server ends.
  if (strcmp(port, "9009") == 0) {
    snprintf(port_text, sizeof port_text, "%d", handset_port(9009));
    port = port_text;
  }
  // The init functions return nonzero on success, the opposite of start_configuration, which
  // returns 0.
  int opened = interfaceType == CAMTEST_V4L2 ? camtest_v4l2_intrfc_init(&intrfcCtrl, &camfd)
                                             : camtest_native_intrfc_init(&intrfcCtrl, &camfd);
  int status = 0;
  if (!opened) {
    status = -1;
  } else if (start_configuration() != 0) {
    // Status 1 marks a configuration failure, while -1 means the library or the interface could
    // not be set up. ctrlfd may still be -1 here, hence the check before closing it.
    status = 1;
    release_cam_conf_thread();
    handset_dev_close(camfd);
    if (ctrlfd >= 0) handset_dev_close(ctrlfd);
  } else {
    if (server) {
      printf("server_ip: %s\n", address);
      printf("server_port: %s\n", port);
      testsuite_server_manager(address, port);
    } else {
      // A menu run that returns 1 asks for another; any other result ends the session.
      while (camtest_menu_loop() == 1) {
      }
    }
    shutdown_camera();
  }
  // The LINK pointers refer to memory inside the library, so they must not be used after this
  // until the next bind.
  if (libvcamera) dlclose(libvcamera);
  libvcamera = nullptr;
  fflush(stdout);
  return status;
}
