// Incremental resizer: creation codes, the arithmetic's fixed points, and
// strip-by-strip output equal to whole-picture output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture.h"
#include "qorvcmn/scmn_irsz.h"

namespace {

using media_test::get16;
using Bytes = std::vector<uint8_t>;

// Drives the incremental resizer through its create, resize and delete calls and checks error
// codes, blending arithmetic and strip handling. resize_full hands over the picture in one call
// and pins the arithmetic against hand-worked values; resize_strips feeds the same picture piece
// by piece and must give identical bytes. Both start from a destination filled with kPad, so
// unwritten output shows up as a difference. The two byte-count helpers size the buffers, since a
// format's input and output pixels can differ in size.
int in_bytes(int format) {
  switch (format) {
    case SCMN_IRSZ_8B:
      return 1;
    case SCMN_IRSZ_5B6B5B:
      return 2;
    case SCMN_IRSZ_8B8B8B8B:
      return 4;
    default:
      // The remaining formats take three bytes per pixel, including 23, which reads three-byte
      // pixels and writes 16-bit ones.
      return 3;
  }
}
int out_bytes(int format) {
  switch (format) {
    case SCMN_IRSZ_8B:
      return 1;
    case SCMN_IRSZ_8B8B8B:
      return 3;
    case SCMN_IRSZ_8B8B8B8B:
      return 4;
    default:
      return 2;
  }
}

ScmnIrszParam params(int format, int mode, int sw, int sh, int dw, int dh, uint8_t *dst,
                     int strip = 8) {
  ScmnIrszParam p{};
  p.format = format;
  p.mode = mode;
  p.src_width = sw;
  p.src_height = sh;
  // Pitches are in pixels, not bytes: the width is passed unscaled for multi-byte formats too.
  p.src_pitch = sw;
  p.lines_per_strip = strip;
  p.dst_width = dw;
  p.dst_height = dh;
  p.dst_pitch = dw;
  p.dst = dst;
  return p;
}

// Whole-picture resize of a packed source (pitch = width).
Bytes resize_full(int format, const Bytes &src, int sw, int sh, int dw, int dh) {
  Bytes dst(static_cast<size_t>(dw) * dh * out_bytes(format), media_test::kPad);
  ScmnIrszParam p = params(format, SCMN_IRSZ_FULL, sw, sh, dw, dh, dst.data());
  // Starts nonzero so that the check for 0 proves that creation stored a result.
  int err = 1;
  ScmnIrsz *h = scmn_irsz_create(&p, &err);
  EXPECT_EQ(err, 0);
  if (h == nullptr) return {};
  EXPECT_EQ(scmn_irsz(h, src.data(), 0, 0), 0);
  scmn_irsz_delete(h);
  return dst;
}

// The same picture handed over in strips of `strip` lines, each strip its
// own buffer of exactly that many lines (the last one padded with junk).
Bytes resize_strips(int format, const Bytes &src, int sw, int sh, int dw, int dh, int strip) {
  Bytes dst(static_cast<size_t>(dw) * dh * out_bytes(format), media_test::kPad);
  ScmnIrszParam p = params(format, SCMN_IRSZ_LINE, sw, sh, dw, dh, dst.data(), strip);
  int err = 1;
  ScmnIrsz *h = scmn_irsz_create(&p, &err);
  EXPECT_EQ(err, 0);
  if (h == nullptr) return {};
  const size_t line = static_cast<size_t>(sw) * in_bytes(format);
  for (int first = 0; first < sh; first += strip) {
    // A fresh buffer for every strip means that a line needed later must be kept by the resizer,
    // because the previous strip's memory is gone. The 0x99 filler shows up in the output if lines
    // past the picture's end are used.
    Bytes buf(line * strip, 0x99);
    for (int r = 0; r < strip && first + r < sh; ++r)
      std::copy_n(src.begin() + static_cast<ptrdiff_t>((first + r) * line), line,
                  buf.begin() + static_cast<ptrdiff_t>(r * line));
    EXPECT_EQ(scmn_irsz(h, buf.data(), first, strip), 0);
  }
  scmn_irsz_delete(h);
  return dst;
}

Bytes random_bytes(size_t n, uint32_t seed) {
  media_test::Lcg rng(seed);
  Bytes b(n);
  for (uint8_t &x : b) x = rng.byte();
  return b;
}

TEST(IrszCreate, CodesInCheckOrder) {
  uint8_t dst[16];
  struct Case {
    const char *name;
    ScmnIrszParam p;
    int code;
  };
  // Line mode is used because the last case, a strip height of 0, depends on it being a strip-wise
  // setup.
  ScmnIrszParam ok = params(SCMN_IRSZ_8B, SCMN_IRSZ_LINE, 4, 4, 2, 2, dst);
  std::vector<Case> cases = {
      {"mode 12", ok, SCMN_IRSZ_ERR_MODE},
      {"format 22", ok, SCMN_IRSZ_ERR_FORMAT},
      {"mode before format", ok, SCMN_IRSZ_ERR_MODE},
      {"src width 0", ok, SCMN_IRSZ_ERR_SIZE},
      {"src height 0", ok, SCMN_IRSZ_ERR_SIZE},
      {"dst width 0", ok, SCMN_IRSZ_ERR_SIZE},
      {"dst height -1", ok, SCMN_IRSZ_ERR_SIZE},
      {"strip 0", ok, SCMN_IRSZ_ERR_SIZE},
  };
  cases[0].p.mode = 12;
  cases[1].p.format = 22;
  // Both fields are bad here, and the expected mode error shows that the mode is checked first.
  cases[2].p.mode = 9;
  cases[2].p.format = 22;
  cases[3].p.src_width = 0;
  cases[4].p.src_height = 0;
  cases[5].p.dst_width = 0;
  cases[6].p.dst_height = -1;
  cases[7].p.lines_per_strip = 0;
  for (const Case &c : cases) {
    int err = 0;
    EXPECT_EQ(scmn_irsz_create(&c.p, &err), nullptr) << c.name;
    EXPECT_EQ(err, c.code) << c.name;
    // The error pointer is optional, so a refused creation must also cope with null.
    EXPECT_EQ(scmn_irsz_create(&c.p, nullptr), nullptr) << c.name;
  }
  for (int format : {20, 21, 23, 25, 29}) {
    ScmnIrszParam p = ok;
    p.format = format;
    int err = 1;
    ScmnIrsz *h = scmn_irsz_create(&p, &err);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(err, 0);
    scmn_irsz_delete(h);
  }
  scmn_irsz_delete(nullptr);
}

TEST(IrszWeights, RowsHoldTheFourProductsAndSumTo64) {
  for (int fx = 0; fx < 8; ++fx)
    for (int fy = 0; fy < 8; ++fy) {
      // The table has 64 rows of four bytes, indexed by the horizontal and then the vertical
      // eighth. For fx = 3 and fy = 2 the row is 30, 18, 10, 6, which sums to 64, so a flat area
      // keeps its value after division by 64.
      const uint8_t *w = tbl_rsz_weight + fx * 32 + fy * 4;
      EXPECT_EQ(w[0], (8 - fx) * (8 - fy));
      EXPECT_EQ(w[1], fx * (8 - fy));
      EXPECT_EQ(w[2], (8 - fx) * fy);
      EXPECT_EQ(w[3], fx * fy);
    }
}

// A horizontal ramp through one line: out[i] shows which source pixels and
// eighths output pixel i took.
Bytes resize_ramp(int sw, int dw, int step = 1) {
  Bytes src(static_cast<size_t>(sw) * 2);
  // Both lines hold the same ramp, so vertical blending cannot affect the result. Values wrap at
  // 256, which the pixels checked below stay clear of.
  for (int x = 0; x < sw; ++x) src[x] = src[sw + x] = static_cast<uint8_t>((x * step) & 0xFF);
  return resize_full(SCMN_IRSZ_8B, src, sw, 2, dw, 2);
}

TEST(IrszArithmetic, SameSizeStepsJustBelowOne) {
  Bytes out = resize_ramp(100, 100, 2);
  EXPECT_EQ(out[0], 0);
  // Position 50 falls just under 49.5, so the eighth is 3 and not 4: 98 + 2 * 3 / 8 = 98.75, cut
  // to 98.
  EXPECT_EQ(out[50], 98);   // between 49 and 50 at eighth 3
  EXPECT_EQ(out[99], 196);  // pixel 98 with eighth 0
}

TEST(IrszArithmetic, DecimatesLargeReductions) {
  EXPECT_EQ(resize_ramp(640, 40)[1], 15);   // shift 3: pixels 8 and 16, eighth 7
  EXPECT_EQ(resize_ramp(1000, 30)[1], 32);  // ratio 33 capped: shift 4, pixel 32, eighth 0
}

TEST(IrszArithmetic, EnlargesByEighths) {
  Bytes src = {0, 64, 64, 128};
  Bytes out = resize_full(SCMN_IRSZ_8B, src, 2, 2, 4, 4);
  // Each output step is a quarter of a source pixel, or two eighths. At i = j = 3 both eighths are
  // 6, the weights are 4, 12, 12, 36, and (64 * 12 + 64 * 12 + 128 * 36) / 64 = 96.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[j * 4 + i], 16 * (i + j)) << i << "," << j;
}

TEST(IrszArithmetic, SixteenBitPacking) {
  Bytes white565(8 * 4 * 2, 0xFF);
  for (size_t i = 0; i < 6; i += 2)
    EXPECT_EQ(get16(&resize_full(25, white565, 8, 4, 3, 2)[i]), 0xFFFF);
  Bytes white(8 * 4 * 3, 0xFF);
  EXPECT_EQ(get16(resize_full(23, white, 8, 4, 3, 2).data()), 0xFFFF);
  Bytes rgb;
  for (int i = 0; i < 32; ++i) rgb.insert(rgb.end(), {0x12, 0x34, 0x56});
  // The channels keep 5, 6 and 5 bits: 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10. Packed
  // from the top down they give 0x1000 + 0x1A0 + 0xA = 0x11AA.
  EXPECT_EQ(get16(resize_full(23, rgb, 8, 4, 3, 2).data()), 0x11AA);
}

TEST(IrszArithmetic, LinesOfMoreThan32KBytesAddressTheRightRows) {
  // A line offset of 40000 does not fit a signed 16-bit value, so wrong row addressing would pick
  // up other rows' values.
  const int w = 40000;
  Bytes src(static_cast<size_t>(w) * 3);
  for (int r = 0; r < 3; ++r)
    std::fill_n(src.begin() + r * w, w, static_cast<uint8_t>(10 * (r + 1)));
  Bytes out = resize_full(SCMN_IRSZ_8B, src, w, 3, w, 3);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[static_cast<size_t>(w) + 7], 16);
  EXPECT_EQ(out[2 * static_cast<size_t>(w) + w - 1], 22);
  const int w3 = 12000;  // 36000-byte lines of three channels
  Bytes rgb(static_cast<size_t>(w3) * 3 * 3);
  for (int r = 0; r < 3; ++r)
    std::fill_n(rgb.begin() + r * w3 * 3, w3 * 3, static_cast<uint8_t>(10 * (r + 1)));
  Bytes out3 = resize_full(SCMN_IRSZ_8B8B8B, rgb, w3, 3, w3 / 2, 3);
  EXPECT_EQ(out3[2 * static_cast<size_t>(w3 / 2) * 3 + 5], 22);
}

