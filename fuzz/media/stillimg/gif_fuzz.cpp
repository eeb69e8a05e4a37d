// GIF files of any content; every image is decoded in turn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_dst.h"
#include "sgif/sgifd.h"

// Opens the input once and decodes its images in index order on that one handle. Even images get a
// full-size destination when the picture is within the pixel limit; the others get a 23 by 17
// thumbnail.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  sgif_init(nullptr, nullptr, nullptr, nullptr);
  bitb src{};
  src.data = file.data();
  src.length = static_cast<int64_t>(file.size());
  sgifd_info info{};
  int err = 0;
  void *dec = sgifd_create(&src, &info, &err);
  if (dec != nullptr) {
    const int64_t w = info.word[SGIFD_INFO_WIDTH], h = info.word[SGIFD_INFO_HEIGHT];
    for (int i = 0; i < info.word[SGIFD_INFO_IMAGES]; ++i) {
      // A 1024 by 1024 picture, 1048576 pixels, still counts as native.
      const bool native = i % 2 == 0 && w * h <= kFuzzMaxPixels;
      std::vector<uint8_t> px;
      sthmbc_dbuf dst = dbuf(px, native ? static_cast<int>(w) : 23,
                             native ? static_cast<int>(h) : 17, SIMGP_CS_RGB888, 3, native ? 0 : 1);
      int done = 0;
      sgifd_decode(dec, i, &dst, &done);
    }
    sgifd_delete(dec);
  }
  sgif_deinit(nullptr);
  return 0;
}
