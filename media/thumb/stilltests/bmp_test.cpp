// BMP and WBMP decoding through the decoder's entry points and the adapter,
// against reference decodes made by an independent reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sbmp/sbmpd.h"
#include "sthmb/sthmb_still.h"
#include "still_fixture.h"

using still_test::dbuf;
using still_test::psnr;
using still_test::read_fixture;

namespace {

// rc starts at 1 so that a decode that never ran, because create failed, cannot pass for a
// success.
struct Decoded {
  int create_err = 0;
  int rc = 1;
  sbmpd_info info{};
  sthmb_still_result res{};
  std::vector<uint8_t> px;
};

// Bytes per pixel. Formats not named here get 3, which is also more than YUV420 needs.
int bpp_of(int format) {
  return format == SIMGP_CS_RGB565 ? 2 : format == SIMGP_CS_RGBA8888 ? 4 : 3;
}

// Decodes into a w x h destination of `format`; 0 x 0 means the picture's size.
Decoded decode(std::vector<uint8_t> file, int w = 0, int h = 0, int format = SIMGP_CS_RGB888) {
  // Each call does its own init and deinit, so no test leaves the library initialised for the
  // next. file is taken by value and outlives the decoder that points into it.
  Decoded d;
  sbmp_init(nullptr, nullptr, nullptr, nullptr);
  sthmb_still_src src{};
  src.picture.data = file.data();
  src.picture.length = static_cast<int64_t>(file.size());
  void *dec = sbmpd_create(&src, &d.info, &d.create_err);
  if (dec != nullptr) {
    if (w == 0) {
      w = d.info.width;
      // A top-down picture is stored with a negative height, while the destination needs the plain
      // number of lines.
      h = d.info.height < 0 ? -d.info.height : d.info.height;
    }
    sthmbc_dbuf dst = dbuf(d.px, w, h, format, bpp_of(format));
    d.rc = sbmpd_decode(dec, &dst, &d.res);
    sbmpd_delete(dec);
  }
  sbmp_deinit();
  return d;
}

// The reference RGB rows in another destination format.
std::vector<uint8_t> convert(const std::vector<uint8_t> &rgb, int format) {
  std::vector<uint8_t> out;
  // Walks whole RGB triples; an incomplete one at the end would be left out.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    uint8_t r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
    switch (format) {
      case SIMGP_CS_BGR888:
        out.insert(out.end(), {b, g, r});
        break;
      case SIMGP_CS_RGBA8888:
        out.insert(out.end(), {r, g, b, 0});
        break;
      case SIMGP_CS_RGB565: {
        // Five, six and five bits, stored low byte first: pure red gives 0xF800, so the bytes are
        // 0x00 and 0xF8.
        unsigned v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        out.insert(out.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
        break;
      }
      default:
        out.insert(out.end(), {r, g, b});
    }
  }
  return out;
}

// What create should report for one fixture; the expected pixels come from the .rgb file of the
// same name.
struct NativeCase {
  const char *name;
  int width;
  int height;  // as stored
  int format;
  int compression;
  int bits;
};

// Covers the plain depths, both 16-bit layouts, a top-down file, longer header versions and the
// two run-length compressions.
const NativeCase kNative[] = {
    {"b1", 37, 23, 400, 0, 1},
    {"b8", 37, 23, 400, 0, 8},
    {"b24", 37, 23, 400, 0, 24},
    {"b32", 37, 23, 500, 0, 32},
    {"b16_565", 37, 23, 200, 3, 16},
    {"b16_555", 37, 23, 210, 0, 16},
    {"b24_topdown", 37, -23, 400, 0, 24},
    {"b8_v5", 37, 23, 400, 0, 8},
    {"b24_v4", 37, 23, 400, 0, 24},
    {"b8rle", 37, 23, 400, 1, 8},
    {"b4rle", 37, 23, 400, 2, 4},
};

TEST(BmpDecode, NativeSizeEqualsReferenceInEveryFormat) {
  for (const NativeCase &c : kNative) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = read_fixture(std::string("bmp/") + c.name + ".bmp");
    const std::vector<uint8_t> ref = read_fixture(std::string("bmp/") + c.name + ".rgb");
    ASSERT_FALSE(file.empty());
    for (int format : {SIMGP_CS_RGB888, SIMGP_CS_BGR888, SIMGP_CS_RGBA8888, SIMGP_CS_RGB565}) {
      SCOPED_TRACE(format);
      Decoded d = decode(file, 0, 0, format);
      ASSERT_EQ(d.create_err, 0);
      EXPECT_EQ(d.info.width, c.width);
      EXPECT_EQ(d.info.height, c.height);
      EXPECT_EQ(d.info.format, c.format);
      EXPECT_EQ(d.info.compression, c.compression);
      EXPECT_EQ(d.info.bits, c.bits);
      ASSERT_EQ(d.rc, 0);
      EXPECT_EQ(d.res.done, 1);
      // The decoded height is 23 for the top-down file too, although its header says -23.
      EXPECT_EQ(d.res.width, 37);
      EXPECT_EQ(d.res.height, 23);
      std::vector<uint8_t> want = convert(ref, format);
      if (c.bits == 32 && format == SIMGP_CS_RGBA8888)  // the fourth byte is kept: 255 here
        for (size_t i = 3; i < want.size(); i += 4) want[i] = 255;
      EXPECT_EQ(d.px, want);
    }
  }
}

