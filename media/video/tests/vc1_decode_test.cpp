// The VC-1 decoder's sequence and picture layers, its contract with the
// dispatcher and its failures: edge cases, refusals, allocation failures,
// damaged input.
#include <gtest/gtest.h>

#include <random>

#include "mem.h"
#include "vc1_test_util.h"

using namespace vc1test;

namespace {

// STRUCT_C of a Main profile stream with the given extra bits set (the last
// bit, reserved and 1, always).
constexpr uint32_t MAIN = 0x40000001u | (1u << 16);  // RES_FASTTX set
// One-bit masks to be ORed onto MAIN, counted from the low end of the 32-bit word.
constexpr uint32_t LOOPFILTER = 1u << 19;
constexpr uint32_t OVERLAP = 1u << 9;

// Collects a picture bit by bit, highest bit first, and packs it into bytes at the end. put(5, 3)
// adds 1, 0, 1, which bytes() turns into 0xA0.
class Bits {
 public:
  void put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back((v >> i) & 1);
  }
  void code(const char *s) {
    for (; *s; ++s) bits_.push_back(*s == '1');
  }
  std::vector<uint8_t> bytes() const {
    // Rounds up to whole bytes; the unused low bits of the last one stay 0.
    std::vector<uint8_t> out((bits_.size() + 7) / 8);
    for (size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
  }

 private:
  std::vector<bool> bits_;
};

// An I picture of flat macroblocks: no coded blocks, every DC differential 0.
std::vector<uint8_t> flat_picture(int pqindex, int mbs) {
  Bits b;
  b.put(0, 2);  // FRMCNT
  b.put(0, 1);  // PTYPE I
  b.put(0, 7);  // BF
  b.put(pqindex, 5);
  // The field exists in the stream just for a PQINDEX up to 8. Writing it for larger ones would
  // shift the fields behind it by a bit.
  if (pqindex <= 8) b.put(0, 1);  // HALFQP
  b.code("0");                    // TRANSACFRM
  b.code("0");                    // TRANSACFRM2
  b.put(0, 1);                    // TRANSDCTAB
  for (int i = 0; i < mbs; ++i) {
    b.code("1");  // CBPCY 0
    b.put(0, 1);  // ACPRED
    // A DC size of 0 in the codes of the first DC table: "1" for the four luma blocks, "00" for
    // the two chroma blocks.
    for (int k = 0; k < 4; ++k) b.code("1");
    for (int k = 0; k < 2; ++k) b.code("00");
  }
  return b.bytes();
}

// Owns one decoder for the length of a scope, so it is deleted even when an ASSERT leaves the test
// early. The arrow gives the tests the internal structure, while h goes to the public calls.
struct Handle {
  void *h = svc1td_create(0, nullptr);
  ~Handle() { svc1td_delete(h); }
  svc1td *operator->() const { return static_cast<svc1td *>(h); }
};

TEST(Vc1Layers, SizesAndFrame) {
  struct Case {
    const char *name;
    int cols, rows, width, height;
  } cases[] = {
      {"main_q4", 11, 9, 176, 144}, {"odd_180x100", 12, 7, 180, 100}, {"odd_98x58", 7, 4, 98, 58}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Handle h;
    sthmbcd_out out{};
    ASSERT_EQ(decode(h.h, read_file(std::string(c.name) + ".rcv"), &out), 0);
    EXPECT_EQ(h->mb_cols, c.cols);
    EXPECT_EQ(h->mb_rows, c.rows);
    // The frame holds whole macroblocks and out reports the coded size: 180x100 is kept as
    // 192x112.
    EXPECT_EQ(h->frame.luma_width, 16 * c.cols);
    EXPECT_EQ(h->frame.luma_height, 16 * c.rows);
    EXPECT_EQ(out.frame_width, c.width);
    EXPECT_EQ(out.frame_height, c.height);
  }
}

TEST(Vc1Layers, PictureFields) {
  struct Case {
    const char *name;
    int pquant, dc_default, offset, esc3_level;
  } cases[] = {
      {"main_q4", 4, 128, 0, -1},            // step 8: (4 + 1024) / 8
      {"q8_overlap", 8, 102, 0, -1},         // OVERLAP below PQUANT 9: no offset
      {"q9_overlap", 9, 0, 128, -1},         // smoothing: default predictor 0
      {"q10_esc3_size4", 10, 93, 0, 4},      // level size 001 -> 4
      {"q1_escapes", 1, 512, 0, -1},         // step 2
      {"q17_overlap_loop", 17, 0, 128, -1},  // implicit quantiser: PQINDEX 20
  };
  // dc_default is 1024 over the DC step, rounded: at PQUANT 8 the step is 10 and (1024 + 5) / 10 =
  // 102, at PQUANT 10 it is 11 and 1029 / 11 = 93. An esc3_level of -1 leaves that field
  // unchecked.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Handle h;
    ASSERT_EQ(decode(h.h, read_file(std::string(c.name) + ".rcv")), 0);
    EXPECT_EQ(h->pquant, c.pquant);
    EXPECT_EQ(h->recon_offset, c.offset);
    EXPECT_EQ(h->dc_default, c.dc_default);
    if (c.esc3_level >= 0) {
      EXPECT_EQ(h->esc3_level, c.esc3_level);
    }
  }
}

