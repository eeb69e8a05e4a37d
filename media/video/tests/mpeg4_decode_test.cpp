// The MPEG-4 decoder's contract and edge cases on written streams: units
// and the dispatcher, header refusals and the size decisions, quantiser
// matrices, DC and AC prediction numbers, dequantisation, escapes, video
// packets that skip ahead, short headers; damaged fixtures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <set>

#include "h263_test_util.h"
#include "mpeg4_bits.h"
#include "mpeg4_test_util.h"
#include "smp4vt_tables.h"

namespace {

// Writes streams field by field, or loads fixtures and damages them, and checks the decoder's
// return codes, sizes, state and coefficients. qcif and first_block build a whole stream and run
// decodes it on a fresh handle; tests about state carried between units keep one handle over
// several mpeg4_decode calls. Capture, attached by run, keeps a copy of the coefficients of each
// macroblock the hook reports, in that order. The prediction and dequantisation tests use no
// stream and fill decoder structures by hand.
struct Capture {
  std::vector<std::array<int16_t, 384>> mbs;
  static void hook(void *ctx, const smp4vtd *, const smp4vtd_mb *mb) {
    std::array<int16_t, 384> k;
    // The copy is needed because mb is the decoder's own working store. The 384 values are 256
    // luma in rows of 16, so coef[16] is the second row of block 0, then chroma from 256 on.
    memcpy(k.data(), mb->m.coef, sizeof mb->m.coef);
    static_cast<Capture *>(ctx)->mbs.push_back(k);
  }
};

// A QCIF stream: headers, then an I-VOP of DC-only macroblocks.
std::vector<uint8_t> qcif(int quant = 8, const Mpeg4Vol &vol = Mpeg4Vol()) {
  Mpeg4Bits b;
  b.vos_vo();
  b.vol(vol);
  b.vop(quant);
  // Partly covered macroblocks count as whole ones: 176x144 gives 11 * 9 = 99, and a width of 0
  // gives none, which leaves a VOP header with no macroblocks behind it.
  int n = ((vol.width + 15) / 16) * ((vol.height + 15) / 16);
  for (int i = 0; i < n; ++i) b.mb_dc0();
  b.stuffing();
  return b.bytes;
}

// Nothing carries over between calls, as each makes and deletes its own handle. The hook has to be
// in place before the decode, and in mode 1 the data must be framed by record().
int run(const std::vector<uint8_t> &d, Capture *cap = nullptr, int mode = 0,
        sthmbcd_out *out = nullptr) {
  void *hv = smp4vtd_create(mode, nullptr);
  if (cap != nullptr) {
    static_cast<smp4vtd *>(hv)->hook = Capture::hook;
    static_cast<smp4vtd *>(hv)->hook_ctx = cap;
  }
  int r = mpeg4_decode(hv, d, out);
  smp4vtd_delete(hv);
  return r;
}

// Frames one unit for mode 1: its length as four bytes, highest first, then the unit. A body of
// 300 bytes starts with 00 00 01 2C.
std::vector<uint8_t> record(const std::vector<uint8_t> &body) {
  std::vector<uint8_t> r;
  uint32_t n = static_cast<uint32_t>(body.size());
  for (int s = 24; s >= 0; s -= 8) r.push_back(static_cast<uint8_t>(n >> s));
  for (uint8_t v : body) r.push_back(v);
  return r;
}

TEST(Mpeg4Contract, CreateDecodeDelete) {
  for (int mode : {-5, 0, 1, 7}) {
    // Starts at a value other than 0, so the check below proves that create wrote it.
    int err = 3;
    void *h = smp4vtd_create(mode, &err);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(err, 0);
    smp4vtd_delete(h);
  }
  void *h = smp4vtd_create(0, nullptr);
  std::vector<uint8_t> d = qcif();
  bitb au{};
  au.data = d.data();
  au.length = static_cast<int64_t>(d.size());
  sthmbcd_info info{};
  EXPECT_EQ(smp4vtd_decode(nullptr, &au, &info, nullptr, nullptr), -1);
  EXPECT_EQ(smp4vtd_decode(h, &au, nullptr, nullptr, nullptr), -1);
  bitb zero = au;
  zero.length = 0;
  EXPECT_EQ(smp4vtd_decode(h, &zero, &info, nullptr, nullptr), -1);
  sthmbcd_out out{};
  EXPECT_EQ(smp4vtd_decode(h, &au, &info, nullptr, &out), 0);
  EXPECT_EQ(out.frame_width, 176);
  EXPECT_EQ(out.frame_height, 144);
  EXPECT_EQ(out.word, 1);
  // Stack memory that does not begin like a handle: delete has to leave it alone, since freeing it
  // would bring the test down.
  uint32_t foreign[8] = {1};
  smp4vtd_delete(foreign);
  smp4vtd_delete(nullptr);
  smp4vtd_delete(h);
}

TEST(Mpeg4Units, FramingAndDispatch) {
  std::vector<uint8_t> all = qcif();
  Mpeg4Bits hb;
  hb.vos_vo();
  hb.vol(Mpeg4Vol());
  size_t head = hb.bytes.size();
  // Cut just before the VOP start code. The headers are written again in hb to learn their length,
  // which works because qcif() uses the same default layer.
  std::vector<uint8_t> headers(all.begin(), all.begin() + head), pic(all.begin() + head, all.end());
  std::vector<uint8_t> two = record(headers);
  for (uint8_t v : record(pic)) two.push_back(v);
  EXPECT_EQ(run(two, nullptr, 1), 0);
  std::vector<uint8_t> bad = two;
  // Sets the top bit of the first record's length, which then reaches far beyond the data (or is
  // negative as a signed number).
  bad[0] = 0x80;
  EXPECT_EQ(run(bad, nullptr, 1), -100);
  EXPECT_EQ(run(record(headers), nullptr, 1), -7);
  EXPECT_EQ(run(headers), -7);  // only sequence headers
  EXPECT_EQ(run(pic), -6);      // a VOP before any size is known
  // No 00 00 01 start code prefix in these bytes, so there is no unit to find.
  std::vector<uint8_t> junk{0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(run(junk), -6);
  // User data of 300 bytes in front is passed over.
  std::vector<uint8_t> ud{0, 0, 1, 0xB2};
  // The filler 0x55 cannot form a start code prefix, so the user data ends just where the real
  // stream begins.
  ud.insert(ud.end(), 300, 0x55);
  ud.insert(ud.end(), all.begin(), all.end());
  EXPECT_EQ(run(ud), 0);
}

TEST(Mpeg4Headers, Refusals) {
  struct Case {
    const char *what;
    Mpeg4Vol vol;
    int result;
  };
  // Changes one field of an otherwise decodable layer, so a refusal can be put down to that field.
  // In the results -3 stands against features and sizes the decoder does not take, -6 against
  // streams it finds invalid.
  auto vol = [](auto f) {
    Mpeg4Vol v;
    f(v);
    return v;
  };
  const Case cases[] = {
      {"interlaced", vol([](Mpeg4Vol &v) { v.interlaced = 1; }), -3},
      {"OBMC", vol([](Mpeg4Vol &v) { v.obmc_disable = 0; }), -3},
      {"static sprite", vol([](Mpeg4Vol &v) { v.sprite = 1; }), -3},
      {"binary shape", vol([](Mpeg4Vol &v) { v.shape = 1; }), -3},
      {"8191 wide", vol([](Mpeg4Vol &v) { v.width = 8191; }), -3},
      {"4096 high", vol([](Mpeg4Vol &v) { v.height = 4096; }), -3},
      {"zero width", vol([](Mpeg4Vol &v) { v.width = 0; }), -6},
      {"4080 wide", vol([](Mpeg4Vol &v) {
         // 4080 is 255 whole macroblocks and is still accepted, while 8191 rounds up to 512. The
         // height of 16 keeps the picture to one macroblock row.
         v.width = 4080;
         v.height = 16;
       }),
       0},
  };
  for (const Case &c : cases) EXPECT_EQ(run(qcif(8, c.vol)), c.result) << c.what;
  // A P-VOP first, and a VOP quantiser of 0.
  Mpeg4Bits p;
  p.vos_vo();
  p.vol(Mpeg4Vol());
  p.vop(8, 1);
  p.mb_dc0();
  p.stuffing();
  EXPECT_EQ(run(p.bytes), -6);
  EXPECT_EQ(run(qcif(0)), -6);
}

// A layer header that fails leaves the layer before it in force.
TEST(Mpeg4Headers, FailingVolKeepsThePreviousLayer) {
  // One handle for the whole test, because the point is what the failed headers leave behind in
  // it.
  void *h = smp4vtd_create(0, nullptr);
  ASSERT_EQ(mpeg4_decode(h, qcif()), 0);
  Mpeg4Bits bad;
  Mpeg4Vol big;
  big.width = 8191;
  big.height = 8191;
  // This layer breaks the size limit and asks for interlacing too; the one after it has the width
  // as its sole problem. Both ways of failing must leave the old layer alone.
  big.interlaced = 1;
  bad.vol(big);
  EXPECT_EQ(mpeg4_decode(h, bad.bytes), -3);
  Mpeg4Bits bad2;
  Mpeg4Vol wide;
  wide.width = 8191;
  bad2.vol(wide);
  EXPECT_EQ(mpeg4_decode(h, bad2.bytes), -3);
  // A VOP without headers in front. Its 99 macroblocks fit just the 11 x 9 of the first layer, so
  // the decode succeeds only if that layer still holds.
  Mpeg4Bits vop;
  vop.vop(8);
  for (int i = 0; i < 99; ++i) vop.mb_dc0();
  vop.stuffing();
  sthmbcd_out out{};
  EXPECT_EQ(mpeg4_decode(h, vop.bytes, &out), 0);
  EXPECT_EQ(out.frame_width, 176);
  EXPECT_EQ(out.frame_height, 144);
  // Another size reallocates.
  Mpeg4Vol cif;
  cif.width = 352;
  cif.height = 288;
  EXPECT_EQ(mpeg4_decode(h, qcif(8, cif), &out), 0);
  EXPECT_EQ(static_cast<smp4vtd *>(h)->mb_w, 22);
  EXPECT_EQ(out.frame_width, 352);
  smp4vtd_delete(h);
}

TEST(Mpeg4Headers, IntraMatrixRepeatsItsLastValue) {
  Mpeg4Vol v;
  v.quant_type = 1;
  // The 0 ends the list early, and 16, the last value before it, fills the other 62 places. Values
  // arrive in zigzag order, so the checks go through the zigzag table to find their positions.
  v.intra_matrix = {8, 16, 0};
  void *hv = smp4vtd_create(0, nullptr);
  ASSERT_EQ(mpeg4_decode(hv, qcif(8, v)), 0);
  const smp4vtd *h = static_cast<const smp4vtd *>(hv);
  EXPECT_EQ(h->vol.intra_matrix[smp4vt_tbl_zigzag[0]], 8);
  EXPECT_EQ(h->vol.intra_matrix[smp4vt_tbl_zigzag[1]], 16);
  for (int k = 2; k < 64; ++k) EXPECT_EQ(h->vol.intra_matrix[smp4vt_tbl_zigzag[k]], 16);
  // The stream carries no list for the non-intra matrix, so loading the intra one must not disturb
  // its default.
  EXPECT_EQ(h->vol.nonintra_matrix[0], smp4vt_tbl_default_w_matrix_for_nonintra[0]);
  smp4vtd_delete(hv);
  // Without a list the default intra matrix.
  Mpeg4Vol d;
  d.quant_type = 1;
  void *h2 = smp4vtd_create(0, nullptr);
  ASSERT_EQ(mpeg4_decode(h2, qcif(8, d)), 0);
  EXPECT_EQ(static_cast<smp4vtd *>(h2)->vol.intra_matrix[1], 17);
  smp4vtd_delete(h2);
}

TEST(Mpeg4Prediction, DcOfTheFirstMacroblock) {
  Capture cap;
  // QP 10 gives the scalers 18 for luma and 11 for chroma. With a differential of 0 the level is
  // the rounded predictor: 1033 / 18 = 57 and 57 * 18 = 1026; 1029 / 11 = 93 and 93 * 11 = 1023.
  ASSERT_EQ(run(qcif(10), &cap), 0);
  EXPECT_EQ(cap.mbs[0][0], 1026);    // 18 x ((1024 + 9) / 18)
  EXPECT_EQ(cap.mbs[0][256], 1023);  // 11 x ((1024 + 5) / 11)
}

TEST(Mpeg4Prediction, DirectionAndAcRescaling) {
  void *hv = smp4vtd_create(0, nullptr);
  smp4vtd *h = static_cast<smp4vtd *>(hv);
  // Two macroblocks side by side, the least that gives a left neighbour. The size must be set
  // before smp4vtd_alloc_stores, which builds the stores from it.
  h->width = 32;
  h->height = 16;
  ASSERT_EQ(smp4vtd_alloc_stores(h), 0);
  smp4vtd_mb *mb = h->mb;
  memset(mb, 0, sizeof *mb);
  // Equal gradients (all neighbours missing): from the left, and with AC
  // prediction the alternate-vertical scan.
  mb->ac_pred = 1;
  int above;
  EXPECT_EQ(smp4vtd_acdc_scan(h, mb, 0, &above), smp4vt_tbl_iscan_ver);
  EXPECT_EQ(above, 0);
  // Macroblock 1 predicts block 0 from macroblock 0's block 1: level 5 at
  // QP 4 used at QP 8 adds (20 + 4) / 8 = 3.
  h->mbw[0] = SMP4_MBW_DONE | SMP4_MBW_INTRA;
  smp4vtd_acdc_ent *left = &h->acdc.luma[1];
  left->dc = 800;
  left->col[0] = 5;
  left->qp = 4;
  h->mb_index = 1;
  h->mb_x = 1;
  h->seg = 0;
  smp4vtd_mb_start(h, mb, 0);
  // The picture is one macroblock row high, so nothing lies above and left is the one neighbour
  // available.
  EXPECT_EQ(mb->avail, SMP4_AV_LEFT);
  mb->ac_pred = 1;
  mb->m.quant = 8;
  mb->dc_scaler[0] = 16;
  // A missing neighbour counts as 1024. The gradient |800 - 1024| = 224 is not below |1024 - 1024|
  // = 0, so the prediction again comes from the left.
  EXPECT_EQ(smp4vtd_acdc_scan(h, mb, 0, &above), smp4vt_tbl_iscan_ver);
  smp4vtd_acdc_block(h, mb, 0, above);
  // Prediction from the left fills the first column below the DC, so col[0] lands in row 1, at
  // index 16.
  EXPECT_EQ(mb->m.coef[16], 3);
  EXPECT_EQ(mb->m.coef[0], 800);  // 16 x ((800 + 8) / 16)
  smp4vtd_delete(hv);
}

TEST(Mpeg4Dequant, H263AndMpegMethods) {
  // Every position of block 0 may hold a level.
  smp4vtd_mb mb{};
  // Marks all 64 positions as possibly holding a level, so the routine may not pass over the ones
  // set here.
  mb.nz[0] = ~uint64_t{0};
  mb.m.coef[1] = 1;
  mb.m.coef[2] = -1;
  mb.m.coef[16] = 2047;
  mb.m.coef[0] = 500;
  // At the even QP 10 a level of 1 becomes 2 * 10 * 1 + 9 = 29, with the sign put back afterwards.
  // 2047 would go far past the range and is held at 2047, and the DC of 500 is left as it is
  // because its scaling is done elsewhere.
  smp4vt_dq_mb_h263(&mb, 10, 1);
  EXPECT_EQ(mb.m.coef[1], 29);
  EXPECT_EQ(mb.m.coef[2], -29);
  EXPECT_EQ(mb.m.coef[16], 2047);
  EXPECT_EQ(mb.m.coef[0], 500);
  smp4vtd_mb m2{};
  m2.nz[0] = ~uint64_t{0};
  m2.m.coef[16] = 2047;
  // The largest case: 62 * 2047 + 31 = 126945 does not fit 16 bits, so the value must be limited
  // before it is stored.
  smp4vt_dq_mb_h263(&m2, 31, 1);
  EXPECT_EQ(m2.m.coef[16], 2047);
  void *hv = smp4vtd_create(0, nullptr);
  smp4vtd_mb m3{};
  m3.nz[0] = ~uint64_t{0};
  m3.m.coef[1] = 1;
  m3.m.coef[0] = 77;
  // A fresh handle already has the default intra matrix, whose entry 1 is 17: (1 * 17 * 8) >> 3 =
  // 17. The DC stays untouched here too.
  smp4vt_dq_mb_mpeg(&m3, 8, static_cast<smp4vtd *>(hv));
  EXPECT_EQ(m3.m.coef[1], 17);
  EXPECT_EQ(m3.m.coef[0], 77);
  smp4vtd_delete(hv);
}

// Macroblock 0 of a QCIF VOP at QP 4 with block 0 written by f.
std::vector<uint8_t> first_block(void (*f)(Mpeg4Bits &)) {
  Mpeg4Bits b;
  b.vos_vo();
  b.vol(Mpeg4Vol());
  b.vop(4);
  b.code("1");
  b.put(0, 1);
  b.code("00010");  // CBPY intra 8: block 0 coded
  // f writes the DC part of block 0 as well as its coefficients, and must end with a LAST one.
  // Otherwise the codes below would be read as more of block 0.
  f(b);
  // The other three luma blocks and the two chroma blocks carry a DC size of 0 and no
  // coefficients.
  for (int i = 0; i < 3; ++i) b.code("011");
  b.code("11");
  b.code("11");
  for (int i = 1; i < 99; ++i) b.mb_dc0();
  b.stuffing();
  return b.bytes;
}

TEST(Mpeg4Macroblocks, EscapesAndDcMarker) {
  Capture cap;
  // Fixed-length escape with LEVEL -2048.
  EXPECT_EQ(run(first_block([](Mpeg4Bits &b) {
                  b.code("011");
                  b.code("0000011");
                  b.code("11");
                  // After the escape and "11" come LAST 1, RUN 0, a marker, the 12-bit level and a
                  // marker. 0x800 is -2048 in two's complement.
                  b.put(1, 1);
                  b.put(0, 6);
                  b.put(1, 1);
                  b.put(0x800, 12);
                  b.put(1, 1);
                }),
                &cap),
            0);
  // At QP 4 the value would be -(8 * 2048 + 3) = -16387, which is limited to -2048. RUN 0 puts it
  // right after the DC.
  EXPECT_EQ(cap.mbs[0][1], -2048);
  // An escape inside a level-offset escape.
  EXPECT_EQ(run(first_block([](Mpeg4Bits &b) {
              b.code("011");
              b.code("0000011");
              b.code("0");
              b.code("0000011");
              b.code("10");
            })),
            -6);
  // A DC size of 9 bits whose marker bit is 0.
  EXPECT_EQ(run(first_block([](Mpeg4Bits &b) {
              b.code("000000001");
              // Sizes above 8 need a marker bit of 1 after the differential; the 0 written next
              // breaks that rule.
              b.put(0x100, 9);
              b.put(0, 1);
              b.code("10");
              b.put(0, 1);
            })),
            -6);
}

// The positions of the byte-aligned resync markers after the VOP start code.
std::vector<size_t> resync_markers(const std::vector<uint8_t> &es) {
  std::vector<size_t> out;
  size_t vop = 0;
  // The last VOP start code wins, and the search for markers begins behind it.
  for (size_t i = 0; i + 3 < es.size(); ++i)
    if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1 && es[i + 3] == 0xB6) vop = i + 4;
  // A marker is 16 zero bits and a 1, so its third byte has the top bit set. A start code has 01
  // there and is not mistaken for one.
  for (size_t i = vop; i + 2 < es.size(); ++i)
    if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] >= 0x80) out.push_back(i);
  return out;
}

