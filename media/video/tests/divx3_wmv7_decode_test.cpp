// The DivX 3 and WMV7 decoders' framing, headers, slices and contract, and
// their failures (and WMV8's): edge cases, refusals, allocation failures,
// damaged input.
#include <gtest/gtest.h>

#include <random>

#include "divx3_wmv7_test_util.h"
#include "mem.h"
#include "sdwt_tables.h"

using namespace dwtest;

namespace {

// The result is the bare coded picture; access_unit() puts the size header and the length record
// in front of it. A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> frame_of(const std::string &name) {
  return read_file(name + ".bin");
}

// The slice code of a DivX 3 picture is bits 7-11.
std::vector<uint8_t> with_slice_code(std::vector<uint8_t> f, int code) {
  // The first two bytes are read as one big-endian word, so bit 7 counted from the front is 0x0100
  // and bit 11 is 0x0010. Code 25 (11001) becomes 0x0190: its top bit lands in the first byte, the
  // other four in the second. The picture type and quantiser before it stay as they were. The
  // picture must have at least two bytes.
  uint32_t head = (f[0] << 8) | f[1];
  head = (head & ~0x01F0u) | (static_cast<uint32_t>(code) << 4);
  f[0] = static_cast<uint8_t>(head >> 8);
  f[1] = static_cast<uint8_t>(head);
  return f;
}

TEST(DivxWmvHeaders, CreateModes) {
  for (bool wmv7 : {false, true}) {
    for (int mode : {0, 1, 4, -3}) {
      int err = 0;
      void *h = wmv7 ? swmv7td_create(mode, &err) : sdiv3td_create(mode, &err);
      EXPECT_EQ(h, nullptr);
      EXPECT_EQ(err, -1);
    }
    EXPECT_EQ(wmv7 ? swmv7td_create(0, nullptr) : sdiv3td_create(0, nullptr), nullptr);
    // Starting from 7 shows that a successful create writes 0 itself.
    int err = 7;
    void *h = wmv7 ? swmv7td_create(3, &err) : sdiv3td_create(3, &err);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(err, 0);
    // The other decoder's delete leaves a foreign handle alone.
    wmv7 ? sdiv3td_delete(h) : swmv7td_delete(h);
    // Reading self is valid only while the handle is still allocated, so the matching delete has
    // to come after this check.
    EXPECT_EQ(static_cast<sdwtd *>(h)->self, h);
    wmv7 ? swmv7td_delete(h) : sdiv3td_delete(h);
  }
}

TEST(DivxWmvHeaders, DcScalers) {
  // The quantisers sit on both sides of the points where the DivX 3 rule changes: 4/5, 8/9 and
  // 24/25. For DivX 3 luma the values follow 8, 2q, q + 8 and 2q - 16, so q 9 gives 17 and q 25
  // gives 34. WMV7 luma from q 5 on follows q / 2 + 6, so 8 and 9 both give 10.
  struct Case {
    int q, d3_luma, d3_chroma, w7_luma, w7_chroma;
  } cases[] = {{1, 8, 8, 8, 8},      {4, 8, 8, 8, 8},     {5, 10, 9, 8, 9},
               {8, 16, 10, 10, 10},  {9, 17, 11, 10, 11}, {24, 32, 18, 18, 18},
               {25, 34, 19, 18, 19}, {31, 46, 25, 21, 22}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(sdiv3td_dq_dc_scaler(c.q, 1), c.d3_luma);
    EXPECT_EQ(sdiv3td_dq_dc_scaler(c.q, 0), c.d3_chroma);
    EXPECT_EQ(swmv7td_dq_dc_scaler(c.q, 1), c.w7_luma);
    EXPECT_EQ(swmv7td_dq_dc_scaler(c.q, 0), c.w7_chroma);
  }
}

