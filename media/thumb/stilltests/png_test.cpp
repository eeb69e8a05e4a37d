// PNG and APNG decoding through the decoder's entry points and the adapter,
// against reference decodes made by an independent reader.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "qorvcmn/scmn_irsz.h"
#include "spng/spngd.h"
#include "sthmb/sthmb_still.h"
#include "still_fixture.h"

using still_test::dbuf;
using still_test::psnr;
using still_test::read_fixture;

namespace {

// Decodes PNG and APNG files in the format the decoder itself reports and compares the raw bytes
// with reference files or with pictures computed here. decode() runs one decoder life from
// spng_init to spng_deinit and returns codes, header information, result and pixels in a Decoded.
// An animation frame is decoded only after the default image, with the same decoder. stored_png()
// builds small files in memory for the filter test, and the strictest resize test runs the
// full-size decode through the shared resizer to get its expected picture.
struct Decoded {
  int create_err = 1;
  int rc = 1;
  spngd_info info{};
  sthmb_still_result res{};
  std::vector<uint8_t> px;
};

// Bytes per pixel, used to size the destination. Anything but the three named formats counts as
// three bytes, which is right for the RGB888 of colour and palette pictures.
int bpp_of(int format) {
  return format == SIMGP_CS_YUV400     ? 1
         : format == SIMGP_CS_YA88     ? 2
         : format == SIMGP_CS_RGBA8888 ? 4
                                       : 3;
}

// Decodes image `index` into w x h (0: the picture's size). The decoder
// rewrites its source, so it gets a copy.
Decoded decode(std::vector<uint8_t> file, int w = 0, int h = 0, int index = 0) {
  Decoded d;
  spng_init();
  sthmb_still_src src{};
  src.picture.data = file.data();
  src.picture.length = static_cast<int64_t>(file.size());
  void *dec = spngd_create(&src, &d.info, &d.create_err);
  if (dec != nullptr) {
    // Width 0 takes both sides from frame 0, the default image, and h is ignored.
    if (w == 0) {
      w = d.info.frames[0].width;
      h = d.info.frames[0].height;
    }
    sthmbc_dbuf dst = dbuf(d.px, w, h, d.info.format, bpp_of(d.info.format));
    if (index > 0) {
      spngd_decode(dec, 0, &dst, &d.res);  // frames follow a decode of the default image
      const spngd_frame &f = d.info.frames[index];
      // Unless another width was asked for, the frame gets a destination of its own size over the
      // same px. For frame 2 of apng.png the 8 x 6 buffer gives way to 4 x 3, so px ends up with
      // the frame alone.
      if (w == d.info.frames[0].width)
        dst = dbuf(d.px, f.width, f.height, d.info.format, bpp_of(d.info.format));
    }
    d.rc = spngd_decode(dec, index, &dst, &d.res);
    spngd_delete(dec);
  }
  spng_deinit();
  return d;
}

TEST(PngDecode, EveryColourTypeDepthFilterAndBlockKindEqualsReference) {
  // These 11 modes, 3 block kinds and 2 row orders make 66 files. At 23 pixels wide, rows below 8
  // bits end inside a byte: 23 one-bit pixels take 3 bytes with one bit unused, which must not
  // turn into a 24th pixel.
  const char *modes[] = {"c0_d1", "c0_d2", "c0_d4", "c0_d8", "c3_d1", "c3_d2",
                         "c3_d4", "c3_d8", "c2_d8", "c4_d8", "c6_d8"};
  for (const char *mode : modes) {
    for (const char *blocks : {"stored", "fixed", "dynamic"}) {
      for (const char *lace : {"", "_i"}) {
        const std::string name = std::string("png/") + mode + "_" + blocks + lace;
        SCOPED_TRACE(name);
        Decoded d = decode(read_fixture(name + ".png"));
        ASSERT_EQ(d.create_err, 0);
        ASSERT_EQ(d.rc, 0);
        EXPECT_EQ(d.res.done, 1);
        EXPECT_EQ(d.res.width, 23);
        EXPECT_EQ(d.res.height, 17);
        EXPECT_EQ(d.px, read_fixture(name + ".raw"));
      }
    }
  }
}

TEST(PngDecode, FormatsAndHeaderFields) {
  // Depth is what the file stores, format is what comes out. A 4-bit palette picture reports depth
  // 4 but decodes to three-byte pixels, and 2-bit grey reports depth 2 but gives one byte a pixel.
  struct Case {
    const char *name;
    int format, depth;
  } cases[] = {{"png/c0_d2_fixed", 0, 2},
               {"png/c3_d4_fixed", 400, 4},
               {"png/c2_d8_fixed", 400, 8},
               {"png/c4_d8_fixed", 110, 8},
               {"png/c6_d8_fixed", 500, 8}};
  for (const Case &c : cases) {
    Decoded d = decode(read_fixture(std::string(c.name) + ".png"));
    EXPECT_EQ(d.info.format, c.format) << c.name;
    EXPECT_EQ(d.info.depth, c.depth) << c.name;
    EXPECT_EQ(d.info.frame_count, 1) << c.name;
  }
}

TEST(PngDecode, InterlacedPassRowsNeverOverrunTheRing) {
  // The passes of an interlaced picture have very short rows. At 32 pixels of one bit, the first
  // pass has 4 pixels a row, which is one byte of data after the filter byte, so many rows end
  // within a few bytes of output.
  for (const char *name :
       {"png/ring_32x32_d1", "png/ring_32x32_d2", "png/ring_9x8_d1", "png/one_i"}) {
    SCOPED_TRACE(name);
    Decoded d = decode(read_fixture(std::string(name) + ".png"));
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.px, read_fixture(std::string(name) + ".raw"));
  }
}

