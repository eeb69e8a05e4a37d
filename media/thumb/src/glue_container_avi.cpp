// AVI glue: details from the AVI reader (legacy index for seeking only),
// detail flags from each MPEG-4 or H.264 stream's first frame, and access
// units with the VC-1 sequence layer or the DivX 3 size header in front.
#include <string.h>

#include "glue_container.h"
#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/savid.h"
#include "sthmb/sthmb_piece.h"

namespace {
constexpr int kCreateMode = SAVID_MODE_SEEKONLY;
constexpr int kEmptyDrops = 8;

savid *reader(const sthmb_ctx *ctx) {
  return static_cast<savid *>(ctx->reader);
}

// This and the functions like it below give the typed reader calls the void * signatures that the
// shared glue stores as function pointers.
int get_frm(void *s, void *buf, int n, int *size, int64_t *a, int64_t *b) {
  return savids_get_frm(static_cast<savids *>(s), buf, n, size, a, b);
}
int seek(void *s, const int64_t *in, int64_t *out, int mode) {
  return savids_seek(static_cast<savids *>(s), in, out, mode);
}

// Packs the first character into the lowest byte: 'D', 'X', '5', '0' gives 0x30355844. The casts
// through uint8_t keep a negative char from spreading its sign over the upper bytes.
uint32_t fcc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// MPEG-4 variants that bit 31 of the detail flags marks.
bool divx_family(uint32_t code) {
  // The comparison is exact, so just the all-capital and all-small spellings match, not a mixed
  // one such as "Divx".
  static const uint32_t kCodes[] = {fcc('D', 'I', 'V', '4'), fcc('d', 'i', 'v', '4'),
                                    fcc('D', 'X', '5', '0'), fcc('d', 'x', '5', '0'),
                                    fcc('D', 'I', 'V', 'X'), fcc('d', 'i', 'v', 'x')};
  for (uint32_t c : kCodes) {
    if (c == code) return true;
  }
  return false;
}

void *open_stream(void *d, int i, int *err) {
  return savids_open(static_cast<savid *>(d), i, err);
}

// Usable only once ctx->reader is set; it closes the streams already opened for detail flags as
// well as the reader.
int fail(sthmb_ctx *ctx) {
  sthmb_avi_close(ctx);
  return STHMB_ERR_PARSE;
}
}  // namespace