TEST(DivxWmvHeaders, Wmv7PerMacroblockTableBit) {
  // type 00, q 5, slice 23, frame rate 0, bit-rate code, rounding 0, then
  // the flag (only above 50), sets 0 and 0, DC table 1.
  for (int rate : {50, 51}) {
    SCOPED_TRACE(rate);
    uint64_t bits = 0;
    int n = 0;
    // Appends a field with its most significant bit first and counts the bits in n, which later
    // gives both the alignment shift and the expected read position.
    auto put = [&](uint64_t v, int len) {
      bits = (bits << len) | v;
      n += len;
    };
    put(0, 2);
    put(5, 5);
    put(23, 5);
    put(0, 5);
    put(static_cast<uint64_t>(rate), 11);
    put(0, 1);
    if (rate > 50) put(1, 1);  // per-macroblock tables: no set fields
    if (rate <= 50) put(0, 2);
    put(1, 1);
    // Moves the first field to the top of the word so that the bytes can be taken from the top
    // down. n is 32 for rate 50 and 31 for rate 51, so the shift stays below 64.
    bits <<= 64 - n;
    uint8_t buf[8];
    for (int i = 0; i < 8; ++i) buf[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    svdt_cbits b;
    svdt_cbits_init(&b, buf, 8);
    sdwtd_head head{};
    ASSERT_EQ(swmv7td_vld_head_pic(&b, &head), 0);
    EXPECT_EQ(head.bit_rate, rate);
    EXPECT_EQ(head.per_mb_table, rate > 50 ? 1 : 0);
    EXPECT_EQ(head.dc_table, 1);
    // The position proves that the parser took exactly the fields written: reading the set fields
    // at rate 51, or missing them at rate 50, would end at another bit.
    EXPECT_EQ(svdt_cbits_pos(&b), n);
  }
}

TEST(DivxWmvLayers, SlicesOfDivx3) {
  // CIF has 18 macroblock rows.
  struct Case {
    // The expected rows follow 18 / (code - 22), rounded toward zero: code 24 gives 9 and code 26
    // gives 4, with two rows left over. Code 21 gives -18, which is 238 modulo 256, and is
    // accepted. Code 22 would divide by zero and is refused with -6.
    int code, rows_per_slice, rc;
  } cases[] = {{23, 18, 0}, {24, 9, 0},   {31, 2, 0}, {26, 4, 0},
               {0, 0, 0},   {21, 238, 0}, {22, 0, -6}};
  std::vector<uint8_t> f = frame_of("div3_cif");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    Decoder d(false);
    EXPECT_EQ(d.decode(access_unit(352, 288, {with_slice_code(f, c.code)})), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(d->rows_per_slice, c.rows_per_slice);
    }
  }
}

TEST(DivxWmvLayers, SlicesRestartPredictionInDivx3Only) {
  // Two slices of the same data: the second's first row predicts from the
  // defaults in DivX 3 (so its picture changes), not in WMV7 (the slice
  // code has no effect).
  std::vector<uint8_t> d3 = frame_of("div3_q5"), w7 = frame_of("wmv7_q5");
  // The flag converts to the decoder kind: false is DivX 3, true is WMV7. Separate handles keep
  // the two pictures of a pair from sharing a frame.
  Decoder a(false), b(false), c(true), e(true);
  ASSERT_EQ(a.decode(access_unit(176, 144, {d3})), 0);
  ASSERT_EQ(b.decode(access_unit(176, 144, {with_slice_code(d3, 25)})), 0);
  EXPECT_EQ(b->rows_per_slice, 3);
  std::vector<uint8_t> pa = planes(&*a.operator->(), 176, 144),
                       pb = planes(&*b.operator->(), 176, 144);
  EXPECT_TRUE(std::equal(pa.begin(), pa.begin() + 176 * 48, pb.begin()));  // first slice alike
  EXPECT_NE(pa, pb);
  ASSERT_EQ(c.decode(access_unit(176, 144, {w7})), 0);
  ASSERT_EQ(e.decode(access_unit(176, 144, {with_slice_code(w7, 25)})), 0);
  EXPECT_EQ(planes(&*c.operator->(), 176, 144), planes(&*e.operator->(), 176, 144));
}

