// Opens the input as a media file held in memory, extracts its picture into a
// small RGB565 thumbnail, and runs the picture-information and codec-detail
// parsers over the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_still.h"

// The audio glue registers itself when its object is linked; this reference
// links it in from the archive, as the shared library always holds it.
int (*const volatile kAudioGlue[])(sthmb_ctx *, sthmb_details *) = {
    sthmb_mp123_open, sthmb_flac_open, sthmb_aac_open, sthmb_amr_open, sthmb_wav_open};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (kAudioGlue[0] == nullptr) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  bitb src{};
  src.data = bytes.data();
  src.length = static_cast<int64_t>(bytes.size());
  if (!bytes.empty()) {
    sthmb_details details;
    int err = 0;
    sthmb_ctx *ctx = sthmb_open_bitb(&src, &details, &err);
    if (ctx != nullptr) {
      // Rows three bytes longer than the pixels, the last one ending the block.
      std::vector<uint8_t> pixels(11 * 35 + 32);
      sthmbc_dbuf dst{};
      dst.width[0] = 16;
      dst.height[0] = 12;
      dst.pitch[0] = 35;
      dst.rows[0] = 12;
      dst.plane[0] = pixels.data();
      dst.format = SIMGP_CS_RGB565;
      sthmb_req req{0, -1, 0x4};
      sthmb_extract(ctx, &req, &dst, nullptr);
      sthmb_close(ctx);
    }
  }
  sthmb_picture pic;
  int format;
  for (int type : {MT_IMG_BMP, MT_IMG_JPEG, MT_IMG_GIF, MT_IMG_PNG}) {
    src.type = type;
    sthmb_get_img_info(&src, &pic);
  }
  src.type = MT_IMG_JPEG;
  sjpgtd_get_cs(&src, &format);
  spngtd_get_cs(&src, &format);
  sbmptd_get_cs(&src, &format);
  int len = static_cast<int>(size > 1 << 20 ? 1 << 20 : size);
  sthmb_get_details(MT_VID_MPEG4, bytes.data(), len);
  sthmb_get_details(MT_VID_H264, bytes.data(), len);
  return 0;
}
