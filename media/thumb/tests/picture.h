// Image descriptors over test-owned memory, filled with a sentinel so that
// every byte the code under test writes shows.
#ifndef MEDIA_THUMB_TESTS_PICTURE_H
#define MEDIA_THUMB_TESTS_PICTURE_H

#include <cstdint>
#include <vector>

#include "qorvcmn/simgp_dbuf.h"

namespace thumb_test {

constexpr uint8_t kSentinel = 0x11;

struct Picture {
  std::vector<uint8_t> mem[3];
  sthmbc_dbuf d{};

  // YUV420 with its own pitch per plane (chroma pitches may differ).
  static Picture yuv420(int w, int h, int pitch0, int pitch1, int pitch2) {
    Picture p;
    int pitches[3] = {pitch0, pitch1, pitch2};
    for (int i = 0; i < 3; ++i) {
      int pw = i == 0 ? w : (w + 1) / 2, ph = i == 0 ? h : (h + 1) / 2;
      p.mem[i].assign(static_cast<size_t>(pitches[i]) * ph, kSentinel);
      p.d.width[i] = pw;
      p.d.height[i] = ph;
      p.d.pitch[i] = pitches[i];
      p.d.rows[i] = ph;
      p.d.plane[i] = p.mem[i].data();
    }
    p.d.format = SIMGP_CS_YUV420;
    return p;
  }

  static Picture packed(int w, int h, int pitch, int format) {
    Picture p;
    p.mem[0].assign(static_cast<size_t>(pitch) * h, kSentinel);
    p.d.width[0] = w;
    p.d.height[0] = h;
    p.d.pitch[0] = pitch;
    p.d.rows[0] = h;
    p.d.plane[0] = p.mem[0].data();
    p.d.format = format;
    return p;
  }

  uint8_t at(int plane, int x, int y) const {
    return mem[plane][static_cast<size_t>(y) * d.pitch[plane] + x];
  }
  // The descriptor again after a copy or move of the picture.
  sthmbc_dbuf *desc() {
    for (int i = 0; i < 3; ++i) d.plane[i] = mem[i].empty() ? nullptr : mem[i].data();
    return &d;
  }
};

}  // namespace thumb_test

#endif