TEST(DivxWmvLayers, Refusals) {
  std::vector<uint8_t> d3 = frame_of("div3_q5");
  std::vector<uint8_t> p1 = d3, p2 = d3;
  // The type is the top two bits of the first byte. The mask keeps the other six, so nothing but
  // the type differs from a picture that decodes.
  p1[0] = static_cast<uint8_t>((p1[0] & 0x3F) | 0x40);  // picture type 1
  p2[0] = static_cast<uint8_t>((p2[0] & 0x3F) | 0x80);  // picture type 2
  std::vector<uint8_t> big = access_unit(176, 144, {d3});
  // In these cases -7 means the data ends too soon, -100 a length field that is 0 or has its top
  // bit set, -3 a picture too large and -6 a header value that is refused. Sizes round up to
  // macroblocks first: (4081 + 15) / 16 is 256 columns, one more than fits. The length with the
  // top bit set also exceeds the data but gives -100, so that check takes precedence over -7.
  struct Case {
    const char *what;
    bool wmv7;
    std::vector<uint8_t> data;
    int rc;
  } cases[] = {
      {"3 bytes", false, {0, 176, 0}, -7},
      {"size header only", false, {0, 176, 0, 144}, -7},
      {"4 bytes of record", false, {0, 176, 0, 144, 0, 0, 0, 9}, -7},
      {"record longer than the unit", false, std::vector<uint8_t>(big.begin(), big.end() - 1), -7},
      {"length 0", false, {0, 176, 0, 144, 0, 0, 0, 0, 1}, -100},
      {"length with the top bit", true, {0, 176, 0, 144, 0x80, 0, 0, 1, 1}, -100},
      {"width 0", false, access_unit(0, 144, {d3}), -6},
      {"height 0", true, access_unit(176, 0, {d3}), -6},
      {"256 macroblock columns", false, access_unit(4081, 144, {d3}), -3},
      {"256 macroblock rows", true, access_unit(176, 4090, {d3}), -3},
      {"DivX 3 picture type 1", false, access_unit(176, 144, {p1}), -6},
      {"WMV7 picture type 1", true, access_unit(176, 144, {p1}), -6},
      {"WMV7 picture type 2", true, access_unit(176, 144, {p2}), -6},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new decoder for each case, so no result depends on what an earlier refusal left behind.
    Decoder d(c.wmv7);
    EXPECT_EQ(d.decode(c.data), c.rc);
  }
}

TEST(DivxWmvLayers, DataEndingEarlyStillDecodes) {
  for (const char *name : {"div3_q5", "wmv7_q5"}) {
    SCOPED_TRACE(name);
    bool wmv7 = name[0] == 'w';
    std::vector<uint8_t> f = frame_of(name);
    Decoder whole(wmv7), half(wmv7);
    ASSERT_EQ(whole.decode(access_unit(176, 144, {f})), 0);
    // access_unit() writes the shortened length, so the record itself is complete and only the
    // picture inside it ends early. A record longer than the unit is a different case and gives -7
    // in Refusals.
    f.resize(f.size() / 2);
    ASSERT_EQ(half.decode(access_unit(176, 144, {f})), 0);
    std::vector<uint8_t> a = planes(&*whole.operator->(), 176, 144);
    std::vector<uint8_t> b = planes(&*half.operator->(), 176, 144);
    // The top rows agree, the bottom luma rows were never written (0).
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 176 * 16, b.begin()));
    for (int i = 176 * 128; i < 176 * 144; ++i) ASSERT_EQ(b[i], 0) << i;
  }
}

TEST(DivxWmvLayers, SecondRecordIgnored) {
  for (const char *name : {"div3_q8", "wmv7_q8"}) {
    SCOPED_TRACE(name);
    bool wmv7 = name[0] == 'w';
    std::vector<uint8_t> f = frame_of(name);
    Decoder one(wmv7), two(wmv7);
    ASSERT_EQ(one.decode(access_unit(176, 144, {f})), 0);
    // The extra record is well formed, with a length of 2 and two bytes, so its presence alone
    // must neither fail the call nor alter the picture.
    ASSERT_EQ(two.decode(access_unit(176, 144, {f, {0xFF, 0xFF}})), 0);
    EXPECT_EQ(planes(&*one.operator->(), 176, 144), planes(&*two.operator->(), 176, 144));
  }
}

