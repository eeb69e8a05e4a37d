// Colour conversion against an independent floating-point reference
// (fixtures/make_csc_reference.py): every channel within 2 of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixture_file.h"
#include "picture.h"
#include "qorvcmn/simgp_csc.h"
#include "yuv_pack.h"

namespace {

using namespace media_test;

// Colour conversion is checked here in both directions against stored reference pictures. load
// turns the fixture into records, and each test takes the records of its own direction, writes
// their samples into a source picture of each listed layout and runs simgp_csc. The output is then
// read back pixel by pixel and compared with the reference samples kept in the same record. The
// order in which load takes the planes fixes what a, b, c and d mean, so it has to stay in step
// with the indexing in both tests.
constexpr int kTolerance = 2;
// NV21 to RGB565 works with 6-bit coefficients by design.
constexpr int kCoarseTolerance = 4;

// The meaning of the planes depends on kind. With kind 0, a, b and c are Y, U and V and d is the
// expected RGB. With any other kind, a is the RGB source and b, c and d are the expected Y, U and
// V.
struct Record {
  int kind, sampling, w, h;
  std::vector<uint8_t> a, b, c, d;
};

std::vector<Record> load() {
  std::vector<uint8_t> file = read_fixture("csc_reference.bin");
  FixtureReader in(file);
  std::vector<Record> out;
  // A wrong signature gives an empty list, which the tests turn into a failure through their
  // record count or their checked counter.
  if (in.take(4) != std::vector<uint8_t>{'Q', 'C', 'S', 'R'}) return out;
  // Six bytes are the size of one record header (two single bytes and two 16-bit values), so a
  // file cut short ends the loop early with fewer records.
  for (int n = in.u16(); n > 0 && in.has(6); --n) {
    Record r;
    r.kind = in.u8();
    r.sampling = in.u8();
    r.w = in.u16();
    r.h = in.u16();
    const size_t px = static_cast<size_t>(r.w) * r.h;
    if (r.kind == 0) {
      // Chroma sizes round up, so an odd last column or line still has a sample. A 5 x 3 picture
      // has 3 x 2 chroma samples for sampling 0, 3 x 3 for 1, 5 x 3 for 2 and 5 x 2 for 3.
      int cw = (r.w + 1) / 2, ch = (r.h + 1) / 2;
      if (r.sampling == 1) ch = r.h;
      if (r.sampling == 2) cw = r.w, ch = r.h;
      if (r.sampling == 3) cw = r.w;
      r.a = in.take(px);
      r.b = in.take(static_cast<size_t>(cw) * ch);
      r.c = in.take(static_cast<size_t>(cw) * ch);
      r.d = in.take(px * 3);
    } else {
      // In this direction sizes round down, because only complete 2 x 2 blocks have reference
      // chroma: 5 x 3 gives 2 x 1 blocks.
      const size_t blocks = static_cast<size_t>(r.w / 2) * (r.h / 2);
      r.a = in.take(px * 3);
      r.b = in.take(px);
      r.c = in.take(blocks);
      r.d = in.take(blocks);
    }
    out.push_back(r);
  }
  return out;
}

// Source layouts of each chroma sampling, and the RGB formats each offers.
struct Source {
  int format;
  std::vector<int> dsts;
};
// Indexed by the sampling value of a record, so the order of the four rows matters.
const std::vector<Source> kSources[4] = {
    {{1, {200, 201, 400, 401, 500, 501, 502}},
     {4, {200, 201, 400}},
     {6, {200, 201, 400}},
     {7, {200, 201, 400}},
     {11, {200, 501}}},
    {{2, {200, 201}}, {100, {200, 201, 400, 401, 500, 501, 502}}, {101, {200, 400}}},
    {{3, {200, 201}}},
    {{8, {200, 201}}},
};

// A 16-bit field of k bits passes when it is the truncation of a value
// within the tolerance of the reference.
bool field_ok(int got, int ref, int bits, int tol) {
  const int shift = 8 - bits;
  // With 5 bits and a tolerance of 2, a reference of 100 gives 98 >> 3 = 12 and 102 >> 3 = 12, so
  // only 12 passes; 103 gives 101 >> 3 = 12 and 105 >> 3 = 13, so both pass. Clamping keeps the
  // bounds within the range of the field.
  const int lo = std::max(0, ref - tol) >> shift, hi = std::min(255, ref + tol) >> shift;
  return got >= lo && got <= hi;
}

TEST(CscReference, YuvToRgbWithinTwoOfTheReference) {
  const std::vector<Record> records = load();
  ASSERT_EQ(records.size(), 11u) << "fixture " << fixture_path("csc_reference.bin");
  int checked = 0;
  for (const Record &r : records) {
    if (r.kind != 0) continue;
    // This is the line stride of the chroma planes and must equal the width that load used for the
    // same sampling.
    int cw = (r.w + 1) / 2;
    if (r.sampling == 2 || r.sampling == 3) cw = r.w;
    for (const Source &s : kSources[r.sampling]) {
      Picture src(s.format, r.w, r.h);
      fill_yuv(
          src, r.w, r.h, [&](int x, int y) { return r.a[static_cast<size_t>(y) * r.w + x]; },
          [&](int x, int y) {
            size_t i = static_cast<size_t>(y) * cw + x;
            return Yuv{0, r.b[i], r.c[i]};
          });
      for (int df : s.dsts) {
        Picture dst(df, r.w, r.h);
        ASSERT_EQ(simgp_csc(src.dbuf(), dst.dbuf()), 0);
        const int tol =
            (s.format == SIMGP_CS_NV21 && df == SIMGP_CS_RGB565) ? kCoarseTolerance : kTolerance;
        int worst = 0;
        for (int y = 0; y < r.h; ++y)
          for (int x = 0; x < r.w; ++x) {
            const uint8_t *ref = &r.d[(static_cast<size_t>(y) * r.w + x) * 3];
            Rgb8 got = read_rgb(dst, x, y);
            // Fields of 5 and 6 bits can't be subtracted from 8-bit references, so each pixel is
            // judged here and worst stays 0 for these formats.
            if (is16(df)) {
              ASSERT_TRUE(field_ok(got.r, ref[0], 5, tol) && field_ok(got.g, ref[1], 6, tol) &&
                          field_ok(got.b, ref[2], 5, tol))
                  << s.format << "->" << df << " " << r.w << "x" << r.h << " at " << x << "," << y
                  << ": " << got.r << "," << got.g << "," << got.b << " vs " << int(ref[0]) << ","
                  << int(ref[1]) << "," << int(ref[2]);
            } else {
              const int d[3] = {got.r - ref[0], got.g - ref[1], got.b - ref[2]};
              for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(d[k]));
            }
          }
        EXPECT_LE(worst, tol) << s.format << "->" << df << " " << r.w << "x" << r.h;
        ++checked;
      }
    }
  }
  // Without this, a fixture holding no record of this direction would let the test pass with
  // nothing compared.
  EXPECT_GT(checked, 0);
}

