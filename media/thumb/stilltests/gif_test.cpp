// GIF decoding through the decoder's entry points and the adapter, against
// reference decodes made by an independent reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sgif/sgifd.h"
#include "sthmb/sthmb_still.h"
#include "still_fixture.h"

using still_test::dbuf;
using still_test::psnr;
using still_test::read_fixture;

namespace {

// Decodes GIF fixtures to RGB888 and checks the pixels, the information record and the error
// codes. decode() runs one whole decoder life (init, create, decode of image 0, delete, deinit)
// and hands back what it saw in a Decoded; the adapter test and part of the damage test call the
// entry points themselves. The codes start at 1, so a step that was never reached cannot pass for
// a success. entry() and pixel() work out and pick single colours where a test computes its
// expected picture instead of loading one.
struct Decoded {
  int create_err = 1;
  int rc = 1;
  int done = 0;
  sgifd_info info{};
  std::vector<uint8_t> px;
};

Decoded decode(const std::string &name, int w = 0, int h = 0) {
  Decoded d;
  std::vector<uint8_t> file = read_fixture(name);
  sgif_init(nullptr, nullptr, nullptr, nullptr);
  bitb src{};
  // The source points into `file`, which lives until decode() returns and so outlasts the decoder.
  src.data = file.data();
  src.length = static_cast<int64_t>(file.size());
  void *dec = sgifd_create(&src, &d.info, &d.create_err);
  if (dec != nullptr) {
    // A width of 0 asks for the picture's own size, whatever h holds; the size is known only once
    // create has filled the record.
    if (w == 0) {
      w = d.info.word[SGIFD_INFO_WIDTH];
      h = d.info.word[SGIFD_INFO_HEIGHT];
    }
    sthmbc_dbuf dst = dbuf(d.px, w, h, SIMGP_CS_RGB888, 3);
    d.rc = sgifd_decode(dec, 0, &dst, &d.done);
    sgifd_delete(dec);
  }
  sgif_deinit(nullptr);
  return d;
}

TEST(GifDecode, FirstImageEqualsReference) {
  struct Case {
    // The interlaced file shares its reference with the plain one, so its rows must come out in
    // display order, not in stored order.
    const char *file, *ref;
  } cases[] = {{"gif/single.gif", "gif/single.rgb"},
               {"gif/interlaced.gif", "gif/single.rgb"},
               {"gif/transparent.gif", "gif/transparent.rgb"},
               {"gif/frames.gif", "gif/frames.rgb"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    Decoded d = decode(c.file);
    ASSERT_EQ(d.create_err, 0);
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.done, 1);
    EXPECT_EQ(d.info.word[SGIFD_INFO_FORMAT], SIMGP_CS_RGB888);
    EXPECT_EQ(d.info.word[SGIFD_INFO_WIDTH], 37);
    EXPECT_EQ(d.info.word[SGIFD_INFO_HEIGHT], 23);
    EXPECT_EQ(d.px, read_fixture(c.ref));
  }
}

TEST(GifDecode, InformationRecord) {
  Decoded f = decode("gif/frames.gif");
  EXPECT_EQ(f.info.word[SGIFD_INFO_IMAGES], 3);
  EXPECT_EQ(f.info.word[SGIFD_INFO_LOOPS], 5);
  EXPECT_EQ(f.info.word[SGIFD_INFO_GLOBAL], 1);
  EXPECT_EQ(f.info.word[SGIFD_INFO_DELAY + 0], 70);
  EXPECT_EQ(f.info.word[SGIFD_INFO_DELAY + 1], 120);
  Decoded two = decode("gif/two.gif");
  EXPECT_EQ(two.info.word[SGIFD_INFO_IMAGES], 2);
  EXPECT_EQ(two.info.word[SGIFD_INFO_LOOPS], 0);
  EXPECT_EQ(two.info.word[SGIFD_INFO_DELAY], 70);
  const uint8_t bg[4] = {200, 194, 155, 0};  // entry 5 of the palette
  // Comparing in memory order checks red, green, blue and a zero fourth byte without depending on
  // the machine's byte order. Entry 5 is 5 * 40 = 200, 5 * 90 = 450 - 256 = 194 and 255 - 100 =
  // 155.
  EXPECT_EQ(std::memcmp(&two.info.word[SGIFD_INFO_BACKGROUND], bg, 4), 0);
  // 64 images is the most create accepts; one more is refused there, before any decode.
  EXPECT_EQ(decode("gif/images64.gif").info.word[SGIFD_INFO_IMAGES], 64);
  EXPECT_EQ(decode("gif/images65.gif").create_err, SGIFD_ERR_TOO_MANY);
}

// Palette entry i of the hand-built files.
std::vector<uint8_t> entry(int i) {
  return {static_cast<uint8_t>((i * 40) % 256), static_cast<uint8_t>((i * 90) % 256),
          static_cast<uint8_t>((255 - i * 20) % 256)};
}

std::vector<uint8_t> pixel(const std::vector<uint8_t> &px, int w, int x, int y) {
  // Rows are packed, three bytes a pixel, so w must be the full row width: in a row of 20, pixel
  // (3, 2) starts at byte (2 * 20 + 3) * 3 = 129.
  return std::vector<uint8_t>(px.begin() + (y * w + x) * 3, px.begin() + (y * w + x) * 3 + 3);
}

TEST(GifFaults, SingleSmallImageStaysInItsRectangleOnTheBackground) {
  Decoded d = decode("gif/small.gif");
  ASSERT_EQ(d.rc, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // The image covers 6 x 4 pixels at (3, 2) of a 20 x 10 screen. Its indexes step by 1 along a
      // row and by 2 down a column, modulo 4, so (5, 3) holds (2 + 2) % 4 = 0.
      const bool inside = x >= 3 && x < 9 && y >= 2 && y < 6;
      EXPECT_EQ(pixel(d.px, 20, x, y), inside ? entry(((x - 3) + 2 * (y - 2)) % 4) : entry(5))
          << x << "," << y;
    }
  // Clipped at the screen's edges.
  Decoded c = decode("gif/clip.gif");
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(pixel(c.px, 8, 7, 7), entry(2));
  EXPECT_EQ(pixel(c.px, 8, 4, 7), entry(0));
}

TEST(GifFaults, TransparentFirstImageShowsTheBackground) {
  Decoded d = decode("gif/two.gif");
  ASSERT_EQ(d.rc, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 3 && x < 9 && y >= 2 && y < 6;
      // Every third diagonal of the image is transparent: (3, 2) and (6, 2) show the background
      // and (4, 2) shows entry 2. Clear pixels must look just like those outside the rectangle.
      const bool clear = inside && ((x - 3) + (y - 2)) % 3 == 0;
      EXPECT_EQ(pixel(d.px, 20, x, y), inside && !clear ? entry(2) : entry(5)) << x << "," << y;
    }
}

// GIF codes grow no wider than 12 bits, so once the table is full the width has to stay put until
// a clear code. Growing it further would misread the rest of the stream.
TEST(GifDecode, FullTableKeepsTwelveBitCodes) {
  Decoded d = decode("gif/full.gif");
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ(d.px, read_fixture("gif/full.rgb"));
}

TEST(GifFaults, DamagedStreams) {
  // An image of 65535 x 65535 needs more index buffer than any picture may have.
  Decoded huge = decode("gif/huge.gif");
  // Create succeeds here, and the size is refused only when decode needs the buffer.
  EXPECT_EQ(huge.create_err, 0);
  EXPECT_EQ(huge.rc, SGIFD_ERR_RESIZE);
  EXPECT_EQ(decode("gif/cut.gif").create_err, SGIFD_ERR_FORMAT);
  Decoded bad = decode("gif/badcode.gif");
  EXPECT_EQ(bad.rc, SGIFD_ERR_FORMAT);
  EXPECT_EQ(bad.done, 0);
  EXPECT_EQ(decode("gif/m12.gif").rc, SGIFD_ERR_FORMAT);
  std::vector<uint8_t> bmp = read_fixture("bmp/b24.bmp");
  bitb src{};
  src.data = bmp.data();
  src.length = static_cast<int64_t>(bmp.size());
  int err = 0;
  // A BMP is turned away at create, with a null handle and the reason in err.
  EXPECT_EQ(sgifd_create(&src, nullptr, &err), nullptr);
  EXPECT_EQ(err, SGIFD_ERR_FORMAT);
  // The address of a plain int is no decoder, so decode must refuse it and delete must leave it
  // alone. done starts at 5 to show that the refusal also clears it.
  int foreign = 0, done = 5;
  EXPECT_EQ(sgifd_decode(&foreign, 0, nullptr, &done), SGIFD_ERR_HANDLE);
  EXPECT_EQ(done, 0);
  sgifd_delete(&foreign);
}

TEST(GifResize, OtherSizesMatchAnIndependentResize) {
  struct Size {
    int w, h;
    const char *ref;
  } sizes[] = {
      {40, 30, "gif/m_40x30.rgb"}, {150, 100, "gif/m_150x100.rgb"}, {48, 61, "gif/m_48x61.rgb"}};
  for (const Size &s : sizes) {
    SCOPED_TRACE(s.ref);
    Decoded d = decode("gif/m.gif", s.w, s.h);
    ASSERT_EQ(d.rc, 0);
    // Two different resizers do not agree byte for byte, so closeness is asked for, not equality.
    EXPECT_GE(psnr(d.px, read_fixture(s.ref)), 30.0);
  }
}

TEST(GifAdapter, DestinationFormatMustBeTheDecoders) {
  std::vector<uint8_t> f = read_fixture("gif/single.gif");
  int err = 1;
  void *a = sgiftd_create(0, &err);
  ASSERT_NE(a, nullptr);
  bitb pic{};
  pic.data = f.data();
  pic.length = static_cast<int64_t>(f.size());
  pic.type = 502;
  std::vector<uint8_t> px;
  // The size is the picture's own 37 x 23, which leaves the two-byte format as the reason to
  // refuse.
  sthmbc_dbuf dst = dbuf(px, 37, 23, SIMGP_CS_RGB565, 2);
  sthmbcd_out out{};
  EXPECT_EQ(sgiftd_decode(a, &pic, nullptr, &dst, &out), -100);
  sgiftd_delete(a);
}

}  // namespace
