// Still pictures extracted through the library's front end: open from memory,
// extract into destinations of the decoder's own format and of another.
#include "sthmb/sthmb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "still_fixture.h"

using still_test::dbuf;
using still_test::psnr;
using still_test::read_fixture;

namespace {

int extract(std::vector<uint8_t> file, int w, int h, int format, int bpp, std::vector<uint8_t> *px,
            sthmb_details *details) {
  bitb src{};
  src.data = file.data();
  src.length = static_cast<int64_t>(file.size());
  int err = 0;
  sthmb_ctx *ctx = sthmb_open_bitb(&src, details, &err);
  if (ctx == nullptr) return err == 0 ? -1000 : err;
  sthmbc_dbuf dst = dbuf(*px, w, h, format, bpp);
  sthmb_req req{};
  req.time = -1;
  int64_t actual = 0;
  int rc = sthmb_extract(ctx, &req, &dst, &actual);
  sthmb_close(ctx);
  return rc;
}

TEST(StillThroughFrontEnd, NativeSizeAndFormatEqualsReference) {
  struct Case {
    const char *file, *ref;
    int w, h, type;
  } cases[] = {{"bmp/b8.bmp", "bmp/b8.rgb", 37, 23, 500},
               {"png/c2_d8_dynamic_i.png", "png/c2_d8_dynamic_i.raw", 23, 17, 503},
               {"png/c3_d4_fixed.png", "png/c3_d4_fixed.raw", 23, 17, 503},
               {"gif/interlaced.gif", "gif/single.rgb", 37, 23, 502}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> px;
    sthmb_details details{};
    ASSERT_EQ(extract(read_fixture(c.file), c.w, c.h, SIMGP_CS_RGB888, 3, &px, &details), 0);
    EXPECT_EQ(details.picture_count, 1);
    EXPECT_EQ(details.picture[0].type, c.type);
    EXPECT_EQ(details.picture[0].width, c.w);
    EXPECT_EQ(px, read_fixture(c.ref));
    // The same picture again from the same bytes: the front end's copy is not changed.
    std::vector<uint8_t> again;
    ASSERT_EQ(extract(read_fixture(c.file), c.w, c.h, SIMGP_CS_RGB888, 3, &again, &details), 0);
    EXPECT_EQ(again, px);
  }
}

TEST(StillThroughFrontEnd, ThumbnailsInAnotherFormat) {
  for (const char *file : {"bmp/m24.bmp", "png/m.png", "gif/m.gif"}) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> px;
    sthmb_details details{};
    ASSERT_EQ(extract(read_fixture(file), 40, 30, SIMGP_CS_RGB565, 2, &px, &details), 0);
    // Widened back to 8 bits, the picture is close to the independent resize.
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i + 1 < px.size(); i += 2) {
      unsigned v = px[i] | (px[i + 1] << 8);
      rgb.insert(rgb.end(),
                 {static_cast<uint8_t>((v >> 11) << 3), static_cast<uint8_t>(((v >> 5) & 63) << 2),
                  static_cast<uint8_t>((v & 31) << 3)});
    }
    std::string ref =
        std::string(file).substr(0, 4) + "m_40x30." + (file[0] == 'p' ? "raw" : "rgb");
    EXPECT_GE(psnr(rgb, read_fixture(ref)), 28.0);
  }
}

// A picture comes only in the formats its decoded layout converts to; the
// others are refused, the caller's picture left alone.
TEST(StillThroughFrontEnd, FormatsTheLayoutDoesNotConvertToAreRefused) {
  struct Case {
    const char *file;
    int format, bpp;
  } cases[] = {
      {"png/c0_d8_dynamic.png", SIMGP_CS_RGB888, 3}, {"png/c0_d1_fixed.png", SIMGP_CS_RGB888, 3},
      {"png/c0_d8_dynamic.png", SIMGP_CS_BGR565, 2}, {"png/c6_d8_dynamic.png", SIMGP_CS_RGB888, 3},
      {"png/c4_d8_dynamic.png", SIMGP_CS_RGB565, 2}, {"png/c2_d8_dynamic.png", SIMGP_CS_BGR888, 3},
      {"gif/single.gif", SIMGP_CS_RGBA8888, 4},      {"bmp/b24.bmp", SIMGP_CS_BGR888, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> px;
    sthmb_details details{};
    EXPECT_EQ(extract(read_fixture(c.file), 16, 8, c.format, c.bpp, &px, &details), -6);
    EXPECT_EQ(px, std::vector<uint8_t>(px.size(), 0xA5));
  }
}

}  // namespace
