// The front end's ASF glue through sthmb_open and sthmb_extract, with the
// recording decoders: details, WM/ tags and covers, the access-unit shape per
// codec (WMV7 size header, WMV8 size header with the 4 format bytes, the VC-1
// record), and automatic requests with and without an index.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "glue_standins.h"
#include "mem_ops.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"

namespace {
std::string asf(const char *name) {
  return std::string(READERS_FIXTURES) + "/asf/" + name;
}

uint32_t be32(const uint8_t *p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint32_t le32(const uint8_t *p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

TEST(GlueWmf, DetailsAndAccessUnits) {
  bitb none{};
  sthmb_wmf_release(nullptr, &none);  // links the glue in from the archive
  struct row {
    const char *file;
    int codec;
    int mode;
    size_t header;  // bytes in front of the frame
    int64_t auto_at;
  } rows[] = {
      {"wmv1_wmav2.wmv", 105, 3, 8, 10320000},
      {"wmv2_small.wmv", 106, 4, 12, 10320000},
      {"wmv3.wmv", 107, 0, 44, 0},
      {"wmv1_noindex.wmv", 105, 3, 8, 0},  // no index: the first frame
  };
  for (const row &r : rows) {
    sthmb_details det{};
    int err = 1;
    sthmb_ctx *ctx = sthmb_open(asf(r.file).c_str(), &det, &err);
    ASSERT_NE(ctx, nullptr) << r.file << " " << err;
    EXPECT_EQ(det.file_type, 2002);
    ASSERT_EQ(det.video_count, 1);
    EXPECT_EQ(det.video[0].codec, r.codec);
    EXPECT_EQ(det.video[0].width, 96);
    EXPECT_EQ(det.video[0].height, 64);
    EXPECT_EQ(det.video[0].detail, 0u);
    image img;
    sthmb_req req{0, -1, 0};
    int64_t at = -1;
    glue_calls().clear();
    ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0) << r.file;
    EXPECT_EQ(at, r.auto_at) << r.file;
    ASSERT_EQ(glue_calls().size(), 1u);
    const glue_call &c = glue_calls()[0];
    EXPECT_EQ(c.codec, r.codec);
    EXPECT_EQ(c.mode, r.mode);
    ASSERT_GT(c.au.size(), r.header);
    size_t frame = c.au.size() - r.header;
    if (r.codec == 107) {
      // The 36-byte record, the little-endian length, 4 zero bytes.
      EXPECT_EQ(c.au[3], 0xC5);
      EXPECT_EQ(le32(&c.au[12]), 64u);
      EXPECT_EQ(le32(&c.au[16]), 96u);
      EXPECT_EQ(le32(&c.au[36]), frame);
      EXPECT_EQ(le32(&c.au[40]), 0u);
    } else {
      EXPECT_EQ(c.au[0] << 8 | c.au[1], 96);
      EXPECT_EQ(c.au[2] << 8 | c.au[3], 64);
      EXPECT_EQ(be32(&c.au[r.header - 4]), frame);
    }
    req.index = 1;
    EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, &at), STHMB_ERR_ARG);
    sthmb_close(ctx);
  }
}

// A WMV8 stream whose format bytes are not exactly 4: -6.
TEST(GlueWmf, Wmv8NeedsFourFormatBytes) {
  std::vector<uint8_t> f = read_fixture("asf/wmv2_small.wmv");
  // Grow the video stream's type-specific data by one byte (and the sizes of
  // the objects around it), so its codec data holds 5 bytes.
  static const uint8_t kStrm[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                    0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
  static const uint8_t kVideo[4] = {0xC0, 0xEF, 0x19, 0xBC};
  size_t at = 0;
  for (size_t i = 30; i + 40 < f.size(); ++i) {
    if (memcmp(&f[i], kStrm, 16) == 0 && memcmp(&f[i + 24], kVideo, 4) == 0) {
      at = i;
      break;
    }
  }
  ASSERT_NE(at, 0u);
  auto add = [&](size_t pos, uint32_t d) {
    uint32_t v = le32(&f[pos]) + d;
    for (int k = 0; k < 4; ++k) f[pos + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  uint32_t tsd = le32(&f[at + 64]);
  f.insert(f.begin() + static_cast<long>(at + 78 + tsd), 0x55);
  add(16, 1);       // Header Object size
  add(at + 16, 1);  // Stream Properties size
  add(at + 64, 1);  // type-specific data length
  bitb src{};
  src.data = f.data();
  src.length = static_cast<int64_t>(f.size());
  sthmb_details det{};
  sthmb_ctx *ctx = sthmb_open_bitb(&src, &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(det.video[0].codec, 106);
  image img;
  sthmb_req req{0, 0, 0};
  EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, nullptr), STHMB_ERR_PARSE);
  sthmb_close(ctx);
}

TEST(GlueWmf, AudioOnlyCover) {
  sthmb_details det{};
  sthmb_ctx *ctx = sthmb_open(asf("audio_only.wma").c_str(), &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(det.video_count, 0);
  ASSERT_EQ(det.audio_count, 1);
  EXPECT_EQ(det.audio[0].codec, 312);
  EXPECT_EQ(det.audio[0].sample_rate, 16000);
  ASSERT_NE(det.tags, nullptr);
  EXPECT_EQ(det.tags->year, 2009);
  EXPECT_EQ(det.tags->track, 7);
  EXPECT_EQ(det.tags->album.code, STAGS_UTF16);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(det.tags->album.data), 16),
            std::string("R\0e\0a\0d\0e\0r\0s\0\0\0", 16));
  ASSERT_EQ(det.picture_count, 1);
  EXPECT_EQ(det.picture[0].type, 503);
  EXPECT_EQ(det.picture[0].width, 32);
  sthmb_req first{0, 0, 0};
  bitb au{};
  ASSERT_EQ(sthmb_wmf_extract(ctx, &first, &au, nullptr), 0);
  EXPECT_EQ(au.type, 503);
  EXPECT_EQ(au.data, det.tags->pictures[0].data);
  EXPECT_EQ(memcmp(au.data, "\x89PNG\r\n\x1a\n", 8), 0);
  image img;
  sthmb_req second{1, 0, 0};
  EXPECT_EQ(sthmb_extract(ctx, &second, &img.d, nullptr), STHMB_ERR_ARG);
  sthmb_close(ctx);
}
}  // namespace