TEST(Mpeg4Packets, SkippingAheadAndGoingBack) {
  std::vector<uint8_t> es = mpeg4_fixture("mpeg4_packets.m4v");
  std::vector<size_t> m = resync_markers(es);
  ASSERT_GE(m.size(), 2u);
  // Without the first packet after the VOP's first one: skipped
  // macroblocks stay undecoded and the picture completes.
  std::vector<uint8_t> cut(es.begin(), es.begin() + m[0]);
  cut.insert(cut.end(), es.begin() + m[1], es.end());
  {
    // Memory the frame may be given holds stale values.
    std::vector<void *> stale;
    // The planes of two 352x288 pictures: 352 * 288 = 101376 luma bytes and a quarter of that for
    // each chroma plane. Freed just before the decoder is created, they may be handed out again
    // with the 0x5A still inside.
    for (size_t n : {101376, 25344, 25344, 101376, 25344, 25344}) {
      stale.push_back(malloc(n + 32));
      memset(stale.back(), 0x5A, n + 32);
    }
    for (void *p : stale) free(p);
  }
  void *hv = smp4vtd_create(0, nullptr);
  ASSERT_EQ(mpeg4_decode(hv, cut), 0);
  const smp4vtd *h = static_cast<const smp4vtd *>(hv);
  int undecoded = 0;
  for (int i = 0; i < h->mb_count; ++i) {
    if (h->mbw[i] & SMP4_MBW_DONE) continue;
    ++undecoded;
    // A new frame shows no stale memory where no macroblock was written.
    const sthmbc_frmbuf &f = h->frame;
    int x = i % h->mb_w, y = i / h->mb_w;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) ASSERT_EQ(f.y[(16 * y + r) * f.luma_pitch + 16 * x + c], 0);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        ASSERT_EQ(f.u[(8 * y + r) * f.chroma_pitch + 8 * x + c], 0);
        ASSERT_EQ(f.v[(8 * y + r) * f.chroma_pitch + 8 * x + c], 0);
      }
  }
  // Keeps the loop from passing without having looked at a single undecoded macroblock.
  EXPECT_GT(undecoded, 0);
  smp4vtd_delete(hv);
  // A packet repeated: its macroblock number lies behind.
  std::vector<uint8_t> twice(es.begin(), es.begin() + m[1]);
  twice.insert(twice.end(), es.begin() + m[0], es.end());
  EXPECT_EQ(run(twice), -6);
}

