// Every still-image decoder, in every output format it offers, at its own
// size and resized, with destination rows packed, one byte longer, four
// bytes longer and twice as long: the picture equals the packed one row by
// row, and the bytes between the rows keep their marker. The same through
// the thumbnail interface, for each format it delivers a picture in.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "sbmp/sbmpd.h"
#include "sgif/sgifd.h"
#include "sjpg/sjpgd.h"
#include "spng/spngd.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_still.h"
#include "still_fixture.h"

using still_test::read_fixture;

namespace {

// Checks that the row pitch of a destination changes where rows are placed and nothing else.
// check() decodes a Case once into a packed Dest, takes those rows as the expected picture, then
// decodes again at each pitch and compares rows and padding. The pictures are compared with each
// other, not with reference files. The functions bmp, gif, png, jpeg and api give the decoders and
// the thumbnail interface one common signature, so a Case can carry any of them. Each run gets its
// own copy of the file and opens and closes its own decoder.
constexpr uint8_t kMarker = 0x5A;

enum class Pitch { kPacked, kPlusOne, kPlusFour, kDouble };
const Pitch kPitches[] = {Pitch::kPacked, Pitch::kPlusOne, Pitch::kPlusFour, Pitch::kDouble};

// For a row of 37 RGB888 pixels, 111 bytes, the pitches are 111, 112, 115 and 222. The odd extra
// byte shifts each row's alignment against the one before, which code that assumes aligned rows
// would not survive.
int pitch_of(int row_bytes, Pitch p) {
  switch (p) {
    case Pitch::kPlusOne:
      return row_bytes + 1;
    case Pitch::kPlusFour:
      return row_bytes + 4;
    case Pitch::kDouble:
      return 2 * row_bytes;
    default:
      return row_bytes;
  }
}

// Planes of a w x h picture of a format: width in bytes and rows of each.
std::vector<std::pair<int, int>> plane_bytes(int format, int w, int h) {
  // Halved chroma rounds up, so an odd last column or row keeps its sample: 61 x 37 has chroma of
  // 31 x 19.
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  switch (format) {
    case SIMGP_CS_YUV400:
      return {{w, h}};
    case SIMGP_CS_YUV420:
      return {{w, h}, {cw, ch}, {cw, ch}};
    case SIMGP_CS_YUV422N:
      return {{w, h}, {cw, h}, {cw, h}};
    case SIMGP_CS_YUV444:
      return {{w, h}, {w, h}, {w, h}};
    case SIMGP_CS_YUV422W:
      // Chroma is full width here and halved in rows only: 45 x 29 has chroma planes of 45 x 15.
      return {{w, h}, {w, ch}, {w, ch}};
    case SIMGP_CS_RGB565:
    case SIMGP_CS_BGR565:
    case SIMGP_CS_YA88:
      return {{2 * w, h}};
    case SIMGP_CS_RGB888:
    case SIMGP_CS_BGR888:
      return {{3 * w, h}};
    default:
      // A format not listed above is laid out as one plane of four bytes a pixel, so a new format
      // of another shape needs its own case or its Dest gets the wrong size.
      return {{4 * w, h}};
  }
}

// A destination whose planes end right after their last row's bytes, every
// byte holding the marker first.
struct Dest {
  Dest(int format, int w, int h, Pitch p) {
    d.format = format;
    shape = plane_bytes(format, w, h);
    for (size_t i = 0; i < shape.size(); ++i) {
      const int row = shape[i].first, rows = shape[i].second;
      // Plane 0's width counts pixels while shape counts bytes: 37 RGB888 pixels give width 37 and
      // row 111. Chroma samples take one byte each, so there the two are equal.
      d.width[i] = i == 0 ? w : (format == SIMGP_CS_YUV422W || format == SIMGP_CS_YUV444 ? w : row);
      d.height[i] = rows;
      d.pitch[i] = pitch_of(row, p);
      d.rows[i] = rows;
      // The last row gets no padding: 37 x 23 in RGB888 at double pitch takes 22 * 222 + 111 =
      // 4995 bytes. A decoder that fills a whole pitch for the last row would run past the end of
      // the vector.
      mem[i].assign(static_cast<size_t>(rows - 1) * d.pitch[i] + row, kMarker);
      d.plane[i] = mem[i].data();
    }
  }
  // The picture's bytes, row after row.
  std::vector<uint8_t> rows() const {
    // Leaving the padding out makes destinations of different pitch comparable with a plain vector
    // comparison.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < shape.size(); ++i)
      for (int y = 0; y < shape[i].second; ++y) {
        const uint8_t *r = mem[i].data() + static_cast<size_t>(y) * d.pitch[i];
        out.insert(out.end(), r, r + shape[i].first);
      }
    return out;
  }
  bool padding_kept() const {
    // The last row is skipped because no padding follows it in memory. With packed rows the inner
    // loop never runs and the answer is true.
    for (size_t i = 0; i < shape.size(); ++i)
      for (int y = 0; y + 1 < shape[i].second; ++y)
        for (int x = shape[i].first; x < d.pitch[i]; ++x)
          if (mem[i][static_cast<size_t>(y) * d.pitch[i] + x] != kMarker) return false;
    return true;
  }
  // The plane pointers lead into mem of this same object, so a Dest has to stay where it was
  // built; a copy would still point at the first one's bytes.
  sthmbc_dbuf d{};
  std::vector<uint8_t> mem[3];
  std::vector<std::pair<int, int>> shape;
};

using Decode = std::function<int(std::vector<uint8_t> file, sthmbc_dbuf *dst)>;

// Returns the decoder's code, or one of two values of the test's own: -1000 when create gave no
// decoder, and -1001 when decode reported success without marking the picture done. The other
// decoder wrappers keep to the same two values.
int bmp(std::vector<uint8_t> file, sthmbc_dbuf *dst) {
  sbmp_init(nullptr, nullptr, nullptr, nullptr);
  sthmb_still_src src{};
  src.picture.data = file.data();
  src.picture.length = static_cast<int64_t>(file.size());
  sbmpd_info info{};
  int err = 0, rc = -1000;
  void *dec = sbmpd_create(&src, &info, &err);
  if (dec != nullptr) {
    sthmb_still_result res{};
    rc = sbmpd_decode(dec, dst, &res);
    if (rc == 0 && res.done != 1) rc = -1001;
    sbmpd_delete(dec);
  }
  sbmp_deinit();
  return rc;
}

int gif(std::vector<uint8_t> file, sthmbc_dbuf *dst) {
  sgif_init(nullptr, nullptr, nullptr, nullptr);
  bitb src{};
  src.data = file.data();
  src.length = static_cast<int64_t>(file.size());
  sgifd_info info{};
  int err = 0, done = 0, rc = -1000;
  void *dec = sgifd_create(&src, &info, &err);
  if (dec != nullptr) {
    // Only image 0 is decoded, whatever number of images the file holds.
    rc = sgifd_decode(dec, 0, dst, &done);
    if (rc == 0 && done != 1) rc = -1001;
    sgifd_delete(dec);
  }
  sgif_deinit(nullptr);
  return rc;
}

// Index 0, or animation frame `index` at its own size after the default image.
int png_frame(std::vector<uint8_t> file, sthmbc_dbuf *dst, int index) {
  spng_init();
  sthmb_still_src src{};
  src.picture.data = file.data();
  src.picture.length = static_cast<int64_t>(file.size());
  spngd_info info{};
  int err = 0, rc = -1000;
  void *dec = spngd_create(&src, &info, &err);
  if (dec != nullptr) {
    sthmb_still_result res{};
    if (index > 0) {
      // The default image goes into a buffer of its own, sized from frame 0. The caller's
      // destination may be smaller, and its marker bytes must be untouched when the wanted frame
      // is written.
      Dest whole(info.format, info.frames[0].width, info.frames[0].height, Pitch::kPacked);
      spngd_decode(dec, 0, &whole.d, &res);
    }
    rc = spngd_decode(dec, index, dst, &res);
    if (rc == 0 && res.done != 1) rc = -1001;
    spngd_delete(dec);
  }
  spng_deinit();
  return rc;
}

int png(std::vector<uint8_t> file, sthmbc_dbuf *dst) {
  return png_frame(std::move(file), dst, 0);
}

int jpeg(std::vector<uint8_t> file, sthmbc_dbuf *dst) {
  sjpg_init();
  sthmb_still_src src{};
  src.picture.data = file.data();
  src.picture.length = static_cast<int64_t>(file.size());
  sjpgd_info info{};
  int err = 0, rc = -1000;
  void *dec = sjpgd_create(&src, &info, &err);
  if (dec != nullptr) {
    sthmb_still_result res{};
    rc = sjpgd_decode(dec, dst, &res);
    if (rc == 0 && res.done != 1) rc = -1001;
    sjpgd_delete(dec);
  }
  sjpg_deinit();
  return rc;
}

int api(std::vector<uint8_t> file, sthmbc_dbuf *dst) {
  bitb src{};
  src.data = file.data();
  src.length = static_cast<int64_t>(file.size());
  sthmb_details details{};
  int err = 0;
  sthmb_ctx *ctx = sthmb_open_bitb(&src, &details, &err);
  // A failed open that left err at 0 still has to count as a failure, since 0 means success to
  // check().
  if (ctx == nullptr) return err != 0 ? err : -1000;
  sthmb_req req{0, -1, 0};
  int rc = sthmb_extract(ctx, &req, dst, nullptr);
  sthmb_close(ctx);
  return rc;
}

std::vector<uint8_t> jpeg_fixture(const std::string &name) {
  // A file that cannot be opened gives an empty vector, not an error; check() stops on an empty
  // file for this reason.
  std::ifstream in(std::string(JPEG_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One picture with the function that decodes it and the formats to try. w and h must be the size
// decoded without resizing, because the destination is built from them.
struct Case {
  const char *what;
  Decode decode;
  std::vector<uint8_t> file;
  std::vector<int> formats;
  int w, h;  // the picture's size; the resized destination is 19 x 13
  bool resizable = true;
};

void check(const Case &c) {
  // A failed ASSERT leaves check() only, so the calling test goes on with its next picture.
  ASSERT_FALSE(c.file.empty()) << c.what;
  std::vector<std::pair<int, int>> sizes = {{c.w, c.h}};
  // Both sides are odd and unlike the sizes in use, so chroma rounds up here too: 19 x 13 has
  // chroma of 10 x 7.
  if (c.resizable) sizes.push_back({19, 13});
  for (int format : c.formats)
    for (auto [w, h] : sizes) {
      SCOPED_TRACE(std::string(c.what) + " format " + std::to_string(format) + " " +
                   std::to_string(w) + "x" + std::to_string(h));
      Dest packed(format, w, h, Pitch::kPacked);
      // This run must succeed, or the later ones would be compared with marker bytes.
      ASSERT_EQ(c.decode(c.file, &packed.d), 0);
      const std::vector<uint8_t> want = packed.rows();
      // The packed pitch comes round again in this loop, which also shows that decoding the same
      // file twice gives the same picture.
      for (Pitch p : kPitches) {
        Dest dst(format, w, h, p);
        ASSERT_EQ(c.decode(c.file, &dst.d), 0) << "pitch " << dst.d.pitch[0];
        EXPECT_EQ(dst.rows(), want) << "pitch " << dst.d.pitch[0];
        EXPECT_TRUE(dst.padding_kept()) << "pitch " << dst.d.pitch[0];
      }
    }
}

// Pixels of three, four and two bytes. The BMP decoder writes whichever of these the destination
// names, so every file runs through the whole list.
const std::vector<int> kBmpFormats = {SIMGP_CS_RGB888, SIMGP_CS_BGR888, SIMGP_CS_RGBA8888,
                                      SIMGP_CS_RGB565};

TEST(RowPitch, BmpAndWbmpInEveryFormat) {
  for (const char *name :
       {"b1", "b8", "b16_565", "b16_555", "b24", "b32", "b24_topdown", "b8rle", "b4rle", "b8_v5"})
    check({name, bmp, read_fixture(std::string("bmp/") + name + ".bmp"), kBmpFormats, 37, 23});
  // WBMP goes through the same decoder. At 21 x 13 the resize to 19 x 13 changes the width alone.
  check({"wbmp", bmp, read_fixture("bmp/w.wbmp"), kBmpFormats, 21, 13});
}

TEST(RowPitch, Gif) {
  for (const char *name : {"single", "interlaced", "transparent", "frames"})
    check(
        {name, gif, read_fixture(std::string("gif/") + name + ".gif"), {SIMGP_CS_RGB888}, 37, 23});
  // From 20 x 10 to 19 x 13 the width shrinks while the height grows, so both directions meet in
  // one resize.
  check({"two", gif, read_fixture("gif/two.gif"), {SIMGP_CS_RGB888}, 20, 10});
}

TEST(RowPitch, PngInItsOwnFormats) {
  // The file decides the format here, so each picture is paired with the one format it decodes to.
  struct P {
    const char *name;
    int format;
  } cases[] = {{"c0_d1_fixed", SIMGP_CS_YUV400},      {"c0_d4_dynamic_i", SIMGP_CS_YUV400},
               {"c0_d8_dynamic_i", SIMGP_CS_YUV400},  {"c2_d8_dynamic", SIMGP_CS_RGB888},
               {"c2_d8_stored_i", SIMGP_CS_RGB888},   {"c3_d4_fixed", SIMGP_CS_RGB888},
               {"c3_d1_dynamic_i", SIMGP_CS_RGB888},  {"c6_d8_dynamic", SIMGP_CS_RGBA8888},
               {"c6_d8_dynamic_i", SIMGP_CS_RGBA8888}};
  for (const P &p : cases)
    check({p.name, png, read_fixture(std::string("png/") + p.name + ".png"), {p.format}, 23, 17});
  check({"m", png, read_fixture("png/m.png"), {SIMGP_CS_RGB888}, 96, 72});
  // Grey with alpha is not resized.
  check({"c4_d8_dynamic",
         png,
         read_fixture("png/c4_d8_dynamic.png"),
         {SIMGP_CS_YA88},
         23,
         17,
         false});
  // An animation frame at its own size (frame 2 of the 8 x 6 animation is 4 x 3).
  Decode frame2 = [](std::vector<uint8_t> file, sthmbc_dbuf *dst) {
    return png_frame(std::move(file), dst, 2);
  };
  // The size given is the frame's 4 x 3, not the picture's 8 x 6, and the frame is decoded at that
  // size only.
  check({"apng frame 2", frame2, read_fixture("png/apng.png"), {SIMGP_CS_RGB888}, 4, 3, false});
}

TEST(RowPitch, JpegInItsOwnLayoutsPlaneByPlane) {
  // The odd sizes matter most for subsampled layouts, where the chroma planes round up and every
  // plane has its own padding to keep.
  struct J {
    const char *name;
    int format, w, h;
  } cases[] = {{"b420", SIMGP_CS_YUV420, 64, 48},    {"p420", SIMGP_CS_YUV420, 64, 48},
               {"odd420", SIMGP_CS_YUV420, 61, 37},  {"b422", SIMGP_CS_YUV422N, 64, 48},
               {"odd422", SIMGP_CS_YUV422N, 61, 37}, {"b440", SIMGP_CS_YUV422W, 64, 48},
               {"odd440", SIMGP_CS_YUV422W, 45, 29}, {"b444", SIMGP_CS_YUV444, 64, 48},
               {"p444", SIMGP_CS_YUV444, 64, 48},    {"grey", SIMGP_CS_YUV400, 64, 48}};
  for (const J &j : cases)
    check({j.name,
           jpeg,
           jpeg_fixture(std::string("colour/") + j.name + ".jpg"),
           {j.format},
           j.w,
           j.h});
}

// Through the interface: each picture in the formats it is delivered in,
// the decoder's own straight into the caller's rows, the others converted.
TEST(RowPitch, ThroughTheInterfaceInEveryDeliveredFormat) {
  // Formats written as numbers further down go through plane_bytes like the named ones, and a
  // value it does not list gets one plane of four bytes a pixel.
  const std::vector<int> rgb = {SIMGP_CS_RGB888, SIMGP_CS_RGB565};
  check({"bmp b24", api, read_fixture("bmp/b24.bmp"), rgb, 37, 23});
  check({"bmp b8", api, read_fixture("bmp/b8.bmp"), rgb, 37, 23});
  check({"gif", api, read_fixture("gif/interlaced.gif"), rgb, 37, 23});
  check({"png rgb", api, read_fixture("png/c2_d8_dynamic.png"), rgb, 23, 17});
  check({"png palette", api, read_fixture("png/c3_d4_fixed.png"), rgb, 23, 17});
  check({"png grey", api, read_fixture("png/c0_d8_dynamic.png"), {0, 200}, 23, 17});
  check({"png rgba", api, read_fixture("png/c6_d8_dynamic.png"), {500, 200}, 23, 17});
  check({"jpeg 420",
         api,
         jpeg_fixture("colour/odd420.jpg"),
         {1, 200, 201, 400, 401, 500, 501, 502},
         61,
         37});
  check({"jpeg 422", api, jpeg_fixture("colour/odd422.jpg"), {2, 200, 201, 1}, 61, 37});
  check({"jpeg 440", api, jpeg_fixture("colour/odd440.jpg"), {8, 200, 201}, 45, 29});
  check({"jpeg 444", api, jpeg_fixture("colour/b444.jpg"), {3, 200, 201}, 64, 48});
  check({"jpeg grey", api, jpeg_fixture("colour/grey.jpg"), {0, 200}, 64, 48});
}

TEST(RowPitch, RowsShorterThanThePictureAreRefused) {
  // An RGB888 row of 37 pixels needs 111 bytes. Cutting 1 leaves 110, which ends inside a pixel;
  // cutting 3 leaves 108, exactly 36 pixels, so a check for whole pixels alone would miss it.
  for (int cut : {1, 3}) {
    Dest b(SIMGP_CS_RGB888, 37, 23, Pitch::kPacked);
    // Only the stated pitch shrinks; the memory keeps its full size.
    b.d.pitch[0] -= cut;
    EXPECT_NE(bmp(read_fixture("bmp/b24.bmp"), &b.d), 0);
    Dest g(SIMGP_CS_RGB888, 37, 23, Pitch::kPacked);
    g.d.pitch[0] -= cut;
    EXPECT_NE(gif(read_fixture("gif/single.gif"), &g.d), 0);
    Dest p(SIMGP_CS_RGB888, 23, 17, Pitch::kPacked);
    p.d.pitch[0] -= cut;
    EXPECT_NE(png(read_fixture("png/c2_d8_dynamic.png"), &p.d), 0);
    Dest j(SIMGP_CS_YUV420, 64, 48, Pitch::kPacked);
    // The luma pitch stays right and the first chroma pitch drops from 32 to 31 or 29, so the
    // check has to cover each plane, not just the first.
    j.d.pitch[1] -= cut;
    EXPECT_NE(jpeg(jpeg_fixture("colour/b420.jpg"), &j.d), 0);
  }
}

}  // namespace
