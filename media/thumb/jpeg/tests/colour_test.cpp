// JPEG pictures in RGB as users see them: through the thumbnail interface at
// their own size, against an independent decoder's RGB (committed by
// make_colour_fixtures.py), and the levels of a test card.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jpeg_test_util.h"
#include "sthmb/sthmb.h"

using namespace jpeg_test;

namespace {

// Opens JPEG files from memory, extracts them at their own size into tightly packed RGB buffers
// and measures the pixels. extract() does the whole open, extract and close round and returns an
// Extracted by value, so the tests hold no context. One test compares each channel's PSNR with
// reference pixels, the other reads known grey levels at fixed positions. Both check rc before
// they index px.
struct Extracted {
  int rc = -1000;
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // packed rows of the destination format
};

Extracted extract(const std::string &name, int format, int bpp, uint32_t flags = 0) {
  Extracted e;
  std::vector<uint8_t> bytes = read_file("colour/" + name + ".jpg");
  bitb src{};
  src.data = bytes.data();
  src.length = static_cast<int64_t>(bytes.size());
  sthmb_details details{};
  int err = 0;
  sthmb_ctx *ctx = sthmb_open_bitb(&src, &details, &err);
  // rc keeps its initial -1000 and px stays empty, so a refused open cannot be taken for a result
  // of sthmb_extract.
  if (ctx == nullptr) return e;
  e.w = details.picture[0].width;
  e.h = details.picture[0].height;
  e.px.assign(static_cast<size_t>(e.w) * e.h * bpp, 0xA5);
  sthmbc_dbuf d{};
  d.width[0] = e.w;
  d.height[0] = e.h;
  // No padding between rows: pixel (x, y) starts at byte (y * w + x) * bpp, which the tests rely
  // on when they index px.
  d.pitch[0] = e.w * bpp;
  d.rows[0] = e.h;
  d.plane[0] = e.px.data();
  d.format = format;
  sthmb_req req{0, 0, flags};
  e.rc = sthmb_extract(ctx, &req, &d, nullptr);
  sthmb_close(ctx);
  return e;
}

// Per-channel PSNR of 8-bit R, G, B pixels, or of 5-6-5 words against the
// reference's top bits (peaks 31, 63, 31).
std::vector<double> channel_psnr(const std::vector<uint8_t> &got, int bpp,
                                 const std::vector<uint8_t> &ref) {
  const size_t n = ref.size() / 3;
  double se[3] = {0, 0, 0};
  const int shift[3] = {3, 2, 3};
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      int a, b = ref[3 * i + c];
      if (bpp == 2) {
        // The low byte comes first: bytes 0x1F, 0xF8 give 0xF81F, which is red 31, green 0, blue
        // 31.
        const unsigned v = got[2 * i] | (got[2 * i + 1] << 8);
        a = c == 0 ? v >> 11 : (c == 1 ? (v >> 5) & 63 : v & 31);
        // The reference is truncated, not rounded, to the width of the channel: 200 becomes 25 in
        // red and 50 in green.
        b >>= shift[c];
      } else {
        a = got[3 * i + c];
      }
      se[c] += static_cast<double>(a - b) * (a - b);
    }
  std::vector<double> out;
  for (int c = 0; c < 3; ++c) {
    const double peak = bpp == 2 ? (c == 1 ? 63.0 : 31.0) : 255.0;
    // 99 stands for a perfect match, where the quotient would divide by zero.
    out.push_back(se[c] == 0 ? 99.0 : 10 * std::log10(peak * peak * n / se[c]));
  }
  return out;
}

