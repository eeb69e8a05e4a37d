// The decoder's entry points: arguments, both framings, pictures split over
// calls, size changes, refused streams and damaged data.
#include <gtest/gtest.h>
#include <string.h>

#include <random>

#include "h264_bits.h"
#include "h264_test_util.h"

namespace {

struct Handle {
  explicit Handle(int mode = 0) : h(s264td_create(mode, nullptr)) {}
  ~Handle() { s264td_delete(h); }
  void *h;
};

TEST(H264Decode, CreateModes) {
  const struct { int mode, err; } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {-1, -1}};
  for (const auto &c : cases) {
    int err = 99;
    void *h = s264td_create(c.mode, &err);
    EXPECT_EQ(err, c.err) << c.mode;
    EXPECT_EQ(h != nullptr, c.err == 0) << c.mode;
    s264td_delete(h);
  }
  EXPECT_EQ(s264td_create(7, nullptr), nullptr);
}

TEST(H264Decode, RefusesBadArguments) {
  Handle d;
  std::vector<uint8_t> es = read_fixture("cavlc_odd.264");
  bitb au{};
  au.data = es.data();
  au.length = static_cast<int64_t>(es.size());
  sthmbcd_info info{};
  EXPECT_EQ(s264td_decode(nullptr, &au, &info, nullptr, nullptr), -1);
  EXPECT_EQ(s264td_decode(d.h, nullptr, &info, nullptr, nullptr), -1);
  EXPECT_EQ(s264td_decode(d.h, &au, nullptr, nullptr, nullptr), -1);
  bitb empty = au;
  empty.length = 0;
  EXPECT_EQ(s264td_decode(d.h, &empty, &info, nullptr, nullptr), -1);
  empty.length = int64_t{1} << 32;  // low 32 bits are what count
  EXPECT_EQ(s264td_decode(d.h, &empty, &info, nullptr, nullptr), -1);
  bitb nodata = au;
  nodata.data = nullptr;
  EXPECT_EQ(s264td_decode(d.h, &nodata, &info, nullptr, nullptr), -1);
  alignas(8) uint8_t foreign[2048] = {};
  EXPECT_EQ(s264td_decode(foreign, &au, &info, nullptr, nullptr), -1);
  s264td_delete(foreign);  // ignored
  s264td_delete(nullptr);
  bitb tiny = au;
  tiny.length = 4;
  EXPECT_EQ(s264td_decode(d.h, &tiny, &info, nullptr, nullptr), -7);
}

TEST(H264Decode, ResultRecordAndCroppedSize) {
  Handle d;
  std::vector<uint8_t> es = read_fixture("cabac_odd.264");  // 58x42 coded as 4x3 macroblocks
  sthmbcd_out out{};
  ASSERT_EQ(decode_bytes(d.h, es, &out), 0);
  EXPECT_EQ(out.frame_width, 64);
  EXPECT_EQ(out.frame_height, 48);
  EXPECT_EQ(out.word, 1);
}

TEST(H264Decode, LengthRecordModes) {
  std::vector<uint8_t> ref = read_fixture("cavlc_slices.yuv");
  std::vector<uint8_t> lr = length_records(split_nals(read_fixture("cavlc_slices.264")));
  for (int mode : {1, 2}) {
    Handle d(mode);
    for (int pass = 0; pass < 2; ++pass) {  // the same unit twice, the same picture
      ASSERT_EQ(decode_bytes(d.h, lr), 0) << mode;
      EXPECT_EQ(planes_of(d.h), ref) << mode;
    }
  }
}

TEST(H264Decode, BadLengthRecords) {
  std::vector<uint8_t> lr = length_records(split_nals(read_fixture("cavlc_odd.264")));
  const struct {
    uint32_t prefix;
    int result;
  } cases[] = {{0, -100}, {0x80000000u, -100}, {0x7FFFFFFFu, -7}};
  for (const auto &c : cases) {
    std::vector<uint8_t> bad = lr;
    for (int i = 0; i < 4; ++i) bad[i] = static_cast<uint8_t>(c.prefix >> (24 - 8 * i));
    Handle d(1);
    EXPECT_EQ(decode_bytes(d.h, bad), c.result) << std::hex << c.prefix;
  }
  // Records that stop short of a picture.
  std::vector<std::vector<uint8_t>> nals = split_nals(read_fixture("cavlc_odd.264"));
  nals.pop_back();
  std::vector<uint8_t> headers = length_records(nals);
  Handle d(1);
  EXPECT_EQ(decode_bytes(d.h, headers), -7);
}

