// The JPEG decoder on arbitrary files: headers, tables and scans, decoded
// at the picture's size and into a smaller destination chosen by the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sjpg/sjpgd.h"

namespace {

void decode_into(const uint8_t *data, size_t size, int divisor) {
  sthmb_still_src src{};
  src.picture.data = const_cast<uint8_t *>(data);
  src.picture.length = static_cast<int64_t>(size);
  sjpgd_info info{};
  int err = 0;
  void *h = sjpgd_create(&src, &info, &err);
  if (h == nullptr) return;
  const int w = (info.width + divisor - 1) / divisor;
  const int hgt = (info.height + divisor - 1) / divisor;
  // Pictures and destinations stay small enough for the time limit; bigger
  // pictures are still parsed and made ready.
  if (static_cast<int64_t>(info.width) * info.height <= (4 << 20)) {
    std::vector<uint8_t> planes[3];
    sthmbc_dbuf dst{};
    for (int i = 0; i < 3; ++i) {
      dst.width[i] = w;
      dst.height[i] = hgt;
      dst.pitch[i] = w;
      planes[i].resize(static_cast<size_t>(w) * hgt);
      dst.plane[i] = planes[i].data();
    }
    sthmb_still_result res{};
    sjpgd_decode(h, &dst, &res);
  }
  sjpgd_delete(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const int kDivisors[4] = {1, 3, 6, 9};
  sjpg_init();
  std::vector<uint8_t> copy(data, data + size);  // exact bounds for the sanitizer
  decode_into(copy.data(), copy.size(), kDivisors[size & 3]);
  sjpg_deinit();
  return 0;
}
