// The decoder reached the way callers reach it: through the thumbnail
// interface, its dispatcher and the still-image adapter.
#include <gtest/gtest.h>

#include <string>

#include "jpeg_test_util.h"
#include "sthmb/sthmb.h"

using namespace jpeg_test;

namespace {

sthmb_ctx *open_mem(std::vector<uint8_t> &bytes, int *err) {
  bitb src{};
  src.data = bytes.data();
  src.length = static_cast<int64_t>(bytes.size());
  sthmb_details d{};
  return sthmb_open_bitb(&src, &d, err);
}

TEST(JpegThroughTheInterface, ExtractsTheDecodedPicture) {
  for (const char *name : {"b420_q75", "p420_q75", "t420_scans"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = read_file(std::string("corpus/") + name + ".jpg");
    Ref ref = read_ref(std::string("corpus/") + name + ".s1.ref");
    int err = 0;
    sthmb_ctx *ctx = open_mem(bytes, &err);
    ASSERT_NE(ctx, nullptr) << err;
    // At the picture's own size and format the decoder writes the planes.
    Dest yuv(1, ref.w, ref.h);
    sthmb_req req{0, 0, 0};
    ASSERT_EQ(sthmb_extract(ctx, &req, &yuv.d, nullptr), 0);
    std::vector<uint8_t> y = yuv.packed(0);
    EXPECT_GE(psnr(y.data(), ref.planes.data(), y.size()), 45.0);
    // Any other size and format through an intermediate.
    std::vector<uint8_t> rgb(40 * 30 * 2, 0xA5);
    sthmbc_dbuf d{};
    d.width[0] = 40;
    d.height[0] = 30;
    d.pitch[0] = 80;
    d.rows[0] = 30;
    d.plane[0] = rgb.data();
    d.format = SIMGP_CS_RGB565;
    EXPECT_EQ(sthmb_extract(ctx, &req, &d, nullptr), 0);
    sthmb_close(ctx);
  }
}

TEST(JpegThroughTheInterface, UndecodablePicturesFail) {
  for (const char *name : {"faults/cmyk.jpg", "faults/no_eoi.jpg", "faults/sampling_411.jpg"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = read_file(name);
    int err = 0;
    sthmb_ctx *ctx = open_mem(bytes, &err);
    if (ctx == nullptr) continue;  // refused at open already
    Dest yuv(1, 8, 8);
    sthmb_req req{0, 0, 0};
    EXPECT_NE(sthmb_extract(ctx, &req, &yuv.d, nullptr), 0);
    sthmb_close(ctx);
  }
}

}  // namespace
