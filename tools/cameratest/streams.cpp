// Camera streams of one menu run or test-suite session: the preview and
// video buffers in the library's shared memory, their registration, the
// library's frame threads, and the YUV and raw snapshot files.
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "camtest.h"
#include "handset/settings.h"

// Maps and registers the camera's preview and video buffers, starts the frame threads and turns
// snapshots into files. Setup comes first: it allocates dimension, whose sizes drive the mappings,
// the unmappings and the snapshot buffers. Teardown stops the threads, then unregisters and unmaps
// the buffers, and frees dimension last; a YUV snapshot after that finds it null and returns -1.
// Setup and teardown both branch on interfaceType, so it has to stay the same between them.
CamDimension *dimension = nullptr;
CamFrame frames[4];
CamFrame video_frames[8];
CamCropInfo cropInfo = {};
int32_t *sharpness_AF = nullptr;
int preview_video_resolution_flag = 0;
uint32_t raw_snapshot_buffer_size = 0;

namespace {

uint8_t crop_buffer[36];
int yuv_counter = 0;  // main images and raw images
int thumbnail_counter = 0;
pthread_t frame_thread;
bool frame_thread_started = false;
bool streams_up = false;

// The frame threads' record: lives until the teardown.
struct FrameThreadRecord {
  uint32_t word;
  CamFrame preview;
  CamFrame video;
} frame_record;

// A full-size luma plane plus half as much chroma: 800 x 480 gives 384000 + 192000 = 576000 bytes.
// Mapping and unmapping both use this, so the display size must not change in between.
uint32_t preview_size() {
  return static_cast<uint32_t>(dimension->display_width) * dimension->display_height * 3 / 2;
}
uint32_t video_size() {
  return static_cast<uint32_t>(dimension->video_width) * dimension->video_height * 3 / 2;
}

// Skips empty slots and clears the released ones, so it works on a half-built set and a second
// call does nothing. Each buffer is unregistered while its mapping still exists.
void release_video_bufs() {
  for (CamFrame &f : video_frames) {
    if (!f.buffer) continue;
    intrfc_call<&CamIntrfcOps::unregister_video_bufs>(camfd, dimension, &f, 0u);
    do_munmap(f.fd, f.buffer, video_size());
    f.buffer = nullptr;
  }
}

// One group of four video buffers; false when a mapping failed.
bool make_video_group(int first, bool active_first_three) {
  for (int i = first; i < first + 4; ++i) {
    CamFrame &f = video_frames[i];
    f = CamFrame{};
    f.buffer_type = CAM_FRAME_VIDEO;
    f.buffer = do_mmap(video_size(), &f.fd);
    if (!f.buffer) {
      // This walks both groups: when the second one fails, the buffers of the first are released
      // too.
      release_video_bufs();
      return false;
    }
    f.cbcr_off = static_cast<uint32_t>(dimension->video_width) * dimension->video_height;
    // In the first group buffers 0 to 2 are registered with 1 and buffer 3 with 0; in the second
    // all four get 0.
    uint8_t active = active_first_three && i - first < 3 ? 1 : 0;
    intrfc_call<&CamIntrfcOps::register_video_bufs>(camfd, dimension, &f, 0u, active);
  }
  return true;
}

}  // namespace

// False means that the name or the whole path did not fit, and out must not be used then. The
// format has to take exactly one int: mainimg_%d.yuv with 3 gives dir/mainimg_3.yuv.
bool camtest_file_name(char (&out)[256], const char *dir, const char *format, int counter) {
  char name[64];
  int n = snprintf(name, sizeof name, format, counter);
  if (n < 0 || static_cast<size_t>(n) >= sizeof name) return false;
  n = snprintf(out, sizeof out, "%s/%s", dir, name);
  return n >= 0 && static_cast<size_t>(n) < sizeof out;
}

// write may take less than asked, so the loop goes on from where it stopped. After a failed write
// the result is -1 and the part already written stays in the file.
int camtest_write_file(const char *path, const void *data, size_t len) {
  int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0777);
  if (fd < 0) return -1;
  const uint8_t *p = static_cast<const uint8_t *>(data);
  size_t left = len;
  while (left) {
    ssize_t w = write(fd, p, left);
    if (w <= 0) break;
    p += w;
    left -= static_cast<size_t>(w);
  }
  close(fd);
  return left == 0 ? 0 : -1;
}

// File numbers start at 1 again, so new files replace earlier ones of the same name. With
// streams_up false a teardown does nothing, so the streams have to be down before this call.
void camtest_streams_reset() {
  yuv_counter = 0;
  thumbnail_counter = 0;
  preview_video_resolution_flag = 0;
  streams_up = false;
}