extern "C" {

int sthmb_avi_open(sthmb_ctx *ctx, sthmb_details *details) {
  savid_info info{};
  int mode = kCreateMode;
  savid *d = savid_create(&ctx->io, &mode, &info, nullptr);
  if (d == nullptr) return STHMB_ERR_PARSE;
  // Stored before the loop, because fail reaches the reader through the context.
  ctx->reader = d;
  ctx->seek = info.seek;
  details->duration = info.duration;
  details->tags = nullptr;
  details->picture_count = 0;
  details->video_count = 0;
  details->audio_count = 0;
  // Streams of other kinds, and those beyond the entry limits, are passed over without an error; a
  // stream whose info cannot be read fails the whole open.
  for (int i = 0; i < info.stream_count && i < SAVID_MAX_STREAMS; ++i) {
    if (info.kind[i] == SAVID_KIND_VIDEO && details->video_count < STHMB_MAX_VIDEO) {
      savid_info_vid v;
      if (savid_get_info_vid(d, i, &v) != 0) return fail(ctx);
      // n counts video entries while i is the reader's stream number, so the two drift apart as
      // soon as another kind of stream comes first.
      int n = details->video_count++;
      sthmb_vstream &e = details->video[n];
      e = sthmb_vstream{};
      e.codec = scmn_fcc2mt_vid(v.codec);
      e.width = v.width;
      e.height = v.height;
      e.frame_rate = v.fps;
      e.frame_count = v.frame_count;
      e.bit_rate = sthmb_glue_bits(v.byte_rate);
      // Has to precede the next call, which opens the stream through vmap[n].
      ctx->vmap[n] = i;
      e.detail = sthmb_glue_first_frame_details(ctx, n, e.codec, open_stream, get_frm);
      // Tests the original code, since e.codec no longer tells the variants apart after the
      // mapping. The bit is added to the flags from the first frame, so it must follow that
      // assignment.
      if (e.codec == MT_VID_MPEG4 && divx_family(v.codec)) e.detail |= 0x80000000u;
    } else if (info.kind[i] == SAVID_KIND_AUDIO && details->audio_count < STHMB_MAX_AUDIO) {
      savid_info_aud a;
      if (savid_get_info_aud(d, i, &a) != 0) return fail(ctx);
      int n = details->audio_count++;
      sthmb_astream &e = details->audio[n];
      e = sthmb_astream{};
      e.codec = scmn_fcc2mt_aud(a.format_tag);
      e.sample_rate = a.sample_rate;
      e.channels = a.channels;
      // A stream that states no sample size is reported as 16 bits.
      e.bits = a.bits == 0 ? 16 : a.bits;
      e.bit_rate = sthmb_glue_bits(a.byte_rate);
      ctx->amap[n] = i;
    }
  }
  // Extract checks the index and picks the header from this copy, so it is taken after the last
  // entry is complete.
  ctx->details = *details;
  return 0;
}

// Does its own work instead of calling sthmb_glue_extract, because VC-1 needs bytes from the
// stream's format and empty frames have to be skipped.
int sthmb_avi_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *actual) {
  if (req->index < 0 || req->index >= ctx->details.video_count) return STHMB_ERR_ARG;
  void *&slot = ctx->streams[req->index];
  // Already filled for streams whose first frame was read at open; others are opened here once and
  // kept until close.
  if (slot == nullptr) {
    slot = savids_open(reader(ctx), ctx->vmap[req->index], nullptr);
    if (slot == nullptr) return STHMB_ERR_PARSE;
  }
  sthmb_glue_stream s{slot, seek, get_frm, nullptr};
  int rc = sthmb_glue_position(ctx, &s, req->time, actual);
  if (rc != 0) return rc;
  const sthmb_vstream &v = ctx->details.video[req->index];
  // Starts as a bare frame with its size filled in; the branches below change the kind only where
  // a header is needed.
  sthmb_glue_shape shape{STHMB_AU_FRAME, v.width, v.height, nullptr, 0, 32, kEmptyDrops};
  // Lives at function level because shape.format points to it until the read at the end has
  // finished.
  uint8_t struct_c[4];
  if (v.codec == MT_VID_VC1) {
    // STRUCT_C: the first four bytes of the codec data behind the format.
    auto *st = static_cast<savids *>(slot);
    int len = 0;
    // Asks for the length alone and refuses fewer than four bytes, which the copy below relies on.
    if (savids_get_format(st, nullptr, &len) != 0 || len < 4) return STHMB_ERR_PARSE;
    size_t block = 0;
    if (!sthmb_block_size(len, 0, 0, &block)) return STHMB_ERR_MEMORY;
    auto *fmt = static_cast<uint8_t *>(sthmb_malloc(block));
    if (fmt == nullptr) return STHMB_ERR_MEMORY;
    rc = savids_get_format(st, fmt, &len);
    memcpy(struct_c, fmt, 4);
    sthmb_free(fmt);
    if (rc != 0) return STHMB_ERR_PARSE;
    shape.kind = STHMB_AU_VC1;
    shape.format = struct_c;
    // Stays 4 however long the codec data is; a block of 20 bytes still contributes its first
    // four.
    shape.format_len = 4;
  } else if (v.codec == MT_VID_DIV3) {
    shape.kind = STHMB_AU_SZHDR;
  }
  return sthmb_glue_read_shaped(&s, v.codec, &shape, au);
}

void sthmb_avi_release(sthmb_ctx *, bitb *au) {
  sthmb_glue_release(au);
}

// Streams go before the reader that they belong to. The open's failure path also comes through
// here, with some slots possibly still null.
void sthmb_avi_close(sthmb_ctx *ctx) {
  for (void *&s : ctx->streams) {
    savids_close(static_cast<savids *>(s));
    s = nullptr;
  }
  savid_delete(reader(ctx));
  ctx->reader = nullptr;
}
}

STHMB_FORMAT_PIECE(avi);