struct StripCase {
  int format, sw, sh, dw, dh, strip;
};

void expect_strips_equal_full(const StripCase &c) {
  Bytes src = random_bytes(static_cast<size_t>(c.sw) * c.sh * in_bytes(c.format),
                           static_cast<uint32_t>(c.sw * 7919 + c.sh * 31 + c.format));
  Bytes full = resize_full(c.format, src, c.sw, c.sh, c.dw, c.dh);
  Bytes strips = resize_strips(c.format, src, c.sw, c.sh, c.dw, c.dh, c.strip);
  // A fatal assertion leaves just this helper, not the test that called it, so a caller that loops
  // has to look for the failure itself.
  ASSERT_EQ(full, strips) << "format " << c.format << " " << c.sw << "x" << c.sh << " -> " << c.dw
                          << "x" << c.dh << " strips of " << c.strip;
}

TEST(IrszStrips, NamedCasesEqualWholePicture) {
  expect_strips_equal_full({SCMN_IRSZ_8B, 16, 20, 8, 10, 8});
  expect_strips_equal_full({SCMN_IRSZ_8B, 8, 8, 8, 20, 4});  // pairs straddling strips, carried
  // A y shift of 4: the lower line lies 16 lines below, two strips on.
  expect_strips_equal_full({SCMN_IRSZ_8B, 9, 340, 9, 20, 8});
  expect_strips_equal_full({SCMN_IRSZ_8B8B8B, 1000, 1000, 30, 30, 8});
}