int camtest_setup_streams() {
  // Old buffer addresses are dropped here without unmapping, so an earlier session has to be torn
  // down first.
  memset(frames, 0, sizeof frames);
  memset(video_frames, 0, sizeof video_frames);
  memset(crop_buffer, 0, sizeof crop_buffer);
  free(sharpness_AF);
  sharpness_AF = static_cast<int32_t *>(calloc(1, sizeof(int32_t)));
  free(dimension);
  dimension = static_cast<CamDimension *>(calloc(1, sizeof(CamDimension)));
  if (!sharpness_AF || !dimension) return -1;
  cropInfo.info = crop_buffer;
  cropInfo.len = sizeof crop_buffer;
  // Set before the steps below that can fail, so that a teardown after their -1 still releases the
  // buffers mapped so far.
  streams_up = true;

  dimension->picture_width = 1280;
  dimension->picture_height = 960;
  dimension->ui_thumbnail_width = 320;
  dimension->ui_thumbnail_height = 240;
  if (preview_video_resolution_flag == 1) {
    // The video width is rounded up to a multiple of 32, the display width is not: 176 becomes
    // (176 + 31) & ~31 = 192.
    dimension->video_width =
        static_cast<uint16_t>((input_display.user_input_display_width + 31) & ~31);
    dimension->video_height = input_display.user_input_display_height;
    dimension->display_width = input_display.user_input_display_width;
    dimension->display_height = input_display.user_input_display_height;
  } else {
    dimension->video_width = dimension->display_width = 800;
    dimension->video_height = dimension->display_height = 480;
    input_display.user_input_display_width = 800;
    input_display.user_input_display_height = 480;
  }
  if (intrfc_call<&CamIntrfcOps::set_dimension>(camfd, dimension) != 1) return -1;

  for (int i = 0; i < 4; ++i) {
    CamFrame &f = frames[i];
    f.buffer_type = CAM_FRAME_PREVIEW;
    f.buffer = do_mmap(preview_size(), &f.fd);
    preview_frames_buf[i] = f.buffer;
    if (!f.buffer) return -1;
    f.cbcr_off = static_cast<uint32_t>(dimension->display_width) * dimension->display_height;
    intrfc_call<&CamIntrfcOps::register_preview_bufs>(camfd, dimension, &f, 0u,
                                                      static_cast<uint8_t>(i < 3 ? 1 : 0));
  }

  if (interfaceType != CAMTEST_V4L2) {
    bool first = make_video_group(0, true);
    bool second = make_video_group(4, false);
    // A failed video mapping does not fail the setup: it goes on, but without the writer.
    if (first && second) {
      for (int i = 4; i < 8; ++i) camtest_video_frame_release(&video_frames[i]);
      camtest_video_writer_start();
    }
  }
  // Both fields are zero from calloc and not assigned in this function, so the size depends on a
  // library call above having filled them in.
  raw_snapshot_buffer_size =
      static_cast<uint32_t>(dimension->raw_picture_width) * dimension->raw_picture_height;

  // These are copies, so this must follow the mapping that fills in the buffer addresses.
  frame_record = FrameThreadRecord{0, frames[3], video_frames[3]};
  if (interfaceType != CAMTEST_V4L2) {
    if (launch_camframe_fb_thread() != 0) return -1;
    if (launch_camframe_thread(&frame_record) != 0) return -1;
  } else {
    if (pthread_create(&frame_thread, nullptr, intrfcCtrl.frame_thread, &frame_record.preview) !=
        0) {
      return -1;
    }
    frame_thread_started = true;
  }
  return 0;
}

int camtest_teardown_streams() {
  if (!streams_up) return 0;
  streams_up = false;
  if (interfaceType != CAMTEST_V4L2) {
    // The threads have to end before the buffers below are unmapped, or they could touch memory
    // that is gone.
    release_camframe_thread();
    release_camframe_fb_thread();
    camtest_video_writer_stop();
    if (LINK_cam_frame_flush_free_video) LINK_cam_frame_flush_free_video();
  } else if (frame_thread_started) {
    release_v4l2frame_thread(static_cast<unsigned long>(frame_thread));
    frame_thread_started = false;
  }
  if (dimension) {
    for (CamFrame &f : frames) {
      if (!f.buffer) continue;
      intrfc_call<&CamIntrfcOps::unregister_preview_bufs>(camfd, dimension, &f, 0u);
      do_munmap(f.fd, f.buffer, preview_size());
      f.buffer = nullptr;
    }
    if (interfaceType != CAMTEST_V4L2) release_video_bufs();
  }
  free(dimension);
  dimension = nullptr;
  free(sharpness_AF);
  sharpness_AF = nullptr;
  return 0;
}

