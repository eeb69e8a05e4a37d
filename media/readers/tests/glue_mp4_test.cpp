// The front end's MP4 glue through sthmb_open and sthmb_extract, with
// recording decoders in the dispatcher's video slots: details, tags, covers,
// and the access unit (configuration, then the key frame with start codes).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "glue_standins.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"

namespace {
std::vector<glue_call> &calls = glue_calls();

std::string fixture(const char *name) {
  return std::string(READERS_FIXTURES) + "/" + name;
}

TEST(GlueMp4, DetailsOfVideoAndAudio) {
  // The front end binds the glue weakly; this call also links it in from the
  // archive. Releasing an empty unit does nothing.
  bitb none{};
  sthmb_mp4_release(nullptr, &none);
  sthmb_details det{};
  int err = 1;
  sthmb_ctx *ctx = sthmb_open(fixture("h263_aac.3gp").c_str(), &det, &err);
  ASSERT_NE(ctx, nullptr) << "err " << err;
  EXPECT_EQ(det.file_type, 2000);
  EXPECT_EQ(det.video_count, 1);
  EXPECT_EQ(det.audio_count, 1);
  EXPECT_EQ(det.video[0].codec, 103);
  EXPECT_EQ(det.video[0].width, 176);
  EXPECT_EQ(det.video[0].height, 144);
  EXPECT_EQ(det.video[0].frame_count, 20);
  EXPECT_EQ(det.video[0].frame_rate, 10);
  EXPECT_EQ(det.audio[0].codec, 306);
  EXPECT_EQ(det.audio[0].sample_rate, 16000);
  EXPECT_EQ(det.audio[0].channels, 1);
  EXPECT_EQ(det.duration, 20640000);
  sthmb_close(ctx);
}

// Automatic requests walk the key frames, then fall back to the first one.
TEST(GlueMp4, AutomaticKeyFramesAndTheFallback) {
  struct {
    const char *file;
    int codec;
    int64_t first;   // time of the first automatic extract
    int64_t second;  // of the second
  } cases[] = {
      {"h264_bframes.mp4", 104, 10000000, 0},  // key frames 0 and 10 of 20: then back to 0
      {"mpeg4.mp4", 102, 10000000, 0},
  };
  for (auto &c : cases) {
    sthmb_details det{};
    sthmb_ctx *ctx = sthmb_open(fixture(c.file).c_str(), &det, nullptr);
    ASSERT_NE(ctx, nullptr) << c.file;
    image img;
    sthmb_req req{0, -1, 0};
    int64_t at = -1;
    calls.clear();
    ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0) << c.file;
    EXPECT_EQ(at, c.first);
    ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0);
    EXPECT_EQ(at, c.second);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].codec, c.codec);
    if (c.codec == 104) {
      // The parameter sets, then the frame, all behind start codes.
      const std::vector<uint8_t> &au = calls[1].au;
      ASSERT_GT(au.size(), 8u);
      EXPECT_EQ(au[3], 1);
      EXPECT_EQ(au[4] & 0x1F, 7);
    } else {
      EXPECT_EQ(calls[1].au[3], 0xB0);  // visual object sequence start
    }
    EXPECT_EQ(img.y[0], 100);
    req.time = 15000000;  // mode 0: the key frame at or before 1.5 s
    ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0);
    EXPECT_EQ(at, 10000000);
    req.index = 1;
    EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, &at), STHMB_ERR_ARG);
    sthmb_close(ctx);
  }
}

TEST(GlueMp4, TagsAndCoversOfAFileWithoutVideo) {
  sthmb_details det{};
  sthmb_ctx *ctx = sthmb_open(fixture("audio_cover.m4a").c_str(), &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(det.video_count, 0);
  EXPECT_EQ(det.audio_count, 1);
  ASSERT_NE(det.tags, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(det.tags->title.data), 5), "Audio");
  ASSERT_EQ(det.picture_count, 1);
  EXPECT_EQ(det.picture[0].type, 503);
  EXPECT_EQ(det.picture[0].width, 64);
  // Index 0 is the cover itself, borrowed from the reader.
  sthmb_req first{0, 0, 0};
  bitb au{};
  ASSERT_EQ(sthmb_mp4_extract(ctx, &first, &au, nullptr), 0);
  EXPECT_EQ(au.type, 503);
  EXPECT_EQ(au.data, det.tags->pictures[0].data);
  sthmb_mp4_release(ctx, &au);
  EXPECT_EQ(au.data, det.tags->pictures[0].data);
  image img;
  sthmb_req req{1, 0, 0};
  EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, nullptr), STHMB_ERR_ARG);
  req.index = -1;
  EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, nullptr), STHMB_ERR_ARG);
  sthmb_close(ctx);

  ctx = sthmb_open(fixture("tags_cover.mp4").c_str(), &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(det.video_count, 1);
  EXPECT_EQ(det.picture_count, 1);
  sthmb_close(ctx);
}

TEST(GlueMp4, AllIntraWithoutSyncTable) {
  sthmb_details det{};
  sthmb_ctx *ctx = sthmb_open(fixture("h264_intra.mp4").c_str(), &det, nullptr);
  ASSERT_NE(ctx, nullptr);
  image img;
  sthmb_req req{0, -1, 0};
  int64_t at = -1;
  ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0);
  EXPECT_EQ(at, 1000000);  // every sample is a sync sample: the next one
  sthmb_close(ctx);
}
}  // namespace
