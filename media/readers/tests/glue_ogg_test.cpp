// The front end's Ogg glue, called directly (no file type binds it:
// sthmb_open refuses Ogg files): details from the reader, the access unit of
// a Theora stream with its configuration in front, cover pictures of FLAC in
// Ogg, release and close.
#include <gtest/gtest.h>

#include <string>

#include "mem_ops.h"
#include "sreaders/soggd.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"

namespace {
struct ogg_ctx {
  mem_source src;
  sthmb_ctx ctx{};
  sthmb_details det{};
  int rc;
  explicit ogg_ctx(const char *fixture) : src(read_fixture(fixture)) {
    ctx.io = src.ops;
    rc = sthmb_ogg_open(&ctx, &det);
  }
  ~ogg_ctx() {
    if (rc == 0) sthmb_ogg_close(&ctx);
  }
};

TEST(GlueOgg, DetailsAndTheTheoraAccessUnit) {
  ogg_ctx o("ogg/theora_vorbis.ogv");
  ASSERT_EQ(o.rc, 0);
  EXPECT_EQ(o.det.duration, 20000000);
  ASSERT_EQ(o.det.video_count, 1);
  EXPECT_EQ(o.det.video[0].codec, 112);
  EXPECT_EQ(o.det.video[0].width, 96);
  EXPECT_EQ(o.det.video[0].height, 64);
  EXPECT_EQ(o.det.video[0].frame_rate, 10);
  EXPECT_EQ(o.det.video[0].detail, 0u);
  ASSERT_EQ(o.det.audio_count, 1);
  EXPECT_EQ(o.det.audio[0].codec, 323);
  EXPECT_EQ(o.det.audio[0].sample_rate, 44100);
  EXPECT_EQ(o.det.audio[0].channels, 1);
  EXPECT_EQ(o.det.audio[0].bits, 16);
  EXPECT_EQ(o.det.picture_count, 0);
  ASSERT_NE(o.det.tags, nullptr);

  // The stream's configuration, then the frame, 32 spare bytes behind.
  soggd *d = static_cast<soggd *>(o.ctx.reader);
  int cfg = 0;
  ASSERT_EQ(soggd_get_format(d, 0, nullptr, &cfg), 0);
  ASSERT_GT(cfg, 0);
  std::vector<uint8_t> config(static_cast<size_t>(cfg));
  soggd_get_format(d, 0, config.data(), &cfg);
  struct row {
    int64_t time;
    int64_t reached;
    size_t frame;  // size of the frame in the unit (ffprobe's packets 0 and 5)
  } rows[] = {{-1, 1000000, 1863}, {-1, 6000000, 1869}, {0, 0, 1863}};
  for (const row &r : rows) {
    sthmb_req req{0, r.time, 0};
    bitb au{};
    int64_t at = -2;
    ASSERT_EQ(sthmb_ogg_extract(&o.ctx, &req, &au, &at), 0) << r.time;
    EXPECT_EQ(at, r.reached);
    EXPECT_EQ(au.type, 112);
    ASSERT_EQ(au.length, static_cast<int64_t>(config.size() + r.frame)) << r.time;
    EXPECT_TRUE(std::equal(config.begin(), config.end(), au.data));
    EXPECT_EQ(au.data[config.size()] & 0xC0, 0);  // an intra frame
    sthmb_ogg_release(&o.ctx, &au);
    EXPECT_EQ(au.data, nullptr);
  }
  sthmb_req bad{1, -1, 0};
  bitb au{};
  EXPECT_EQ(sthmb_ogg_extract(&o.ctx, &bad, &au, nullptr), STHMB_ERR_ARG);
}

TEST(GlueOgg, AudioWithACoverAndRefusedFiles) {
  ogg_ctx o("ogg/flac.oga");
  ASSERT_EQ(o.rc, 0);
  EXPECT_EQ(o.det.video_count, 0);
  ASSERT_EQ(o.det.audio_count, 1);
  EXPECT_EQ(o.det.audio[0].codec, 322);
  ASSERT_EQ(o.det.picture_count, 1);
  EXPECT_EQ(o.det.picture[0].type, 503);
  EXPECT_EQ(o.det.picture[0].width, 32);
  sthmb_req req{0, -1, 0};
  bitb au{};
  EXPECT_EQ(sthmb_ogg_extract(&o.ctx, &req, &au, nullptr), STHMB_ERR_ARG);

  ogg_ctx opus("ogg/opus.opus");
  EXPECT_EQ(opus.rc, STHMB_ERR_PARSE);
  // Detection refuses Ogg files.
  int err = 0;
  sthmb_details det{};
  std::string path = std::string(READERS_FIXTURES) + "/ogg/theora_vorbis.ogv";
  EXPECT_EQ(sthmb_open(path.c_str(), &det, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_UNSUPPORTED);
}
}  // namespace
