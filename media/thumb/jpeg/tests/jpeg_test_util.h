// Helpers of the JPEG decoder tests: fixtures, destinations and measures.
#ifndef SJPG_TESTS_JPEG_TEST_UTIL_H
#define SJPG_TESTS_JPEG_TEST_UTIL_H

#include <cstdint>
#include <string>
#include <vector>

#include "sjpg/sjpgd.h"

namespace jpeg_test {

std::vector<uint8_t> read_file(const std::string &relative);

// A destination for a picture of the given colour format: plane 0 w x h,
// the chroma planes by the format, every plane with `pad` spare bytes at the
// end of each row and `pad` spare rows, all filled with `fill`.
struct Dest {
  Dest(int format, int w, int h, int pad = 0, uint8_t fill = 0xA5);
  sthmbc_dbuf d{};
  std::vector<uint8_t> mem[3];
  int planes = 0;
  // The visible samples of plane i, row after row.
  std::vector<uint8_t> packed(int i) const;
  // True when every spare byte still holds the fill.
  bool guards_intact() const;
  uint8_t fill;
  int pad;
};

// Reference planes: size, then Y and (for colour pictures) Cb and Cr.
struct Ref {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> planes;
};
Ref read_ref(const std::string &relative);

double psnr(const uint8_t *a, const uint8_t *b, size_t n);
int max_diff(const uint8_t *a, const uint8_t *b, size_t n);

// A decoder ready on `data` (which must outlive it).
struct Decoder {
  explicit Decoder(const std::vector<uint8_t> &data);
  ~Decoder();
  void *h = nullptr;
  int err = 0;
  sjpgd_info info{};
};

}  // namespace jpeg_test

#endif