TEST(JpegColour, FullSizeMatchesAnIndependentDecoderInEveryOfferedFormat) {
  // RGB888 is offered for 4:2:0 pictures only; every layout converts to RGB565.
  struct Case {
    const char *name;
    bool rgb888;
  } cases[] = {{"b420", true},    {"p420", true},    {"b422", false},   {"b440", false},
               {"b444", false},   {"p444", false},   {"grey", false},   {"rst420", true},
               {"odd420", true},  {"odd422", false}, {"odd440", false}, {"oddp420", true},
               {"ff420", true},   {"ff422", false},  {"pil420", true},  {"card420", true},
               {"card444", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> ref = read_file(std::string("colour/") + c.name + ".rgb");
    ASSERT_FALSE(ref.empty());
    for (int bpp : {3, 2}) {
      Extracted e = extract(c.name, bpp == 3 ? SIMGP_CS_RGB888 : SIMGP_CS_RGB565, bpp);
      // A format that is not offered must be refused with this very code; there are no pixels to
      // compare then.
      if (bpp == 3 && !c.rgb888) {
        EXPECT_EQ(e.rc, -6);
        continue;
      }
      ASSERT_EQ(e.rc, 0) << bpp;
      ASSERT_EQ(ref.size(), static_cast<size_t>(e.w) * e.h * 3);
      // At 40 dB the mean squared error may reach about 6.5 for 8-bit channels, 0.4 for six bits
      // and 0.1 for five, so in 5-bit red or blue about one pixel in ten may be off by one.
      for (double p : channel_psnr(e.px, bpp, ref)) EXPECT_GE(p, 40.0) << "bytes per pixel " << bpp;
    }
  }
}

// The card's squares hold the grey levels 0, 8, 16, 24, 32, 64, ..., 248,
// 255 (16 x 16 each, two rows of eight), over colour bars.
TEST(JpegColour, TestCardKeepsItsLevels) {
  const int levels[16] = {0, 8, 16, 24, 32, 64, 96, 128, 160, 192, 216, 224, 232, 240, 248, 255};
  for (const char *name : {"card420", "card444"}) {
    SCOPED_TRACE(name);
    const bool rgb888 = std::string(name) == "card420";
    Extracted e = rgb888 ? extract(name, SIMGP_CS_RGB888, 3) : extract(name, SIMGP_CS_RGB565, 2);
    ASSERT_EQ(e.rc, 0);
    for (int i = 0; i < 16; ++i)
      for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) {
          // Takes the inner 8 x 8 of a square, 4 pixels clear of its borders, so that blending
          // with neighbours stays out. Square 9 is column 1 of row 1 and starts at pixel (16, 16).
          const size_t at = static_cast<size_t>((i / 8) * 16 + y) * e.w + (i % 8) * 16 + x;
          if (rgb888) {
            // Black and white must be exact; the levels between may be off by one.
            for (int c = 0; c < 3; ++c)
              ASSERT_NEAR(e.px[3 * at + c], levels[i], i == 0 || i == 15 ? 0 : 1)
                  << "level " << levels[i];
          } else {
            const unsigned v = e.px[2 * at] | (e.px[2 * at + 1] << 8);
            // Level 216 must give 27 in five bits and 54 in six, with no tolerance.
            ASSERT_EQ(v >> 11, static_cast<unsigned>(levels[i] >> 3)) << "level " << levels[i];
            ASSERT_EQ((v >> 5) & 63, static_cast<unsigned>(levels[i] >> 2)) << levels[i];
          }
        }
  }
  // De-banded 16-bit output keeps black black and white white.
  Extracted d = extract("card420", SIMGP_CS_RGB565, 2, STHMB_REQ_DITHER);
  ASSERT_EQ(d.rc, 0);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) {
      // Black is square 0; white is square 15, seven squares to the right and one down.
      const size_t black = static_cast<size_t>(y) * d.w + x, white = black + 7 * 16 + 16 * d.w;
      EXPECT_EQ(d.px[2 * black] | (d.px[2 * black + 1] << 8), 0x0000);
      EXPECT_EQ(d.px[2 * white] | (d.px[2 * white + 1] << 8), 0xFFFF);
    }
}

}  // namespace
