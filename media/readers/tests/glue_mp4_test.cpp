// The front end's MP4 glue through sthmb_open and sthmb_extract, with
// recording decoders in the dispatcher's video slots: details, tags, covers,
// and the access unit (configuration, then the key frame with start codes).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"

namespace {
struct recorded {
  int codec;
  std::vector<uint8_t> au;
};
std::vector<recorded> calls;

struct dec {
  uint32_t tag;
  dec *self;
  int codec;
  sthmbc_frmbuf frame;
};

void *create(int codec, int mode, int *err) {
  if (mode != 0) return nullptr;
  auto *d = static_cast<dec *>(calloc(1, sizeof(dec)));
  sthmb_tag_set(d, 0x52454344u, d);
  d->codec = codec;
  if (err) *err = 0;
  return d;
}

// Records the unit and paints a flat 16x16 picture.
int decode(void *h, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst, sthmbcd_out *out) {
  auto *d = static_cast<dec *>(h);
  if (au == nullptr || au->data == nullptr || au->length <= 0) return -1;
  calls.push_back({d->codec, std::vector<uint8_t>(au->data, au->data + au->length)});
  if (sthmbc_frmbuf_alloc(&d->frame, 16, 16) != 0) return -2;
  memset(d->frame.y, 100, 256);
  memset(d->frame.u, 128, 64);
  memset(d->frame.v, 128, 64);
  if (dst != nullptr) {
    sthmbc_dbuf view{};
    view.width[0] = view.height[0] = 16;
    view.width[1] = view.width[2] = view.height[1] = view.height[2] = 8;
    view.pitch[0] = d->frame.luma_pitch;
    view.pitch[1] = view.pitch[2] = d->frame.chroma_pitch;
    view.rows[0] = 16;
    view.rows[1] = view.rows[2] = 8;
    view.plane[0] = d->frame.y;
    view.plane[1] = d->frame.u;
    view.plane[2] = d->frame.v;
    view.format = SIMGP_CS_YUV420;
    sthmbcd_rsz(&view, info, dst, out);
  }
  if (out != nullptr) {
    out->frame_width = out->frame_height = 16;
    out->word = 1;
  }
  return 0;
}

void destroy(void *h) {
  auto *d = static_cast<dec *>(h);
  if (d == nullptr) return;
  sthmbc_frmbuf_free(&d->frame);
  free(d);
}
}  // namespace

extern "C" {
void *s264td_create(int mode, int *err) {
  return create(104, mode, err);
}
int s264td_decode(void *h, const bitb *au, sthmbcd_info *i, sthmbc_dbuf *d, sthmbcd_out *o) {
  return decode(h, au, i, d, o);
}
void s264td_delete(void *h) {
  destroy(h);
}
void *smp4vtd_create(int mode, int *err) {
  return create(102, mode, err);
}
int smp4vtd_decode(void *h, const bitb *au, sthmbcd_info *i, sthmbc_dbuf *d, sthmbcd_out *o) {
  return decode(h, au, i, d, o);
}
void smp4vtd_delete(void *h) {
  destroy(h);
}
void *s263td_create(int mode, int *err) {
  return create(103, mode, err);
}
int s263td_decode(void *h, const bitb *au, sthmbcd_info *i, sthmbc_dbuf *d, sthmbcd_out *o) {
  return decode(h, au, i, d, o);
}
void s263td_delete(void *h) {
  destroy(h);
}
}

STHMB_VIDEO_PIECE(s264td);
STHMB_VIDEO_PIECE(smp4vtd);
STHMB_VIDEO_PIECE(s263td);

namespace {
std::string fixture(const char *name) {
  return std::string(READERS_FIXTURES) + "/" + name;
}

struct image {
  std::vector<uint8_t> y = std::vector<uint8_t>(32 * 32), u = std::vector<uint8_t>(16 * 16),
                       v = std::vector<uint8_t>(16 * 16);
  sthmbc_dbuf d{};
  image() {
    d.width[0] = d.height[0] = d.pitch[0] = d.rows[0] = 32;
    d.width[1] = d.width[2] = d.height[1] = d.height[2] = 16;
    d.pitch[1] = d.pitch[2] = d.rows[1] = d.rows[2] = 16;
    d.plane[0] = y.data();
    d.plane[1] = u.data();
    d.plane[2] = v.data();
    d.format = SIMGP_CS_YUV420;
  }
};

TEST(GlueMp4, DetailsOfVideoAndAudio) {
  // The front end serves the glue linked in; this call links it in from the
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
