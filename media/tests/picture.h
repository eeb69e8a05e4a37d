// A picture that owns its planes, laid out for a colour format, behind an
// image descriptor. Each plane is allocated to its exact extent so that the
// sanitizers catch any access outside it; padding bytes at the end of each
// line start out as kPad so that tests can see stray writes.
#ifndef MEDIA_TESTS_PICTURE_H
#define MEDIA_TESTS_PICTURE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "qorvcmn/simgp_dbuf.h"

namespace media_test {

constexpr uint8_t kPad = 0xCD;

struct PlaneShape {
  int width;  // samples (pairs for interleaved chroma)
  int height;
  int bytes;  // bytes per sample
};

// Plane shapes of a w x h picture; tiled planes are given as one line of
// their whole byte size.
inline std::vector<PlaneShape> shapes(int format, int w, int h) {
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  switch (format) {
    case SIMGP_CS_YUV400:
      return {{w, h, 1}};
    case SIMGP_CS_YUV420:
    case SIMGP_CS_YV12:
      return {{w, h, 1}, {cw, ch, 1}, {cw, ch, 1}};
    case SIMGP_CS_YUV422N:
    case SIMGP_CS_YV16:
      return {{w, h, 1}, {cw, h, 1}, {cw, h, 1}};
    case SIMGP_CS_YUV444:
      return {{w, h, 1}, {w, h, 1}, {w, h, 1}};
    case SIMGP_CS_YUV422W:
      return {{w, h, 1}, {w, ch, 1}, {w, ch, 1}};
    case SIMGP_CS_NV12:
    case SIMGP_CS_NV21:
      return {{w, h, 1}, {cw, ch, 2}};
    case SIMGP_CS_T64X32: {
      const int groups = (w + 127) / 128;
      return {{groups * 8192 * ((h + 63) / 64), 1, 1}, {groups * 8192 * ((ch + 63) / 64), 1, 1}};
    }
    case SIMGP_CS_UYVY:
    case SIMGP_CS_YUYV:
      return {{2 * cw, h, 2}};
    case SIMGP_CS_RGB565:
    case SIMGP_CS_BGR565:
    case SIMGP_CS_RGB555:
    case SIMGP_CS_YA88:
      return {{w, h, 2}};
    case SIMGP_CS_RGB888:
    case SIMGP_CS_BGR888:
      return {{w, h, 3}};
    default:
      return {{w, h, 4}};
  }
}

class Picture {
 public:
  Picture(int format, int w, int h, int pad = 3) {
    std::memset(&d_, 0, sizeof d_);
    d_.format = format;
    auto s = shapes(format, w, h);
    planes_.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      const bool tiled = format == SIMGP_CS_T64X32;
      const int line = s[i].width * s[i].bytes;
      // Packed 4:2:2 keeps its width in pixels, as the conversions read it.
      d_.width[i] = (format == SIMGP_CS_UYVY || format == SIMGP_CS_YUYV) ? w : s[i].width;
      if (tiled) d_.width[i] = i == 0 ? w : w / 2;
      d_.height[i] = tiled ? (i == 0 ? h : (h + 1) / 2) : s[i].height;
      d_.pitch[i] = tiled ? 0 : line + pad;
      d_.rows[i] = s[i].height;
      size_t size =
          tiled ? static_cast<size_t>(line)
                : (s[i].height > 0 ? static_cast<size_t>(s[i].height - 1) * d_.pitch[i] + line : 0);
      planes_[i].assign(size > 0 ? size : 1, kPad);
      d_.plane[i] = planes_[i].data();
      lines_[i] = tiled ? 0 : line;
    }
  }
  Picture(const Picture &) = delete;
  Picture &operator=(const Picture &) = delete;

  sthmbc_dbuf *dbuf() { return &d_; }
  const sthmbc_dbuf *dbuf() const { return &d_; }
  int format() const { return d_.format; }
  size_t plane_count() const { return planes_.size(); }

  uint8_t *row(int plane, int y) {
    return d_.plane[plane] + static_cast<ptrdiff_t>(y) * d_.pitch[plane];
  }
  uint8_t &at(int plane, int x, int y) { return row(plane, y)[x]; }
  std::vector<uint8_t> &bytes(int plane) { return planes_[plane]; }
  // Bytes of the picture's samples in a plane, line by line, without padding.
  std::vector<uint8_t> content(int plane) const {
    std::vector<uint8_t> out;
    if (d_.pitch[plane] == 0) return planes_[plane];
    for (int y = 0; y < d_.rows[plane]; ++y) {
      const uint8_t *r = planes_[plane].data() + static_cast<ptrdiff_t>(y) * d_.pitch[plane];
      out.insert(out.end(), r, r + lines_[plane]);
    }
    return out;
  }
  // True when every padding byte still holds kPad.
  bool padding_untouched() const {
    for (size_t i = 0; i < planes_.size(); ++i) {
      if (d_.pitch[i] == 0) continue;
      for (int y = 0; y + 1 < d_.rows[i]; ++y)
        for (int x = lines_[i]; x < d_.pitch[i]; ++x)
          if (planes_[i][static_cast<size_t>(y) * d_.pitch[i] + x] != kPad) return false;
    }
    return true;
  }

 private:
  sthmbc_dbuf d_;
  std::vector<std::vector<uint8_t>> planes_;
  int lines_[4] = {0, 0, 0, 0};
};

// Deterministic pseudo-random bytes for test pictures.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : s_(seed) {}
  uint32_t next() {
    s_ = s_ * 1664525u + 1013904223u;
    return s_ >> 8;
  }
  uint8_t byte() { return static_cast<uint8_t>(next()); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t s_;
};

inline void fill_random(Picture &p, Lcg &rng) {
  for (size_t i = 0; i < p.plane_count(); ++i)
    for (uint8_t &b : p.bytes(static_cast<int>(i))) b = rng.byte();
}

inline uint16_t get16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace media_test

#endif
