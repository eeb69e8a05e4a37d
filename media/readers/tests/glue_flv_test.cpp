// The front end's FLV glue through sthmb_open and sthmb_extract, with
// recording decoders in the dispatcher's video slots: details as ffprobe
// reports them (the sound rates and bit rates by the reader's own rules),
// access units with the stream's configuration in front, and the times that
// automatic and timed requests reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glue_standins.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"

namespace {
std::vector<glue_call> &calls = glue_calls();

std::string fixture(const char *name) {
  return std::string(READERS_FIXTURES) + "/flv/" + name;
}

TEST(GlueFlv, DetailsAsFfprobeReportsThem) {
  // The glue is served once linked in; this call links it in from the archive.
  bitb none{};
  sthmb_flv_release(nullptr, &none);
  struct Audio {
    int codec, rate, channels, bits, bit_rate;
  };
  struct {
    const char *file;
    int video_codec, width, height, fps, frames, bit_rate;
    int64_t duration;
    std::vector<Audio> audio;
  } cases[] = {
      {"sorenson_mp3.flv", 103, 176, 144, 10, 60, 74880, 60500000, {{305, 22050, 1, 16, 32000}}},
      {"h264_aac.flv", 104, 320, 240, 10, 60, 45040, 60230000, {{306, 44100, 1, 16, 0}}},
      // No metadata: no frame rate or count; the duration is the last tag's.
      {"h264_aac_nometa.flv", 104, 320, 240, 0, 0, 0, 59230000, {{306, 44100, 1, 16, 0}}},
      {"sorenson_nometa.flv", 103, 98, 58, 0, 0, 0, 29000000, {}},
      {"screen1.flv", 299, 160, 96, 10, 10, 0, 10000000, {}},
      {"screen2.flv", 299, 160, 96, 10, 10, 0, 10000000, {}},
      // Sound rates 22000 and 44000 for 22050 and 44100 Hz.
      {"nellymoser.flv", 0, 0, 0, 0, 0, 0, 20179999, {{499, 22000, 1, 16, 0}}},
      {"pcm_stereo.flv", 0, 0, 0, 0, 0, 0, 10000000, {{499, 44000, 2, 16, 0}}},
      {"mp3_11k.flv", 0, 0, 0, 0, 0, 0, 21000000, {{305, 11025, 1, 16, 16000}}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.file);
    sthmb_details det{};
    int err = 1;
    sthmb_ctx *ctx = sthmb_open(fixture(c.file).c_str(), &det, &err);
    ASSERT_NE(ctx, nullptr) << err;
    EXPECT_EQ(det.file_type, 2004);
    EXPECT_EQ(det.picture_count, 0);
    EXPECT_EQ(det.tags, nullptr);
    EXPECT_EQ(det.duration, c.duration);
    ASSERT_EQ(det.video_count, c.video_codec != 0 ? 1 : 0);
    if (c.video_codec != 0) {
      const sthmb_vstream &v = det.video[0];
      EXPECT_EQ(v.codec, c.video_codec);
      EXPECT_EQ(v.width, c.width);
      EXPECT_EQ(v.height, c.height);
      EXPECT_EQ(v.frame_rate, c.fps);
      EXPECT_EQ(v.frame_count, c.frames);
      EXPECT_EQ(v.bit_rate, c.bit_rate);
      EXPECT_EQ(v.detail, 0u);  // an FLV H.264 frame carries no parameter sets
    }
    ASSERT_EQ(det.audio_count, static_cast<int>(c.audio.size()));
    for (size_t i = 0; i < c.audio.size(); ++i) {
      EXPECT_EQ(det.audio[i].codec, c.audio[i].codec);
      EXPECT_EQ(det.audio[i].sample_rate, c.audio[i].rate);
      EXPECT_EQ(det.audio[i].channels, c.audio[i].channels);
      EXPECT_EQ(det.audio[i].bits, c.audio[i].bits);
      EXPECT_EQ(det.audio[i].bit_rate, c.audio[i].bit_rate);
    }
    image img;
    sthmb_req req{0, -1, 0};
    if (c.video_codec == 0) {
      EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, nullptr), STHMB_ERR_ARG);
    }
    req.index = 1;
    EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, nullptr), STHMB_ERR_ARG);
    sthmb_close(ctx);
  }
}

// The unit is the configuration (H.264 SPS and PPS with start codes; none
// for Sorenson), then the frame with start codes.
TEST(GlueFlv, AccessUnitsAndTheTimesReached) {
  struct {
    const char *file;
    int codec;
    int64_t time;                // requested
    std::vector<int64_t> times;  // reached by successive extracts; -8: no picture
    size_t config;
  } cases[] = {
      // The open read the first H.264 frame for its flags: the automatic
      // request takes the next key frame, then the next; then the end of
      // sequence, which is flagged as a key frame and holds no picture; then
      // the first frame once the walk ends.
      {"h264_aac.flv", 104, -1, {20230000, 40230000, -8, 0}, 38},
      // No probe for Sorenson: the first key frame itself, then the next.
      {"sorenson_mp3.flv", 103, -1, {500000, 20500000, 40500000, 0}, 0},
      // One key frame: it, then again it by the fallback.
      {"sorenson_nometa.flv", 103, -1, {0, 0}, 0},
      // By the key-frame table; without metadata by the estimate.
      {"h264_aac.flv", 104, 30000000, {20000000}, 38},
      {"h264_aac_nometa.flv", 104, 30000000, {20230000}, 38},
      {"sorenson_mp3.flv", 103, 50000000, {40000000}, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.file);
    sthmb_details det{};
    sthmb_ctx *ctx = sthmb_open(fixture(c.file).c_str(), &det, nullptr);
    ASSERT_NE(ctx, nullptr);
    image img;
    sthmb_req req{0, c.time, 0};
    calls.clear();
    size_t pictures = 0;
    for (int64_t want : c.times) {
      int64_t at = -7;
      if (want == STHMB_ERR_NOTHING) {
        EXPECT_EQ(sthmb_extract(ctx, &req, &img.d, &at), STHMB_ERR_NOTHING);
        continue;
      }
      ASSERT_EQ(sthmb_extract(ctx, &req, &img.d, &at), 0);
      EXPECT_EQ(at, want);
      ++pictures;
    }
    ASSERT_EQ(calls.size(), pictures);
    for (const glue_call &call : calls) {
      EXPECT_EQ(call.codec, c.codec);
      EXPECT_EQ(call.mode, 0);
      const std::vector<uint8_t> &au = call.au;
      ASSERT_GT(au.size(), c.config + 5);
      if (c.codec == 104) {
        EXPECT_EQ(std::vector<uint8_t>(au.begin(), au.begin() + 5),
                  (std::vector<uint8_t>{0, 0, 0, 1, 0x67}));
        EXPECT_EQ(std::vector<uint8_t>(au.begin() + c.config, au.begin() + c.config + 4),
                  (std::vector<uint8_t>{0, 0, 0, 1}));
      } else {
        // The Sorenson picture start code (17 bits) and version 0 or 1 open
        // the frame.
        EXPECT_EQ(au[0], 0);
        EXPECT_EQ(au[1], 0);
        EXPECT_EQ(au[2] >> 7, 1);
        EXPECT_LE((au[2] >> 2) & 31, 1);
      }
    }
    EXPECT_EQ(img.y[0], 100);
    sthmb_close(ctx);
  }
}

}  // namespace
