// The native back end: camera operations as control commands to the vendor's
// control node, kept as one table {type, length, time-out, result kind}, and
// buffer registrations on the same node.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "camtest.h"
#include "handset/devices.h"
#include "handset/settings.h"

namespace {

// How a command's outcome becomes the operation's result.
enum class Result : uint8_t {
  kIoctl,    // the ioctl's return as a signed 8-bit value
  kOneZero,  // 1 when the ioctl returned 0 or more, else 0
  kStatus,   // the driver's status byte, whatever the ioctl returned
  kErrno,    // the ioctl's return, or errno when it failed
  kNone,     // not checked
};

struct NativeCommand {
  uint16_t type;
  uint16_t length;  // 0xffff: given by the caller
  uint32_t timeout_ms;
  Result result;
};

constexpr uint16_t kCallerLength = 0xffff;

constexpr NativeCommand kCommands[] = {
    {1, 32, 1000, Result::kStatus},               // set dimension
    {2, 4, 1000, Result::kStatus},                // set zoom
    {4, 2, 1000, Result::kIoctl},                 // AF focus rectangle
    {5, 4, 1000, Result::kIoctl},                 // luma adaptation
    {6, 4, 1000, Result::kIoctl},                 // contrast
    {7, 4, 1000, Result::kIoctl},                 // brightness
    {8, 4, 1000, Result::kIoctl},                 // EV
    {9, 4, 1000, Result::kIoctl},                 // sharpness
    {10, 4, 5000, Result::kOneZero},              // hue
    {11, 4, 1000, Result::kIoctl},                // saturation
    {12, 4, 1000, Result::kIoctl},                // AEC mode
    {13, 4, 1000, Result::kErrno},                // AF mode
    {14, 4, 1000, Result::kIoctl},                // white balance
    {15, 4, 1000, Result::kIoctl},                // special effect
    {16, 2, 1000, Result::kIoctl},                // fps
    {18, 4, 1000, Result::kIoctl},                // default parameters
    {20, 4, 1000, Result::kIoctl},                // default parameters
    {21, 4, 1000, Result::kIoctl},                // anti-banding
    {23, 4, 5000, Result::kIoctl},                // AF step
    {26, 4, 1000, Result::kIoctl},                // ISO
    {27, 1, 1000, Result::kIoctl},                // best shot
    {28, 4, 1000, Result::kIoctl},                // default parameters
    {29, 8, 1000, Result::kIoctl},                // default frame-rate range
    {36, 1, 1000, Result::kIoctl},                // HJR
    {37, 1, 1000, Result::kIoctl},                // lens shading
    {38, 0, 1000, Result::kOneZero},              // stop preview
    {39, 0, 1000, Result::kOneZero},              // start preview
    {40, 0, 1000, Result::kOneZero},              // start snapshot
    {41, 0, 1000, Result::kOneZero},              // start raw snapshot
    {42, 0, 1000, Result::kOneZero},              // stop snapshot
    {43, 0, 50000, Result::kNone},                // shutdown
    {47, 4, 1000, Result::kStatus},               // get maximum zoom
    {48, kCallerLength, 5000, Result::kOneZero},  // get zoom ratios
    {49, 4, 1000, Result::kIoctl},                // get AF sharpness
    {50, 4, 1000, Result::kIoctl},                // LED mode
    {51, 4, 5000, Result::kIoctl},                // motion ISO
    {52, 0, 5000, Result::kIoctl},                // AF cancel
    {53, 4, 5000, Result::kIoctl},                // get AF step
    {54, 0, 1000, Result::kIoctl},                // enable AFD
    {55, 0, 1000, Result::kIoctl},                // prepare snapshot
    {56, 4, 1000, Result::kIoctl},                // fps mode
    {57, 0, 1000, Result::kOneZero},              // start video
    {58, 0, 1000, Result::kOneZero},              // stop video
    {59, 0, 1000, Result::kOneZero},              // start recording
    {60, 0, 1000, Result::kOneZero},              // stop recording
    {61, 16, 1000, Result::kIoctl},               // AEC region
    {62, 4, 5000, Result::kIoctl},                // CAF
    {63, 1, 1000, Result::kIoctl},                // backlight detection
    {64, 1, 1000, Result::kIoctl},                // snow detection
};

const NativeCommand *find_command(uint16_t type) {
  for (const NativeCommand &c : kCommands) {
    if (c.type == type) return &c;
  }
  return nullptr;
}

}  // namespace