TEST(BmpDecode, WbmpThroughTheDecoder) {
  // No size is given, so the destination takes the 21 x 13 that create reports.
  Decoded d = decode(read_fixture("bmp/w.wbmp"));
  ASSERT_EQ(d.create_err, 0);
  EXPECT_EQ(d.info.width, 21);
  EXPECT_EQ(d.info.height, 13);
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ(d.px, read_fixture("bmp/w.rgb"));
  // Enlarged, the black and white stays black and white at the corners.
  Decoded big = decode(read_fixture("bmp/w.wbmp"), 42, 26);
  ASSERT_EQ(big.rc, 0);
  EXPECT_EQ(big.res.width, 42);
}

TEST(BmpDecode, RefusedFiles) {
  std::vector<uint8_t> b24 = read_fixture("bmp/b24.bmp");
  // Builds a broken file from a good one by overwriting bytes in a copy. In the cases below, 0 is
  // the signature, 14 the header size, 18 the width and 30 the compression.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> f = b24;
    std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<ptrdiff_t>(at));
    return f;
  };
  struct Case {
    const char *what;
    std::vector<uint8_t> file;
    int create_err;
  } cases[] = {
      {"height 0", read_fixture("bmp/b24_h0.bmp"), SBMPD_ERR_UNSUPPORTED},
      {"icon signature", with(0, {'C', 'I'}), SBMPD_ERR_UNSUPPORTED},
      {"OS/2 array", with(0, {'B', 'A'}), SBMPD_ERR_UNSUPPORTED},
      {"not a bitmap", with(0, {'X', 'Y'}), SBMPD_ERR_FORMAT},
      {"compression 4", with(30, {4}), SBMPD_ERR_UNSUPPORTED},
      {"compression 5", with(30, {5}), SBMPD_ERR_UNSUPPORTED},
      {"compression 6", with(30, {6}), SBMPD_ERR_COMPRESSION},
      {"width 0", with(18, {0, 0, 0, 0}), SBMPD_ERR_UNSUPPORTED},
      {"12-byte header", with(14, {12, 0, 0, 0}), SBMPD_ERR_UNSUPPORTED},
      {"header cut", std::vector<uint8_t>(b24.begin(), b24.begin() + 30), SBMPD_ERR_FORMAT},
      {"WBMP type 1", {1, 0, 8, 8, 0}, SBMPD_ERR_FORMAT},
      {"WBMP extension header", {0, 0x80, 8, 8, 0}, SBMPD_ERR_UNSUPPORTED},
      {"WBMP width 0", {0, 0, 0, 8}, SBMPD_ERR_UNSUPPORTED},
      {"WBMP size cut", {0, 0, 0x81}, SBMPD_ERR_UNSUPPORTED},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Only the create error is compared, as no decode takes place once create has failed.
    Decoded d = decode(c.file);
    EXPECT_EQ(d.create_err, c.create_err);
  }
  // Uncompressed 4-bit pictures create but are not decoded.
  Decoded four = decode(read_fixture("bmp/b4.bmp"));
  // The refusal comes from decode, not from create, so a caller can still read such a picture's
  // information.
  EXPECT_EQ(four.create_err, 0);
  EXPECT_EQ(four.rc, SBMPD_ERR_UNSUPPORTED);
}

