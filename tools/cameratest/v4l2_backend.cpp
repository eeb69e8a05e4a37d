// The V4L2 back end: camera operations as V4L2 requests to "/dev/video20",
// the driver's private controls and snapshot requests, and buffer release
// through the control node.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>

#include "camtest.h"
#include "handset/devices.h"
#include "handset/settings.h"
#include "kamtrax_v4l2.h"

namespace {

// Translates the ioctl convention, where -1 is failure, into the operation table's 1 for success
// and 0 for failure. Other results, including positive ones, count as success.
int8_t ok_unless_failed(int r) {
  return r == -1 ? 0 : 1;
}

int8_t set_ctrl(int fd, uint32_t id, int32_t value) {
  v4l2_control c = {};
  c.id = id;
  c.value = value;
  return ok_unless_failed(handset_dev_ioctl(fd, VIDIOC_S_CTRL, &c));
}

// Fixes the control identifier at compile time, so that each instance has the plain (fd, value)
// signature an entry of CamIntrfcOps needs.
template <uint32_t Id>
int8_t v4l2_set(int fd, int32_t value) {
  return set_ctrl(fd, Id, value);
}

// Stands in for settings that this back end does not send to the driver. It reports success so
// that callers carry on as if the value had been accepted.
int8_t v4l2_nothing(int, int32_t) {
  return 1;
}

// Reports success but leaves the output untouched, so the caller's variable keeps the value it had
// before.
int8_t v4l2_nothing_out(int, int32_t *) {
  return 1;
}

// Requests the picture size from the driver and, once that is accepted, copies it and the
// thumbnail size into the fields that later steps read. On failure dim is left unchanged.
// v4l2_unregister_snapshot_bufs depends on the thumbnail fields set here.
int8_t v4l2_set_dimension(int fd, CamDimension *dim) {
  v4l2_format f = {};
  f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  f.fmt.pix.width = dim->picture_width;
  f.fmt.pix.height = dim->picture_height;
  f.fmt.pix.pixelformat = V4L2_PIX_FMT_YVU420;
#if UINTPTR_MAX == 0xffffffffu
  // The private field is 32 bits wide and can carry the address of dim only where pointers have
  // that size, hence the condition around it.
  f.fmt.pix.priv = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dim));
#endif
  if (handset_dev_ioctl(fd, VIDIOC_S_FMT, &f) == -1) return 0;
  dim->orig_picture_dx = dim->picture_width;
  dim->orig_picture_dy = dim->picture_height;
  dim->thumbnail_width = dim->ui_thumbnail_width;
  dim->thumbnail_height = dim->ui_thumbnail_height;
  return 1;
}

int8_t v4l2_set_default_params(int fd) {
  bool ok = true;
  // set_ctrl stands before "&& ok" so that it still runs after an earlier failure. All four
  // controls, 0x980900 to 0x980903, are therefore attempted, and one refusal makes the result 0.
  for (uint32_t id = V4L2_CID_BRIGHTNESS; id <= V4L2_CID_HUE; ++id) ok = set_ctrl(fd, id, 0) && ok;
  return ok ? 1 : 0;
}

// Hands the driver memory that the caller has allocated, as a user pointer. Some fields carry
// private meanings: reserved holds the descriptor of the memory region, and length holds whatever
// the caller passes, which is an offset for preview and 0 for snapshots.
int8_t queue_buffer(int fd, uint32_t bytesused, uint32_t flags, void *ptr, uint32_t length,
                    int region) {
  v4l2_buffer b = {};
  b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  b.bytesused = bytesused;
  b.flags = flags;
  b.memory = V4L2_MEMORY_USERPTR;
  b.m.userptr = reinterpret_cast<unsigned long>(ptr);
  b.length = length;
  b.reserved = static_cast<uint32_t>(region);
  return ok_unless_failed(handset_dev_ioctl(fd, VIDIOC_QBUF, &b));
}

int8_t v4l2_register_preview_bufs(int fd, CamDimension *dim, CamFrame *frame, uint32_t offset,
                                  uint8_t) {
  // A 320 x 240 display gives 76800 bytes here, the size of the luma plane alone.
  // v4l2_unregister_preview_bufs passes the same product as the chroma offset.
  return queue_buffer(fd, static_cast<uint32_t>(dim->display_width) * dim->display_height, 0x10000,
                      frame->buffer, offset, frame->fd);
}

// Buffers are released through the control node.
int open_control_node() {
  char path[256];
  // The path is resolved through handset_path before opening. A negative result covers failure of
  // either step, and the caller must close a node that did open.
  if (handset_path("/dev/ltq_camera/control0", path, sizeof path) < 0) return -1;
  return handset_dev_open(path, O_RDWR);
}