// Sends command `type` with `value` (its row's length, or `length` where the
// caller gives it) and reduces the outcome as the row says.
int8_t native_command(int fd, uint16_t type, void *value, uint16_t length = 0) {
  const NativeCommand *row = find_command(type);
  if (!row) return -1;
  CamCtrlCmd cmd = {};
  cmd.type = type;
  cmd.length = row->length == kCallerLength ? length : row->length;
  cmd.value = cmd.length ? value : nullptr;
  cmd.timeout_ms = row->timeout_ms;
  cmd.resp_fd = fd;
  errno = 0;
  int r = handset_dev_ioctl(fd, CAM_IOCTL_CTRL_COMMAND, &cmd);
  switch (row->result) {
    case Result::kIoctl:
      return static_cast<int8_t>(r);
    case Result::kOneZero:
      return r >= 0 ? 1 : 0;
    case Result::kStatus:
      return static_cast<int8_t>(cmd.status & 0xff);
    case Result::kErrno:
      return static_cast<int8_t>(r < 0 ? errno : r);
    case Result::kNone:
      return 0;
  }
  return -1;
}

namespace {

// Commands that carry one number, in the width their row gives.
template <uint16_t Type>
int8_t native_set(int fd, int32_t value) {
  const NativeCommand *row = find_command(Type);
  uint8_t buf[4] = {};
  if (row->length == 1) {
    buf[0] = static_cast<uint8_t>(value);
  } else if (row->length == 2) {
    uint16_t v = static_cast<uint16_t>(value);
    memcpy(buf, &v, 2);
  } else {
    memcpy(buf, &value, 4);
  }
  return native_command(fd, Type, buf);
}

template <uint16_t Type>
int8_t native_plain(int fd) {
  return native_command(fd, Type, nullptr);
}

// Commands whose value the driver answers in the caller's int.
template <uint16_t Type>
int8_t native_get(int fd, int32_t *out) {
  int32_t v = out ? *out : 0;
  int8_t r = native_command(fd, Type, &v);
  if (out) *out = v;
  return r;
}

int8_t native_set_dimension(int fd, CamDimension *dim) {
  CamDimension copy = *dim;
  int8_t r = native_command(fd, 1, &copy);
  *dim = copy;
  return r;
}

int8_t native_set_zoom(int fd, int32_t *value) {
  return native_get<2>(fd, value);
}

int8_t native_get_zoomratio(int fd, uint16_t *ratios, uint32_t count) {
  if (count > 32767) count = 32767;
  return native_command(fd, 48, ratios, static_cast<uint16_t>(2 * count));
}

int8_t native_set_aecroi(int fd, const CamAecRoi *roi) {
  CamAecRoi copy = *roi;
  return native_command(fd, 61, &copy);
}

int8_t native_get_picture(int fd, CamCropInfo *crop) {
  CamCtrlCmd cmd = {};
  cmd.type = 0;
  cmd.length = static_cast<uint16_t>(crop->len);
  cmd.value = crop->info;
  cmd.timeout_ms = 5000;
  cmd.resp_fd = fd;
  return handset_dev_ioctl(fd, CAM_IOCTL_GET_PICTURE, &cmd) >= 0 ? 1 : 0;
}

int8_t native_set_default_params(int fd) {
  static const uint16_t kOrder[][2] = {{20, 0}, {28, 0}, {14, 1}, {15, 1},
                                       {18, 0}, {5, 0},  {21, 0}};
  auto *value = static_cast<int32_t *>(malloc(sizeof(int32_t)));
  if (!value) {
    handset_dev_close(fd);
    return 0;
  }
  for (const auto &c : kOrder) {
    *value = c[1];
    native_command(fd, c[0], value);
  }
  free(value);
  auto *range = static_cast<uint16_t *>(malloc(4 * sizeof(uint16_t)));
  if (!range) {
    handset_dev_close(fd);
    return 0;
  }
  const uint16_t fps_range[4] = {15000, 1000, 15000, 1000};
  memcpy(range, fps_range, sizeof fps_range);
  native_command(fd, 29, range);
  free(range);
  return 1;
}

int8_t native_set_afmode(int fd, int32_t mode, CamAfCtrl *ctrl) {
  ctrl->timeout_ms = 5000;
  ctrl->status = 0;
  ctrl->status16 = 0;
  if (launch_camafctrl_thread(ctrl) != 0) return 0;
  return native_set<13>(fd, mode);
}

int8_t native_af_cancel(int fd) {
  errno = 0;
  return native_plain<52>(fd);
}

}  // namespace

