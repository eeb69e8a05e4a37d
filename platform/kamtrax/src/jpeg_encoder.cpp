// The stand-in library's JPEG encoder: encodes the main image of a snapshot
// with the machine's libjpeg on a thread of its own and delivers the file in
// 4 KiB fragments, then the final callback. Builds without libjpeg have an
// encoder that is never ready.
#include <stdio.h>
#include <string.h>

#include <thread>
#include <vector>

#include "stand_in.h"

#ifdef KAMTRAX_HAVE_JPEG
#include <jpeglib.h>
#endif

namespace kamtrax {
namespace {

// One thread object serves all encodes, so at most one runs at a time. It has to be joined before
// a new thread is assigned, as assigning over a joinable std::thread ends the process.
std::thread &encoder() {
  static std::thread *t = new std::thread;  // never destroyed, like the library's other threads
  return *t;
}
int &rotation() {
  static int r = 0;
  return r;
}

#ifdef KAMTRAX_HAVE_JPEG
// YUV 4:2:0 planar (chroma planes after the luma at `chroma`) to baseline
// JPEG in memory.
std::vector<uint8_t> encode(const uint8_t *yuv, uint32_t chroma, unsigned w, unsigned h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char *out = nullptr;
  unsigned long out_len = 0;
  // libjpeg allocates the output buffer itself and sets the pointer and length by the time
  // compression is finished. The caller then owns it, hence the copy into the vector and the
  // free() below.
  jpeg_mem_dest(&c, &out, &out_len);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  // Has to be set before jpeg_set_defaults, which derives the file's colour space from it.
  c.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  const uint8_t *u = yuv + chroma;
  const uint8_t *v = u + static_cast<size_t>(w / 2) * (h / 2);
  // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
  while (c.next_scanline < h) {
    unsigned y = c.next_scanline;
    for (unsigned x = 0; x < w; ++x) {
      // Each chroma sample serves a 2 x 2 block of pixels. With w = 4, the pixel x = 3, y = 2 uses
      // index 1 * 2 + 1 = 3.
      size_t ci = static_cast<size_t>(y / 2) * (w / 2) + x / 2;
      row[3 * x] = yuv[static_cast<size_t>(y) * w + x];
      row[3 * x + 1] = u[ci];
      row[3 * x + 2] = v[ci];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> file(out, out + out_len);
  free(out);
  return file;
}
#endif

}  // namespace
}  // namespace kamtrax

using namespace kamtrax;

KAMTRAX_API int8_t jpeg_encoder_init(void) {
#ifdef KAMTRAX_HAVE_JPEG
  std::lock_guard<std::recursive_mutex> lock(state_mutex());
  return static_cast<int8_t>(scenario().jpeg_init);
#else
  return 0;
#endif
}

KAMTRAX_API void jpeg_encoder_get_buffer_offset(uint32_t width, uint32_t height, uint32_t *luma_off,
                                                uint32_t *chroma_off, uint32_t *len) {
  // The chroma offset is the luma size rounded up to a multiple of 4. For 5 x 3, luma is 15,
  // chroma starts at 16 and the length is 16 + 7 = 23; for 640 x 480 nothing is rounded and the
  // length is 460800. Null outputs are skipped, which lets the encoder ask for the chroma offset
  // alone.
  uint32_t luma = width * height;
  if (luma_off) *luma_off = 0;
  if (chroma_off) *chroma_off = (luma + 3u) & ~3u;
  if (len) *len = ((luma + 3u) & ~3u) + luma / 2;
}

KAMTRAX_API int8_t jpeg_encoder_setRotation(int degrees) {
  log_line("\"ev\":\"rotation\",\"degrees\":" + std::to_string(degrees));
  // Leaves 0, 90, 180 and 270. The sign needs its own test because -90 % 90 is also 0. A refused
  // angle keeps the previous one.
  if (degrees % 90 != 0 || degrees < 0 || degrees >= 360) return 0;
  rotation() = degrees;
  return 1;
}

KAMTRAX_API int8_t jpeg_encoder_encode(const CamDimension *dim, const uint8_t *thumbnail,
                                       int thumbnail_fd, const uint8_t *snapshot, int snapshot_fd,
                                       const uint8_t *crop, int, int, int) {
  (void)thumbnail;
  (void)thumbnail_fd;
  (void)snapshot_fd;
  (void)crop;
  // Read once under the lock, so the encoder thread works from its own copy and need not take the
  // state mutex.
  bool refuse, no_final;
  {
    std::lock_guard<std::recursive_mutex> lock(state_mutex());
    refuse = scenario().jpeg_refuse;
    no_final = scenario().jpeg_no_final;
  }
  log_line(std::string("\"ev\":\"jpeg_encode\",\"accepted\":") + (refuse ? "false" : "true"));
#ifdef KAMTRAX_HAVE_JPEG
  if (refuse || !dim || !snapshot) return 0;
  unsigned w = dim->orig_picture_dx, h = dim->orig_picture_dy;
  uint32_t chroma = 0;
  jpeg_encoder_get_buffer_offset(w, h, nullptr, &chroma, nullptr);
  if (!w || !h || !inside_mapping(snapshot, static_cast<size_t>(w) * h * 3 / 2)) return 0;
  // Waits for the previous file to be delivered, callbacks included, so a second encode can block
  // here. For the same reason this must not be called from the encoder's own callbacks.
  if (encoder().joinable()) encoder().join();
  int degrees = rotation();
  // The snapshot is captured as a pointer, not copied, so its buffer has to stay mapped until
  // jpeg_encoder_join returns. The angle is fixed at this point and appears only in the log line;
  // a later jpeg_encoder_setRotation affects the next encode.
  encoder() = std::thread([snapshot, chroma, w, h, no_final, degrees] {
    std::vector<uint8_t> file = encode(snapshot, chroma, w, h);
    log_line("\"ev\":\"jpeg\",\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) +
             ",\"size\":" + std::to_string(file.size()) +
             ",\"crc32\":" + std::to_string(crc32(file.data(), file.size())) +
             ",\"rotation\":" + std::to_string(degrees));
    // A file of 10000 bytes arrives as 4096, 4096 and 1808. The pieces point into a local vector,
    // so a callback must copy what it wants to keep.
    for (size_t at = 0; at < file.size(); at += 4096) {
      size_t n = file.size() - at < 4096 ? file.size() - at : 4096;
      if (kxcamera_jpegfragment_callback) {
        kxcamera_jpegfragment_callback(file.data() + at, static_cast<uint32_t>(n));
      }
    }
    // Comes after the last fragment and on the same thread, so a receiver may treat the file as
    // complete. The scenario can withhold it.
    if (!no_final && kxcamera_jpeg_callback) kxcamera_jpeg_callback();
  });
  return 1;
#else
  (void)dim;
  (void)snapshot;
  (void)no_final;
  return 0;
#endif
}

KAMTRAX_API void jpeg_encoder_join(void) {
  // The test allows a call with no encode started, or a second call in a row, where join() would
  // throw.
  if (encoder().joinable()) encoder().join();
}