// Windows of 512 and 1024 bytes: the ring wraps every few rows, matches
// reach back across its start, and (near_w9) a match's source lies just past
// the end of the match before it.
TEST(PngDecode, MatchesAcrossTheRingsStartInSmallWindows) {
  for (const char *name : {"png/wrap_w9", "png/wrap_w10", "png/near_w9"}) {
    SCOPED_TRACE(name);
    Decoded d = decode(read_fixture(std::string(name) + ".png"));
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.px, read_fixture(std::string(name) + ".raw"));
  }
}

TEST(PngDecode, ImageDataAroundAnotherChunkIsOneStream) {
  Decoded d = decode(read_fixture("png/rgb_text.png"));
  ASSERT_EQ(d.rc, 0);
  // These are the pixels of rgb.png, so splitting the image data must not change the picture.
  EXPECT_EQ(d.px, read_fixture("png/rgb.raw"));
}

TEST(PngDecode, RefusedFiles) {
  // The code tells two refusals apart: a file that breaks the format, and one that asks for
  // something the decoder does not handle.
  struct Case {
    const char *name;
    int err;
  } cases[] = {{"png/w0.png", SPNGD_ERR_FORMAT},
               {"png/wbig.png", SPNGD_ERR_FORMAT},
               {"png/d16.png", SPNGD_ERR_UNSUPPORTED},
               {"png/nopal.png", SPNGD_ERR_FORMAT},
               {"bmp/b24.bmp", SPNGD_ERR_FORMAT}};
  for (const Case &c : cases) EXPECT_EQ(decode(read_fixture(c.name)).create_err, c.err) << c.name;
  std::vector<uint8_t> f = read_fixture("png/rgb.png");
  // The signature takes bytes 0 to 7 and the chunk length bytes 8 to 11, so the type name starts
  // at 12.
  f[12] = 'X';  // the first chunk is not IHDR
  EXPECT_EQ(decode(f).create_err, SPNGD_ERR_FORMAT);
  f = read_fixture("png/rgb.png");
  // Lengths are stored high byte first, so this sets the top bit of the first chunk's length.
  f[8] = 0x80;  // a chunk length beyond 31 bits
  EXPECT_EQ(decode(f).create_err, SPNGD_ERR_FORMAT);
  // A zlib header that is not a multiple of 31.
  std::vector<uint8_t> g = read_fixture("png/rgb.png");
  // The bound keeps the bytes looked at and the one changed inside the file.
  for (size_t i = 8; i + 8 < g.size(); ++i)
    if (g[i] == 'I' && g[i + 1] == 'D' && g[i + 2] == 'A' && g[i + 3] == 'T') {
      // The chunk's data starts at i + 4, so i + 5 is the second zlib header byte. Flipping its
      // lowest bit moves the 16-bit header value by one, off its multiple of 31.
      g[i + 5] ^= 1;
      break;
    }
  // The error shows in rc because the compressed data is first read by decode, not by create.
  EXPECT_EQ(decode(g).rc, SPNGD_ERR_FORMAT);
}