TEST(IrszStrips, GridOfSizesAndStripHeightsEqualsWholePicture) {
  for (int format : {20, 21, 23, 25, 29})
    for (int sw : {1, 17})
      for (int dw : {1, 9})
        for (int sh : {1, 2, 3, 8, 20, 37})
          for (int dh : {1, 3, 10, 20, 64})
            for (int strip : {1, 2, 4, 8, 16}) {
              expect_strips_equal_full({format, sw, sh, dw, dh, strip});
              // Stops at the first mismatch; otherwise the remaining ones of 3000 combinations
              // would still run.
              if (HasFatalFailure()) return;
            }
}

TEST(IrszStrips, EveryOutputLineIsWritten) {
  // A constant source makes the expected output the same everywhere, so a leftover kPad or a
  // blended 0x99 from the half-filled last strip stands out.
  Bytes src(9 * 340, 0x42);
  Bytes out = resize_strips(SCMN_IRSZ_8B, src, 9, 340, 9, 20, 8);
  for (uint8_t b : out) ASSERT_EQ(b, 0x42);
}

TEST(IrszOneSample, SingleColumnOrLineSourcesStayInside) {
  // Sources allocated to their exact size: the sanitizers see any read
  // beyond them; the result is the one sample line or column repeated.
  Bytes column = {10, 20, 30, 40};
  Bytes out = resize_full(SCMN_IRSZ_8B, column, 1, 4, 3, 4);
  // The row step is 3/4: the positions 0, 0.75, 1.5 and 2.25 give 10, 17.5, 25 and 32.5, with
  // fractions dropped.
  EXPECT_EQ(out, (Bytes{10, 10, 10, 17, 17, 17, 25, 25, 25, 32, 32, 32}));
  Bytes line = {10, 20, 30, 40};
  EXPECT_EQ(resize_full(SCMN_IRSZ_8B, line, 4, 1, 4, 2), (Bytes{10, 17, 25, 32, 10, 17, 25, 32}));
  Bytes one = {77};
  // The strip holds one real line and three of filler, so an output of 77 throughout proves that
  // the filler was not blended in.
  EXPECT_EQ(resize_strips(SCMN_IRSZ_8B, one, 1, 1, 2, 2, 4), (Bytes{77, 77, 77, 77}));
}

}  // namespace
