// AMR and WAV readers over built files: magics, frame sizes, durations and
// byte rates; the fixed WAV header, its blocks, times and seeks.
#include <gtest/gtest.h>
#include <string.h>

#include "audio_build.h"
#include "mem_ops.h"
#include "sreaders/samrfd.h"
#include "sreaders/swavd.h"

namespace {
// A run is a frame type and a count. The type sits in bits 3 to 6 of the header byte, and bit 2
// marks a good frame. The sizes include that header byte, so a size of 1 adds no body.
bytes amr(const char *magic, std::initializer_list<std::pair<int, int>> runs, const int *sizes) {
  bytes b;
  put_str(b, magic);
  for (const auto &r : runs) {
    for (int i = 0; i < r.second; ++i) {
      b.push_back(static_cast<uint8_t>((r.first << 3) | 4));
      b.resize(b.size() + sizes[r.first] - 1, 0x55);
    }
  }
  return b;
}

// Indexed by the 4-bit frame type, hence 16 entries; type 7 is 32 bytes with its header.
const int kNb[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
const int kWb[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 1, 1, 1, 1, 1, 1};

TEST(Amr, NarrowBandDurationAndByteRate) {
  mem_source src(amr("#!AMR\n", {{7, 100}}, kNb));
  samrfd_info in{};
  int err = 9;
  samrfd *d = samrfd_create(&src.ops, nullptr, &in, &err);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(in.codec, 0x726D6173u);
  EXPECT_EQ(in.media_type, 309);
  EXPECT_EQ(in.max_frame, 64);
  EXPECT_EQ(in.sample_rate, 8000);
  EXPECT_EQ(in.channels, 1);
  EXPECT_EQ(in.seek, 0);
  EXPECT_EQ(in.duration, 20000000);
  // The 6 bytes of magic count as well: (6 + 100 * 32) / 2 s = 1603.
  EXPECT_EQ(in.byte_rate, 1603);
  EXPECT_EQ(in.tags, nullptr);
  std::vector<uint8_t> buf(64);
  int size = 0;
  int64_t t0, t1;
  // One byte less than the frame needs.
  EXPECT_EQ(samrfd_get_frm(d, buf.data(), 31, &size, &t0, &t1), SAMRFD_ERR_BUFFER);
  int64_t zero = 0, out = 5;
  // Going back to 0 works although info.seek is 0, and the loop below then starts at time 0.
  EXPECT_EQ(samrfd_seek(d, &zero, &out), 0);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(samrfd_get_frm(d, buf.data(), 64, &size, &t0, &t1), 0);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(t0, i * 200000LL);
    EXPECT_EQ(t1, t0 + 200000);
  }
  EXPECT_EQ(samrfd_get_frm(d, buf.data(), 64, &size, &t0, &t1), SAMRFD_END);
  EXPECT_EQ(samrfd_get_fmt(d, nullptr, nullptr), 0);
  samrfd_delete(d);
  EXPECT_EQ(src.open_handles, 0);
}

TEST(Amr, WideBandNoDataFramesAndBadMagics) {
  // The runs give 3 + 5 + 2 = 10 frames of 20 ms. Type 15 is a lone header byte and still lasts a
  // full frame.
  bytes wb = amr("#!AMR-WB\n", {{8, 3}, {15, 5}, {2, 2}}, kWb);
  wb.erase(wb.end() - 10, wb.end());  // the last frame cut short still counts
  mem_source src(wb);
  samrfd_info in{};
  samrfd *d = samrfd_create(&src.ops, nullptr, &in, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(in.media_type, 310);
  EXPECT_EQ(in.codec, 0x62776173u);
  EXPECT_EQ(in.sample_rate, 16000);
  EXPECT_EQ(in.duration, 10 * 200000LL);
  samrfd_delete(d);
  // A wide-band magic without its newline, a space before the newline, and a file of another kind.
  for (const char *bad : {"#!AMR-WB", "#!AMR \n", "RIFF"}) {
    bytes b;
    put_str(b, bad);
    mem_source s(b);
    int err = 0;
    EXPECT_EQ(samrfd_create(&s.ops, nullptr, &in, &err), nullptr) << bad;
    EXPECT_EQ(err, SAMRFD_ERR_MAGIC);
    EXPECT_EQ(s.open_handles, 0);
  }
}

TEST(Wav, FixedHeaderValues) {
  // Durations come from the RIFF size and byte rate, cut to whole seconds: 529308 / 176400 is a
  // little over 3 and gives 3 s. The 5000 bytes really present play no part. A byte rate of 0
  // gives 0 and must not be divided by. Format 1 maps to media type 300 and format 3 to 0.
  const struct {
    uint32_t riff;
    int format, channels, rate, byte_rate, bits;
    int32_t media_type;
    int64_t duration;
  } cases[] = {{176436, 1, 2, 44100, 176400, 16, 300, 10000000},
               {176436 * 3, 3, 2, 22050, 176400, 32, 0, 30000000},
               {1000, 1, 1, 8000, 0, 8, 300, 0}};
  for (const auto &c : cases) {
    mem_source src(cat({wav_header(c.riff, c.format, c.channels, c.rate, c.byte_rate, c.bits),
                        bytes(5000, 0x80)}));
    swavd_info in{};
    // Starting from 9 proves that create writes a 0 on success.
    int err = 9;
    swavd *d = swavd_create(&src.ops, &in, &err, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(in.media_type, c.media_type);
    EXPECT_EQ(in.wave, 0x57415644u);
    EXPECT_EQ(in.sample_rate, c.rate);
    EXPECT_EQ(in.channels, c.channels);
    EXPECT_EQ(in.bits, c.bits);
    EXPECT_EQ(in.byte_rate, c.byte_rate);
    EXPECT_EQ(in.duration, c.duration);
    EXPECT_EQ(in.seek, 1);
    swavd_info copy{};
    EXPECT_EQ(swavd_get_info(d, &copy), 0);
    EXPECT_EQ(memcmp(&copy, &in, sizeof in), 0);
    swavd_delete(d);
    EXPECT_EQ(src.open_handles, 0);
  }
}

TEST(Wav, BlocksTimesSeeksAndSizeQuery) {
  mem_source src(cat({wav_header(176436, 1, 2, 44100, 176400, 16), bytes(10000, 1)}));
  swavd *d = swavd_create(&src.ops, nullptr, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  std::vector<uint8_t> buf(4096);
  int size = 0;
  int64_t t0 = 0, t1 = 0;
  // A size query reads nothing.
  ASSERT_EQ(swavd_get_frm(d, nullptr, 4096, &size, &t0, &t1), 0);
  EXPECT_EQ(size, 4096);
  // Times are computed from the position in the file, so the first block starts at the 44-byte
  // header's share, 2494 units, and not at 0.
  EXPECT_EQ(t0, 44LL * 10000000 / 176400);
  ASSERT_EQ(swavd_get_frm(d, buf.data(), 4096, &size, &t0, &t1), 0);
  EXPECT_EQ(size, 4096);
  EXPECT_EQ(t0, 44LL * 10000000 / 176400);
  EXPECT_EQ(t1, (44LL + 4096) * 10000000 / 176400);
  ASSERT_EQ(swavd_get_frm(d, buf.data(), 4096, &size, &t0, &t1), 0);
  EXPECT_EQ(swavd_get_frm(d, nullptr, 4096, &size, nullptr, nullptr), SWAVD_END);
  // The two full blocks leave 1808 bytes. A block cut short by the end of the file returns
  // SWAVD_END with its size set, so a caller must look at the size before stopping.
  EXPECT_EQ(size, 10044 - 44 - 8192);
  EXPECT_EQ(swavd_get_frm(d, buf.data(), 4096, &size, &t0, &t1), SWAVD_END);
  EXPECT_EQ(size, 10044 - 44 - 8192);
  int64_t in = 10000000 / 176400 * 0 + 300000, out = 0;  // 30 ms
  ASSERT_EQ(swavd_seek(d, &in, &out), 0);
  EXPECT_EQ(out, in);
  ASSERT_EQ(swavd_get_frm(d, buf.data(), 16, &size, &t0, nullptr), 0);
  // 30 ms at 176400 bytes a second is 5292, taken as a file position without adding the header, so
  // the block's time comes out as the 300000 asked for.
  EXPECT_EQ(t0, 5292LL * 10000000 / 176400);  // byte 5292
  swavd_delete(d);
}

TEST(Wav, ShortFilesBadMagicAndBadHandles) {
  bytes head = wav_header(176436, 1, 2, 44100, 176400, 16);
  // The byte rate occupies bytes 28 to 31, so a cut at 30 leaves half of it. The test expects 0
  // and not a value made from that half, while the sample rate at 24 to 27 is whole.
  mem_source cut(bytes(head.begin(), head.begin() + 30));
  swavd_info in{};
  swavd *d = swavd_create(&cut.ops, &in, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(in.sample_rate, 44100);
  EXPECT_EQ(in.byte_rate, 0);  // not in the file
  EXPECT_EQ(in.bits, 0);
  swavd_delete(d);
  bytes rifx = head;
  memcpy(rifx.data(), "RIFX", 4);
  mem_source bad(rifx);
  int err = 0;
  EXPECT_EQ(swavd_create(&bad.ops, &in, &err, nullptr), nullptr);
  EXPECT_EQ(err, SWAVD_ERR_MAGIC);
  EXPECT_EQ(bad.open_handles, 0);
  int size;
  int64_t t;
  // A null handle reads as the end of the stream in these three calls, and delete accepts it.
  EXPECT_EQ(swavd_get_frm(nullptr, nullptr, 0, &size, &t, &t), SWAVD_END);
  EXPECT_EQ(swavd_seek(nullptr, &t, &t), SWAVD_END);
  EXPECT_EQ(swavd_get_info(nullptr, &in), SWAVD_END);
  swavd_delete(nullptr);
}

TEST(Wav, LittleEndian) {
  const uint8_t b[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  EXPECT_EQ(little_endian(b, 1), 0x01u);
  EXPECT_EQ(little_endian(b, 2), 0x0201u);
  EXPECT_EQ(little_endian(b, 4), 0x04030201u);
  // Sizes above 4 take the first four bytes, since the result has 32 bits.
  EXPECT_EQ(little_endian(b, 6), 0x04030201u);
  EXPECT_EQ(little_endian(b, 0), 0u);
}
}  // namespace
