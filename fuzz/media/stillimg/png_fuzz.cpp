// PNG and APNG files of any content; every announced frame is decoded too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_dst.h"
#include "spng/spngd.h"

// Opens the input twice, first for a 23 by 17 thumbnail and then for the picture's own size, and
// in each pass decodes frame 0 and then the later frames on one handle. The raw bytes then go
// straight to the inflater, whether or not they opened as a PNG.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  spng_init();
  for (int native = 0; native < 2; ++native) {
    std::vector<uint8_t> file(data, data + size);  // the decoder rewrites its source
    sthmb_still_src src{};
    src.picture.data = file.data();
    src.picture.length = static_cast<int64_t>(file.size());
    spngd_info info{};
    int err = 0;
    void *dec = spngd_create(&src, &info, &err);
    if (dec == nullptr) break;
    const int64_t pw = info.frames[0].width, ph = info.frames[0].height;
    int w = 23, h = 17;
    if (native) {
      if (pw * ph > kFuzzMaxPixels) {
        spngd_delete(dec);
        continue;
      }
      w = static_cast<int>(pw);
      h = static_cast<int>(ph);
    }
    // The destination takes the format the decoder reports; one not named here counts as 3 bytes
    // per pixel.
    const int bpp = info.format == SIMGP_CS_YUV400     ? 1
                    : info.format == SIMGP_CS_YA88     ? 2
                    : info.format == SIMGP_CS_RGBA8888 ? 4
                                                       : 3;
    std::vector<uint8_t> px;
    sthmbc_dbuf dst = dbuf(px, w, h, info.format, bpp, native ? 0 : 1);
    sthmb_still_result res{};
    spngd_decode(dec, 0, &dst, &res);
    for (int i = 1; i < info.frame_count; ++i) {
      const spngd_frame &f = info.frames[i];
      std::vector<uint8_t> fp;
      // In the native pass a later frame uses its own size, which may differ from frame 0's.
      sthmbc_dbuf fd =
          native ? dbuf(fp, f.width, f.height, info.format, bpp) : dbuf(fp, w, h, info.format, bpp);
      spngd_decode(dec, i, &fd, &res);
    }
    spngd_delete(dec);
  }
  spng_deinit();
  std::vector<uint8_t> out(1 << 16);
  // Output is capped at 65536 bytes, however far the input would expand.
  spngd_inflate(data, static_cast<int32_t>(size), out.data(), static_cast<int32_t>(out.size()));
  return 0;
}
