// The camera vendor library libkamtrax as the camera test console uses it:
// the records that cross between console, library and camera driver, the
// driver's request codes, and the library's functions and objects.
#ifndef KAMTRAX_H
#define KAMTRAX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Requests of the camera control node.
#define CAM_IOCTL_REGISTER_PMEM 0x40046d02u
#define CAM_IOCTL_UNREGISTER_PMEM 0x40046d03u
#define CAM_IOCTL_CTRL_COMMAND 0x40046d04u
#define CAM_IOCTL_GET_PICTURE 0x40046d11u

// One control command: built per call, answered in `status` by the driver.
typedef struct {
  uint16_t type;
  uint16_t length;  // bytes at `value`, 0 for none
  void *value;
  uint32_t status;  // low byte: the command's status where it reports one
  uint32_t timeout_ms;
  int resp_fd;  // the camera descriptor itself
} CamCtrlCmd;

// Buffer kinds of a registration.
enum {
  CAM_PMEM_THUMBNAIL = 3,
  CAM_PMEM_MAINIMG = 4,
  CAM_PMEM_RAW_MAINIMG = 5,
  CAM_PMEM_VIDEO = 14,
  CAM_PMEM_PREVIEW = 15,
};

typedef struct {
  int type;
  int fd;  // shared-memory region holding the buffer
  void *vaddr;
  uint32_t offset;
  uint32_t len;
  uint32_t y_off;
  uint32_t cbcr_off;
  uint8_t active;
  uint8_t reserved[3];
} CamPmemInfo;

// Frame kinds.
enum { CAM_FRAME_PREVIEW = 1, CAM_FRAME_VIDEO = 4 };

typedef struct {
  uint32_t reserved0[2];
  uint32_t buffer_type;
  void *buffer;
  uint32_t y_off;
  uint32_t cbcr_off;  // the luma size: width x height
  int fd;
  uint32_t reserved1[2];
} CamFrame;

typedef struct {
  uint16_t video_width;
  uint16_t video_height;
  uint16_t picture_width;
  uint16_t picture_height;
  uint16_t display_width;
  uint16_t display_height;
  uint16_t orig_picture_dx;  // main image as processed by the driver
  uint16_t orig_picture_dy;
  uint16_t ui_thumbnail_height;
  uint16_t ui_thumbnail_width;
  uint16_t thumbnail_height;  // as processed by the driver
  uint16_t thumbnail_width;
  uint16_t raw_picture_height;
  uint16_t raw_picture_width;
  uint8_t reserved[4];
} CamDimension;

// AF status values reported to the callback.
enum { CAM_AF_SUCCESS = 0, CAM_AF_FAILED = -1, CAM_AF_ABORTED = -2 };

typedef struct {
  int32_t reserved0;
  uint32_t status;    // cleared before a run
  uint16_t status16;  // cleared before a run
  uint16_t reserved1;
  uint32_t timeout_ms;
  uint32_t reserved2[2];
  void (*callback)(int status);
  uint32_t reserved3;
  int32_t af_mode;
} CamAfCtrl;

// The display size the library renders preview frames at.
typedef struct {
  uint16_t user_input_display_width;
  uint16_t user_input_display_height;
} CamInputDisplay;

#ifdef __cplusplus
#define KAMTRAX_ASSERT(c, m) static_assert(c, m)
#else
#define KAMTRAX_ASSERT(c, m) _Static_assert(c, m)
#endif
KAMTRAX_ASSERT(sizeof(CamDimension) == 32, "CamDimension");
KAMTRAX_ASSERT(sizeof(CamInputDisplay) == 4, "CamInputDisplay");
#if UINTPTR_MAX == 0xffffffffu
KAMTRAX_ASSERT(sizeof(CamCtrlCmd) == 20, "CamCtrlCmd");
KAMTRAX_ASSERT(offsetof(CamCtrlCmd, status) == 8 && offsetof(CamCtrlCmd, resp_fd) == 16,
               "CamCtrlCmd fields");
KAMTRAX_ASSERT(sizeof(CamPmemInfo) == 32, "CamPmemInfo");
KAMTRAX_ASSERT(offsetof(CamPmemInfo, cbcr_off) == 24 && offsetof(CamPmemInfo, active) == 28,
               "CamPmemInfo fields");
KAMTRAX_ASSERT(sizeof(CamFrame) == 36, "CamFrame");
KAMTRAX_ASSERT(offsetof(CamFrame, buffer_type) == 8 && offsetof(CamFrame, cbcr_off) == 20 &&
                   offsetof(CamFrame, fd) == 24,
               "CamFrame fields");
KAMTRAX_ASSERT(sizeof(CamAfCtrl) == 36, "CamAfCtrl");
KAMTRAX_ASSERT(offsetof(CamAfCtrl, timeout_ms) == 12 && offsetof(CamAfCtrl, callback) == 24 &&
                   offsetof(CamAfCtrl, af_mode) == 32,
               "CamAfCtrl fields");
#endif

// Configuration thread.
int launch_cam_conf_thread(void);
int launch_v4l2_conf_thread(int ctrl_fd);
int wait_cam_conf_ready(void);
void release_cam_conf_thread(void);

// Frame threads. launch_camframe_thread takes a record that lives until the
// release: a 32-bit word, then a preview frame and a video frame.
void *cam_frame(void *data);
void *v4l2_cam_frame(void *data);
int launch_camframe_thread(void *record);
int launch_camframe_fb_thread(void);
void release_camframe_thread(void);
void release_camframe_fb_thread(void);
void release_v4l2frame_thread(unsigned long thread);

// Auto focus: a run that reports through the record's callback; non-zero
// when no run was started.
int launch_camafctrl_thread(CamAfCtrl *ctrl);

// Camera buffers in shared memory.
void *do_mmap(unsigned size, int *pmem_fd);
int do_munmap(int pmem_fd, void *addr, unsigned size);

// JPEG encoder: the file arrives through the fragment callback, then the
// final callback.
int8_t jpeg_encoder_init(void);
int8_t jpeg_encoder_encode(const CamDimension *dim, const uint8_t *thumbnail, int thumbnail_fd,
                           const uint8_t *snapshot, int snapshot_fd, const uint8_t *crop, int a,
                           int b, int c);
void jpeg_encoder_join(void);
int8_t jpeg_encoder_setRotation(int degrees);
void jpeg_encoder_get_buffer_offset(uint32_t width, uint32_t height, uint32_t *luma_off,
                                    uint32_t *chroma_off, uint32_t *len);

void use_overlay_fb_display_driver(void);
void test_app_camframe_callback(CamFrame *frame);

extern CamInputDisplay input_display;
extern void *preview_frames_buf[4];
extern int max_camera_iso_type;

// Run-time symbols (dlsym): the free-frame functions and the callback slots.
typedef void (*cam_frame_callback_t)(CamFrame *frame);
typedef void (*cam_void_callback_t)(void);
typedef void (*cam_jpegfragment_callback_t)(uint8_t *data, uint32_t len);
void cam_frame_add_free_video(CamFrame *frame);
void cam_frame_flush_free_video(void);
extern cam_frame_callback_t kxcamera_camframe_videocallback;
extern cam_frame_callback_t kxcamera_camframe_callback;
extern cam_void_callback_t camframe_timeout_callback;
extern cam_void_callback_t kxcamera_shutter_callback;
extern cam_jpegfragment_callback_t kxcamera_jpegfragment_callback;
extern cam_void_callback_t kxcamera_jpeg_callback;

#ifdef __cplusplus
}
#endif

#endif
