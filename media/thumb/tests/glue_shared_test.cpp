// The container glue every format shares, over a scripted stream: the
// positioning of a request with its first-frame fallback, and the shapes of
// the access unit (configuration, frame alone, size headers, VC-1).
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "../src/glue_container.h"
#include "../src/glue_hdr.h"
#include "sthmb/sthmb_ctx.h"

namespace {
// A stream of frames with a scripted result for each seek mode.
struct script {
  std::vector<std::vector<uint8_t>> frames;
  // Index of the frame the next read returns; seeks move it.
  size_t next = 0;
  std::vector<uint8_t> config;
  int next_rc = 0;  // result of mode 1
  // Every seek is logged here, so a test can check which modes were tried and in what order.
  std::vector<int> modes;
  bool short_read = false;
};

// A failing mode 1 returns before it touches the position or the output. When it succeeds it moves
// to frame 1 and reports 5, a mark the tests can tell from a rewind. The other modes go to frame 0
// and echo the time asked for.
int seek(void *p, const int64_t *in, int64_t *out, int mode) {
  auto *s = static_cast<script *>(p);
  s->modes.push_back(mode);
  if (mode == SREADER_SEEK_NEXT) {
    if (s->next_rc != 0) return s->next_rc;
    s->next = 1;
    *out = 5;
    return 0;
  }
  s->next = 0;
  *out = *in;
  return 0;
}

// A null buffer asks for the size and leaves the frame in place; a call with a buffer consumes it.
// The result is 1 once the frames have run out.
int get_frm(void *p, void *buf, int n, int *size, int64_t *, int64_t *) {
  auto *s = static_cast<script *>(p);
  if (s->next >= s->frames.size()) return 1;
  const std::vector<uint8_t> &f = s->frames[s->next];
  *size = static_cast<int>(f.size());
  if (buf == nullptr) return 0;
  // Advances before the size check, so a frame refused with -8 is consumed as well.
  ++s->next;
  if (n < static_cast<int>(f.size())) return -8;
  if (!f.empty()) memcpy(buf, f.data(), f.size());
  // The bytes are already copied, but the result is the one used for the end of the stream, as for
  // a frame cut off by the end of the file.
  if (s->short_read) return 1;
  return 0;
}

// Asked with a null buffer it gives the length alone. It does not look at the incoming length, so
// the buffer must hold the whole configuration.
int get_format(void *p, void *buf, int *len) {
  auto *s = static_cast<script *>(p);
  if (buf != nullptr) memcpy(buf, s->config.data(), s->config.size());
  *len = static_cast<int>(s->config.size());
  return 0;
}

// The stream keeps a pointer to the script, which has to outlive it.
sthmb_glue_stream stream_of(script &s) {
  return sthmb_glue_stream{&s, seek, get_frm, get_format};
}

TEST(GlueShared, AutomaticRequestFallsBackToTheFirstFrame) {
  // Whatever makes mode 1 fail, the automatic request rewinds instead.
  struct {
    int next_rc;
    std::vector<int> modes;
    int64_t reached;
  } cases[] = {
      {0, {SREADER_SEEK_NEXT}, 5},
      {1, {SREADER_SEEK_NEXT, SREADER_SEEK_TIME}, 0},   // no key frame after the current
      {-3, {SREADER_SEEK_NEXT, SREADER_SEEK_TIME}, 0},  // no key-frame walk
      {-2, {SREADER_SEEK_NEXT, SREADER_SEEK_TIME}, 0},  // index walked to its end
  };
  for (auto &c : cases) {
    script s;
    s.next_rc = c.next_rc;
    sthmb_glue_stream g = stream_of(s);
    sthmb_ctx ctx{};
    // A non-zero value stands for an indexed file here; the zeroed context further down is the
    // case without an index.
    ctx.seek = 3;
    int64_t at = -7;
    // -1 is the automatic request. The scripted rewind echoes its input, so reaching 0 proves that
    // the glue asked for time 0 and did not pass -1 on.
    EXPECT_EQ(sthmb_glue_position(&ctx, &g, -1, &at), 0) << c.next_rc;
    EXPECT_EQ(s.modes, c.modes) << c.next_rc;
    EXPECT_EQ(at, c.reached);
  }
  // Without an index: nothing for the automatic request, a rewind otherwise.
  script s;
  sthmb_glue_stream g = stream_of(s);
  sthmb_ctx ctx{};
  // No seek may be issued here, as the empty log confirms, and the output pointer may be null.
  EXPECT_EQ(sthmb_glue_position(&ctx, &g, -1, nullptr), STHMB_ERR_NOTHING);
  EXPECT_TRUE(s.modes.empty());
  int64_t at = -7;
  // The script would echo 30000000, so the 0 read back shows that the requested time was replaced
  // by the start.
  EXPECT_EQ(sthmb_glue_position(&ctx, &g, 30000000, &at), 0);
  EXPECT_EQ(at, 0);
}

TEST(GlueShared, AccessUnitShapes) {
  const std::vector<uint8_t> frame = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  const std::vector<uint8_t> fmt = {0x4E, 0x29, 0x1A, 0x01, 0x77};
  // `head` is what must precede the five frame bytes. The size header holds 320 and 240 as
  // big-endian 16-bit values (0x0140, 0x00F0) and then the frame length in 32 bits; the WMV8 form
  // puts the four format bytes between them. VC-1 has a 36-byte little-endian header, then the
  // length 5 and four zero bytes. The fifth format byte, 0x77, appears in none of them.
  struct {
    int kind;
    std::vector<uint8_t> head;
  } cases[] = {
      {STHMB_AU_CONFIG, {0, 0, 1, 0xB0, 0x08}},
      {STHMB_AU_FRAME, {}},
      {STHMB_AU_SZHDR, {0x01, 0x40, 0x00, 0xF0, 0, 0, 0, 5}},
      {STHMB_AU_SZHDR_WMV8, {0x01, 0x40, 0x00, 0xF0, 0x4E, 0x29, 0x1A, 0x01, 0, 0, 0, 5}},
      {STHMB_AU_VC1, {0xFF, 0xFF, 0xFF, 0xC5, 4, 0,  0, 0, 0x4E, 0x29, 0x1A, 0x01, 240, 0, 0,
                      0,    0x40, 1,    0,    0, 12, 0, 0, 0,    0,    0,    0,    0,   0, 0,
                      0,    0,    0,    0,    0, 0,  5, 0, 0,    0,    0,    0,    0,   0}},
  };
  for (auto &c : cases) {
    script s;
    s.frames = {frame};
    s.config = {0, 0, 1, 0xB0, 0x08};
    sthmb_glue_stream g = stream_of(s);
    // The WMV8 shape takes a format of exactly four bytes, so that row passes 4. The 40 is the
    // padding wanted behind the data.
    sthmb_glue_shape shape{c.kind, 320, 240, fmt.data(), c.kind == STHMB_AU_SZHDR_WMV8 ? 4 : 5,
                           40,     0};
    bitb au{};
    ASSERT_EQ(sthmb_glue_read_shaped(&g, 110, &shape, &au), 0) << c.kind;
    std::vector<uint8_t> want = c.head;
    want.insert(want.end(), frame.begin(), frame.end());
    ASSERT_EQ(au.length, static_cast<int64_t>(want.size())) << c.kind;
    EXPECT_EQ(std::vector<uint8_t>(au.data, au.data + au.length), want) << c.kind;
    EXPECT_EQ(au.type, 110);
    // The zero padding lies behind the data and is not counted in the length, so the buffer is
    // longer than au.length says.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(au.data[au.length + i], 0) << c.kind;
    sthmb_glue_release(&au);
  }
}

TEST(GlueShared, AccessUnitFailures) {
  const uint8_t fmt[4] = {1, 2, 3, 4};
  // drop_empty is the most empty frames that may be skipped. With 8, two are passed over and the
  // byte 7 is returned; with 2, the third empty frame ends the read; with 0, the first one does.
  struct {
    const char *what;
    std::vector<std::vector<uint8_t>> frames;
    int kind;
    int format_len;
    int drop_empty;
    bool short_read;
    int rc;
  } cases[] = {
      {"no frame", {}, STHMB_AU_FRAME, 0, 0, false, STHMB_ERR_NOTHING},
      {"empty frame, no drops", {{}, {7}}, STHMB_AU_FRAME, 0, 0, false, STHMB_ERR_NOTHING},
      {"empty frames dropped", {{}, {}, {7}}, STHMB_AU_FRAME, 0, 8, false, 0},
      {"still empty after the drops",
       {{}, {}, {}, {7}},
       STHMB_AU_FRAME,
       0,
       2,
       false,
       STHMB_ERR_NOTHING},
      {"WMV8 format not 4 bytes", {{7}}, STHMB_AU_SZHDR_WMV8, 3, 0, false, STHMB_ERR_PARSE},
      {"VC-1 format under 4 bytes", {{7}}, STHMB_AU_VC1, 3, 0, false, STHMB_ERR_PARSE},
      {"short frame", {{7, 8}}, STHMB_AU_SZHDR, 4, 0, true, STHMB_ERR_SHORT},
  };
  for (auto &c : cases) {
    script s;
    s.frames = c.frames;
    s.short_read = c.short_read;
    sthmb_glue_stream g = stream_of(s);
    sthmb_glue_shape shape{c.kind, 16, 16, fmt, c.format_len, 32, c.drop_empty};
    bitb au{};
    EXPECT_EQ(sthmb_glue_read_shaped(&g, 106, &shape, &au), c.rc) << c.what;
    if (c.rc == 0) {
      EXPECT_EQ(au.length, 1);
      EXPECT_EQ(au.data[0], 7);
      sthmb_glue_release(&au);
    } else {
      // A failed read leaves the caller nothing to release.
      EXPECT_EQ(au.data, nullptr) << c.what;
    }
  }
}

}  // namespace