TEST(DivxWmvContract, ArgumentsAndDestination) {
  for (bool wmv7 : {false, true}) {
    SCOPED_TRACE(wmv7);
    Decoder d(wmv7);
    std::vector<uint8_t> data = access_unit(176, 144, {frame_of(wmv7 ? "wmv7_q5" : "div3_q5")});
    bitb au{};
    au.data = data.data();
    au.length = static_cast<int64_t>(data.size());
    sthmbcd_info info{};
    // Calls the decoder directly because Decoder::decode always passes a valid unit and info,
    // which would hide the null cases.
    auto dec = wmv7 ? swmv7td_decode : sdiv3td_decode;
    EXPECT_EQ(dec(nullptr, &au, &info, nullptr, nullptr), -1);
    EXPECT_EQ(dec(d.h, nullptr, &info, nullptr, nullptr), -1);
    EXPECT_EQ(dec(d.h, &au, nullptr, nullptr, nullptr), -1);
    au.length = 0;
    EXPECT_EQ(dec(d.h, &au, &info, nullptr, nullptr), -1);
    au.length = static_cast<int64_t>(data.size());
    // The destination is deliberately smaller than the picture. The caller sets the placed size in
    // out before the call, while the frame size that comes back is still the full 176 x 144.
    sthmbc_dbuf dst{};
    ASSERT_EQ(sthmbc_dbuf_alloc_yuv(64, 48, SIMGP_CS_YUV420, &dst), 0);
    sthmbcd_out out{};
    out.placed_width = 64;
    out.placed_height = 48;
    EXPECT_EQ(dec(d.h, &au, &info, &dst, &out), 0);
    EXPECT_EQ(out.frame_width, 176);
    EXPECT_EQ(out.frame_height, 144);
    EXPECT_EQ(out.word, 1);
    sthmbc_dbuf_free(&dst);
    // A second decode of another size takes a frame of its own.
    ASSERT_EQ(d.decode(access_unit(98, 58, {frame_of(wmv7 ? "wmv7_98x58" : "div3_98x58")})), 0);
    // 98 x 58 rounds up to 7 x 4 macroblocks, hence a width of 112 and 4 rows, replacing the 176 x
    // 144 frame on the same handle.
    EXPECT_EQ(d->frame.luma_width, 112);
    EXPECT_EQ(d->mb_rows, 4);
  }
}

TEST(DivxWmvContract, ViewHasTheCodedSize) {
  // A 98 x 58 picture placed into 98 x 58: the picture itself, not the
  // 112 x 64 frame squeezed.
  Decoder d(0);
  sthmbc_dbuf dst{};
  ASSERT_EQ(sthmbc_dbuf_alloc_yuv(98, 58, SIMGP_CS_YUV420, &dst), 0);
  sthmbcd_out out{};
  out.placed_width = 98;
  out.placed_height = 58;
  ASSERT_EQ(d.decode(access_unit(98, 58, {frame_of("div3_98x58")}), &out, &dst), 0);
  EXPECT_EQ(out.frame_width, 112);
  EXPECT_EQ(out.frame_height, 64);
  // Both pictures are walked at the same x and y, each with its own pitch. Had the whole frame
  // been squeezed, column 97 of the destination would show roughly frame column 111 and the
  // difference would grow toward the right and bottom.
  int worst = 0;
  for (int y = 0; y < 58; ++y)
    for (int x = 0; x < 98; ++x)
      worst = std::max(
          worst, abs(dst.plane[0][y * dst.pitch[0] + x] - d->frame.y[y * d->frame.luma_pitch + x]));
  EXPECT_LE(worst, 2);
  sthmbc_dbuf_free(&dst);
}

TEST(DivxWmvContract, EachAllocationFailing) {
  // DivX 3, WMV7 and WMV8 in X8 mode (whose prediction bytes are one more
  // allocation).
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    std::vector<uint8_t> data =
        kind == 2 ? access_unit(176, 144, {frame_of("x8_q5_loop")}, slh_of("x8_q5_loop"))
                  : access_unit(176, 144, {frame_of(kind == 1 ? "wmv7_q5" : "div3_q5")});
    // Fails the first allocation, then the second, and so on, until create and decode get through
    // without reaching the failing one.
    for (int n = 1;; ++n) {
      sthmb_mem_fail_at(n);
      int rc = -2;
      {
        // The inner scope runs the destructor before the count is read, so deleting a handle that
        // is partly built, or null after a failed create, is exercised in every round. If create
        // fails, rc keeps its initial -2, the same result a failed allocation inside decode must
        // give.
        Decoder d(kind);
        if (d.h != nullptr) rc = d.decode(data);
      }
      int made = sthmb_mem_fail_at(0);
      if (rc == 0) {
        // Success is accepted only if fewer than n allocations were made. Otherwise the nth one
        // failed and its failure went unreported.
        EXPECT_LT(made, n);
        break;
      }
      EXPECT_EQ(rc, -2) << "allocation " << n;
      // Ends the otherwise unbounded loop if decoding never succeeds.
      ASSERT_LT(n, 50);
    }
  }
}

