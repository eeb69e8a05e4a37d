// The VC-1 decoder's entry points: the sequence-layer record, the frame
// record, the per-size allocations and the macroblock loop of one I picture.
#include <stdlib.h>
#include <string.h>

#include "mem.h"
#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_video.h"
#include "svc1t_tables.h"
#include "svc1td_int.h"
#include "svdt/svdt_conv.h"

namespace {

// The record is laid out as 4 bytes kept in head, a length of 4, STRUCT_C, height, width, a length
// of 12 and 12 bytes of STRUCT_B: 6 * 4 + 12 = 36.
constexpr int32_t SEQ_BYTES = 36;
constexpr int32_t FRAME_HEADER = 8;
constexpr int32_t OVERLAP_SLOT = 6 * 64;  // values of one macroblock

uint32_t le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Also runs on a freshly zeroed handle and after a partly failed allocation, so each pointer is
// cleared for the next call.
void free_sized(svc1td *h) {
  svdt_acdc_delete(&h->acdc);
  sthmbc_frmbuf_free(&h->frame);
  sthmb_free(h->mb_flags);
  sthmb_free(h->mb_cbp);
  sthmb_free(h->mb_quant);
  sthmb_free(h->overlap_rows);
  h->mb_flags = nullptr;
  h->mb_cbp = nullptr;
  h->mb_quant = nullptr;
  h->overlap_rows = nullptr;
  h->framep = nullptr;
  h->alloc_cols = h->alloc_rows = 0;
}

// The frame and the stores for cols x rows macroblocks (kept when the size
// is the one they were made for).
int alloc_sized(svc1td *h, int cols, int rows) {
  // framep is set last in this function, so non-null means every store below exists. Kept stores
  // still hold the previous picture's values.
  if (h->framep != nullptr && h->alloc_cols == cols && h->alloc_rows == rows) return SVDT_OK;
  free_sized(h);
  size_t n = static_cast<size_t>(cols) * rows;
  // The chain stops at the first failure. free_sized has just cleared the later pointers, so the
  // cleanup can release whatever was made.
  if (svdt_acdc_create(&h->acdc, cols) != 0 ||
      sthmbc_frmbuf_alloc(&h->frame, cols * 16, rows * 16) != 0 ||
      (h->mb_flags = static_cast<uint32_t *>(sthmb_calloc(n * sizeof(uint32_t)))) == nullptr ||
      (h->mb_cbp = static_cast<uint8_t *>(sthmb_calloc(n))) == nullptr ||
      (h->mb_quant = static_cast<uint8_t(*)[2]>(sthmb_calloc(n * 2))) == nullptr ||
      (h->overlap_rows = static_cast<int16_t *>(sthmb_calloc(
           static_cast<size_t>(cols) * 2 * OVERLAP_SLOT * sizeof(int16_t)))) == nullptr) {
    free_sized(h);
    return SVDT_ERR_MEMORY;
  }
  svdt_frame_clear(&h->frame);
  h->framep = &h->frame;
  h->alloc_cols = cols;
  h->alloc_rows = rows;
  return SVDT_OK;
}

// STRUCT_C, most significant bit of its first byte first.
int parse_struct_c(svc1td *h, const uint8_t *p) {
  uint32_t c = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | p[3];
  int pos = 32;
  // Takes the next n bits from the top of c. A first byte of 0x4B gives profile 4, then 5 for the
  // next three bits, and its last bit starts bitrtq_postproc. The widths below must add up to 32;
  // the calls whose result is dropped keep later fields in place.
  auto take = [&](int n) {
    pos -= n;
    return static_cast<uint8_t>((c >> pos) & ((1u << n) - 1));
  };
  h->profile = take(4);
  h->frmrtq_postproc = take(3);
  h->bitrtq_postproc = take(5);
  h->loopfilter = take(1);
  take(1);
  h->multires = take(1);
  take(1);
  h->fastuvmc = take(1);
  h->extended_mv = take(1);
  h->dquant = take(2);
  h->vstransform = take(1);
  take(1);
  h->overlap = take(1);
  h->syncmarker = take(1);
  h->rangered = take(1);
  h->maxbframes = take(3);
  h->quantizer = take(2);
  h->finterpflag = take(1);
  int last = take(1);
  if (h->profile != 0 && h->profile != 4 && h->profile != 8) return SVDT_ERR_UNSUPPORTED;
  if (last != 1) return SVDT_ERR_UNSUPPORTED;
  return SVDT_OK;
}

// Height comes before width in the record. Both are range-checked while still unsigned, so a huge
// value cannot turn negative in the casts. At the limit of 255 x 255 macroblocks the count is
// 65025, which still fits the 16-bit mb_count.
int parse_sequence(svc1td *h, const uint8_t *d) {
  memcpy(h->head, d, 4);
  if (le32(d + 4) != 4 || le32(d + 20) != 12) return SVDT_ERR_UNSUPPORTED;
  int rc = parse_struct_c(h, d + 8);
  if (rc != SVDT_OK) return rc;
  uint32_t height = le32(d + 12), width = le32(d + 16);
  memcpy(h->struct_b, d + 24, 12);
  if (width == 0 || height == 0) return SVDT_ERR_SYNTAX;
  // Macroblock counts are 8-bit.
  if (width > 255 * 16 || height > 255 * 16) return SVDT_ERR_UNSUPPORTED;
  h->width = static_cast<int32_t>(width);
  h->height = static_cast<int32_t>(height);
  return SVDT_OK;
}

// Without smoothing the default DC is 1024 / step rounded to nearest: a step of 8 gives 1028 / 8 =
// 128. With smoothing it stays 0, because the filter works on signed values and adds 128 itself
// when it writes samples.
void setup_picture(svc1td *h) {
  h->mb_left = h->mb_count;
  h->dc_default = 0;
  int step = svc1t_tbl_dc_step[h->pquant];
  if (!(h->overlap && h->pquant >= 9)) {
    h->dc_default = static_cast<int16_t>((step / 2 + 1024) / step);
  }
  svdt_acdc_flush(&h->acdc, h->dc_default, h->dc_default);
  memset(h->mb_flags, 0, static_cast<size_t>(h->mb_count) * sizeof(uint32_t));
  svc1td_mb *mb = h->mb;
  mb->pquant = h->pquant;
  mb->halfqp = h->halfqp;
  mb->qs = 2 * h->pquant + h->halfqp - 1;
  mb->uniform = h->uniform;
  mb->dc_step = step;
}

int decode_picture(svc1td *h) {
  svc1td_mb *mb = h->mb;
  setup_picture(h);
  bool smooth = h->overlap && h->pquant >= 9;
  int index = 0;
  for (int row = 0; row < h->mb_rows; ++row) {
    for (int col = 0; col < h->mb_cols; ++col, ++index) {
      mb->index = index;
      mb->col = col;
      mb->row = row;
      // In a picture three columns wide, the first macroblock of the second row gets TOP and
      // TOPRIGHT, so 1 + 8 = 9.
      uint8_t av = 0;
      if (row > 0) av |= SVC1_AV_TOP;
      if (col > 0) av |= SVC1_AV_LEFT;
      if (row > 0 && col > 0) av |= SVC1_AV_TOPLEFT;
      if (row > 0 && col + 1 < h->mb_cols) av |= SVC1_AV_TOPRIGHT;
      mb->avail = av;
      // Parsing fills coef, the transform turns it into out, and reconstruction writes the frame.
      // Smoothing comes last because it reads out and overwrites the edge samples just written.
      if (svc1td_vld_mb(h, mb) != 0 || h->br.over) return SVDT_ERR_SYNTAX;
      if (h->hook != nullptr) h->hook(h->hook_ctx, h, mb);
      svc1td_itrans_mb(h, mb);
      svc1td_recon_mb(h, mb);
      if (smooth) svc1td_oltrans_mb(h, mb);
      h->mb_flags[index] |= SVC1_MB_DECODED;
      --h->mb_left;
    }
    svdt_acdc_line(&h->acdc);
    // The row just finished becomes the upper slot that the next row's top edges read. The first
    // row reads no upper slot, so a picture may start on either parity.
    h->parity ^= 1;
  }
  h->parity ^= 1;
  // Deblocking waits for the whole frame, since its edges cross macroblock rows and it must see
  // smoothed samples.
  if (h->loopfilter) svc1td_df(h, mb);
  ++h->pictures;
  return SVDT_OK;
}

}  // namespace