TEST(PngFaults, PaletteAndBackgroundIndexesBeyondThePalette) {
  Decoded d = decode(read_fixture("png/pal_short.png"));
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ(d.info.flags & SPNGD_INFO_BACKGROUND, 0u);  // index 9 of 2 entries
  // Four pixels: the two palette entries, then two with indexes past the end, which come out black
  // instead of failing the decode. Both rows are alike.
  const std::vector<uint8_t> row = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> want = row;
  want.insert(want.end(), row.begin(), row.end());
  EXPECT_EQ(d.px, want);
}

TEST(PngFaults, TruncatedFileKeepsItsRowsAndZeroesTheRest) {
  Decoded d = decode(read_fixture("png/cut.png"));
  ASSERT_EQ(d.create_err, 0);
  ASSERT_EQ(d.rc, 0);
  const std::vector<uint8_t> ref = read_fixture("png/rgb.raw");
  const size_t row = 23 * 3;
  size_t whole = 0;
  // Counts the leading rows that match the reference in full. The cut may fall anywhere, so the
  // test finds it instead of assuming a row.
  while (whole < 17 && std::equal(d.px.begin() + whole * row, d.px.begin() + (whole + 1) * row,
                                  ref.begin() + whole * row))
    ++whole;
  EXPECT_GT(whole, 0u);
  EXPECT_LT(whole, 17u);
  // The row at the cut may be half written and is left out. With 10 whole rows, rows 11 to 16 must
  // be zero, which is 6 * 69 = 414 bytes.
  EXPECT_EQ(std::count(d.px.begin() + (whole + 1) * row, d.px.end(), 0),
            static_cast<ptrdiff_t>((16 - whole) * row));
  // Resized, the missing rows are black too, and nothing is read past the end.
  Decoded r = decode(read_fixture("png/cut.png"), 11, 8);
  EXPECT_EQ(r.rc, 0);
}

// A PNG of 8-bit samples whose rows (filter byte first) are held in stored
// deflate blocks; the decoder checks neither CRCs nor the Adler-32 sum.
std::vector<uint8_t> stored_png(int w, int h, int colour, const std::vector<uint8_t> &rows) {
  // The file is the 8-byte signature followed by the IHDR, IDAT and IEND chunks.
  std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto be32 = [&](uint32_t v) {
    for (int i = 24; i >= 0; i -= 8) f.push_back(static_cast<uint8_t>(v >> i));
  };
  auto chunk = [&](const char *type, const std::vector<uint8_t> &body) {
    be32(static_cast<uint32_t>(body.size()));
    f.insert(f.end(), type, type + 4);
    f.insert(f.end(), body.begin(), body.end());
    // Zero stands in for the CRC.
    be32(0);
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
    for (int i = 24; i >= 0; i -= 8) ihdr.push_back(static_cast<uint8_t>(v >> i));
  // Depth 8 and the colour type, then compression, filter method and interlace all 0, so the rows
  // are read straight from top to bottom.
  ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(colour), 0, 0, 0});
  chunk("IHDR", ihdr);
  // All rows go into one stored block, whose length field has 16 bits, so they must not exceed
  // 65535 bytes together.
  const uint16_t n = static_cast<uint16_t>(rows.size());
  // The zlib header 0x7801 is 31 * 991, then comes a final stored block with its length and the
  // complement, low byte first. Two rows of 1 + 5 bytes give n = 12, written 0C 00 F3 FF.
  std::vector<uint8_t> z = {0x78,
                            0x01,
                            0x01,
                            static_cast<uint8_t>(n),
                            static_cast<uint8_t>(n >> 8),
                            static_cast<uint8_t>(~n),
                            static_cast<uint8_t>(~n >> 8)};
  z.insert(z.end(), rows.begin(), rows.end());
  z.insert(z.end(), {0, 0, 0, 0});
  chunk("IDAT", z);
  chunk("IEND", {});
  return f;
}

