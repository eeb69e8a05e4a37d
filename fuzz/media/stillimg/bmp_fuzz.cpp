// BMP and WBMP files of any content.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_dst.h"
#include "sbmp/sbmpd.h"

// Decodes one input up to six times: in three output formats, each first into a 23 by 17 thumbnail
// and then at the picture's own size. Each attempt creates its own decoder over the same file
// copy, between one library init and deinit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  sbmp_init(nullptr, nullptr, nullptr, nullptr);
  struct Out {
    int format, bpp;
  } outs[] = {{SIMGP_CS_RGB888, 3}, {SIMGP_CS_RGB565, 2}, {SIMGP_CS_RGBA8888, 4}};
  for (const Out &o : outs) {
    for (int native = 0; native < 2; ++native) {
      sthmb_still_src src{};
      src.picture.data = file.data();
      src.picture.length = static_cast<int64_t>(file.size());
      sbmpd_info info{};
      int err = 0;
      void *dec = sbmpd_create(&src, &info, &err);
      if (dec == nullptr) break;
      int w = 23, h = 17;
      // Widened before the negation, so a height of -2147483648 becomes 2147483648 instead of
      // overflowing an int.
      const int64_t ah = info.height < 0 ? -static_cast<int64_t>(info.height) : info.height;
      if (native) {
        if (static_cast<int64_t>(info.width) * ah > kFuzzMaxPixels || info.width <= 0 || ah <= 0) {
          // Released here because continue skips the delete below.
          sbmpd_delete(dec);
          continue;
        }
        w = info.width;
        h = static_cast<int>(ah);
      }
      std::vector<uint8_t> px;
      // Thumbnails get rows one byte longer than their pixels.
      sthmbc_dbuf dst = dbuf(px, w, h, o.format, o.bpp, native ? 0 : 1);
      sthmb_still_result res{};
      sbmpd_decode(dec, &dst, &res);
      sbmpd_delete(dec);
    }
  }
  sbmp_deinit();
  return 0;
}