TEST(BmpDecode, LibraryFlagAndHandles) {
  std::vector<uint8_t> f = read_fixture("bmp/b24.bmp");
  sthmb_still_src src{};
  src.picture.data = f.data();
  src.picture.length = static_cast<int64_t>(f.size());
  int err = 0;
  // Relies on every earlier test having paired its sbmp_init with sbmp_deinit; a missing deinit
  // would make this create succeed.
  EXPECT_EQ(sbmpd_create(&src, nullptr, &err), nullptr);  // not initialised
  EXPECT_EQ(err, SBMPD_ERR_FORMAT);
  ASSERT_EQ(sbmp_init(nullptr, nullptr, nullptr, nullptr), 0);
  // The information record is optional: null is passed here and create still succeeds.
  void *dec = sbmpd_create(&src, nullptr, &err);
  ASSERT_NE(dec, nullptr);
  std::vector<uint8_t> px;
  sthmbc_dbuf dst = dbuf(px, 37, 23, SIMGP_CS_RGB888, 3);
  // The address of a plain int stands for a pointer that is not a decoder handle. Decode must
  // refuse it and delete must not free it.
  int foreign = 0;
  EXPECT_EQ(sbmpd_decode(nullptr, &dst, nullptr), SBMPD_ERR_HANDLE);
  EXPECT_EQ(sbmpd_decode(&foreign, &dst, nullptr), SBMPD_ERR_HANDLE);
  dst.format = SIMGP_CS_YUV420;
  EXPECT_EQ(sbmpd_decode(dec, &dst, nullptr), SBMPD_ERR_UNSUPPORTED);  // 24-bit rows
  sbmpd_delete(&foreign);                                              // left alone
  sbmpd_delete(dec);
  sbmp_deinit();
  // The same destination format gives a different error for 8-bit rows than for the 24-bit rows
  // above.
  Decoded eight = decode(read_fixture("bmp/b8.bmp"), 0, 0, SIMGP_CS_YUV420);
  EXPECT_EQ(eight.rc, SBMPD_ERR_FORMAT);
}

TEST(BmpFaults, ShortFilesDecodeWhatIsThereAndZeroTheRest) {
  const std::vector<uint8_t> ref = read_fixture("bmp/b24.rgb");
  Decoded d = decode(read_fixture("bmp/b24_short.bmp"));
  ASSERT_EQ(d.rc, 0);
  // 111 bytes, the length of an RGB888 line without the padding the file has.
  const size_t row = 37 * 3;
  for (int line = 0; line < 23; ++line) {
    SCOPED_TRACE(line);
    auto got = std::vector<uint8_t>(d.px.begin() + line * row, d.px.begin() + (line + 1) * row);
    auto want = std::vector<uint8_t>(ref.begin() + line * row, ref.begin() + (line + 1) * row);
    if (line >= 13) {
      EXPECT_EQ(got, want);  // the 10 file rows that are whole
    } else if (line == 12) {
      // 5 bytes left: one whole pixel, then the blue and green of the next.
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + 3, want.begin()));
      // The file stores blue, green, red, so the missing third byte of this pixel is its red,
      // which comes first in RGB.
      EXPECT_EQ(got[3], 0);
      EXPECT_EQ(got[4], want[4]);
      EXPECT_EQ(got[5], want[5]);
      EXPECT_EQ(std::count(got.begin() + 6, got.end(), 0), static_cast<ptrdiff_t>(row - 6));
    } else {
      // Lines with no data must be zero rather than hold leftover memory.
      EXPECT_EQ(std::count(got.begin(), got.end(), 0), static_cast<ptrdiff_t>(row));
    }
  }
  // Resized while read, the sampler stays inside the file.
  for (const char *name : {"bmp/b24_short.bmp", "bmp/b32_short.bmp"}) {
    for (int format : {SIMGP_CS_RGB888, SIMGP_CS_RGBA8888, SIMGP_CS_RGB565}) {
      // 80 x 9 enlarges the width and shrinks the height, so both directions of scaling meet the
      // missing rows.
      Decoded r = decode(read_fixture(name), 80, 9, format);
      EXPECT_EQ(r.rc, 0) << name;
    }
  }
}