extern "C" {

// A null mb covers failure of either allocation. The zeroed handle has no framep, so the first
// decode allocates the stores.
void *svc1td_create(int mode, int *err) {
  auto *h = static_cast<svc1td *>(sthmb_calloc(sizeof(svc1td)));
  auto *mb = static_cast<svc1td_mb *>(h != nullptr ? sthmb_calloc(sizeof(svc1td_mb)) : nullptr);
  if (mb == nullptr) {
    sthmb_free(h);
    if (err != nullptr) *err = SVDT_ERR_MEMORY;
    return nullptr;
  }
  h->tag = SVC1TD_TAG;
  h->self = h;
  h->mb = mb;
  h->mode = mode;
  if (err != nullptr) *err = SVDT_OK;
  return h;
}

void svc1td_delete(void *handle) {
  auto *h = static_cast<svc1td *>(handle);
  if (h == nullptr || h->tag != SVC1TD_TAG || h->self != h) return;
  free_sized(h);
  sthmb_free(h->mb);
  h->tag = 0;
  h->self = nullptr;
  sthmb_free(h);
}

// Every call carries its own sequence record, so the picture size may change between calls. An
// error returns before anything is delivered, though the handle may already hold the new header
// fields.
int svc1td_decode(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  auto *h = static_cast<svc1td *>(handle);
  if (h == nullptr || h->tag != SVC1TD_TAG || h->self != h) return SVDT_ERR_ARG;
  const uint8_t *data;
  int32_t len;
  int rc = svdt_check_args(au, info, &data, &len);
  if (rc != SVDT_OK) return rc;
  // The record and one frame-record header.
  if (len < SEQ_BYTES + FRAME_HEADER) return SVDT_ERR_SHORT;
  rc = parse_sequence(h, data);
  if (rc != SVDT_OK) return rc;
  // Rounds up to whole macroblocks: a height of 1080 gives 1095 / 16 = 68 rows, or 1088 lines.
  int cols = (h->width + 15) / 16, rows = (h->height + 15) / 16;
  h->mb_cols = static_cast<uint8_t>(cols);
  h->mb_rows = static_cast<uint8_t>(rows);
  h->mb_count = static_cast<uint16_t>(cols * rows);
  h->row_y = cols * 16;
  h->row_c = cols * 8;
  rc = alloc_sized(h, cols, rows);
  if (rc != SVDT_OK) return rc;
  h->pitch_y = h->frame.luma_pitch;
  h->pitch_c = h->frame.chroma_pitch;

  const uint8_t *rec = data + SEQ_BYTES;
  int32_t remain = len - SEQ_BYTES - FRAME_HEADER;
  // The low 24 bits are the picture's byte count; the top byte is ignored. Bytes after the picture
  // are not read.
  int32_t size = static_cast<int32_t>(le32(rec) & 0xFFFFFF);
  if (size > remain) return SVDT_ERR_SHORT;
  svdt_cbits_init(&h->br, rec + FRAME_HEADER, size);
  // Zero makes the first mode-3 escape read its field widths from the stream. Left over from the
  // last picture, they would misread this one.
  h->esc3_level = h->esc3_run = 0;
  if (svc1td_vld_plh(h) != 0) return SVDT_ERR_SYNTAX;
  if (h->ptype != SVC1_I) return SVDT_ERR_SYNTAX;
  // Pictures coded at reduced resolution are not scaled back up.
  if (h->respic != 0) return SVDT_ERR_UNSUPPORTED;
  rc = decode_picture(h);
  if (rc != SVDT_OK) return rc;
  // The view is the macroblock-aligned frame; the result reports the
  // sequence layer's size.
  svdt_deliver_as(&h->frame, h->row_y, rows * 16, h->width, h->height, info, dst, out);
  return SVDT_OK;
}

}  // extern "C"

STHMB_VIDEO_PIECE(svc1td);
