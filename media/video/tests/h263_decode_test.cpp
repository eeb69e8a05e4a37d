// The decoder's contract and its edge cases on small written streams:
// arguments and framing, header refusals, sizes, the macroblock layer's
// limits, advanced intra prediction and the deblocking filter.
#include <gtest/gtest.h>
#include <string.h>

#include <array>
#include <functional>

#include "h263_bits.h"
#include "h263_test_util.h"
#include "s263t_tables.h"

namespace {

using Coefs = std::array<int16_t, 384>;

// Keeps a copy of the coefficients and the quantiser of each macroblock in the order the decoder
// reports them. The 384 values are rows of 16: luma blocks start at 0, 8, 128 and 136, the chroma
// blocks at 256 and 264.
struct Capture {
  std::vector<Coefs> mbs;
  std::vector<int> quant;
  // Static, so that it fits the decoder's plain function pointer; the Capture comes back through
  // ctx and must outlive the decode call.
  static void hook(void *ctx, const s263td *, const s263td_mb *mb) {
    auto *c = static_cast<Capture *>(ctx);
    Coefs k;
    memcpy(k.data(), mb->m.coef, sizeof mb->m.coef);
    c->mbs.push_back(k);
    c->quant.push_back(mb->m.quant);
  }
};

// Decodes with the coefficient hook; returns the result.
int run(const std::vector<uint8_t> &data, Capture *cap = nullptr, int mode = 0,
        sthmbcd_out *out = nullptr) {
  // Mode 0 takes a bare stream, mode 1 a stream split into length records. The hook has to be set
  // between create and decode, and the result is held back until the handle is deleted.
  void *hv = s263td_create(mode, nullptr);
  s263td *h = static_cast<s263td *>(hv);
  if (cap != nullptr) {
    h->hook = Capture::hook;
    h->hook_ctx = cap;
  }
  int r = h263_decode(hv, data, out);
  s263td_delete(hv);
  return r;
}

// A sub-QCIF intra picture of DC-only macroblocks.
std::vector<uint8_t> sqcif_dc(int dc, int pquant = 8) {
  H263Bits b;
  b.plain(1, pquant);
  // 128 x 96 is 8 x 6 macroblocks. The header takes 50 bits and each macroblock 53, so the picture
  // is 2594 bits, or 325 bytes after alignment.
  for (int i = 0; i < 48; ++i) b.mb_dc(dc);
  b.align();
  return b.bytes;
}

TEST(H263Contract, CreateAcceptsModesZeroAndOne) {
  for (int mode : {0, 1}) {
    int err = 5;
    void *h = s263td_create(mode, &err);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(err, 0);
    s263td_delete(h);
  }
  for (int mode : {-1, 2, 3}) {
    int err = 5;
    EXPECT_EQ(s263td_create(mode, &err), nullptr);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(s263td_create(mode, nullptr), nullptr);
  }
}

TEST(H263Contract, DecodeChecksItsArguments) {
  void *h = s263td_create(0, nullptr);
  std::vector<uint8_t> pic = sqcif_dc(128);
  bitb au{};
  au.data = pic.data();
  au.length = static_cast<int64_t>(pic.size());
  sthmbcd_info info{};
  EXPECT_EQ(s263td_decode(nullptr, &au, &info, nullptr, nullptr), -1);
  // A block of memory that is not a decoder must be recognised and refused. It lives on the stack,
  // so the delete at the end of the test must not try to free it either.
  uint32_t foreign[16] = {0x12345678};
  EXPECT_EQ(s263td_decode(foreign, &au, &info, nullptr, nullptr), -1);
  EXPECT_EQ(s263td_decode(h, nullptr, &info, nullptr, nullptr), -1);
  EXPECT_EQ(s263td_decode(h, &au, nullptr, nullptr, nullptr), -1);
  bitb empty = au;
  empty.length = 0;
  EXPECT_EQ(s263td_decode(h, &empty, &info, nullptr, nullptr), -1);
  bitb nodata = au;
  nodata.data = nullptr;
  EXPECT_EQ(s263td_decode(h, &nodata, &info, nullptr, nullptr), -1);
  sthmbcd_out out{};
  EXPECT_EQ(s263td_decode(h, &au, &info, nullptr, &out), 0);
  EXPECT_EQ(out.frame_width, 128);
  EXPECT_EQ(out.frame_height, 96);
  EXPECT_EQ(out.word, 1);
  // The same size again reuses the frame.
  const uint8_t *y = static_cast<s263td *>(h)->frame.y;
  EXPECT_EQ(s263td_decode(h, &au, &info, nullptr, nullptr), 0);
  EXPECT_EQ(static_cast<s263td *>(h)->frame.y, y);
  s263td_delete(h);
  s263td_delete(nullptr);
  s263td_delete(foreign);
}

TEST(H263Contract, LengthRecords) {
  std::vector<uint8_t> pic = sqcif_dc(128);
  // Writes n as four big-endian bytes in front of the body. n is independent of the body's size,
  // so the cases can announce a wrong length.
  auto record = [](uint32_t n, const std::vector<uint8_t> &body) {
    std::vector<uint8_t> r;
    for (int s = 24; s >= 0; s -= 8) r.push_back(static_cast<uint8_t>(n >> s));
    for (uint8_t v : body) r.push_back(v);
    return r;
  };
  uint32_t n = static_cast<uint32_t>(pic.size());
  EXPECT_EQ(run(record(n, pic), nullptr, 1), 0);
  EXPECT_EQ(run(record(0x80000000u, pic), nullptr, 1), -100);
  EXPECT_EQ(run(record(0, pic), nullptr, 1), -100);
  // One byte more than is there counts as missing data, -7, whereas a zero length or one with the
  // top bit set is a bad record, -100.
  EXPECT_EQ(run(record(n + 1, pic), nullptr, 1), -7);
  // A record of the picture's first half, then one of the rest: the second
  // is found at the next byte and completes the picture.
  std::vector<uint8_t> a(pic.begin(), pic.begin() + 10), b(pic.begin() + 10, pic.end());
  // Ten bytes are 80 bits: the 50-bit picture header and the first 30 of the 53 bits of macroblock
  // 0.
  std::vector<uint8_t> two = record(10, a);
  for (uint8_t v : record(static_cast<uint32_t>(b.size()), b)) two.push_back(v);
  EXPECT_NE(run(two, nullptr, 1), 0);  // the cut falls inside a macroblock
}

TEST(H263Framing, BytesBeforeTheStartCode) {
  std::vector<uint8_t> pic = sqcif_dc(128);
  for (int junk = 1; junk <= 4; ++junk) {
    std::vector<uint8_t> d(junk, 0x55);
    d.insert(d.end(), pic.begin(), pic.end());
    // Up to two stray bytes are skipped; from three on, the start code is no longer found. The
    // filler 0x55 has no run of zeros that could pass for one.
    EXPECT_EQ(run(d), junk < 3 ? 0 : -6) << junk << " bytes";
  }
  // 32 bits end inside the 50-bit header, and the next case lacks the last 20 bytes, about three
  // macroblocks. Both are short data, -7, while 64 bytes with no start code at all are a refusal,
  // -6.
  EXPECT_EQ(run(std::vector<uint8_t>(pic.begin(), pic.begin() + 4)), -7);
  EXPECT_EQ(run(std::vector<uint8_t>(pic.begin(), pic.end() - 20)), -7);
  std::vector<uint8_t> none(64, 0x55);
  EXPECT_EQ(run(none), -6);
}

TEST(H263Framing, EndOfSequenceBeforeThePicture) {
  H263Bits b;
  // The 22-bit end code is padded to 3 bytes and followed by a zero byte. The picture therefore
  // starts at byte 4, further in than the stray bytes tolerated above, so the decoder has to step
  // over the end code itself.
  b.put(1, 17);
  b.put(31, 5);
  b.align();
  b.put(0, 8);
  std::vector<uint8_t> d = b.bytes;
  std::vector<uint8_t> pic = sqcif_dc(128);
  d.insert(d.end(), pic.begin(), pic.end());
  EXPECT_EQ(run(d), 0);
}

TEST(H263Headers, Refusals) {
  struct Case {
    const char *what;
    std::function<void(H263Bits &)> header;
    int result;
  };
  const Case cases[] = {
      {"plain SAC", [](H263Bits &b) { b.plain(2, 8, 0, 4); }, -6},
      {"plain PB", [](H263Bits &b) { b.plain(2, 8, 0, 1); }, -6},
      {"plain P picture", [](H263Bits &b) { b.plain(2, 8, 1); }, -6},
      {"plain 4CIF", [](H263Bits &b) { b.plain(4, 8); }, -6},
      {"plain 16CIF", [](H263Bits &b) { b.plain(5, 8); }, -6},
      {"PLUS SAC", [](H263Bits &b) { b.plus(2, 0x100, 8); }, -6},
      {"PLUS RPS", [](H263Bits &b) { b.plus(2, 0x008, 8); }, -6},
      {"PLUS ISD", [](H263Bits &b) { b.plus(2, 0x004, 8); }, -6},
      {"PLUS AIV", [](H263Bits &b) { b.plus(2, 0x002, 8); }, -6},
      {"PLUS RPR", [](H263Bits &b) { b.plus(2, 0, 8, 0, 4); }, -6},
      {"PLUS RRU", [](H263Bits &b) { b.plus(2, 0, 8, 0, 2); }, -6},
      {"PLUS P picture", [](H263Bits &b) { b.plus(2, 0, 8, 1); }, -6},
      {"PLUS format 0", [](H263Bits &b) { b.plus(0, 0, 8); }, -6},
      {"PQUANT 0", [](H263Bits &b) { b.plain(2, 0); }, -6},
      {"PLUS QCIF with MQ and DF", [](H263Bits &b) { b.plus(2, 0x021, 8); }, 0},
      {"PLUS QCIF with UMV and SS",
       [](H263Bits &b) {
         // Options 0x200 and 0x010 make plus() write the UUI and SSS fields too. MBA takes 7 bits,
         // enough for the 99 macroblocks of QCIF.
         b.plus(2, 0x210, 8);
         b.put(1, 1);  // first slice: SEPB1, MBA 0, SEPB2
         b.put(0, 7);
         b.put(1, 1);
       },
       0},
  };
  for (const Case &c : cases) {
    H263Bits b;
    c.header(b);
    // 99 macroblocks fill a QCIF picture (11 x 9), so format 2 cases cannot fail for want of data
    // and -6 has to come from the header.
    for (int i = 0; i < 99; ++i) b.mb_dc(100);
    b.align();
    EXPECT_EQ(run(b.bytes), c.result) << c.what;
  }
}

TEST(H263Headers, PlusPtypeTakesLargeStandardFormats) {
  H263Bits b;
  // The plain header refuses format 4 in the table above, but the extended one accepts it. Only
  // the header is parsed, so no macroblocks are written.
  b.plus(4, 0, 8);
  b.align();
  svdt_bits bs;
  svdt_bits_init(&bs, b.bytes.data(), static_cast<int32_t>(b.bytes.size()));
  s263td_pic_hdr pic{};
  ASSERT_EQ(s263td_vld_head_pic(&bs, &pic), 0);
  EXPECT_EQ(pic.width, 704);
  EXPECT_EQ(pic.height, 576);
  EXPECT_EQ(pic.mb_w, 44);
  EXPECT_EQ(pic.mb_h, 36);
}

TEST(H263Headers, CustomFormatFrameAndView) {
  // 100 x 60: PWI 24, PHI 15.
  H263Bits b;
  // The width is (24 + 1) x 4 = 100 and the height 15 x 4 = 60. Rounded up to macroblocks that is
  // 7 x 4, the count written below.
  b.plus(6, 0, 8, 0, 0, 24, 15);
  for (int i = 0; i < 7 * 4; ++i) b.mb_dc(90);
  b.align();
  void *hv = s263td_create(0, nullptr);
  sthmbcd_out out{};
  ASSERT_EQ(h263_decode(hv, b.bytes, &out), 0);
  const s263td *h = static_cast<const s263td *>(hv);
  EXPECT_EQ(h->pic.width, 100);
  EXPECT_EQ(h->pic.height, 60);
  EXPECT_EQ(out.frame_width, 112);
  EXPECT_EQ(out.frame_height, 64);
  // A following picture of another size on the same handle is refused.
  EXPECT_EQ(h263_decode(hv, sqcif_dc(128)), -6);
  s263td_delete(hv);
}

TEST(H263Sorenson, SizeCodes) {
  struct Case {
    int code, w, h, result;
  };
  // The limit is 255 macroblocks each way: 4080 is 255 columns and decodes, while 4112 (257
  // columns) and a height of 4096 (256 rows) give -3. A zero dimension and size code 7 give -6.
  const Case cases[] = {
      {0, 0, 0, -6},     {0, 0, 32, -6},    {1, 320, 240, 0}, {5, 0, 0, 0},     {0, 48, 32, 0},
      {1, 4112, 16, -3}, {1, 16, 4096, -3}, {7, 0, 0, -6},    {1, 4080, 16, 0},
  };
  for (const Case &c : cases) {
    H263Bits b;
    b.sorenson(c.code, c.w, c.h, 4);
    // Size code 5 carries no dimensions in the stream, so its 320 x 240 is supplied here to write
    // the right number of macroblocks. For zero sizes the count is 0 and the stream is the header
    // alone.
    int w = c.code == 5 ? 320 : c.w, h = c.code == 5 ? 240 : c.h;
    int mbs = ((w + 15) / 16) * ((h + 15) / 16);
    for (int i = 0; i < mbs; ++i) b.mb_dc(60);
    b.align();
    EXPECT_EQ(run(b.bytes), c.result) << "code " << c.code << " " << c.w << "x" << c.h;
  }
  // Size code 1 with 320 x 240 gives what size code 5 gives.
  H263Bits a, c;
  a.sorenson(1, 320, 240, 4);
  c.sorenson(5, 0, 0, 4);
  for (H263Bits *b : {&a, &c}) {
    // The DC changes from one macroblock to the next, so equal planes also mean equal placement; a
    // flat picture would hide a wrong row width.
    for (int i = 0; i < 300; ++i) b->mb_dc(60 + i % 100);
    b->align();
  }
  void *ha = s263td_create(0, nullptr), *hc = s263td_create(0, nullptr);
  ASSERT_EQ(h263_decode(ha, a.bytes), 0);
  ASSERT_EQ(h263_decode(hc, c.bytes), 0);
  EXPECT_EQ(h263_planes(ha, 320, 240), h263_planes(hc, 320, 240));
  // A larger Sorenson picture on the same handle reallocates.
  H263Bits big;
  // 352 x 288 is 22 x 18 = 396 macroblocks. Unlike the plain H.263 handle in the custom format
  // test, a Sorenson one accepts the change of size, and alloc_w counts macroblocks.
  big.sorenson(2, 0, 0, 4);
  for (int i = 0; i < 396; ++i) big.mb_dc(70);
  big.align();
  EXPECT_EQ(h263_decode(ha, big.bytes), 0);
  EXPECT_EQ(static_cast<s263td *>(ha)->alloc_w, 22);
  s263td_delete(ha);
  s263td_delete(hc);
}

TEST(H263Sorenson, InterPictureRefused) {
  H263Bits b;
  // Type 1 with a full set of 48 macroblocks, so the refusal cannot be mistaken for short data.
  b.sorenson(4, 0, 0, 4, 1);
  for (int i = 0; i < 48; ++i) b.mb_dc(60);
  b.align();
  EXPECT_EQ(run(b.bytes), -6);
}

// One macroblock of a sub-QCIF Sorenson picture with one coded luma block
// whose only event is an 11-bit escape of level -1000.
TEST(H263Sorenson, ElevenBitEscape) {
  // An odd quantiser gives q x (2 x 1000 + 1) = 2001. An even one subtracts 1 more: 2 x 2001 - 1 =
  // 4001, which is limited to -2048 once the sign is applied.
  for (int quant : {1, 2}) {
    H263Bits b;
    b.sorenson(4, 0, 0, quant);
    b.code("1");        // MCBPC: INTRA, no chroma
    b.code("00010");    // CBPY intra 8: block 0 coded
    b.put(128, 8);      // INTRADC
    b.code("0000011");  // escape
    b.put(1, 1);        // 11-bit level
    b.put(1, 1);        // LAST
    b.put(0, 6);        // RUN
    // The mask keeps the 11-bit two's complement form: -1000 becomes 1048.
    b.put(static_cast<uint32_t>(-1000) & 0x7FF, 11);
    // The other five blocks are not coded but still carry their INTRADC.
    for (int i = 0; i < 5; ++i) b.put(128, 8);
    for (int i = 1; i < 48; ++i) b.mb_dc(128);
    b.align();
    Capture cap;
    ASSERT_EQ(run(b.bytes, &cap), 0);
    EXPECT_EQ(cap.mbs[0][1], quant == 1 ? -2001 : -2048) << "QUANT " << quant;
  }
}

TEST(H263Macroblocks, IntraDcAndRunLimits) {
  Capture cap;
  ASSERT_EQ(run(sqcif_dc(255), &cap), 0);
  // INTRADC 255 stands for 1024 instead of 255 x 8 = 2040. Index 264 checks the same in the last
  // chroma block.
  EXPECT_EQ(cap.mbs[0][0], 1024);
  EXPECT_EQ(cap.mbs[0][264], 1024);
  // Runs past position 63.
  H263Bits b;
  b.plain(1, 8);
  b.code("1");
  b.code("00010");
  b.put(128, 8);
  // After the DC the first event lands on position 1 + 40 = 41. The second would land on 42 + 40 =
  // 82, past the end of the block.
  for (int k = 0; k < 2; ++k) {
    b.code("0000011");
    b.put(0, 1);
    b.put(40, 6);
    b.put(5, 8);
  }
  // An event with LAST set closes the block properly, so the overrun is what has to cause the
  // refusal.
  b.code("0000011");
  b.put(1, 1);
  b.put(0, 6);
  b.put(5, 8);
  for (int i = 0; i < 60; ++i) b.mb_dc(128);
  b.align();
  EXPECT_EQ(run(b.bytes), -6);
}

TEST(H263Macroblocks, DquantClampsAtBothEnds) {
  struct Case {
    int pquant;
    const char *dquant;
    int expect;
  };
  // Code 01 subtracts 2, 11 adds 2 and 10 adds 1. Thus 2 - 2 = 0 is raised to 1, and 30 + 2 = 32
  // is lowered to 31.
  const Case cases[] = {{1, "01", 1}, {2, "01", 1}, {31, "11", 31}, {30, "11", 31}, {8, "10", 9}};
  for (const Case &c : cases) {
    H263Bits b;
    b.plain(1, c.pquant);
    b.code("0001");  // INTRA+Q, no chroma
    b.code("0011");
    b.code(c.dquant);
    for (int i = 0; i < 6; ++i) b.put(100, 8);
    for (int i = 1; i < 48; ++i) b.mb_dc(100);
    b.align();
    Capture cap;
    ASSERT_EQ(run(b.bytes, &cap), 0);
    EXPECT_EQ(cap.quant[0], c.expect) << c.pquant << " " << c.dquant;
    // The next macroblock sends no DQUANT, so it must inherit the clamped value, not the
    // picture's.
    EXPECT_EQ(cap.quant[1], c.expect);
  }
}

TEST(H263Macroblocks, AdvancedIntraFirstDc) {
  H263Bits b;
  b.plus(2, 0x040, 8);
  for (int i = 0; i < 99; ++i) b.mb_aic_empty();
  b.align();
  Capture cap;
  ASSERT_EQ(run(b.bytes, &cap), 0);
  // With no neighbours the prediction is 1024, and the DC is made odd, 1025. Averaging two
  // neighbours of 1025 gives 1025 again, so the last macroblock, number 98, still shows the same
  // value.
  EXPECT_EQ(cap.mbs[0][0], 1025);
  EXPECT_EQ(cap.mbs[0][256], 1025);
  EXPECT_EQ(cap.mbs[98][136], 1025);
}

TEST(H263Macroblocks, AdvancedIntraPrediction) {
  // Mode 0 averages up and left; only one of them counts when the other is
  // missing.
  int16_t blk[128] = {};
  // The mean of 400 and 600 is 500, made odd as 501. With one neighbour flagged as available, its
  // value alone counts: 401 or 601.
  int16_t up[8] = {400, 0, 0, 0, 0, 0, 0, 0}, left[8] = {600, 0, 0, 0, 0, 0, 0, 0};
  s263td_aic_pred(blk, up, left, 0, S263_AV_UP | S263_AV_LEFT);
  EXPECT_EQ(blk[0], 501);
  int16_t b2[128] = {}, up2[8] = {400}, left2[8] = {600};
  s263td_aic_pred(b2, up2, left2, 0, S263_AV_UP);
  EXPECT_EQ(b2[0], 401);
  int16_t b3[128] = {}, up3[8] = {400}, left3[8] = {600};
  s263td_aic_pred(b3, up3, left3, 0, S263_AV_LEFT);
  EXPECT_EQ(b3[0], 601);
  // Mode 2 adds the row above, saturated; the DC comes from the plain sum.
  int16_t b4[128] = {};
  b4[0] = 10;
  b4[3] = 2000;
  int16_t up4[8] = {100, 0, 0, 100, 0, 0, 0, 0}, left4[8] = {};
  // The DC is 10 + 100 = 110, made odd as 111, and 2000 + 100 is cut to 2047. No neighbour is
  // flagged, yet the row above is still added. The call also writes the results back into both
  // arrays, which the checks on up4 and left4 rely on.
  s263td_aic_pred(b4, up4, left4, 2, 0);
  EXPECT_EQ(b4[0], 111);
  EXPECT_EQ(b4[3], 2047);
  EXPECT_EQ(up4[3], 2047);
  EXPECT_EQ(left4[0], 111);
  // Mode 3 adds the left column; a negative DC becomes 0.
  int16_t b5[128] = {};
  // -500 + 100 is negative and becomes 0. Index 16 is row 1, column 0, which takes left5[1]: 7 + 3
  // = 10.
  b5[0] = -500;
  b5[16] = 7;
  int16_t up5[8] = {}, left5[8] = {100, 3};
  s263td_aic_pred(b5, up5, left5, 3, 0);
  EXPECT_EQ(b5[0], 0);
  EXPECT_EQ(b5[16], 10);
}

TEST(H263Deblocking, Filter) {
  // A step across a horizontal edge, 4 rows of 8 samples: a b | c d.
  struct Case {
    // In the first case t = (100 - 400 + 440 - 110) / 8 = 30 / 8, truncated to 3. The inner
    // samples move by 3, to 103 and 107, and the outer ones by 1, to 101 and 109. In the last case
    // t is 1, so only the inner samples change.
    int a, b, c, d, quant;
    int ea, eb, ec, ed;
  };
  const Case cases[] = {
      // t = (a - 4b + 4c - d) / 8 truncates toward zero.
      {100, 100, 110, 110, 8, 101, 103, 107, 109},
      {110, 110, 100, 100, 8, 109, 107, 103, 101},  // t = -3, not -4
      // |t| at least 2 x STRENGTH: unchanged.
      {0, 0, 200, 200, 4, 0, 0, 200, 200},
      // QUANT 0 skips.
      {100, 100, 110, 110, 0, 100, 100, 110, 110},
      {100, 100, 103, 103, 31, 100, 101, 102, 103},
  };
  for (const Case &c : cases) {
    uint8_t p[4 * 8];
    for (int x = 0; x < 8; ++x) {
      p[x] = static_cast<uint8_t>(c.a);
      p[8 + x] = static_cast<uint8_t>(c.b);
      p[16 + x] = static_cast<uint8_t>(c.c);
      p[24 + x] = static_cast<uint8_t>(c.d);
    }
    // The pointer names the first row below the edge, so the filter also reaches back to the two
    // rows above it. The check on p[31] shows that the last column is filtered as well.
    s263t_filt_hor(p + 16, static_cast<uint16_t>(c.quant), 8, 0);
    EXPECT_EQ(p[0], c.ea);
    EXPECT_EQ(p[8], c.eb);
    EXPECT_EQ(p[16], c.ec);
    EXPECT_EQ(p[24], c.ed);
    EXPECT_EQ(p[31], c.ed);
  }
}

TEST(H263Tables, TellingRows) {
  // The index is the code filled up with zero bits to 9 bits, so "1" is 0x100. An entry holds the
  // code length above bit 4 and the decoded type and pattern below it.
  EXPECT_EQ(s263t_tbl_mcbpc_intra[0x100], (1 << 4) | 0);             // "1": INTRA, CBPC 0
  EXPECT_EQ(s263t_tbl_mcbpc_intra[0x018], (6 << 4) | (1 << 2) | 3);  // "000011": INTRA+Q, 3
  EXPECT_EQ(s263t_tbl_mcbpc_intra[0x001], 0);        // stuffing is found before the lookup
  EXPECT_EQ(s263t_tbl_cbpy[0x30], (2 << 4) | 15);    // "11": all coded
  EXPECT_EQ(s263t_tbl_cbpy[0x0C], (4 << 4) | 0);     // "0011": none
  EXPECT_EQ(s263t_tbl_tcoef[0x800], (2 << 12) | 1);  // "10": LAST 0, RUN 0, LEVEL 1
  // The length 7 sits above bit 12 with a zero value below it, which is how an escape differs from
  // an ordinary event.
  EXPECT_EQ(s263t_tbl_tcoef[0x060], 7 << 12);        // "0000011": escape
  EXPECT_EQ(s263t_tbl_tcoef_aic[0x800], (2 << 12) | 1);
  EXPECT_EQ(s263t_tbl_tcoef[0], 0);
  EXPECT_EQ(s263t_tbl_mq_dquant[1], 2);
  // The table has two halves of 32 entries indexed by the quantiser; this is quantiser 31 in the
  // second half.
  EXPECT_EQ(s263t_tbl_mq_dquant[32 + 31], -5);
  EXPECT_EQ(s263t_tbl_mq_qp_chroma[31], 15);
  EXPECT_EQ(s263t_tbl_df_st[31], 12);
  EXPECT_EQ(s263t_tbl_df_st[0], 0);
  // Offset 16 is again row 1, column 0. The zigzag scan reaches it at index 2, the horizontal one
  // at 4 and the vertical one at 1.
  EXPECT_EQ(s263t_tbl_scan_zig[2], 16);
  EXPECT_EQ(s263t_tbl_scan_hor[4], 16);
  EXPECT_EQ(s263t_tbl_scan_ver[1], 16);
  // Macroblock numbers count from 0, so 9215 is the last of 9216.
  EXPECT_EQ(s263t_tbl_max_mba[6], 9215);
  EXPECT_EQ(s263t_tbl_sfmt_w[4], 704);
}

}  // namespace