TEST(H264Decode, PictureSplitOverCalls) {
  std::vector<uint8_t> ref = read_fixture("cabac_slices.yuv");
  std::vector<std::vector<uint8_t>> nals = split_nals(read_fixture("cabac_slices.264"));
  ASSERT_GE(nals.size(), 5u);  // SPS, PPS and several slices
  for (int mode : {0, 1}) {
    std::vector<std::vector<uint8_t>> first(nals.begin(), nals.begin() + 3);
    std::vector<std::vector<uint8_t>> rest(nals.begin() + 3, nals.end());
    std::vector<uint8_t> a = mode ? length_records(first) : annexb(first);
    std::vector<uint8_t> b = mode ? length_records(rest) : annexb(rest);
    Handle d(mode);
    EXPECT_EQ(decode_bytes(d.h, a), -7) << mode;
    ASSERT_EQ(decode_bytes(d.h, b), 0) << mode;
    EXPECT_EQ(planes_of(d.h), ref) << mode;
  }
}

// Pictures one after another on one handle: sizes that change reallocate,
// and parameter sets stored anew under the same ids (other scaling lists)
// take effect.
TEST(H264Decode, PicturesInTurnOnOneHandle) {
  Handle d;
  for (const char *name : {"cavlc_4x4", "cavlc_qp1", "cabac_mandel", "cavlc_4x4", "cabac_cqm_jvt",
                           "cavlc_cqm_custom", "cabac_8x8", "cabac_cqm_jvt"}) {
    std::vector<uint8_t> es = read_fixture(std::string(name) + ".264");
    ASSERT_EQ(decode_bytes(d.h, es), 0) << name;
    EXPECT_EQ(planes_of(d.h), read_fixture(std::string(name) + ".yuv")) << name;
  }
}

TEST(H264Decode, SkipsUnusedNalTypesAndRefusesOthers) {
  std::vector<std::vector<uint8_t>> nals = split_nals(read_fixture("cavlc_odd.264"));
  ASSERT_EQ(nals.size(), 3u);
  const struct {
    uint8_t header;
    int result;
  } cases[] = {{14, 0},   {20, 0},  {23, 0},    {0x06, 0},
               {0x0C, 0},                                     // prefix, extension, SEI, filler
               {0, -6},   {24, -6}, {0x02, -6}, {0x6C, -6}};  // forbidden, partitions, ref filler
  for (const auto &c : cases) {
    std::vector<std::vector<uint8_t>> v = nals;
    v.insert(v.begin() + 2, std::vector<uint8_t>{c.header, 0xFF, 0x80});
    std::vector<uint8_t> es = annexb(v);
    Handle d;
    EXPECT_EQ(decode_bytes(d.h, es), c.result) << int(c.header);
  }
}

// Builds [SPS, PPS, slice] for a 1x1-macroblock picture with the given
// slice_type and a frame_mbs_only_flag of 0 when fields is set.
std::vector<uint8_t> tiny_stream(int slice_type, bool fields, bool field_pic, int chroma_idc) {
  Bits sps;
  sps.u(chroma_idc == 1 ? 77 : 100, 8).u(0, 8).u(30, 8).ue(0);
  if (chroma_idc != 1) sps.ue(chroma_idc).ue(0).ue(0).u(0, 1).u(0, 1);
  sps.ue(0).ue(2).ue(0).u(0, 1).ue(0).ue(0).u(fields ? 0 : 1, 1);
  if (fields) sps.u(0, 1);
  sps.u(1, 1).u(0, 1).u(0, 1).trailing();
  Bits pps;
  pps.ue(0).ue(0).u(0, 1).u(0, 1).ue(0).ue(0).ue(0).u(0, 1).u(0, 2).se(0).se(0).se(0);
  pps.u(0, 1).u(0, 1).u(0, 1).trailing();
  Bits sl;
  sl.ue(0).ue(slice_type).ue(0).u(0, 4);
  if (fields) sl.u(field_pic, 1);
  sl.ue(0).u(0, 1).u(0, 1).se(0);
  // One I_16x16 macroblock, DC prediction, no residual: mb_type 3, chroma
  // DC, mb_qp_delta 0, an empty DC block (nC 0).
  // A frame of a stream with fields has two macroblock rows.
  for (int mb = 0; mb < (fields ? 2 : 1); ++mb) sl.ue(3).ue(0).se(0).u(1, 1);
  sl.trailing();
  return idr_unit(sps.bytes(), pps.bytes(), {sl.bytes()});
}