TEST(Vc1Layers, FlatPictures) {
  struct Case {
    uint32_t struct_c;
    int pqindex, value;
  } cases[] = {
      {MAIN | OVERLAP, 12, 128},  // PQUANT 9, smoothed: output 0 + 128
      // Not smoothed: the default predictor's DC, (3 * ((3 * DC + 1) >> 1) + 16) >> 5.
      {MAIN | OVERLAP, 8, 143},  // 102 x step 10
      {MAIN | OVERLAP | LOOPFILTER, 12, 128},
      {MAIN, 4, 144},  // 128 x step 8
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pqindex);
    Handle h;
    // 48x32 needs 3 * 2 = 6 macroblocks. For the second case the DC is 102 * 10 = 1020, then (3 *
    // 1020 + 1) >> 1 = 1530 and (3 * 1530 + 16) >> 5 = 143. The loop filter changes nothing, as a
    // flat picture has no steps at its block edges.
    ASSERT_EQ(decode(h.h, access_unit(c.struct_c, 48, 32, flat_picture(c.pqindex, 6))), 0);
    for (uint8_t v : planes(h.h, 48, 32)) ASSERT_EQ(v, c.value);
  }
}

TEST(Vc1Layers, Refusals) {
  // The smallest picture, one macroblock. In front of it stand the 36-byte sequence record and an
  // 8-byte frame header, so a cut at 43 bytes is one short of a full header.
  std::vector<uint8_t> good = access_unit(MAIN, 16, 16, flat_picture(4, 1));
  struct Case {
    const char *what;
    std::vector<uint8_t> data;
    int rc;
  } cases[] = {
      {"record only", std::vector<uint8_t>(good.begin(), good.begin() + 36), -7},
      {"record and 7 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 43), -7},
      {"frame larger than what follows", std::vector<uint8_t>(good.begin(), good.end() - 1), -7},
      {"Advanced profile", access_unit(0xC0000001u, 16, 16, flat_picture(4, 1)), -3},
      {"profile 4 with last bit 0", access_unit(MAIN & ~1u, 16, 16, flat_picture(4, 1)), -3},
      {"width 0", access_unit(MAIN, 0, 16, flat_picture(4, 1)), -6},
      {"height 0", access_unit(MAIN, 16, 0, flat_picture(4, 1)), -6},
      {"256 macroblock columns", access_unit(MAIN, 4081, 16, flat_picture(4, 1)), -3},
      {"P picture", access_unit(MAIN, 16, 16, {0x20, 0, 0, 0}), -6},
      {"PQINDEX 0", access_unit(MAIN, 16, 16, {0x00, 0x00, 0x00, 0x00}), -6},
      {"reduced resolution", first_record(read_file("respic1.rcv")), -3},
      {"macroblocks missing", access_unit(MAIN, 32, 16, flat_picture(4, 1)), -6},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new decoder for each case, so no case can lean on a sequence header taken in by an earlier
    // one.
    Handle h;
    EXPECT_EQ(decode(h.h, c.data), c.rc);
  }
  std::vector<uint8_t> bad = good;
  // Bytes 4 and 20 start the record's two size words, 4 for STRUCT_C and 12 for STRUCT_B. Either
  // one raised by 1 is refused.
  bad[4] = 5;
  Handle h;
  EXPECT_EQ(decode(h.h, bad), -3);
  bad = good;
  bad[20] = 13;
  EXPECT_EQ(decode(h.h, bad), -3);
  // The handle stays usable.
  EXPECT_EQ(decode(h.h, good), 0);
}

TEST(Vc1Layers, FirstRecordDecides) {
  // A P picture first, an I picture behind it: refused.
  std::vector<uint8_t> au = access_unit(MAIN, 16, 16, {0x20, 0, 0, 0});
  std::vector<uint8_t> i = flat_picture(4, 1);
  // The second frame's header: its size, lowest byte first, with 0x80 marking a key frame, then a
  // time stamp of 0. One byte holds the size because the picture is 29 bits long, packed into 4
  // bytes.
  au.insert(au.end(), {static_cast<uint8_t>(i.size()), 0, 0, 0x80, 0, 0, 0, 0});
  au.insert(au.end(), i.begin(), i.end());
  Handle h;
  EXPECT_EQ(decode(h.h, au), -6);
}

TEST(Vc1Contract, Arguments) {
  Handle h;
  std::vector<uint8_t> data = read_file("main_q4.rcv");
  bitb au{};
  au.data = data.data();
  au.length = static_cast<int64_t>(data.size());
  sthmbcd_info info{};
  EXPECT_EQ(svc1td_decode(nullptr, &au, &info, nullptr, nullptr), -1);
  EXPECT_EQ(svc1td_decode(h.h, nullptr, &info, nullptr, nullptr), -1);
  EXPECT_EQ(svc1td_decode(h.h, &au, nullptr, nullptr, nullptr), -1);
  // Its first word is not that of a handle, so decode has to refuse it and delete has to leave it
  // as it was.
  uint32_t foreign[64] = {0x12345678};
  EXPECT_EQ(svc1td_decode(foreign, &au, &info, nullptr, nullptr), -1);
  au.length = 0;
  EXPECT_EQ(svc1td_decode(h.h, &au, &info, nullptr, nullptr), -1);
  au.length = 0x80000000LL;  // the low 32 bits are negative
  EXPECT_EQ(svc1td_decode(h.h, &au, &info, nullptr, nullptr), -1);
  // The good length is put back so that the null data pointer alone causes the next refusal.
  au.length = static_cast<int64_t>(data.size());
  au.data = nullptr;
  EXPECT_EQ(svc1td_decode(h.h, &au, &info, nullptr, nullptr), -1);
  svc1td_delete(nullptr);
  svc1td_delete(foreign);
  EXPECT_EQ(foreign[0], 0x12345678u);
}

TEST(Vc1Contract, CreateAnyModeAndDestination) {
  for (int mode : {0, 1, 3, -9, 1000}) {
    int err = 5;
    void *h = svc1td_create(mode, &err);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(err, 0);
    svc1td_delete(h);
  }
  Handle h;
  // Half the picture's width and height, so the decode has to scale 176x144 down into it.
  sthmbc_dbuf dst{};
  ASSERT_EQ(sthmbc_dbuf_alloc_yuv(88, 72, SIMGP_CS_YUV420, &dst), 0);
  sthmbcd_out out{};
  out.placed_width = 88;
  out.placed_height = 72;
  ASSERT_EQ(decode(h.h, read_file("main_q4.rcv"), &out, &dst), 0);
  EXPECT_EQ(out.frame_width, 176);
  EXPECT_EQ(out.word, 1);
  EXPECT_EQ(out.placed_width, 88);
  // The halved picture's mean is near the frame's.
  long sum_dst = 0, sum_frame = 0;
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 88; ++x) sum_dst += dst.plane[0][y * dst.pitch[0] + x];
  for (int y = 0; y < 144; ++y)
    for (int x = 0; x < 176; ++x) sum_frame += h->frame.y[y * h->pitch_y + x];
  // Scaling changes single samples but hardly the average, so the test compares means and does not
  // depend on the filter used.
  EXPECT_NEAR(sum_dst / (88.0 * 72), sum_frame / (176.0 * 144), 3.0);
  sthmbc_dbuf_free(&dst);
}