TEST(Mpeg4ShortHeader, Formats) {
  struct Case {
    int fmt, pct, result, width;
  };
  const Case cases[] = {
      {2, 0, 0, 176}, {4, 0, 0, 704}, {0, 0, -6, 0}, {6, 0, -6, 0}, {2, 1, -6, 0}};
  for (const Case &c : cases) {
    H263Bits b;
    b.plain(c.fmt, 8, c.pct);
    // Format 4 is 704x576, or 44 * 36 = 1584 macroblocks. The refused cases need no matching
    // count.
    int n = c.fmt == 4 ? 44 * 36 : 99;
    for (int i = 0; i < n; ++i) b.mb_dc(100);
    b.align();
    sthmbcd_out out{};
    EXPECT_EQ(run(b.bytes, nullptr, 0, &out), c.result) << "format " << c.fmt;
    if (c.result == 0) {
      EXPECT_EQ(out.frame_width, c.width);
    }
  }
}

TEST(Mpeg4Robust, TruncationsAndBitFlips) {
  const char *const names[] = {
      "mpeg4_qcif",    "mpeg4_acpred", "mpeg4_mpegquant", "mpeg4_dp_acpred", "mpeg4_odd",
      "mpeg4_bframes", "xvid_qcif",    "writer_rvlc",     "writer_uncoded",  "mpeg4_ildct"};
  // Damage may still decode or may fail, but with one of these codes; another value, such as that
  // of a bad argument, fails the test.
  const std::set<int> results = {0, -3, -6, -7, -100};
  // The fixed seed makes the same flips on each run, so a failure can be repeated.
  std::mt19937 rng(102);
  for (const char *name : names) {
    std::vector<uint8_t> es = mpeg4_fixture(std::string(name) + ".m4v");
    ASSERT_FALSE(es.empty()) << name;
    for (int mode = 0; mode < 2; ++mode) {
      // The handle lives through the cuts and flips of one mode, so whatever a failed decode
      // leaves behind meets the next input.
      void *h = smp4vtd_create(mode, nullptr);
      std::vector<uint8_t> base = mode ? record(es) : es;
      // The step keeps the cuts to about 97 or fewer whatever the size: 1000 bytes are cut at 1,
      // 12, 23 and so on. The full length is not among them.
      for (size_t n = 1; n < base.size(); n += 1 + base.size() / 97) {
        int r = mpeg4_decode(h, std::vector<uint8_t>(base.begin(), base.begin() + n));
        EXPECT_TRUE(results.count(r)) << name << " cut at " << n << ": " << r;
      }
      for (int k = 0; k < 60; ++k) {
        std::vector<uint8_t> d = base;
        // From 1 to 4 flips, as k % 4 runs from 0 to 3. In mode 1 they can also hit the length
        // bytes of the record.
        for (int f = 0; f <= k % 4; ++f) {
          size_t bit = rng() % (8 * d.size());
          d[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        }
        int r = mpeg4_decode(h, d);
        EXPECT_TRUE(results.count(r)) << name << " flips " << k << ": " << r;
      }
      smp4vtd_delete(h);
    }
  }
  // Every single bit of the headers flipped.
  for (const char *name : {"mpeg4_acpred", "writer_rvlc", "xvid_qcif"}) {
    std::vector<uint8_t> es = mpeg4_fixture(std::string(name) + ".m4v");
    void *hm = smp4vtd_create(0, nullptr);
    // The first 48 bytes, or 384 bits, one decode for each bit.
    for (size_t bit = 0; bit < 8 * 48 && bit < 8 * es.size(); ++bit) {
      std::vector<uint8_t> d = es;
      d[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
      int r = mpeg4_decode(hm, d);
      EXPECT_TRUE(results.count(r)) << name << " bit " << bit << ": " << r;
    }
    smp4vtd_delete(hm);
  }
  void *h = smp4vtd_create(0, nullptr);
  // Undamaged, this stream has one right answer, the refusal of interlaced coding.
  EXPECT_EQ(mpeg4_decode(h, mpeg4_fixture("mpeg4_ildct.m4v")), -3);
  smp4vtd_delete(h);
}

}  // namespace