// Describes the region by kind, descriptor, address and offsets, and returns the raw ioctl result,
// not the 1 or 0 of the operation table.
int unregister(int node, int kind, int region, void *addr, uint32_t offset, uint32_t cbcr) {
  CamPmemInfo p = {};
  p.type = kind;
  p.fd = region;
  p.vaddr = addr;
  p.offset = offset;
  p.cbcr_off = cbcr;
  p.active = 1;
  return handset_dev_ioctl(node, CAM_IOCTL_UNREGISTER_PMEM, &p);
}

// The camera descriptor is unused, since release goes through a control node opened for this one
// call. The result tells whether the node could be opened, not whether the driver accepted the
// release.
int8_t v4l2_unregister_preview_bufs(int, CamDimension *dim, CamFrame *frame, uint32_t offset) {
  int node = open_control_node();
  if (node < 0) return 0;
  unregister(node, CAM_PMEM_PREVIEW, frame->fd, frame->buffer, offset,
             static_cast<uint32_t>(dim->display_width) * dim->display_height);
  handset_dev_close(node);
  return 1;
}

int8_t v4l2_stream(int fd, unsigned long request) {
  // The stream requests take a pointer to the buffer type, so the value needs a variable of its
  // own.
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  return ok_unless_failed(handset_dev_ioctl(fd, request, &type));
}
int8_t v4l2_start_preview(int fd) {
  return v4l2_stream(fd, VIDIOC_STREAMON);
}
int8_t v4l2_stop_preview(int fd) {
  return v4l2_stream(fd, VIDIOC_STREAMOFF);
}

int8_t snapshot_request(int fd, unsigned long request) {
  v4l2_buffer b = {};
  b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  return ok_unless_failed(handset_dev_ioctl(fd, request, &b));
}
int8_t v4l2_start_snapshot(int fd) {
  return snapshot_request(fd, CAM_VIDIOC_START_SNAPSHOT);
}
int8_t v4l2_stop_snapshot(int fd) {
  return snapshot_request(fd, CAM_VIDIOC_STOP_SNAPSHOT);
}

// Queues the thumbnail first and the main image only if that succeeded. The thumbnail size comes
// from the ui_ fields, while the release below uses the plain ones; they agree after a successful
// v4l2_set_dimension.
int8_t v4l2_register_snapshot_bufs(int fd, CamDimension *dim, int thumb_fd, int main_fd,
                                   uint8_t *thumb, uint8_t *main) {
  if (!queue_buffer(fd, static_cast<uint32_t>(dim->ui_thumbnail_width) * dim->ui_thumbnail_height,
                    0x101, thumb, 0, thumb_fd)) {
    return 0;
  }
  return queue_buffer(fd, static_cast<uint32_t>(dim->picture_width) * dim->picture_height, 0x201,
                      main, 0, main_fd);
}

// Releases the main image and then the thumbnail through one control node. The second release is
// attempted whatever the first returned; both results are printed, and 1 is returned once the node
// was open.
int8_t v4l2_unregister_snapshot_bufs(int, CamDimension *dim, int thumb_fd, int main_fd,
                                     uint8_t *thumb, uint8_t *main) {
  int node = open_control_node();
  printf("fd = %d\n", node);
  if (node < 0) return 0;
  int r = unregister(node, CAM_PMEM_MAINIMG, main_fd, main, 0,
                     static_cast<uint32_t>(dim->picture_width) * dim->picture_height);
  printf("ret = %d\n", r);
  r = unregister(node, CAM_PMEM_THUMBNAIL, thumb_fd, thumb, 0,
                 static_cast<uint32_t>(dim->thumbnail_width) * dim->thumbnail_height);
  printf("ret = %d\n", r);
  handset_dev_close(node);
  return 1;
}

// Waits up to 50 seconds for the picture's crop data. crop->info must have room for crop->len
// bytes, as it is both the buffer offered to the driver and the target of the copy below.
int8_t v4l2_get_picture(int fd, CamCropInfo *crop) {
  CamCtrlCmd cmd = {};
  cmd.length = static_cast<uint16_t>(crop->len);
  cmd.value = crop->info;
  cmd.timeout_ms = 50000;
  cmd.resp_fd = fd;
  int r = handset_dev_ioctl(fd, CAM_VIDIOC_GET_PICTURE, &cmd);
  // The driver may answer with a pointer of its own instead of filling the buffer it was given.
  // The data is then copied, so the caller finds it in crop->info in both cases.
  if (cmd.value && cmd.value != crop->info) memcpy(crop->info, cmd.value, crop->len);
  return ok_unless_failed(r);
}

// Belongs to this back end and is passed by address to the shared encoder, so it keeps its value
// from one picture to the next until camtest_v4l2_reset.
int v4l2_jpeg_counter = 0;

int8_t v4l2_jpeg_encode(const char *dir, CamDimension *dim, int thumb_fd, int main_fd,
                        uint8_t *thumb, uint8_t *main, uint8_t *crop);