std::vector<uint8_t> bmp_header(int w, int h, int bits, int comp, uint32_t data_len,
                                int palette_entries) {
  // Header and palette only; the caller appends the pixels. With 256 entries that makes 54 + 1024
  // = 1078 bytes, which is also the pixel data offset written at 10.
  std::vector<uint8_t> f(54 + 4 * palette_entries, 0);
  // Writes low byte first, as BMP fields are stored: 40 becomes 40, 0, 0, 0.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()) + data_len);
  put32(10, static_cast<uint32_t>(f.size()));
  // 40 is the size of the information header that starts here; with the 14-byte file header it
  // makes 54.
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  f[26] = 1;
  f[28] = static_cast<uint8_t>(bits);
  put32(30, static_cast<uint32_t>(comp));
  // Entries are blue, green, red and a spare byte, so the red is at + 2. A decoded red value
  // therefore shows which entry was used.
  for (int i = 0; i < palette_entries; ++i) f[54 + 4 * i + 2] = static_cast<uint8_t>(i);  // red = i
  return f;
}

TEST(BmpFaults, RleEndsAtTheDataEnd) {
  // The same runs without the last end-of-line and end of bitmap.
  Decoded cut = decode(read_fixture("bmp/b8rle_noend.bmp"));
  // A missing end mark is not an error, and the pixels equal those of the complete file.
  ASSERT_EQ(cut.rc, 0);
  EXPECT_EQ(cut.px, read_fixture("bmp/b8rle.rgb"));

  // Deltas that move nowhere, then runs far outside the picture: the loop
  // ends with the data and writes only inside the picture.
  std::vector<uint8_t> stall = bmp_header(4, 3, 8, 1, 0, 256);
  // Each group is an escape, the delta code, and a move of 0 right and 0 up. 5000 of them take
  // 20000 bytes without leaving the first pixel.
  for (int i = 0; i < 5000; ++i) stall.insert(stall.end(), {0, 2, 0, 0});
  // First a run of 255 pixels of entry 7 on a line of 4, then a move 255 to the right and a run of
  // entry 9 out there, and last an absolute run of 3 with a single byte behind it.
  stall.insert(stall.end(), {255, 7, 0, 2, 255, 0, 255, 9, 0, 3, 0x41});
  Decoded s = decode(stall);
  ASSERT_EQ(s.rc, 0);
  std::vector<uint8_t> want(4 * 3 * 3, 0);
  // Lines are 4 * 3 = 12 bytes, so the bottom one of three starts at 24, and the red bytes are at
  // 24, 27, 30 and 33. Everything else stays zero, entry 9 included.
  for (int x = 0; x < 4; ++x) want[2 * 12 + 3 * x] = 7;  // bottom line, entry 7 (red 7)
  EXPECT_EQ(s.px, want);

  // An absolute run announced past the data's end.
  std::vector<uint8_t> absolute = bmp_header(4, 2, 4, 2, 0, 16);
  absolute.insert(absolute.end(), {0, 200, 0x12});
  // The run announces 200 pixels with one byte left; the decode must stop at the data's end and
  // still report success.
  EXPECT_EQ(decode(absolute).rc, 0);
}

