// The front end's audio glue through sthmb_open and sthmb_extract over the
// audio fixtures: details, file types, detail flags, cover pictures, and
// every allocation and every slot call failing in turn.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio_build.h"
#include "mem.h"
#include "mem_ops.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"

namespace {
// The glue registers itself when its object is linked; this reference links
// it in from the archive, as the shared library always holds it.
int (*const volatile kLinked[])(sthmb_ctx *, sthmb_details *) = {
    sthmb_mp123_open, sthmb_flac_open, sthmb_aac_open, sthmb_amr_open, sthmb_wav_open};

// One row of expected results. file_type and codec are kept apart because they can differ: the
// .aac rows expect type 2007 with codec 306. picture_type is compared only when pictures is above
// 0.
struct want {
  const char *file;
  int32_t file_type, codec;
  uint32_t detail;
  int32_t rate, channels, bits, bit_rate;
  int pictures;
  int32_t picture_type;
};

// Bit rates written as a product are bytes per second times 8: pcm16.wav has 22050 samples * 2
// channels * 2 bytes = 88200 bytes, so 705600 bits.
const want kFiles[] = {
    {"cbr_info.mp3", 305, 305, 0, 44100, 2, 16, 128000, 0, 0},
    {"vbr_xing.mp3", 305, 305, 1, 44100, 2, 16, 128000, 0, 0},
    {"layer2.mp2", 304, 304, 0, 44100, 2, 16, 192000, 0, 0},
    {"mpeg25_8000.mp3", 305, 305, 0, 8000, 1, 16, 16000, 0, 0},
    {"id3v24_cover.mp3", 305, 305, 0, 44100, 2, 16, 96000, 1, 501},
    {"mutagen_tags.mp3", 305, 305, 0, 44100, 2, 16, 128000, 2, 503},
    {"seektable_pics.flac", 322, 322, 0, 44100, 2, 16, 15188 * 8, 2, 501},
    {"six_24bit.flac", 322, 322, 0, 48000, 6, 24, 81110 * 8, 0, 0},
    {"tiff_first.flac", 322, 322, 0, 44100, 2, 16, 15188 * 8, 0, 0},
    {"adts.aac", 2007, 306, 1, 44100, 2, 16, 12259 * 8, 0, 0},
    {"adif.aac", 2007, 306, 2, 44100, 1, 16, 96000, 0, 0},
    {"nb.amr", 2008, 309, 0, 8000, 1, 16, 1601 * 8, 0, 0},
    {"pcm16.wav", 2006, 300, 0, 22050, 2, 16, 88200 * 8, 0, 0},
    {"extensible.wav", 2006, 0, 0, 8000, 6, 16, 96000 * 8, 0, 0},
};

std::vector<uint8_t> fixture(const char *name) {
  return read_fixture(std::string("audio/") + name);
}

// A 32x32 RGB565 target: 2 bytes a pixel give a pitch of 64 and 2048 bytes in all. plane[0] points
// into this object's own vector, so a copy would still point at the original's pixels.
struct image {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(32 * 32 * 2);
  sthmbc_dbuf dst{};
  image() {
    dst.width[0] = dst.height[0] = dst.rows[0] = 32;
    dst.pitch[0] = 64;
    dst.plane[0] = pixels.data();
    dst.format = SIMGP_CS_RGB565;
  }
};

TEST(AudioGlue, DetailsOfEachFormat) {
  // The pointers are volatile, so these reads can't be optimised away and the references to the
  // open functions stay.
  for (auto *open : kLinked) ASSERT_NE(open, nullptr);
  for (const want &w : kFiles) {
    std::vector<uint8_t> bytes = fixture(w.file);
    ASSERT_FALSE(bytes.empty()) << w.file;
    // src only points into bytes, which therefore has to outlive the context; here it lives until
    // after sthmb_close.
    bitb src{bytes.data(), static_cast<int64_t>(bytes.size()), 0, {}};
    sthmb_details d;
    int err = 1;
    sthmb_ctx *ctx = sthmb_open_bitb(&src, &d, &err);
    ASSERT_NE(ctx, nullptr) << w.file << " " << err;
    EXPECT_EQ(d.file_type, w.file_type) << w.file;
    EXPECT_EQ(d.audio_count, 1);
    EXPECT_EQ(d.video_count, 0);
    if (w.detail != 2) {
      EXPECT_GT(d.duration, 0) << w.file;  // ADIF has none
    }
    const sthmb_astream &a = d.audio[0];
    EXPECT_EQ(a.codec, w.codec) << w.file;
    EXPECT_EQ(a.detail, w.detail) << w.file;
    EXPECT_EQ(a.sample_rate, w.rate) << w.file;
    EXPECT_EQ(a.channels, w.channels) << w.file;
    EXPECT_EQ(a.bits, w.bits) << w.file;
    EXPECT_EQ(a.bit_rate, w.bit_rate) << w.file;
    EXPECT_EQ(d.picture_count, w.pictures) << w.file;
    // The table holds the type of the first cover only; later ones are checked below against what
    // extract hands out.
    if (w.pictures > 0) {
      EXPECT_EQ(d.picture[0].type, w.picture_type) << w.file;
    }
    // Covers are lent from the reader's tags, as they are.
    sthmb_req req{0, 0, 0};
    // Calls the context's own extract, which yields the undecoded unit, where sthmb_extract would
    // want a picture target. Comparing the data pointers, not the contents, proves that nothing
    // was copied. Each unit is released before the next is asked for.
    for (int i = 0; i < w.pictures; ++i) {
      req.index = i;
      bitb au{};
      ASSERT_EQ(ctx->extract(ctx, &req, &au, nullptr), 0) << w.file << " cover " << i;
      EXPECT_EQ(au.data, d.tags->pictures[i].data);
      EXPECT_EQ(au.length, d.tags->pictures[i].length);
      EXPECT_EQ(au.type, d.picture[i].type);
      ctx->release(ctx, &au);
    }
    image img;
    // One past the last cover: index 2 for a file with two, index 0 for a file with none. WAV
    // answers with a different error from the other formats.
    req.index = w.pictures;
    int past = sthmb_extract(ctx, &req, &img.dst, nullptr);
    EXPECT_EQ(past, w.file_type == 2006 ? STHMB_ERR_NOTHING : STHMB_ERR_ARG) << w.file;
    sthmb_close(ctx);
  }
}

TEST(AudioGlue, CoversAreTheEmbeddedBytes) {
  std::vector<uint8_t> bytes = fixture("id3v24_cover.mp3");
  std::vector<uint8_t> cover = fixture("id3v24_cover.mp3.pic0.jpg");
  bitb src{bytes.data(), static_cast<int64_t>(bytes.size()), 0, {}};
  sthmb_details d;
  sthmb_ctx *ctx = sthmb_open_bitb(&src, &d, nullptr);
  ASSERT_NE(ctx, nullptr);
  ASSERT_NE(d.tags, nullptr);
  ASSERT_EQ(d.tags->picture_count, 1);
  EXPECT_EQ(d.tags->pictures[0].length, static_cast<int64_t>(cover.size()));
  EXPECT_EQ(memcmp(d.tags->pictures[0].data, cover.data(), cover.size()), 0);
  // The cover's size is already in the details after open, before any extract.
  EXPECT_EQ(d.picture[0].width, 64);
  EXPECT_EQ(d.picture[0].height, 48);
  sthmb_close(ctx);
}

// Both frame lengths follow from 144 * bit rate / sample rate, rounded down: 144 * 192000 / 44100
// = 626 for layer II and 144 * 128000 / 44100 = 417 for layer III. Detection has to say 305 and
// open 304 for the same bytes, which shows that open replaces the detected type.
TEST(AudioGlue, LayerComesFromTheFramesNotFromDetection) {
  // A layer II frame the reader takes (an "APE" marker follows it) ahead of
  // layer III frame pairs, which detection goes by.
  bytes file =
      cat({mp3_frame(0xFFFDA040, 626), bytes{'A', 'P', 'E', 'T'}, mp3_frames(kMp3Hdr128, 417, 6)});
  mem_source src(file);
  void *h = src.ops.open(&src.ops, 0);
  int type = 0;
  ASSERT_EQ(sthmb_get_file_type(&src.ops, h, &type), 0);
  src.ops.close(h);
  EXPECT_EQ(type, 305);
  sthmb_details d;
  sthmb_ctx *ctx = sthmb_open_mfal(&src.ops, &d, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(d.file_type, 304);
  EXPECT_EQ(d.audio[0].codec, 304);
  EXPECT_EQ(d.audio[0].bit_rate, 192000);
  sthmb_close(ctx);
}

TEST(AudioGlue, WideBandAmrIsRefusedAtDetection) {
  std::vector<uint8_t> bytes = fixture("wb.amr");
  bitb src{bytes.data(), static_cast<int64_t>(bytes.size()), 0, {}};
  sthmb_details d;
  // Starts at 0, so the check below proves that the refused open stored an error.
  int err = 0;
  EXPECT_EQ(sthmb_open_bitb(&src, &d, &err), nullptr);
  EXPECT_NE(err, 0);
}

// Every allocation, then every slot call, failing in turn: open fails
// cleanly or succeeds, and nothing stays allocated or open.
TEST(AudioGlue, EveryAllocationAndSlotCallFailingInTurn) {
  for (const char *name : {"mutagen_tags.mp3", "seektable_pics.flac", "adts_tags.aac", "nb.amr",
                           "pcm8.wav", "adif.aac"}) {
    std::vector<uint8_t> bytes = fixture(name);
    // Takes the source by reference, so the caller can arm a failure before the run and read its
    // counters afterwards.
    auto run = [&](mem_source &src) {
      sthmb_details d;
      int err = 0;
      sthmb_ctx *ctx = sthmb_open_mfal(&src.ops, &d, &err);
      if (ctx == nullptr) {
        EXPECT_NE(err, 0);
        return;
      }
      image img;
      sthmb_req req{0, 0, 0};
      // The result is ignored, since an injected failure or a file without covers may rightly make
      // this fail; what counts is that the context can still be closed.
      sthmb_extract(ctx, &req, &img.dst, nullptr);
      sthmb_close(ctx);
    };
    mem_source probe(bytes);
    // Starts a fresh count with no failure armed; the same call after the run returns how many
    // allocations it made.
    sthmb_mem_fail_at(0);
    run(probe);
    int allocations = sthmb_mem_fail_at(0);
    // With a count of 0 the loop below would pass without testing anything.
    ASSERT_GE(allocations, 2) << name;
    for (int at = 1; at <= allocations; ++at) {
      // A new source each round, so open_handles reflects this run alone.
      mem_source src(bytes);
      sthmb_mem_fail_at(at);
      run(src);
      // Disarms the failure before the next round sets up its source.
      sthmb_mem_fail_at(0);
      EXPECT_EQ(src.open_handles, 0) << name << " allocation " << at;
    }
    // The clean run's call count bounds the loop: with 5 calls, rounds 1 to 5 each fail a
    // different one.
    int calls = probe.calls;
    for (int at = 1; at <= calls; ++at) {
      mem_source src(bytes);
      src.fail_at = at;
      run(src);
      EXPECT_EQ(src.open_handles, 0) << name << " slot call " << at;
    }
  }
}
}  // namespace