TEST(Vc1Contract, FrameKeptForItsSize) {
  Handle h;
  ASSERT_EQ(decode(h.h, read_file("main_q4.rcv")), 0);
  const uint8_t *y = h->frame.y;
  ASSERT_EQ(decode(h.h, read_file("q9_overlap.rcv")), 0);
  // A picture of the same size reuses the buffer. After the next decode, which changes the size, y
  // may point to freed memory and is not used again.
  EXPECT_EQ(h->frame.y, y);
  ASSERT_EQ(decode(h.h, read_file("odd_98x58.rcv")), 0);
  // 98x58 rounds up to 7 x 4 macroblocks, or 112x64.
  EXPECT_EQ(h->frame.luma_width, 112);
  EXPECT_EQ(h->frame.luma_height, 64);
  ASSERT_EQ(decode(h.h, read_file("main_q4.rcv")), 0);
  EXPECT_EQ(h->frame.luma_width, 176);
}

TEST(Vc1Contract, CoefficientHookSeesEveryMacroblock) {
  struct Seen {
    int count = 0;
    int16_t dc = 0;
  } seen;
  Handle h;
  // The hook is a plain function pointer, so the lambda captures nothing and reaches seen through
  // ctx. dc is overwritten on each call and ends as that of the last macroblock.
  h->hook = [](void *ctx, const svc1td *, const svc1td_mb *mb) {
    auto *s = static_cast<Seen *>(ctx);
    ++s->count;
    s->dc = mb->coef[0][0];
  };
  h->hook_ctx = &seen;
  ASSERT_EQ(decode(h.h, access_unit(MAIN, 48, 32, flat_picture(4, 6))), 0);
  EXPECT_EQ(seen.count, 6);
  EXPECT_EQ(seen.dc, 128 * 8);  // the default predictor times the DC step
}