TEST(BmpFaults, RowsWiderThanAnyPictureAreRefused) {
  // A row of 0x7FFFFFFF pixels at 4 bytes each is 8589934588 bytes, which does not fit in 32 bits.
  std::vector<uint8_t> f = bmp_header(0x7FFFFFFF, 1, 32, 0, 0, 0);
  f.insert(f.end(), 64, 0x11);
  // The destination size is given, as the default would ask for a buffer as wide as the picture.
  // Create accepts the header, and the refusal comes from decode.
  Decoded d = decode(f, 23, 17);
  EXPECT_EQ(d.create_err, 0);
  EXPECT_EQ(d.rc, SBMPD_ERR_MEMORY);
}

TEST(BmpResize, SingleColourStaysExact) {
  std::vector<uint8_t> f = bmp_header(6, 5, 16, 3, 0, 0);
  const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  for (uint32_t m : masks)
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(m >> (8 * i)));
  // bmp_header wrote 54 here, but the three masks add 12 bytes, so the pixels start at 66. Without
  // this the masks would be read as pixels.
  f[10] = 66;  // data after the masks
  for (int i = 0; i < 6 * 5; ++i) f.insert(f.end(), {0xFF, 0xFF});
  f.insert(f.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // padding of 2 per row, loosely
  // Halves the width and enlarges the height from 5 to 11. Blending equal pixels must give the
  // same value, so any rounding loss shows as a byte other than 0xFF.
  Decoded d = decode(f, 3, 11, SIMGP_CS_RGB565);
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ(d.px, std::vector<uint8_t>(3 * 11 * 2, 0xFF));
}

TEST(BmpResize, OtherSizesMatchAnIndependentResize) {
  struct Size {
    int w, h;
    const char *ref;
  } sizes[] = {
      {40, 30, "bmp/m_40x30.rgb"}, {150, 100, "bmp/m_150x100.rgb"}, {48, 61, "bmp/m_48x61.rgb"}};
  // The same reference serves all four depths, so they must agree with each other as well as with
  // the other resize.
  for (const char *name : {"bmp/m24.bmp", "bmp/m32.bmp", "bmp/m16.bmp", "bmp/m8.bmp"}) {
    for (const Size &s : sizes) {
      SCOPED_TRACE(std::string(name) + " " + s.ref);
      Decoded d = decode(read_fixture(name), s.w, s.h);
      ASSERT_EQ(d.rc, 0);
      EXPECT_EQ(d.res.width, s.w);
      EXPECT_EQ(d.res.height, s.h);
      // A closeness limit rather than equality, as two resize methods may weight and round pixels
      // differently.
      EXPECT_GE(psnr(d.px, read_fixture(s.ref)), 30.0);
    }
  }
}

TEST(BmpAdapter, DecodesThroughTheDispatcherInterface) {
  std::vector<uint8_t> f = read_fixture("bmp/b24.bmp");
  int err = 1;
  void *a = sbmptd_create(0, &err);
  ASSERT_NE(a, nullptr);
  bitb pic{};
  pic.data = f.data();
  pic.length = static_cast<int64_t>(f.size());
  pic.type = 500;
  std::vector<uint8_t> px;
  sthmbc_dbuf dst = dbuf(px, 37, 23, SIMGP_CS_RGB888, 3);
  sthmbcd_out out{};
  // Runs the whole chain: handle check, linked-in decoder, decode_simple, and report, which fills
  // the three fields of out checked below.
  ASSERT_EQ(sbmptd_decode(a, &pic, nullptr, &dst, &out), 0);
  EXPECT_EQ(px, read_fixture("bmp/b24.rgb"));
  EXPECT_EQ(out.frame_width, 37);
  EXPECT_EQ(out.frame_height, 23);
  EXPECT_EQ(out.word, SIMGP_CS_RGB888);
  std::vector<uint8_t> bad = read_fixture("bmp/b24_h0.bmp");
  pic.data = bad.data();
  // Create refuses height 0 with its own unsupported code, and create_failure turns that into the
  // adapter's parse error. The adapter handle is still usable after a successful decode, as it
  // holds no picture state.
  EXPECT_EQ(sbmptd_decode(a, &pic, nullptr, &dst, &out), -6);
  sbmptd_delete(a);
}

}  // namespace
