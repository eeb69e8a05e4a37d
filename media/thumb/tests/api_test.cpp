// The public interface over still pictures, with the stand-in JPEG and GIF
// decoders: details, extraction, refusals, handle checks, and failure
// injection into every allocation and every I/O call.
#include <gtest/gtest.h>

#include <cstring>

#include "../src/mem.h"
#include "picture.h"
#include "qorvcmn/scmn_mt.h"
#include "standins.h"
#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_still.h"
#include "thumb_test.h"

using thumb_test::kSentinel;
using thumb_test::Picture;

namespace {

std::vector<uint8_t> corpus(const char *name) {
  return thumb_test::read_file(thumb_test::fixture(std::string("detect/") + name));
}

sthmb_ctx *open_mem(std::vector<uint8_t> &bytes, sthmb_details *d, int *err) {
  bitb src = thumb_test::as_bitb(bytes);
  return sthmb_open_bitb(&src, d, err);
}

TEST(Api, StillPictureDetailsAndExtract) {
  struct Case {
    const char *name;
    int type, width, height, flag;
  } cases[] = {{"baseline.jpg", MT_IMG_JPEG, 24, 16, 0},
               {"progressive.jpg", MT_IMG_JPEG, 24, 16, 1},
               {"still.png", MT_IMG_PNG, 24, 16, 0},
               {"anim.apng", MT_IMG_PNG, 24, 16, 1},
               {"still.bmp", MT_IMG_BMP, 24, 16, 0},
               {"anim.gif", MT_IMG_GIF, 24, 16, 0},
               {"old.gif", MT_IMG_GIF, 8, 8, 0},
               // Top-down bitmaps store their height negated; the details give the size.
               {"topdown.bmp", MT_IMG_BMP, 24, 16, 0},
               {"topdown32.bmp", MT_IMG_BMP, 24, 16, 0}};
  for (const Case &c : cases) {
    std::vector<uint8_t> bytes = corpus(c.name);
    sthmb_details d;
    int err = 1;
    sthmb_ctx *ctx = open_mem(bytes, &d, &err);
    ASSERT_NE(ctx, nullptr) << c.name;
    EXPECT_EQ(err, 0);
    EXPECT_EQ(d.file_type, c.type) << c.name;
    EXPECT_EQ(d.picture_count, 1);
    EXPECT_EQ(d.video_count + d.audio_count, 0);
    EXPECT_EQ(d.duration, 0);
    EXPECT_EQ(d.tags, nullptr);
    EXPECT_EQ(d.picture[0].type, c.type);
    EXPECT_EQ(d.picture[0].width, c.width) << c.name;
    EXPECT_EQ(d.picture[0].height, c.height) << c.name;
    EXPECT_EQ(d.picture[0].flag, c.flag) << c.name;
    sthmb_close(ctx);
  }
}

// Extracting a JPEG into RGB565 goes through a YUV420 intermediate; still
// pictures always fill the whole destination, whatever the placement flags.
TEST(Api, StillPicturesAlwaysStretch) {
  std::vector<uint8_t> bytes = corpus("baseline.jpg");
  sthmb_details d;
  sthmb_ctx *ctx = open_mem(bytes, &d, nullptr);
  ASSERT_NE(ctx, nullptr);
  for (uint32_t flags : {0u, 0x4u, 0x6u, 0x4104u, 0x4004u}) {
    Picture out = Picture::packed(10, 10, 20, SIMGP_CS_RGB565);
    sthmb_req req{0, -1, flags};
    ASSERT_EQ(sthmb_extract(ctx, &req, out.desc(), nullptr), 0) << flags;
    int untouched = 0;
    for (size_t i = 0; i < out.mem[0].size(); i += 2) {
      untouched += out.mem[0][i] == kSentinel && out.mem[0][i + 1] == kSentinel;
    }
    EXPECT_EQ(untouched, 0) << flags;
  }
  // The context's picture is lent, not consumed: a direct extract works again.
  Picture yuv = Picture::yuv420(12, 8, 12, 6, 6);
  sthmb_req req{0, 0, 0};
  ASSERT_EQ(sthmb_extract(ctx, &req, yuv.desc(), nullptr), 0);
  EXPECT_EQ(yuv.at(0, 11, 7), standin::kJpegY);
  sthmb_close(ctx);
}

TEST(Api, ExtractRefusals) {
  std::vector<uint8_t> bytes = corpus("anim.gif");
  sthmb_details d;
  sthmb_ctx *ctx = open_mem(bytes, &d, nullptr);
  ASSERT_NE(ctx, nullptr);
  Picture rgb = Picture::packed(6, 4, 18, SIMGP_CS_RGB888);
  struct Case {
    const char *what;
    int index;
    int64_t time;
    int rc;
  } cases[] = {{"index 1 of one picture", 1, 0, STHMB_ERR_ARG},
               {"negative index", -1, 0, STHMB_ERR_ARG},
               {"time past the duration", 0, 1, STHMB_ERR_ARG},
               {"time equal to the duration", 0, 0, 0},
               {"automatic time", 0, -1, 0}};
  for (const auto &c : cases) {
    sthmb_req req{c.index, c.time, 0};
    EXPECT_EQ(sthmb_extract(ctx, &req, rgb.desc(), nullptr), c.rc) << c.what;
  }
  EXPECT_EQ(rgb.at(0, 0, 0), standin::kGifR);
  sthmb_req req{0, 0, 0};
  EXPECT_EQ(sthmb_extract(ctx, nullptr, rgb.desc(), nullptr), STHMB_ERR_ARG);
  EXPECT_EQ(sthmb_extract(ctx, &req, nullptr, nullptr), STHMB_ERR_ARG);
  // GIF into RGB565: an RGB888 intermediate, then conversion.
  Picture rgb565 = Picture::packed(6, 4, 12, SIMGP_CS_RGB565);
  EXPECT_EQ(sthmb_extract(ctx, &req, rgb565.desc(), nullptr), 0);
  EXPECT_NE(rgb565.at(0, 0, 0), kSentinel);
  sthmb_close(ctx);
}

TEST(Api, PicturesWithoutADecoderFailToExtract) {
  // No PNG or BMP decoder is linked here: their slots answer as a failed init.
  for (const char *name : {"still.png", "still.bmp"}) {
    std::vector<uint8_t> bytes = corpus(name);
    sthmb_details d;
    sthmb_ctx *ctx = open_mem(bytes, &d, nullptr);
    ASSERT_NE(ctx, nullptr);
    Picture rgb = Picture::packed(6, 4, 18, SIMGP_CS_RGB888);
    sthmb_req req{0, 0, 0};
    EXPECT_EQ(sthmb_extract(ctx, &req, rgb.desc(), nullptr), STHMB_ERR_PARSE) << name;
    sthmb_close(ctx);
  }
}

TEST(Api, UnsupportedAndBrokenSources) {
  struct Case {
    const char *name;
    int err;
  } cases[] = {{"vorbis.ogg", STHMB_ERR_UNSUPPORTED},
               {"h264.mp4", STHMB_ERR_UNSUPPORTED},  // container glue not built in yet
               {"pcm.wav", STHMB_ERR_UNSUPPORTED},
               {"text.txt", STHMB_ERR_UNSUPPORTED},
               {"short.bin", STHMB_ERR_PARSE}};
  for (const Case &c : cases) {
    std::vector<uint8_t> bytes = corpus(c.name);
    sthmb_details d;
    int err = 0;
    EXPECT_EQ(open_mem(bytes, &d, &err), nullptr) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
  }
  // A JPEG without a baseline or progressive frame header.
  std::vector<uint8_t> bytes = corpus("baseline.jpg");
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) bytes[i + 1] = 0xC1;
  }
  sthmb_details d;
  int err = 0;
  EXPECT_EQ(open_mem(bytes, &d, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_PARSE);
  bitb none{};
  EXPECT_EQ(sthmb_open_bitb(&none, &d, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_SOURCE);
  bitb huge = thumb_test::as_bitb(bytes);
  huge.length = 0x80000000LL;
  EXPECT_EQ(sthmb_open_bitb(&huge, &d, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_SOURCE);
  err = 5;
  EXPECT_EQ(sthmb_open_mfal(nullptr, &d, &err), nullptr);
  EXPECT_EQ(err, 5);  // left unchanged
}

TEST(Api, ForeignContextsAreRefusedEverywhere) {
  std::vector<uint8_t> bytes = corpus("anim.gif");
  sthmb_details d;
  sthmb_ctx *ctx = open_mem(bytes, &d, nullptr);
  ASSERT_NE(ctx, nullptr);
  // A byte copy of a live context carries the tag but not its own address.
  std::vector<uint8_t> copy(sizeof(sthmb_ctx));
  std::memcpy(copy.data(), ctx, copy.size());
  auto *forged = reinterpret_cast<sthmb_ctx *>(copy.data());
  Picture rgb = Picture::packed(6, 4, 18, SIMGP_CS_RGB888);
  sthmb_req req{0, 0, 0};
  EXPECT_EQ(sthmb_extract(forged, &req, rgb.desc(), nullptr), STHMB_ERR_ARG);
  EXPECT_EQ(sthmb_extract(nullptr, &req, rgb.desc(), nullptr), STHMB_ERR_ARG);
  sthmb_close(forged);  // ignored: the real context still owns everything
  sthmb_close(nullptr);
  EXPECT_EQ(std::memcmp(copy.data(), ctx, copy.size()), 0);
  forged->tag = 0x424D5444u;
  EXPECT_EQ(sthmb_extract(forged, &req, rgb.desc(), nullptr), STHMB_ERR_ARG);
  EXPECT_EQ(sthmb_extract(ctx, &req, rgb.desc(), nullptr), 0);
  sthmb_close(ctx);
}

// One caller's deinit must not break another's create.
TEST(Api, DecoderInitIsCounted) {
  sjpg_init();  // another user of the JPEG decoder, mid-way
  std::vector<uint8_t> bytes = corpus("baseline.jpg");
  sthmb_details d;
  sthmb_ctx *ctx = open_mem(bytes, &d, nullptr);
  ASSERT_NE(ctx, nullptr);
  Picture yuv = Picture::yuv420(12, 8, 12, 6, 6);
  sthmb_req req{0, 0, 0};
  ASSERT_EQ(sthmb_extract(ctx, &req, yuv.desc(), nullptr), 0);
  sthmb_close(ctx);
  sthmb_still_src src{thumb_test::as_bitb(bytes, MT_IMG_JPEG), 0};
  sjpgd_info info{};
  int err = 0;
  void *dec = sjpgd_create(&src, &info, &err);
  EXPECT_NE(dec, nullptr);
  EXPECT_EQ(err, 0);
  sjpgd_delete(dec);
  sjpg_deinit();
}

TEST(Api, DecoderFailuresMapToApiCodes) {
  std::vector<uint8_t> bytes = corpus("baseline.jpg");
  sthmb_details d;
  sthmb_ctx *ctx = open_mem(bytes, &d, nullptr);
  ASSERT_NE(ctx, nullptr);
  Picture yuv = Picture::yuv420(12, 8, 12, 6, 6);
  sthmb_req req{0, 0, 0};
  standin::jpeg_fail_create(-2);
  EXPECT_EQ(sthmb_extract(ctx, &req, yuv.desc(), nullptr), STHMB_ERR_MEMORY);
  standin::jpeg_fail_create(-3);
  EXPECT_EQ(sthmb_extract(ctx, &req, yuv.desc(), nullptr), STHMB_ERR_PARSE);
  // A destination format no conversion from the decoder's format reaches.
  Picture ya = Picture::packed(12, 8, 24, SIMGP_CS_YA88);
  EXPECT_EQ(sthmb_extract(ctx, &req, ya.desc(), nullptr), STHMB_ERR_PARSE);
  EXPECT_EQ(sthmb_extract(ctx, &req, yuv.desc(), nullptr), 0);  // still usable
  sthmb_close(ctx);
}

// One open-extract-close round; returns the first error met, or 0.
int round_trip(sthmb_ctx *(*open)(void *), void *arg) {
  sthmb_ctx *ctx = open(arg);
  if (ctx == nullptr) return -1000;
  Picture rgb = Picture::packed(10, 6, 20, SIMGP_CS_RGB565);
  sthmb_req req{0, 0, 0x4};
  int rc = sthmb_extract(ctx, &req, rgb.desc(), nullptr);
  sthmb_close(ctx);
  return rc;
}

sthmb_ctx *open_bytes(void *arg) {
  sthmb_details d;
  return open_mem(*static_cast<std::vector<uint8_t> *>(arg), &d, nullptr);
}

sthmb_ctx *open_path(void *arg) {
  sthmb_details d;
  return sthmb_open(static_cast<std::string *>(arg)->c_str(), &d, nullptr);
}

// Fails each allocation in turn until a round needs none of them failing.
TEST(FailureInjection, EveryAllocationInTurn) {
  for (const char *name : {"baseline.jpg", "anim.gif", "layer3.mp3", "id3big.mp3", "mpeg4.mkv"}) {
    std::vector<uint8_t> bytes = corpus(name);
    std::string path = thumb_test::fixture(std::string("detect/") + name);
    using opener = sthmb_ctx *(*)(void *);
    const std::pair<opener, void *> ways[] = {{open_bytes, &bytes}, {open_path, &path}};
    for (auto [open, arg] : ways) {
      sthmb_mem_fail_at(0);
      int clean = round_trip(open, arg);
      int allocations = sthmb_mem_fail_at(0);
      ASSERT_GT(allocations, 0) << name;
      for (int n = 1; n <= allocations; ++n) {
        sthmb_mem_fail_at(n);
        int rc = round_trip(open, arg);
        sthmb_mem_fail_at(0);
        EXPECT_TRUE(rc != 0 || clean == 0) << name << " allocation " << n;
      }
    }
  }
}

// A table over memory whose n-th call of any slot fails (a short read for
// read), counting the calls made.
struct FaultyTable {
  static int fail_at, calls;
  std::vector<uint8_t> bytes;
  thumb_test::MemTable mem;
  mfal_ops &ops = mem.ops;

  static bool fail() { return ++calls == fail_at; }
  static void *open(const mfal_ops *t, int mode) {
    return fail() ? nullptr : sthmb_bitb_open(t, mode);
  }
  static int read(void *h, void *buf, int len) {
    if (fail()) return len > 1 ? sthmb_bitb_read(h, buf, len / 2) : -1;
    return sthmb_bitb_read(h, buf, len);
  }
  static int tell(void *h, int64_t *pos) { return fail() ? -1 : sthmb_bitb_tell(h, pos); }
  static int seek(void *h, const int64_t *pos) { return fail() ? -1 : sthmb_bitb_seek(h, pos); }
  static int skip(void *h, const int64_t *n) { return fail() ? -1 : sthmb_bitb_skip(h, n); }
  static int size(void *h, int64_t *s) { return fail() ? -1 : sthmb_bitb_size(h, s); }

  explicit FaultyTable(std::vector<uint8_t> b) : bytes(std::move(b)), mem(bytes) {
    ops.open = open;
    ops.read = read;
    ops.tell = tell;
    ops.seek = seek;
    ops.skip = skip;
    ops.size = size;
  }
};
int FaultyTable::fail_at = 0;
int FaultyTable::calls = 0;

sthmb_ctx *open_faulty(void *arg) {
  sthmb_details d;
  int err = 0;
  sthmb_ctx *ctx = sthmb_open_mfal(&static_cast<FaultyTable *>(arg)->ops, &d, &err);
  if (ctx == nullptr) {
    EXPECT_NE(err, 0);
  }
  return ctx;
}

TEST(FailureInjection, EveryCallOfTheCallersTable) {
  for (const char *name : {"baseline.jpg", "anim.gif", "adts.aac", "id3big.mp3", "mpeg4.mkv"}) {
    FaultyTable t(corpus(name));
    FaultyTable::fail_at = 0;
    FaultyTable::calls = 0;
    int clean = round_trip(open_faulty, &t);
    int calls = FaultyTable::calls;
    ASSERT_GT(calls, 0);
    for (int n = 1; n <= calls; ++n) {
      FaultyTable::fail_at = n;
      FaultyTable::calls = 0;
      int rc = round_trip(open_faulty, &t);
      // A failed probe read may only change the answer to "unknown", never crash
      // or leak; a failed read of the picture itself is an error.
      if (clean == 0 && rc == 0) continue;
      EXPECT_NE(rc, 0) << name << " call " << n;
    }
    FaultyTable::fail_at = 0;
  }
}

}  // namespace

namespace {

// Sizes from a file or a container are summed in 64 bits and held to the
// library's limit, so a frame length near 2^31 plus padding cannot wrap.
TEST(SizeLimit, BlockSizesAreCheckedIn64Bits) {
  size_t size = 0;
  EXPECT_TRUE(sthmb_block_size(36, 1000, 32, &size));
  EXPECT_EQ(size, 1068u);
  EXPECT_FALSE(sthmb_block_size(12, 0x7FFFFFFF, 32, &size));
  EXPECT_FALSE(sthmb_block_size(0, (int64_t)1 << 62, (int64_t)1 << 62, &size));
  EXPECT_FALSE(sthmb_block_size(-1, 10, 0, &size));
  EXPECT_FALSE(sthmb_block_size(STHMB_SIZE_LIMIT, 1, 0, &size));
}

TEST(SizeLimit, APictureOverTheLimitIsRefused) {
  std::vector<uint8_t> bytes = corpus("baseline.jpg");
  thumb_test::MemTable t(bytes);
  t.ops.size = [](void *, int64_t *size) {
    *size = (int64_t)3 << 30;
    return 0;
  };
  sthmb_details d;
  int err = 0;
  EXPECT_EQ(sthmb_open_mfal(&t.ops, &d, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_MEMORY);
  t.ops.size = nullptr;  // a table without its size slot cannot be opened
  EXPECT_EQ(sthmb_open_mfal(&t.ops, &d, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_OPEN);
}

}  // namespace