// Buffer registration on the control node.
int8_t native_register_pmem(int fd, uint32_t width, uint32_t height, uint32_t offset,
                            uint32_t y_off, int pmem_fd, void *addr, int kind, bool unregister,
                            uint8_t active) {
  CamPmemInfo p = {};
  p.type = kind;
  p.fd = pmem_fd;
  p.vaddr = addr;
  p.offset = offset;
  p.y_off = y_off;
  p.active = active;
  uint32_t luma = width * height;
  if (kind == CAM_PMEM_RAW_MAINIMG) {
    p.len = luma;
    p.cbcr_off = 0;
  } else if (kind == CAM_PMEM_MAINIMG) {
    jpeg_encoder_get_buffer_offset(width, height, &p.y_off, &p.cbcr_off, &p.len);
    printf("pmemBuf.cbcr_off %d \n", static_cast<int>(p.cbcr_off));
  } else {
    p.len = luma * 3 / 2;
    p.cbcr_off = (luma + 3) & ~3u;
  }
  handset_dev_ioctl(fd, unregister ? CAM_IOCTL_UNREGISTER_PMEM : CAM_IOCTL_REGISTER_PMEM, &p);
  return 1;
}

namespace {

template <int Kind>
int8_t native_register_frame(int fd, CamDimension *dim, CamFrame *frame, uint32_t offset,
                             uint8_t active) {
  bool video = Kind == CAM_PMEM_VIDEO;
  return native_register_pmem(fd, video ? dim->video_width : dim->display_width,
                              video ? dim->video_height : dim->display_height, offset, 0, frame->fd,
                              frame->buffer, Kind, false, active);
}

template <int Kind>
int8_t native_unregister_frame(int fd, CamDimension *dim, CamFrame *frame, uint32_t offset) {
  bool video = Kind == CAM_PMEM_VIDEO;
  return native_register_pmem(fd, video ? dim->video_width : dim->display_width,
                              video ? dim->video_height : dim->display_height, offset, 0, frame->fd,
                              frame->buffer, Kind, true, 1);
}

template <bool Unregister>
int8_t native_snapshot_bufs(int fd, CamDimension *dim, int thumb_fd, int main_fd, uint8_t *thumb,
                            uint8_t *main) {
  if (thumb && thumb_fd) {
    native_register_pmem(fd, dim->thumbnail_width, dim->thumbnail_height, 0, 0, thumb_fd, thumb,
                         CAM_PMEM_THUMBNAIL, Unregister, 1);
  }
  native_register_pmem(fd, dim->orig_picture_dx, dim->orig_picture_dy, 0, 0, main_fd, main,
                       CAM_PMEM_MAINIMG, Unregister, 1);
  return 1;
}

template <bool Unregister>
int8_t native_raw_snapshot_bufs(int fd, CamDimension *dim, int raw_fd, uint8_t *raw) {
  native_register_pmem(fd, dim->raw_picture_width, dim->raw_picture_height, 0, 0, raw_fd, raw,
                       CAM_PMEM_RAW_MAINIMG, Unregister, 1);
  return 1;
}

int native_jpeg_counter = 0;

}  // namespace