TEST(Vc1Contract, EachAllocationFailing) {
  std::vector<uint8_t> data = read_file("q17_overlap_loop.rcv");
  // Makes the first allocation fail, then the second, and so on until a run meets no failure. With
  // five allocations, n = 1 to 5 give -2 and n = 6 gives 0 with made at 5.
  for (int n = 1;; ++n) {
    sthmb_mem_fail_at(n);
    int err = 0;
    void *h = svc1td_create(0, &err);
    // A failure inside create leaves no handle, so the code comes from err; later ones come from
    // decode.
    int rc = h != nullptr ? decode(h, data) : err;
    svc1td_delete(h);
    int made = sthmb_mem_fail_at(0);
    if (rc == 0) {
      EXPECT_LT(made, n);  // every allocation was made and none failed
      break;
    }
    EXPECT_EQ(rc, -2) << "allocation " << n;
    // Ends the loop should a run never succeed.
    ASSERT_LT(n, 50);
  }
}

TEST(Vc1Robustness, TruncatedAndFlipped) {
  std::mt19937 rng(39);
  for (const Fixture &f : fixtures()) {
    SCOPED_TRACE(f.name);
    std::vector<uint8_t> data = first_record(read_file(f.name + ".rcv"));
    // Shared by the cuts and flips of one fixture, so decodes also start from what a failed one
    // left behind.
    Handle h;
    auto ok = [](int rc) { return rc == 0 || rc == -3 || rc == -6 || rc == -7 || rc == -100; };
    for (size_t len = 1; len < data.size(); len += 1 + data.size() / 97) {
      std::vector<uint8_t> cut(data.begin(), data.begin() + len);
      int rc = decode(h.h, cut);
      EXPECT_TRUE(ok(rc)) << "length " << len << ": " << rc;
    }
    for (int i = 0; i < 60; ++i) {
      std::vector<uint8_t> bad = data;
      int flips = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < flips; ++k) {
        // The first 20 cases leave the 36-byte sequence record whole, so the damage reaches the
        // frame header and the picture. In a unit of 1036 bytes they hit bytes 36 to 1035, the
        // later cases any byte.
        size_t at = (i < 20 ? 36 : 0) + rng() % (data.size() - (i < 20 ? 36 : 0));
        bad[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
      }
      int rc = decode(h.h, bad);
      EXPECT_TRUE(ok(rc)) << "flip case " << i << ": " << rc;
    }
  }
}

}  // namespace