TEST(H264Decode, SliceTypesAndRefusedFeatures) {
  const struct {
    int slice_type;
    bool fields, field_pic;
    int chroma_idc, result;
  } cases[] = {{7, false, false, 1, 0},  {2, false, false, 1, 0},  {0, false, false, 1, -6},
               {5, false, false, 1, -6}, {4, false, false, 1, -6}, {9, false, false, 1, -6},
               {2, true, false, 1, 0},   {2, true, true, 1, -6},   {2, false, false, 2, -6},
               {2, false, false, 0, -6}};
  for (const auto &c : cases) {
    std::vector<uint8_t> es = tiny_stream(c.slice_type, c.fields, c.field_pic, c.chroma_idc);
    Handle d;
    sthmbcd_out out{};
    EXPECT_EQ(decode_bytes(d.h, es, &out), c.result)
        << c.slice_type << " fields " << c.fields << c.field_pic << " chroma " << c.chroma_idc;
    if (c.result == 0) {
      EXPECT_EQ(out.frame_width, 16);
      EXPECT_EQ(out.frame_height, c.fields ? 32 : 16);
    }
  }
}

TEST(H264Decode, PredictedSliceBeforeAnIntraOneFails) {
  std::vector<uint8_t> p = tiny_stream(0, false, false, 1);
  std::vector<uint8_t> i = tiny_stream(2, false, false, 1);
  p.insert(p.end(), i.begin(), i.end());
  Handle d;
  EXPECT_EQ(decode_bytes(d.h, p), -6);
}

// Truncations and bit flips of every kind of fixture, in both framings:
// whatever the result, no read or write outside the buffers (the sanitizer
// builds check) and no hang.
TEST(H264Decode, DamagedUnitsAreSafe) {
  std::mt19937 rng(264);
  for (const char *name : {"cavlc_mandel", "cabac_mandel", "cabac_slices", "pcm_cavlc",
                           "cavlc_cqm_custom", "cabac_crf"}) {
    std::vector<uint8_t> es = read_fixture(std::string(name) + ".264");
    std::vector<uint8_t> lr = length_records(split_nals(es));
    for (int mode : {0, 1}) {
      const std::vector<uint8_t> &src = mode ? lr : es;
      Handle d(mode);
      for (size_t cut = 1; cut < src.size(); cut += 1 + src.size() / 97) {
        std::vector<uint8_t> t(src.begin(), src.begin() + cut);
        int r = decode_bytes(d.h, t);
        EXPECT_LE(r, 0);
      }
      for (int k = 0; k < 150; ++k) {
        std::vector<uint8_t> f = src;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int j = 0; j < flips; ++j)
          f[rng() % f.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        int r = decode_bytes(d.h, f);
        EXPECT_LE(r, 0);
      }
    }
  }
}

}  // namespace