TEST(DivxWmvTables, TellingRows) {
  EXPECT_EQ(sdwt_tbl_ac_esc[0], 132);  // 133 codes before the escape
  const uint8_t levels[8] = {16, 11, 8, 7, 5, 4, 4, 3};
  EXPECT_EQ(memcmp(sdwt_tbl_ac_max[0][0], levels, 8), 0);
  const uint8_t runs[8] = {20, 15, 13, 6, 4, 3, 3, 2};
  EXPECT_EQ(memcmp(sdwt_tbl_ac_max[0][2], runs, 8), 0);
  EXPECT_EQ(sdwt_tbl_ac_max[1][3][0], 37);  // luma set 1, last, level 1
  // Pattern codes as sent: 0110 -> only block 0 coded (before prediction).
  uint8_t buf[4] = {0x60, 0, 0, 0};
  svdt_cbits b;
  svdt_cbits_init(&b, buf, 4);
  // Block 0 is the highest of the six pattern bits, 0x20. The position check after it confirms a
  // four-bit code.
  EXPECT_EQ(svdt_cbits_vlc(&b, sdwt_vlc_cbp), 0x20);
  EXPECT_EQ(svdt_cbits_pos(&b), 4);
  // Scan entries are offsets into rows of 16 coefficients, so 16 is row 1, column 0. The DivX 3
  // scan reaches it at index 2, the WMV7 scan at index 1.
  EXPECT_EQ(sdiv3t_tbl_scan[0][2], 16);
  EXPECT_EQ(swmv7t_tbl_scan[0][1], 16);
}

TEST(DivxWmvRobustness, TruncatedAndFlipped) {
  // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
  std::mt19937 rng(110);
  // Damaged data may still decode or be refused for its content or size. Codes -1 (bad arguments)
  // and -2 (failed allocation) are not acceptable answers here.
  auto ok = [](int rc) { return rc == 0 || rc == -3 || rc == -6 || rc == -7 || rc == -100; };
  struct Unit {
    std::string name;
    int kind;
    std::vector<uint8_t> data;
  };
  std::vector<Unit> units;
  for (const Fixture &f : fixtures())
    units.push_back({f.name, f.kind(),
                     access_unit(f.width, f.height, {frame_of(f.name)},
                                 f.wmv8() ? slh_of(f.name) : std::vector<uint8_t>{})});
  for (const X8Fixture &f : x8_fixtures())
    units.push_back(
        {f.name, 2, access_unit(f.width, f.height, {frame_of(f.name)}, slh_of(f.name))});
  for (const Unit &u : units) {
    SCOPED_TRACE(u.name);
    const std::vector<uint8_t> &data = u.data;
    // One handle takes all the cuts and flips of a unit, so a refused picture must also leave it
    // fit for the next one.
    Decoder d(u.kind);
    // The step keeps this to at most 61 lengths however large the unit is. It starts at 1 because
    // an empty unit is an argument error.
    for (size_t len = 1; len < data.size(); len += 1 + data.size() / 61) {
      std::vector<uint8_t> cut(data.begin(), data.begin() + len);
      EXPECT_TRUE(ok(d.decode(cut))) << len;
    }
    for (int i = 0; i < 40; ++i) {
      // Flips start at byte 8, which in DivX 3 and WMV7 units is just past the size header and
      // length record, so the damage falls in the picture. In WMV8 units the sequence header moves
      // the record back, so its length can be hit too.
      std::vector<uint8_t> bad = data;
      for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
        bad[8 + rng() % (data.size() - 8)] ^= static_cast<uint8_t>(1u << (rng() % 8));
      EXPECT_TRUE(ok(d.decode(bad))) << i;
    }
  }
}

}  // namespace
