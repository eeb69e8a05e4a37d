// The front end's AVI glue through sthmb_open and sthmb_extract, with
// recording decoders in the dispatcher's video slots: details as ffprobe
// reports them, the access-unit layouts per codec, the first-frame detail
// probe and the automatic request on files without a usable key-frame walk.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "avi_build.h"
#include "glue_standins.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"

namespace {
std::vector<glue_call> &calls = glue_calls();

std::string fixture(const char *name) {
  return std::string(READERS_FIXTURES) + "/" + name;
}

uint32_t le32(const std::vector<uint8_t> &b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}
uint32_t be32(const std::vector<uint8_t> &b, size_t at) {
  return static_cast<uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

TEST(GlueAvi, DetailsAsFfprobeReportsThem) {
  // The glue is bound weakly; this call also links it in from the archive.
  bitb none{};
  sthmb_avi_release(nullptr, &none);
  struct {
    const char *file;
    int codec, width, height, fps, frames;
    int64_t duration;
    std::vector<std::pair<int, int>> audio;  // codec, sample rate (mono; bit rates below)
    std::vector<int> audio_bits;
  } cases[] = {
      {"mpeg4_mp3.avi", 102, 96, 64, 10, 21, 21000000, {{305, 16000}}, {32000}},
      {"h264_pcm.avi", 104, 96, 64, 10, 20, 20000000, {{300, 8000}}, {128000}},
      {"div3.avi", 110, 96, 64, 10, 20, 20000000, {}, {}},
      {"wmv2.avi", 106, 96, 64, 10, 20, 20000000, {}, {}},
      {"h263.avi", 103, 176, 144, 10, 20, 20000000, {}, {}},
      {"wmv3.avi", 107, 96, 64, 25, 2, 800000, {}, {}},
      {"two_audio.avi",
       102,
       96,
       64,
       10,
       21,
       21000000,
       {{305, 16000}, {300, 8000}},
       {32000, 128000}},
      {"mpeg4_odml.avi", 102, 96, 64, 10, 21, 21000000, {{305, 16000}}, {32000}},
  };
  for (auto &c : cases) {
    sthmb_details det{};
    int err = 1;
    sthmb_ctx *ctx = sthmb_open(fixture(c.file).c_str(), &det, &err);
    ASSERT_NE(ctx, nullptr) << c.file << " err " << err;
    EXPECT_EQ(det.file_type, 2001);
    EXPECT_EQ(det.picture_count, 0);
    EXPECT_EQ(det.tags, nullptr);
    ASSERT_EQ(det.video_count, 1) << c.file;
    EXPECT_EQ(det.video[0].codec, c.codec) << c.file;
    EXPECT_EQ(det.video[0].width, c.width) << c.file;
    EXPECT_EQ(det.video[0].height, c.height) << c.file;
    EXPECT_EQ(det.video[0].frame_rate, c.fps) << c.file;
    EXPECT_EQ(det.video[0].frame_count, c.frames) << c.file;
    EXPECT_GT(det.video[0].bit_rate, 0) << c.file;
    EXPECT_EQ(det.duration, c.duration) << c.file;
    ASSERT_EQ(det.audio_count, static_cast<int>(c.audio.size())) << c.file;
    for (size_t i = 0; i < c.audio.size(); ++i) {
      EXPECT_EQ(det.audio[i].codec, c.audio[i].first) << c.file;
      EXPECT_EQ(det.audio[i].sample_rate, c.audio[i].second) << c.file;
      EXPECT_EQ(det.audio[i].channels, 1);
      EXPECT_EQ(det.audio[i].bits, 16) << c.file;  // MP3's 0 is reported as 16
      EXPECT_EQ(det.audio[i].bit_rate, c.audio_bits[i]) << c.file;
    }
    sthmb_close(ctx);
  }
}

TEST(GlueAvi, DetailFlagsFromTheFirstFrame) {
  sthmb_details det{};
  sthmb_ctx *ctx = sthmb_open(fixture("mpeg4_mp3.avi").c_str(), &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  uint32_t xvid = det.video[0].detail;
  EXPECT_NE(xvid & 0x10, 0u);  // simple profile, from the VOL of the first frame
  EXPECT_EQ(xvid & 0x80000000u, 0u);
  sthmb_close(ctx);
  // DX50 sets bit 31.
  ctx = sthmb_open(fixture("two_audio.avi").c_str(), &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(det.video[0].detail, xvid | 0x80000000u);
  sthmb_close(ctx);
  // A video stream that is not stream 0 probes its own first frame.
  bytes vol = {0, 0, 1, 0xB0, 0x08, 0, 0, 1, 0xB6, 0};
  avi_stream_spec a;
  a.type = "auds";
  a.handler = "\x01\0\0\0";
  a.scale = 2;
  a.rate = 16000;
  a.sample_size = 2;
  a.format = avi_wfx(1, 1, 8000, 16000, 2, 16);
  avi_stream_spec v;
  v.length = 1;
  v.format = avi_bih(16, 16, "XVID");
  bytes f = avi_file(avi_avih(100000, 1, 2), {a, v}, {{"00wb", bytes(64, 1)}, {"01dc", vol}});
  bitb src{f.data(), static_cast<int64_t>(f.size()), 0, {}};
  ctx = sthmb_open_bitb(&src, &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(det.video[0].detail, 0x10u | 0x8000u);
  sthmb_close(ctx);
}

TEST(GlueAvi, AccessUnitLayouts) {
  struct {
    const char *file;
    int codec;
    int mode;  // the decoder's create mode
    size_t head;
  } cases[] = {
      {"wmv3.avi", 107, 0, 44},  // sequence layer, frame length, zero time
      {"div3.avi", 110, 3, 8},   // width, height, frame length
      {"wmv2.avi", 106, 4, 0},   // the frame alone
      {"h263.avi", 103, 0, 0},  {"h264_pcm.avi", 104, 0, 0},
  };
  for (auto &c : cases) {
    sthmb_details det{};
    sthmb_ctx *ctx = sthmb_open(fixture(c.file).c_str(), &det, nullptr);
    ASSERT_NE(ctx, nullptr) << c.file;
    image img;
    sthmb_req req{0, 0, 0};
    int64_t at = -1;
    calls.clear();
    ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0) << c.file;
    EXPECT_EQ(at, 0);
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<uint8_t> &au = calls[0].au;
    EXPECT_EQ(calls[0].codec, c.codec);
    EXPECT_EQ(calls[0].mode, c.mode) << c.file;
    ASSERT_GT(au.size(), c.head);
    size_t n = au.size() - c.head;
    if (c.codec == 107) {
      EXPECT_EQ(std::vector<uint8_t>(au.begin(), au.begin() + 12),
                (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xC5, 4, 0, 0, 0, 0x0F, 0xF1, 0x80, 0x01}));
      EXPECT_EQ(le32(au, 12), 64u);
      EXPECT_EQ(le32(au, 16), 96u);
      EXPECT_EQ(le32(au, 20), 12u);
      EXPECT_EQ(le32(au, 36), n);
      EXPECT_EQ(le32(au, 40), 0u);
      EXPECT_EQ(n, 40u);
      EXPECT_EQ(au[44], 1);  // the frame built into the sequence file
    } else if (c.codec == 110) {
      EXPECT_EQ(be32(au, 0), (96u << 16) | 64u);
      EXPECT_EQ(be32(au, 4), n);
      EXPECT_EQ(n, 2459u);
    }
    EXPECT_EQ(img.y[0], 100);
    sthmb_close(ctx);
  }
}

TEST(GlueAvi, AutomaticRequests) {
  struct {
    const char *file;
    std::vector<int64_t> times;  // of successive automatic extracts
  } cases[] = {
      // The open read frame 0 for its flags: the next key frame, then the
      // walk ends and the first frame is taken.
      {"mpeg4_mp3.avi", {11000000, 0}},
      // No legacy index: mode 1 is refused, the first frame serves.
      {"mpeg4_noidx.avi", {0, 0}},
      // One key frame.
      {"one_key.avi", {0, 0}},
      // No first-frame probe for H.263: the first key frame, then the next.
      {"h263.avi", {0, 10000000}},
  };
  for (auto &c : cases) {
    sthmb_details det{};
    sthmb_ctx *ctx = sthmb_open(fixture(c.file).c_str(), &det, nullptr);
    ASSERT_NE(ctx, nullptr) << c.file;
    image img;
    sthmb_req req{0, -1, 0};
    calls.clear();
    for (int64_t want : c.times) {
      int64_t at = -7;
      ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0) << c.file;
      EXPECT_EQ(at, want) << c.file;
    }
    EXPECT_EQ(calls.size(), c.times.size());
    req.index = 1;
    EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, nullptr), STHMB_ERR_ARG);
    sthmb_close(ctx);
  }
}