namespace {

// A 2x2-macroblock picture in two slice groups of a dispersed map: slice 1
// holds macroblocks 0 and 3, slice 2 macroblocks 1 and 2. Every macroblock
// is Intra 16x16 DC without residual; no neighbour lies in its own slice.
std::vector<std::vector<uint8_t>> dispersed_units() {
  Bits sps;
  sps.u(66, 8).u(0, 8).u(30, 8).ue(0).ue(0).ue(2).ue(0).u(0, 1).ue(1).ue(1);
  sps.u(1, 1).u(1, 1).u(0, 1).u(0, 1).trailing();
  Bits pps;
  pps.ue(0).ue(0).u(0, 1).u(0, 1).ue(1).ue(1);  // two groups, dispersed
  pps.ue(0).ue(0).u(0, 1).u(0, 2).se(0).se(0).se(0).u(0, 1).u(0, 1).u(0, 1).trailing();
  auto slice = [](int first) {
    Bits sl;
    sl.ue(first).ue(7).ue(0).u(0, 4).ue(0).u(0, 1).u(0, 1).se(0);
    for (int mb = 0; mb < 2; ++mb) sl.ue(3).ue(0).se(0).u(1, 1);
    return sl.trailing().bytes();
  };
  return {annexb_nal(3, 7, sps.bytes()), annexb_nal(3, 8, pps.bytes()), annexb_nal(3, 5, slice(0)),
          annexb_nal(3, 5, slice(1))};
}

TEST(H264Decode, DispersedSliceGroupsCompleteThePicture) {
  std::vector<std::vector<uint8_t>> u = dispersed_units();
  std::vector<uint8_t> first;
  for (int i = 0; i < 3; ++i) first.insert(first.end(), u[i].begin(), u[i].end());
  Handle d;
  EXPECT_EQ(decode_bytes(d.h, first), -7);
  const s264td *h = static_cast<const s264td *>(d.h);
  EXPECT_EQ(h->mbs_left, 2);
  EXPECT_EQ(h->mbinfo[0].slice, 1);
  EXPECT_EQ(h->mbinfo[3].slice, 1);
  EXPECT_EQ(h->mbinfo[1].slice, 0);
  sthmbcd_out out{};
  ASSERT_EQ(decode_bytes(d.h, u[3], &out), 0);
  EXPECT_EQ(out.frame_width, 32);
  EXPECT_EQ(h->mbinfo[1].slice, 2);
  EXPECT_EQ(h->mbinfo[2].slice, 2);
  std::vector<uint8_t> planes = planes_of(d.h);
  EXPECT_EQ(planes, std::vector<uint8_t>(planes.size(), 128));
}

}  // namespace

namespace {

// A column of two macroblocks in two slices with their own deblocking
// controls: the upper one 132 throughout (a DC coefficient), the lower one
// 128 (its neighbour lies in the other slice). The edge between them belongs
// to the lower macroblock, so its slice decides.
std::vector<uint8_t> two_slices(int idc_upper, int idc_lower) {
  Bits sps;
  sps.u(66, 8).u(0, 8).u(30, 8).ue(0).ue(0).ue(2).ue(0).u(0, 1).ue(0).ue(1);
  sps.u(1, 1).u(1, 1).u(0, 1).u(0, 1).trailing();
  Bits pps;
  pps.ue(0).ue(0).u(0, 1).u(0, 1).ue(0).ue(0).ue(0).u(0, 1).u(0, 2).se(0).se(0).se(0);
  pps.u(1, 1).u(0, 1).u(0, 1).trailing();
  auto slice = [](int first, int idc, bool dc) {
    Bits sl;
    sl.ue(first).ue(7).ue(0).u(0, 4).ue(0).u(0, 1).u(0, 1).se(14).ue(idc);
    if (idc != 1) sl.se(0).se(0);
    sl.ue(3).ue(0).se(0);
    if (dc)
      sl.u(1, 2).u(0, 1).u(1, 1);  // one trailing +1, total_zeros 0
    else
      sl.u(1, 1);
    return sl.trailing().bytes();
  };
  return idr_unit(sps.bytes(), pps.bytes(),
                  {slice(0, idc_upper, true), slice(1, idc_lower, false)});
}

TEST(H264Decode, DeblockingControlsOfEachSlice) {
  const struct {
    int upper, lower;
    bool filtered;
  } cases[] = {{0, 0, true}, {0, 2, false}, {2, 0, true}, {0, 1, false}, {1, 0, true}};
  for (const auto &c : cases) {
    std::vector<uint8_t> es = two_slices(c.upper, c.lower);
    Handle d;
    ASSERT_EQ(decode_bytes(d.h, es), 0) << c.upper << c.lower;
    std::vector<uint8_t> p = planes_of(d.h);
    EXPECT_EQ(p[0], 132);
    EXPECT_EQ(p[31 * 16], 128);
    // Rows 12 to 19 as the reference decoder gives them.
    std::vector<int> rows, want = c.filtered
                                      ? std::vector<int>{132, 132, 131, 131, 130, 129, 128, 128}
                                      : std::vector<int>{132, 132, 132, 132, 128, 128, 128, 128};
    for (int y = 12; y < 20; ++y) rows.push_back(p[y * 16]);
    EXPECT_EQ(rows, want) << c.upper << c.lower;
  }
}

}  // namespace