// Needs a record whose a plane is RGB, that is, a kind other than 0. Formats other than the two
// 24-bit ones are written as 5-6-5 words.
void pack_rgb(Picture &p, const Record &r) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const uint8_t *c = &r.a[(static_cast<size_t>(y) * r.w + x) * 3];
      uint8_t *o = p.row(0, y);
      switch (p.format()) {
        case SIMGP_CS_RGB888:
          o[3 * x] = c[0];
          o[3 * x + 1] = c[1];
          o[3 * x + 2] = c[2];
          break;
        case SIMGP_CS_BGR888:
          o[3 * x] = c[2];
          o[3 * x + 1] = c[1];
          o[3 * x + 2] = c[0];
          break;
        default: {
          // For 0x12, 0x34, 0x56 the fields are 2, 13 and 10, which make 0x11AA; the low byte 0xAA
          // is stored first.
          unsigned w = ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3);
          o[2 * x] = static_cast<uint8_t>(w);
          o[2 * x + 1] = static_cast<uint8_t>(w >> 8);
        }
      }
    }
}

TEST(CscReference, RgbToYuvWithinTwoOfTheReference) {
  const std::vector<Record> records = load();
  int checked = 0;
  for (const Record &r : records) {
    if (r.kind == 0) continue;
    std::vector<std::pair<int, std::vector<int>>> sources = {{400, {1, 4, 6, 7}}, {401, {1, 4}}};
    // Packing to 5-6-5 loses low bits that the 24-bit sources keep, so this source is confined to
    // records of kind 2.
    if (r.kind == 2) sources.push_back({200, {1, 4, 6, 7}});
    for (const auto &[sf, dsts] : sources)
      for (int df : dsts) {
        Picture src(sf, r.w, r.h), dst(df, r.w, r.h);
        pack_rgb(src, r);
        ASSERT_EQ(simgp_csc(src.dbuf(), dst.dbuf()), 0);
        int worst = 0;
        for (int y = 0; y < r.h; ++y)
          for (int x = 0; x < r.w; ++x)
            worst =
                std::max(worst, std::abs(dst.at(0, x, y) - r.b[static_cast<size_t>(y) * r.w + x]));
        // A lone last column or line has no reference chroma and is left out, while its luma is
        // still compared above.
        const int bw = r.w / 2;
        for (int j = 0; j < r.h / 2; ++j)
          for (int i = 0; i < bw; ++i) {
            int u, v;
            // Brings the four layouts to one U, V order: 1 and 4 have separate planes with U or V
            // first, 6 and 7 have interleaved pairs with U or V first.
            switch (df) {
              case 1:
                u = dst.at(1, i, j);
                v = dst.at(2, i, j);
                break;
              case 4:
                u = dst.at(2, i, j);
                v = dst.at(1, i, j);
                break;
              case 6:
                u = dst.at(1, 2 * i, j);
                v = dst.at(1, 2 * i + 1, j);
                break;
              default:
                u = dst.at(1, 2 * i + 1, j);
                v = dst.at(1, 2 * i, j);
                break;
            }
            const size_t k = static_cast<size_t>(j) * bw + i;
            worst = std::max({worst, std::abs(u - r.c[k]), std::abs(v - r.d[k])});
          }
        EXPECT_LE(worst, kTolerance) << sf << "->" << df << " " << r.w << "x" << r.h;
        ++checked;
      }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
