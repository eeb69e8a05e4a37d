// The front end's Matroska glue through sthmb_open and sthmb_extract, with
// recording decoders in the dispatcher's video slots: details as ffprobe
// reports them, tags, access units (configuration, then the frame), the
// automatic request with and without Cues.
#include <gtest/gtest.h>

#include <string>

#include "glue_standins.h"
#include "mkv_build.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"

namespace {
std::string mkv(const char *name) {
  return std::string(READERS_FIXTURES) + "/mkv/" + name;
}

TEST(GlueMkv, DetailsOfTheFixtures) {
  bitb none{};
  sthmb_mkv_release(nullptr, &none);  // links the glue in from the archive
  struct row {
    const char *file;
    int64_t duration;
    int video, vcodec, width, fps, frames;
    std::vector<int> acodecs;
    int rate, channels;
  } rows[] = {
      {"ff_h264_aac.mkv", 20640000, 1, 104, 96, 10, 20, {306}, 16000, 1},
      {"ff_mpeg4_mp3.mkv", 20250000, 1, 102, 96, 10, 20, {305}, 44100, 1},
      {"ff_vfw_acm.mkv", 20320000, 1, 106, 96, 10, 20, {312}, 16000, 1},
      {"mm_three.mkv", 21120000, 1, 104, 96, 10, 21, {306, 499}, 16000, 1},
      {"mm_nocues.mkv", 21120000, 1, 104, 96, 10, 21, {306}, 16000, 1},
      {"ff_pcm.mka", 20000000, 0, 0, 0, 0, 0, {300}, 16000, 1},
  };
  for (const row &r : rows) {
    sthmb_details det{};
    int err = 1;
    sthmb_ctx *ctx = sthmb_open(mkv(r.file).c_str(), &det, &err);
    ASSERT_NE(ctx, nullptr) << r.file << " " << err;
    EXPECT_EQ(det.file_type, 2003);
    EXPECT_EQ(det.duration, r.duration) << r.file;
    ASSERT_EQ(det.video_count, r.video) << r.file;
    if (r.video > 0) {
      EXPECT_EQ(det.video[0].codec, r.vcodec) << r.file;
      EXPECT_EQ(det.video[0].width, r.width);
      EXPECT_EQ(det.video[0].height, 64);
      EXPECT_EQ(det.video[0].frame_rate, r.fps);
      EXPECT_EQ(det.video[0].frame_count, r.frames) << r.file;
      if (r.vcodec == 104) {
        EXPECT_NE(det.video[0].detail, 0u) << r.file;
      }
    }
    ASSERT_EQ(det.audio_count, static_cast<int>(r.acodecs.size())) << r.file;
    for (size_t i = 0; i < r.acodecs.size(); ++i) {
      EXPECT_EQ(det.audio[i].codec, r.acodecs[i]) << r.file;
    }
    EXPECT_EQ(det.audio[0].sample_rate, r.rate) << r.file;
    EXPECT_EQ(det.audio[0].channels, r.channels) << r.file;
    sthmb_close(ctx);
  }
  // The three-track mkvmerge file, with its statistics tags, keeps its own.
  sthmb_details det{};
  sthmb_ctx *ctx = sthmb_open(mkv("mm_three.mkv").c_str(), &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  ASSERT_NE(det.tags, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(det.tags->title.data)), "Three tracks");
  EXPECT_EQ(std::string(reinterpret_cast<char *>(det.tags->artist.data)), "Handset");
  EXPECT_EQ(det.picture_count, 0);
  sthmb_close(ctx);
  // WebM is read by the reader but refused by detection.
  int err = 0;
  EXPECT_EQ(sthmb_open(mkv("ff_vp8_opus.webm").c_str(), &det, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_UNSUPPORTED);
}

TEST(GlueMkv, AccessUnitsAndTheAutomaticRequest) {
  struct row {
    const char *file;
    int codec;
    int auto_rc;
    int64_t auto_at;
  } rows[] = {
      {"ff_h264_aac.mkv", 104, 0, 10640000},  // the second cue point
      {"mm_lacing.mkv", 104, 0, 10000000},
      {"ff_mpeg4_mp3.mkv", 102, 0, 10250000},
      {"mm_nocues.mkv", 104, STHMB_ERR_NOTHING, 0},  // seek word 0
  };
  for (const row &r : rows) {
    sthmb_details det{};
    sthmb_ctx *ctx = sthmb_open(mkv(r.file).c_str(), &det, nullptr);
    ASSERT_NE(ctx, nullptr) << r.file;
    image img;
    sthmb_req req{0, -1, 0};
    int64_t at = -1;
    glue_calls().clear();
    ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), r.auto_rc) << r.file;
    if (r.auto_rc == 0) {
      EXPECT_EQ(at, r.auto_at) << r.file;
    }
    req.time = 0;  // from the start: the first frame
    ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0) << r.file;
    ASSERT_FALSE(glue_calls().empty());
    const std::vector<uint8_t> &au = glue_calls().back().au;
    EXPECT_EQ(glue_calls().back().codec, r.codec);
    ASSERT_GT(au.size(), 16u);
    if (r.codec == 104) {
      // SPS and PPS behind start codes, then the frame's NAL units likewise.
      EXPECT_EQ(au[3], 1);
      EXPECT_EQ(au[4] & 0x1F, 7);
    } else {
      EXPECT_EQ(au[3], 0xB0);  // the track's configuration: visual object sequence
    }
    EXPECT_EQ(img.y[0], 100);
    req.index = 1;
    EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, &at), STHMB_ERR_ARG);
    sthmb_close(ctx);
  }
}

// A file with a single cue point still gives an automatic picture: the next
// key frame is the one there is.
TEST(GlueMkv, OneCuePoint) {
  mkv_track t;
  t.codec = "V_MPEG4/ISO/ASP";
  t.codec_private = {0, 0, 1, 0xB0, 1};
  mkv_file f;
  f.tracks = {t};
  f.clusters = {{0, simple_block(1, 0, 0x80, {0, 0, 1, 0xB6, 0x10, 0x20})}};
  f.cue_points = {{0, 0}};
  bytes file = build_mkv(f);
  bitb src{};
  src.data = file.data();
  src.length = static_cast<int64_t>(file.size());
  sthmb_details det{};
  sthmb_ctx *ctx = sthmb_open_bitb(&src, &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  image img;
  sthmb_req req{0, -1, 0};
  int64_t at = -1;
  glue_calls().clear();
  ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0);
  EXPECT_EQ(at, 0);
  ASSERT_EQ(glue_calls().size(), 1u);
  EXPECT_EQ(glue_calls()[0].au, (std::vector<uint8_t>{0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB6, 0x10, 0x20}));
  sthmb_close(ctx);
}
}  // namespace