TEST(GlueAvi, EmptyFramesAreDropped) {
  // Up to 8 empty chunks in front of the frame are read and dropped.
  for (int empties : {3, 8, 9}) {
    std::vector<avi_chunk_spec> chunks;
    for (int i = 0; i < empties; ++i) chunks.push_back({"00dc", {}, true});
    chunks.push_back({"00dc", bytes{0, 0, 1, 0xB6, 0, 7, 7}, true});
    avi_stream_spec v;
    v.handler = "H263";
    v.length = static_cast<uint32_t>(chunks.size());
    v.format = avi_bih(16, 16, "H263");
    bytes f = avi_file(avi_avih(100000, v.length, 1), {v}, chunks);
    bitb src{f.data(), static_cast<int64_t>(f.size()), 0, {}};
    sthmb_details det{};
    sthmb_ctx *ctx = sthmb_open_bitb(&src, &det, nullptr);
    ASSERT_NE(ctx, nullptr);
    image img;
    sthmb_req req{0, 0, 0};
    calls.clear();
    int rc = sthmb_extract(ctx, &req, &img.d, nullptr);
    if (empties <= 8) {
      ASSERT_EQ(rc, 0) << empties;
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].au.size(), 7u);
    } else {
      EXPECT_EQ(rc, STHMB_ERR_NOTHING);
    }
    sthmb_close(ctx);
  }
}

}  // namespace