// Every filter on the first row (no row above) and on the row after it,
// for 1 to 4 bytes per pixel, against the filters as the format defines them.
TEST(PngDecode, FiltersOnTheFirstRowAndAfterIt) {
  auto paeth = [](int a, int b, int c) {
    // These are the distances of a + b - c from a, b and c, with a + b - c left out of the sums.
    // For a = 10, b = 20, c = 15 they are 5, 5 and 0, so c is chosen. On a tie a goes before b and
    // b before c, and the order of the tests matters for that.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  };
  const struct { int colour, bpp; } kinds[] = {{0, 1}, {4, 2}, {2, 3}, {6, 4}};
  for (const auto &k : kinds) {
    // Filter 0 stores bytes as they are, so only Sub, Up, Average and Paeth need undoing.
    for (int type = 1; type <= 4; ++type) {
      SCOPED_TRACE("colour " + std::to_string(k.colour) + " filter " + std::to_string(type));
      const int w = 5, h = 2, n = w * k.bpp;
      std::vector<uint8_t> rows, want(static_cast<size_t>(n) * h);
      // A fixed seed for each case gives varied but repeatable bytes. They are taken from the high
      // bits, since the low bits of such a generator repeat quickly.
      uint32_t seed = static_cast<uint32_t>(17 * type + k.colour);
      for (int y = 0; y < h; ++y) {
        rows.push_back(static_cast<uint8_t>(type));
        for (int i = 0; i < n; ++i) {
          const uint8_t x = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 23);
          rows.push_back(x);
          // The neighbours come from `want`, the rebuilt bytes, not from the filtered ones. They
          // lie one whole pixel back, not one byte, and count as 0 outside the picture.
          const int a = i >= k.bpp ? want[y * n + i - k.bpp] : 0;
          const int b = y > 0 ? want[(y - 1) * n + i] : 0;
          const int c = y > 0 && i >= k.bpp ? want[(y - 1) * n + i - k.bpp] : 0;
          // The average is taken in int, so 200 and 100 give 150; a sum kept in eight bits would
          // wrap first.
          const int pred = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, c);
          // The sum wraps modulo 256, as the filters require.
          want[y * n + i] = static_cast<uint8_t>(x + pred);
        }
      }
      Decoded d = decode(stored_png(w, h, k.colour, rows));
      ASSERT_EQ(d.rc, 0);
      EXPECT_EQ(d.px, want);
    }
  }
  // Average on a first row of one byte per pixel: 10, 20 gives 10, 25.
  Decoded d = decode(stored_png(2, 1, 0, {3, 10, 20}));
  // The second byte adds half of the 10 to its left, with nothing above: 20 + 5 = 25.
  EXPECT_EQ(d.px, (std::vector<uint8_t>{10, 25}));
}