// The zoom value travels in the width of a crop rectangle whose other fields stay 0.
// v4l2_get_maxzoom reads the maximum back from the same field. The pointer is only read here.
int8_t v4l2_set_zoom(int fd, int32_t *value) {
  v4l2_crop c = {};
  c.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  c.c.width = static_cast<uint32_t>(*value);
  return ok_unless_failed(handset_dev_ioctl(fd, VIDIOC_S_CROP, &c));
}

int8_t v4l2_get_maxzoom(int fd, int32_t *max) {
  v4l2_crop c = {};
  c.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (handset_dev_ioctl(fd, VIDIOC_G_CROP, &c) == -1) return 0;
  *max = static_cast<int32_t>(c.c.width);
  return 1;
}

int8_t v4l2_prepare_snapshot(int fd) {
  return set_ctrl(fd, CAM_V4L2_CID_PREPARE_SNAPSHOT, 0);
}

}  // namespace

// Declared outside the unnamed namespace on purpose: inside it, the name would refer to a
// different function with internal linkage, and the shared encoder would not be found at link
// time.
int8_t camtest_jpeg_encode(int *counter, const char *dir, CamDimension *dim, int thumb_fd,
                           int main_fd, uint8_t *thumb, uint8_t *main, uint8_t *crop);

namespace {
int8_t v4l2_jpeg_encode(const char *dir, CamDimension *dim, int thumb_fd, int main_fd,
                        uint8_t *thumb, uint8_t *main, uint8_t *crop) {
  return camtest_jpeg_encode(&v4l2_jpeg_counter, dir, dim, thumb_fd, main_fd, thumb, main, crop);
}
}  // namespace

void camtest_v4l2_reset() {
  v4l2_jpeg_counter = 0;
}

// Opens the camera node and fills the operation table, returning 1 on success and 0 on failure.
// The table is built in a local copy and assigned at the end, so a failed call leaves *ops as it
// was. Entries not assigned here are zero. On success the open descriptor passes to the caller
// through fd.
int camtest_v4l2_intrfc_init(CamIntrfcOps *ops, int *fd) {
  char path[256];
  if (handset_path("/dev/video20", path, sizeof path) < 0) return 0;
  *fd = handset_dev_open(path, O_RDWR | O_NONBLOCK);
  if (*fd < 0) return 0;
  CamIntrfcOps t = {};
  t.frame_thread = v4l2_cam_frame;
  t.set_dimension = v4l2_set_dimension;
  t.set_default_params = v4l2_set_default_params;
  t.register_preview_bufs = v4l2_register_preview_bufs;
  t.unregister_preview_bufs = v4l2_unregister_preview_bufs;
  t.start_preview = v4l2_start_preview;
  t.stop_preview = v4l2_stop_preview;
  t.start_snapshot = v4l2_start_snapshot;
  t.register_snapshot_bufs = v4l2_register_snapshot_bufs;
  t.unregister_snapshot_bufs = v4l2_unregister_snapshot_bufs;
  t.get_picture = v4l2_get_picture;
  t.stop_snapshot = v4l2_stop_snapshot;
  t.jpeg_encode = v4l2_jpeg_encode;
  t.set_zoom = v4l2_set_zoom;
  t.get_maxzoom = v4l2_get_maxzoom;
  t.set_special_effect = v4l2_set<CAM_V4L2_CID_SPECIAL_EFFECT>;
  t.set_brightness = v4l2_set<V4L2_CID_BRIGHTNESS>;
  t.set_contrast = v4l2_nothing;
  t.set_saturation = v4l2_nothing;
  // The literal identifiers reuse general control numbers for camera settings. In the test suite's
  // name table 0x980911 is V4L2_CID_EXPOSURE, 0x980912 is V4L2_CID_AUTOGAIN and 0x980913 is
  // V4L2_CID_GAIN, here used for EV, AEC mode and ISO.
  t.set_ev = v4l2_set<0x980911>;
  t.set_antibanding = v4l2_set<0x980918>;
  t.set_white_balance = v4l2_nothing;
  t.set_aecmode = v4l2_set<0x980912>;
  t.set_iso = v4l2_set<0x980913>;
  t.set_sharpness = v4l2_set<0x98091b>;
  t.set_hjr = v4l2_set<CAM_V4L2_CID_HJR>;
  t.set_led_mode = v4l2_set<CAM_V4L2_CID_LED_MODE>;
  t.set_motion_iso = v4l2_set<CAM_V4L2_CID_MOTION_ISO>;
  t.set_hue = v4l2_nothing;
  t.get_af_step = v4l2_nothing_out;
  t.set_af_step = v4l2_nothing;
  t.prepare_snapshot = v4l2_prepare_snapshot;
  t.set_fps_mode = v4l2_nothing;
  t.set_fps = v4l2_nothing;
  *ops = t;
  return 1;
}
