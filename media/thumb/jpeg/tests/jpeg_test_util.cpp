/*
 * Loads fixtures, lays out destination planes and compares samples for the decoder tests. A test
 * reads a file, builds a Decoder on its bytes, decodes into a Dest, then takes packed rows to
 * measure against a Ref. The Decoder keeps only a view of those bytes.
 */
#include "jpeg_test_util.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace jpeg_test {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> read_file(const std::string &relative) {
  std::ifstream in(std::string(JPEG_FIXTURES) + "/" + relative, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Dest::Dest(int format, int w, int h, int pad_, uint8_t fill_) : fill(fill_), pad(pad_) {
  int cw = w, ch = h;
  planes = format == 0 ? 1 : 3;
  // Odd sizes round up: a 161x120 picture in format 1 gets 81x60 chroma planes.
  if (format == 1 || format == 2) cw = (w + 1) / 2;
  if (format == 1 || format == 8) ch = (h + 1) / 2;
  d.format = format;
  for (int i = 0; i < planes; ++i) {
    const int pw = i == 0 ? w : cw;
    const int ph = i == 0 ? h : ch;
    d.width[i] = pw;
    d.height[i] = ph;
    d.pitch[i] = pw + pad;
    d.rows[i] = ph;
    mem[i].assign(static_cast<size_t>(pw + pad) * (ph + pad), fill);
    d.plane[i] = mem[i].data();
  }
}

std::vector<uint8_t> Dest::packed(int i) const {
  std::vector<uint8_t> out;
  for (int y = 0; y < d.height[i]; ++y)
    out.insert(out.end(), mem[i].begin() + y * d.pitch[i],
               mem[i].begin() + y * d.pitch[i] + d.width[i]);
  return out;
}

bool Dest::guards_intact() const {
  for (int i = 0; i < planes; ++i)
    for (int y = 0; y < d.height[i] + pad; ++y)
      for (int x = 0; x < d.pitch[i]; ++x)
        if ((x >= d.width[i] || y >= d.height[i]) && mem[i][y * d.pitch[i] + x] != fill)
          return false;
  return true;
}

// Width and height are little-endian 32-bit words; a file under 8 bytes leaves the size 0x0.
Ref read_ref(const std::string &relative) {
  std::vector<uint8_t> raw = read_file(relative);
  Ref r;
  if (raw.size() < 8) return r;
  r.w = raw[0] | raw[1] << 8 | raw[2] << 16 | raw[3] << 24;
  r.h = raw[4] | raw[5] << 8 | raw[6] << 16 | raw[7] << 24;
  r.planes.assign(raw.begin() + 8, raw.end());
  return r;
}

double psnr(const uint8_t *a, const uint8_t *b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    se += d * d;
  }
  // Equal inputs would divide by zero, so 99.0 stands for identical; an error of 1 in every sample
  // gives about 48.1.
  if (se == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(n) / se);
}

int max_diff(const uint8_t *a, const uint8_t *b, size_t n) {
  int m = 0;
  for (size_t i = 0; i < n; ++i) {
    const int d = std::abs(static_cast<int>(a[i]) - b[i]);
    if (d > m) m = d;
  }
  return m;
}

Decoder::Decoder(const std::vector<uint8_t> &data) {
  // Must precede sjpgd_create, which fails with -8 without it; the destructor undoes both in
  // reverse order.
  sjpg_init();
  sthmb_still_src src{};
  src.picture.data = const_cast<uint8_t *>(data.data());
  src.picture.length = static_cast<int64_t>(data.size());
  h = sjpgd_create(&src, &info, &err);
}

Decoder::~Decoder() {
  sjpgd_delete(h);
  sjpg_deinit();
}

}  // namespace jpeg_test
