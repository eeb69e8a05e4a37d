// The camera driver's V4L2 device as the console and the vendor library see
// it: the kernel's records, the driver's private controls and requests.
#ifndef KAMTRAX_V4L2_H
#define KAMTRAX_V4L2_H

#include <linux/videodev2.h>
#include <stdint.h>

// Private controls from V4L2_CID_PRIVATE_BASE.
#define CAM_V4L2_CID_MOTION_ISO (0x08000000u + 0)
#define CAM_V4L2_CID_SPECIAL_EFFECT (0x08000000u + 1)
#define CAM_V4L2_CID_HJR (0x08000000u + 2)
#define CAM_V4L2_CID_LED_MODE (0x08000000u + 3)
#define CAM_V4L2_CID_PREPARE_SNAPSHOT (0x08000000u + 4)

// Private requests; the get-picture request carries a control command.
#define CAM_VIDIOC_START_SNAPSHOT _IOWR('V', 193, struct v4l2_buffer)
#define CAM_VIDIOC_GET_PICTURE _IOWR('V', 194, struct v4l2_buffer)
#define CAM_VIDIOC_STOP_SNAPSHOT _IOWR('V', 195, struct v4l2_buffer)

#if UINTPTR_MAX == 0xffffffffu && !defined(__USE_TIME_BITS64)
#ifdef __cplusplus
static_assert(sizeof(struct v4l2_buffer) == 68, "v4l2_buffer");
static_assert(CAM_VIDIOC_START_SNAPSHOT == 0xc04456c1u && CAM_VIDIOC_GET_PICTURE == 0xc04456c2u &&
                  CAM_VIDIOC_STOP_SNAPSHOT == 0xc04456c3u,
              "private requests");
#endif
#endif

#endif