int camtest_take_snapshot(int mode) {
  if (!dimension) return -1;
  // The mapping rounds the height up to a multiple of 16: 240 stays and gives 115200 bytes, 250
  // would count as 256. The YUV files are written without that padding.
  uint32_t thumb_size = static_cast<uint32_t>(dimension->ui_thumbnail_width) * 3 *
                        ((dimension->ui_thumbnail_height + 15u) & ~15u) / 2;
  uint32_t main_size = static_cast<uint32_t>(dimension->picture_width) * 3 *
                       ((dimension->picture_height + 15u) & ~15u) / 2;
  int thumb_fd = -1, main_fd = -1;
  auto *thumb = static_cast<uint8_t *>(do_mmap(thumb_size, &thumb_fd));
  auto *main = thumb ? static_cast<uint8_t *>(do_mmap(main_size, &main_fd)) : nullptr;
  if (!thumb || !main) {
    if (thumb) do_munmap(thumb_fd, thumb, thumb_size);
    return -1;
  }
  int result = 0;
  intrfc_call<&CamIntrfcOps::register_snapshot_bufs>(camfd, dimension, thumb_fd, main_fd, thumb,
                                                     main);
  if ((intrfc_call<&CamIntrfcOps::start_snapshot>(camfd) & 0xff) == 0 ||
      (intrfc_call<&CamIntrfcOps::get_picture>(camfd, &cropInfo) & 0xff) == 0) {
    result = -1;
  } else if (mode == 2) {
    if ((static_cast<uint8_t>(jpeg_encoder_init())) != 0) {
      intrfc_call<&CamIntrfcOps::jpeg_encode>(static_cast<const char *>(sdcard_path), dimension,
                                              thumb_fd, main_fd, thumb, main, crop_buffer);
    }
    // The encoder was given both buffers, so it has to finish before they are unregistered and
    // unmapped below.
    camtest_jpeg_wait();
    jpeg_encoder_join();
  } else {
    char name[256];
    size_t thumb_bytes =
        static_cast<size_t>(dimension->ui_thumbnail_width) * dimension->ui_thumbnail_height * 3 / 2;
    size_t main_bytes =
        static_cast<size_t>(dimension->picture_width) * dimension->picture_height * 3 / 2;
    if (camtest_file_name(name, sdcard_path, "thumbnail_%d.yuv", ++thumbnail_counter)) {
      camtest_write_file(name, thumb, thumb_bytes);
    }
    // Raw snapshots share this counter: after mainimg_1.yuv a raw one becomes mainimg_2.raw, and
    // the thumbnail numbers then fall behind.
    if (camtest_file_name(name, sdcard_path, "mainimg_%d.yuv", ++yuv_counter)) {
      camtest_write_file(name, main, main_bytes);
    }
  }
  // The buffers go back also after a failed snapshot.
  intrfc_call<&CamIntrfcOps::unregister_snapshot_bufs>(camfd, dimension, thumb_fd, main_fd, thumb,
                                                       main);
  do_munmap(thumb_fd, thumb, thumb_size);
  do_munmap(main_fd, main, main_size);
  return result;
}

int camtest_take_raw_snapshot() {
  if (interfaceType == CAMTEST_V4L2) {
    puts("RAWSNAPSHOT not supported with V4L2");
    return 0;
  }
  if (hjr_status) {
    puts("RAWSNAPSHOT not supported with HJR ON!!!!");
    handset_sleep_ms(1);
    return 0;
  }
  if (!dimension) return -1;
  int raw_fd = -1;
  auto *raw = static_cast<uint8_t *>(do_mmap(raw_snapshot_buffer_size, &raw_fd));
  if (!raw) return -1;
  int result = 0;
  intrfc_call<&CamIntrfcOps::register_raw_snapshot_bufs>(camfd, dimension, raw_fd, raw);
  if ((intrfc_call<&CamIntrfcOps::start_raw_snapshot>(camfd) & 0xff) == 0 ||
      (intrfc_call<&CamIntrfcOps::get_picture>(camfd, &cropInfo) & 0xff) == 0) {
    result = -1;
  } else {
    char name[256];
    if (camtest_file_name(name, sdcard_path, "mainimg_%d.raw", ++yuv_counter)) {
      camtest_write_file(name, raw, raw_snapshot_buffer_size);
    }
  }
  intrfc_call<&CamIntrfcOps::unregister_raw_snapshot_bufs>(camfd, dimension, raw_fd, raw);
  do_munmap(raw_fd, raw, raw_snapshot_buffer_size);
  return result;
}