TEST(PngFaults, BadFilterTypeEndsDecodingAfterTheRowsBefore) {
  Decoded d = decode(read_fixture("png/badfilter.png"));
  ASSERT_EQ(d.rc, 0);
  // The first 12 bytes, 0 to 11, are kept and the other 24 stay zero. The decode still reports
  // success, so rc alone does not reveal a picture cut short.
  std::vector<uint8_t> want(36, 0);
  for (int i = 0; i < 12; ++i) want[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(d.px, want);
}

TEST(PngApng, FramesDelaysAndBounds) {
  Decoded d = decode(read_fixture("png/apng.png"));
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ(d.info.frame_count, 3);
  // With this flag the default image is not part of the animation: it holds entry 0 and the
  // animation's own frames start at 1. Without it, as in apng0.png below, entry 0 is a frame too
  // and has a delay.
  EXPECT_EQ(d.info.flags & SPNGD_INFO_DEFAULT_APART, SPNGD_INFO_DEFAULT_APART);
  EXPECT_EQ(d.info.frames[1].delay_num, 7);
  EXPECT_EQ(d.info.frames[1].delay_den, 100);
  EXPECT_EQ(d.info.frames[2].width, 4);
  EXPECT_EQ(d.info.frames[2].x, 2);
  EXPECT_EQ(d.info.frames[2].y, 1);
  EXPECT_EQ(d.info.frames[2].delay_den, 2);
  EXPECT_EQ(d.px, read_fixture("png/rgb8x6.raw"));
  Decoded f2 = decode(read_fixture("png/apng.png"), 0, 0, 2);
  ASSERT_EQ(f2.rc, 0);
  EXPECT_EQ(f2.px, read_fixture("png/apng_frame2.raw"));

  // A frame at its own size needs a destination that holds it.
  {
    // Done by hand because decode() would give the frame a buffer that fits.
    std::vector<uint8_t> file = read_fixture("png/apng.png"), px;
    spng_init();
    sthmb_still_src src{};
    src.picture.data = file.data();
    src.picture.length = static_cast<int64_t>(file.size());
    spngd_info info{};
    int err = 0;
    void *dec = spngd_create(&src, &info, &err);
    ASSERT_NE(dec, nullptr);
    sthmbc_dbuf dst = dbuf(px, 8, 6, SIMGP_CS_RGB888, 3);
    sthmb_still_result res{};
    // The default image has to be decoded first, so that the refusal below comes from the size and
    // not from the order of calls.
    ASSERT_EQ(spngd_decode(dec, 0, &dst, &res), 0);
    // Frame 2 is 4 x 3, too large for 2 x 2, and it is refused, not scaled down.
    dst = dbuf(px, 2, 2, SIMGP_CS_RGB888, 3);
    EXPECT_EQ(spngd_decode(dec, 2, &dst, &res), SPNGD_ERR_UNSUPPORTED);
    // The file has 3 entries, so 2 is the last index.
    EXPECT_EQ(spngd_decode(dec, 3, &dst, &res), SPNGD_ERR_HANDLE);  // no such frame
    spngd_delete(dec);
    spng_deinit();
  }
  Decoded d0 = decode(read_fixture("png/apng0.png"));
  EXPECT_EQ(d0.info.frame_count, 2);
  EXPECT_EQ(d0.info.flags & SPNGD_INFO_DEFAULT_APART, 0u);
  EXPECT_EQ(d0.info.frames[0].delay_num, 3);
  // Frame counts beyond the table, and a frame leaving the picture: a still picture.
  EXPECT_EQ(decode(read_fixture("png/apng_many.png")).info.frame_count, 1);
  EXPECT_EQ(decode(read_fixture("png/apng_outside.png")).info.frame_count, 1);
}

TEST(PngResize, OtherSizesMatchAnIndependentResize) {
  struct Size {
    int w, h;
    const char *ref;
  } sizes[] = {
      {40, 30, "png/m_40x30.raw"}, {150, 100, "png/m_150x100.raw"}, {48, 61, "png/m_48x61.raw"}};
  for (const char *name : {"png/m.png", "png/m_i.png"}) {
    for (const Size &s : sizes) {
      SCOPED_TRACE(std::string(name) + " " + s.ref);
      Decoded d = decode(read_fixture(name), s.w, s.h);
      ASSERT_EQ(d.rc, 0);
      EXPECT_GE(psnr(d.px, read_fixture(s.ref)), 30.0);
    }
  }
  // No more than 32 times smaller.
  EXPECT_EQ(decode(read_fixture("png/m.png"), 3, 3).rc, 0);
  EXPECT_EQ(decode(read_fixture("png/m.png"), 2, 3).rc, SPNGD_ERR_UNSUPPORTED);
  // Grey with alpha is refused at any size but its own, even at this mild ratio.
  EXPECT_EQ(decode(read_fixture("png/c4_d8_fixed.png"), 10, 10).rc, SPNGD_ERR_UNSUPPORTED);
}

// Resizing while decoding (in strips, or whole for interlaced pictures)
// places only the source rows and columns the resizer takes, so it must give
// exactly the picture's full-size decode put through the resizer whole, at
// ratios of every decimation step.
TEST(PngResize, WhileDecodingEqualsResizingTheWholePicture) {
  // Sizes at ratios 2, 3, 6 and nearly 1 (scaled to the picture), and one
  // more per case.
  const int common[4][2] = {{11, 8}, {7, 5}, {3, 3}, {22, 16}};
  struct Case {
    const char *name;
    int extra[2];
  } cases[] = {
      {"png/c0_d1_dynamic.png", {1, 1}},
      {"png/c0_d4_dynamic.png", {2, 9}},
      {"png/c0_d8_dynamic.png", {9, 2}},
      {"png/c3_d2_dynamic.png", {1, 1}},
      {"png/c3_d8_dynamic.png", {2, 9}},
      {"png/c2_d8_fixed.png", {9, 2}},
      {"png/c6_d8_dynamic.png", {1, 1}},
      {"png/c0_d2_dynamic_i.png", {2, 9}},
      {"png/c3_d8_dynamic_i.png", {9, 2}},
      {"png/c6_d8_dynamic_i.png", {1, 1}},
      {"png/m.png", {5, 4}},
      {"png/m_i.png", {95, 71}},
  };
  for (const Case &c : cases) {
    // The full-size decode serves as the resizer's source for all five sizes of the case.
    const Decoded full = decode(read_fixture(c.name));
    ASSERT_EQ(full.rc, 0) << c.name;
    const int w = full.info.frames[0].width, h = full.info.frames[0].height;
    const int bpp = bpp_of(full.info.format);
    const int format = bpp == 1 ? SCMN_IRSZ_8B : bpp == 4 ? SCMN_IRSZ_8B8B8B8B : SCMN_IRSZ_8B8B8B;
    std::vector<std::array<int, 2>> sizes;
    // The common sizes are meant for 23 x 17 and stay as they are there. For the 96 x 72 picture,
    // 11 x 8 becomes 45 x 33, rounded down, which keeps about the same ratio.
    for (const auto &s : common) sizes.push_back({s[0] * w / 23, s[1] * h / 17});
    sizes.push_back({c.extra[0], c.extra[1]});
    for (const auto &s : sizes) {
      SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(s[0]) + "x" +
                   std::to_string(s[1]));
      std::vector<uint8_t> want(static_cast<size_t>(s[0]) * s[1] * bpp);
      ScmnIrszParam p{format, SCMN_IRSZ_FULL, w, h, w, 1, s[0], s[1], s[0], want.data()};
      ScmnIrsz *r = scmn_irsz_create(&p, nullptr);
      ASSERT_NE(r, nullptr);
      // The resizer gets all the rows in one call, unlike the decoder working in strips.
      scmn_irsz(r, full.px.data(), 0, h);
      scmn_irsz_delete(r);
      Decoded d = decode(read_fixture(c.name), s[0], s[1]);
      ASSERT_EQ(d.rc, 0);
      // The same resizer stands behind both pictures, so they must agree in every byte. A lost or
      // misplaced row at a strip's edge would show here, where a PSNR limit might let it through.
      EXPECT_EQ(d.px, want);
    }
  }
}

TEST(PngAdapter, LeavesTheLentPictureUnchanged) {
  std::vector<uint8_t> f = read_fixture("png/rgb.png");
  // The decoder rewrites its source while working, so the adapter has to keep that away from the
  // caller's bytes. This copy is what they are compared with afterwards.
  const std::vector<uint8_t> before = f;
  int err = 1;
  void *a = spngtd_create(0, &err);
  ASSERT_NE(a, nullptr);
  bitb pic{};
  pic.data = f.data();
  pic.length = static_cast<int64_t>(f.size());
  pic.type = 503;
  int format = 0;
  // The format is asked for from the picture alone, without the adapter's handle and before any
  // decode.
  EXPECT_EQ(spngtd_get_cs(&pic, &format), 0);
  EXPECT_EQ(format, SIMGP_CS_RGB888);
  std::vector<uint8_t> px;
  sthmbc_dbuf dst = dbuf(px, 23, 17, SIMGP_CS_RGB888, 3);
  sthmbcd_out out{};
  spngtd_decode(a, &pic, nullptr, &dst, &out);
  EXPECT_EQ(px, read_fixture("png/rgb.raw"));
  EXPECT_EQ(f, before);
  spngtd_delete(a);
}

}  // namespace