// Opens "<dir>/snapshot_<n>.jpg" as the JPEG output and starts the encoder;
// 1 when it accepted the picture.
int8_t camtest_jpeg_encode(int *counter, const char *dir, CamDimension *dim, int thumb_fd,
                           int main_fd, uint8_t *thumb, uint8_t *main, uint8_t *crop) {
  char name[256];
  if (!camtest_file_name(name, dir, "snapshot_%d.jpg", ++*counter)) return 0;
  if (camtest_jpeg_open_output(name) != 0) return 0;
  if (static_cast<uint8_t>(
          jpeg_encoder_encode(dim, thumb, thumb_fd, main, main_fd, crop, 0, 0, 0)) != 0) {
    return 1;
  }
  // Refused: no callback will close the file or hand the output back.
  camtest_jpeg_abandon();
  return 0;
}

namespace {

int8_t native_jpeg_encode(const char *dir, CamDimension *dim, int thumb_fd, int main_fd,
                          uint8_t *thumb, uint8_t *main, uint8_t *crop) {
  return camtest_jpeg_encode(&native_jpeg_counter, dir, dim, thumb_fd, main_fd, thumb, main, crop);
}

int8_t native_set_jpeg_rotation(int degrees) {
  return static_cast<uint8_t>(jpeg_encoder_setRotation(degrees)) != 0 ? 1 : 0;
}

}  // namespace

void camtest_native_reset() {
  native_jpeg_counter = 0;
}

int camtest_native_intrfc_init(CamIntrfcOps *ops, int *fd) {
  char path[256];
  if (handset_path("/dev/ltq_camera/control0", path, sizeof path) < 0) return 0;
  *fd = handset_dev_open(path, O_RDWR);
  if (*fd < 0) return 0;
  *ops = CamIntrfcOps{
      cam_frame,
      native_set_dimension,
      native_set_default_params,
      native_register_frame<CAM_PMEM_PREVIEW>,
      native_unregister_frame<CAM_PMEM_PREVIEW>,
      native_register_frame<CAM_PMEM_VIDEO>,
      native_unregister_frame<CAM_PMEM_VIDEO>,
      native_plain<39>,  // start preview
      native_plain<38>,  // stop preview
      native_plain<57>,  // start video
      native_plain<58>,  // stop video
      native_plain<59>,  // start recording
      native_plain<60>,  // stop recording
      native_plain<40>,  // start snapshot
      native_plain<41>,  // start raw snapshot
      native_snapshot_bufs<false>,
      native_raw_snapshot_bufs<false>,
      native_snapshot_bufs<true>,
      native_raw_snapshot_bufs<true>,
      native_get_picture,
      native_plain<42>,  // stop snapshot
      native_jpeg_encode,
      native_set_jpeg_rotation,
      native_set_zoom,
      native_get<47>,  // maximum zoom
      native_get_zoomratio,
      native_set<15>,  // special effect
      native_set<7>,   // brightness
      native_set<6>,   // contrast
      native_set<11>,  // saturation
      native_set<8>,   // EV
      native_set<21>,  // anti-banding
      native_set<14>,  // white balance
      native_set<12>,  // AEC mode
      native_set_aecroi,
      native_set<26>,  // ISO
      native_set<9>,   // sharpness
      native_set_afmode,
      native_set<36>,  // HJR
      native_set<37>,  // lens shading
      native_set<50>,  // LED mode
      native_get<49>,  // AF sharpness
      native_set<51>,  // motion ISO
      native_set<10>,  // hue
      native_af_cancel,
      native_get<53>,    // AF step
      native_set<23>,    // move AF step
      native_plain<54>,  // enable AFD
      native_plain<55>,  // prepare snapshot
      native_set<56>,    // fps mode
      native_set<16>,    // fps
      native_set<4>,     // AF focus rectangle
      native_set<5>,     // enable luma adaptation
      native_set<5>,     // disable luma adaptation
      native_set<62>,    // CAF
      native_set<63>,    // backlight detection
      native_set<64>,    // snow detection
      native_set<27>,    // best shot
  };
  return 1;
}
