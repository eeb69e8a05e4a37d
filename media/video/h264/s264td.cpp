// The H.264 intra decoder's entry points: handle, access-unit loop over the
// NAL units, slice set-up, the macroblock loop and the hand-off of a
// finished picture.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "qorvcmn/scmn_mem.h"
#include "s264td_int.h"
#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"
#include "svdt/svdt_conv.h"

namespace {

// Decodes intra H.264 pictures, one access unit per call. s264td_decode cuts the data into NAL
// units and nal_unit acts on the type: parameter sets go into lists on the handle, and slices are
// parsed, predicted and rebuilt into the frame macroblock by macroblock. mbs_left ties this
// together: the first slice of a picture sets it to the macroblock count, and once a slice leaves
// it at zero the frame is deblocked and delivered. Parameter sets must arrive before the slices
// that name them, though they may come in an earlier call.
static_assert(offsetof(s264td, self) == offsetof(s264td, tag) + sizeof(void *) ||
                  offsetof(s264td, self) == offsetof(s264td, tag) + sizeof(uint32_t),
              "the self pointer follows the tag");

sthmbc_frmbuf *frame_of(s264td *h) {
  return static_cast<sthmbc_frmbuf *>(h->frame);
}

// Leaves the handle with size 0 x 0, so the next slice sees a size mismatch and allocates afresh.
// The frame record itself survives for reuse; only its planes are released.
void free_arrays(s264td *h) {
  free(h->mbinfo);
  free(h->ipred_modes);
  free(h->nz);
  free(h->sgmap);
  h->mbinfo = nullptr;
  h->ipred_modes = nullptr;
  h->nz = nullptr;
  h->sgmap = nullptr;
  if (h->frame != nullptr) sthmbc_frmbuf_free(frame_of(h));
  h->width_mbs = h->height_mbs = 0;
  h->mb_count = 0;
  h->mbs_left = 0;
  memset(&h->pic, 0, sizeof h->pic);
}

// Sizes every per-picture store for w x hgt macroblocks; the planes start
// cleared.
int alloc_arrays(s264td *h, int w, int hgt) {
  free_arrays(h);
  size_t n = static_cast<size_t>(w) * hgt;
  h->mbinfo = static_cast<s264td_mbinfo *>(calloc(n, sizeof(s264td_mbinfo)));
  h->ipred_modes = static_cast<uint8_t *>(calloc(n, 16));
  h->nz = static_cast<uint8_t *>(calloc(n, 24));
  // The first half is the macroblock map, the second half scratch space for build_map's map units.
  h->sgmap = static_cast<uint16_t *>(calloc(2 * n, sizeof(uint16_t)));
  sthmbc_frmbuf *f = frame_of(h);
  // One failure releases everything, leaving no half-sized set of stores behind.
  if (h->mbinfo == nullptr || h->ipred_modes == nullptr || h->nz == nullptr ||
      h->sgmap == nullptr || sthmbc_frmbuf_alloc(f, 16 * w, 16 * hgt) != 0) {
    free_arrays(h);
    return -1;
  }
  memset(f->y, 0, static_cast<size_t>(f->luma_pitch) * f->luma_height);
  memset(f->u, 0, static_cast<size_t>(f->chroma_pitch) * f->chroma_height);
  memset(f->v, 0, static_cast<size_t>(f->chroma_pitch) * f->chroma_height);
  h->pic.y = f->y;
  h->pic.u = f->u;
  h->pic.v = f->v;
  h->pic.pitch_y = f->luma_pitch;
  h->pic.pitch_c = f->chroma_pitch;
  h->width_mbs = static_cast<uint8_t>(w);
  h->height_mbs = static_cast<uint8_t>(hgt);
  h->mb_count = static_cast<uint16_t>(n);
  return 0;
}

// The slice group of every macroblock; map units of a frame of a stream
// that may hold fields are macroblock pairs.
int build_map(s264td *h, const s264td_sps *sps, const s264td_pps *pps) {
  if (sps->frame_mbs_only_flag || pps->num_slice_groups_minus1 == 0)
    return s264td_fmo_build(pps, h->width_mbs, h->height_mbs, h->slice.slice_group_change_cycle,
                            h->sgmap);
  int w = h->width_mbs, units_h = sps->pic_height_in_map_units_minus1 + 1;
  uint16_t *units = h->sgmap + h->mb_count;
  if (s264td_fmo_build(pps, w, units_h, h->slice.slice_group_change_cycle, units) < 0) return -1;
  // Two macroblock rows share one row of units. With w = 10, macroblocks 25 (row 2) and 35 (row 3)
  // both take unit 15, in row 1.
  for (int i = 0; i < h->mb_count; ++i) h->sgmap[i] = units[(i / (2 * w)) * w + (i % w)];
  return 0;
}

// Limits the decoder to 8-bit 4:2:0 without lossless bypass, the layout the byte planes and 8x8
// chroma blocks here rely on. It is checked before storage is sized.
bool refused(const s264td_sps *sps) {
  return sps->chroma_format_idc != 1 || sps->separate_colour_plane_flag ||
         sps->bit_depth_luma_minus8 != 0 || sps->bit_depth_chroma_minus8 != 0 ||
         sps->qpprime_y_zero_transform_bypass_flag;
}

void put_mbinfo(s264td *h, const s264td_mb *mb) {
  s264td_mbinfo *mi = &h->mbinfo[mb->mb_addr];
  mi->kind = mb->kind;
  // A PCM macroblock counts as QP 0 in deblocking. Only the record gets the 0; mb->qp is left
  // alone.
  mi->qp = mb->kind == S264_IPCM ? 0 : mb->qp;
  // Luma pattern in the low four bits, chroma above: luma 15 with chroma 2 gives 47.
  mi->cbp = static_cast<uint8_t>(mb->cbp_luma | (mb->cbp_chroma << 4));
  mi->dc_coded = mb->dc_coded;
  mi->chroma_pred = mb->kind == S264_IPCM ? 0 : mb->chroma_pred_mode;
  mi->i16_mode = mb->i16_pred_mode;
}

void copy_pcm(s264td *h, const s264td_mb *mb) {
  int py = h->pic.pitch_y, pc = h->pic.pitch_c;
  uint8_t *y = h->pic.y + 16 * mb->mb_y * py + 16 * mb->mb_x;
  for (int r = 0; r < 16; ++r) memcpy(y + r * py, mb->pcm_y + 16 * r, 16);
  for (int p = 0; p < 2; ++p) {
    uint8_t *c = (p ? h->pic.v : h->pic.u) + 8 * mb->mb_y * pc + 8 * mb->mb_x;
    // The parser leaves PCM chroma in the coefficient array, so samples are narrowed one at a time
    // instead of copied as bytes.
    for (int r = 0; r < 8; ++r)
      for (int x = 0; x < 8; ++x) c[r * pc + x] = static_cast<uint8_t>(mb->coef_c[p][8 * r + x]);
  }
}

int macroblocks(s264td *h) {
  s264td_mb *mb = h->mb;
  int more;
  do {
    more = h->parse_mb(h, mb);
    if (more < 0) return -6;
    // The record is stored while mb_addr still names this macroblock; s264td_fmo_next_mb below
    // moves on.
    put_mbinfo(h, mb);
    if (mb->kind == S264_IPCM) {
      copy_pcm(h, mb);
    } else {
      s264td_mb_dqit(h, mb);
      if (s264td_pred_intra(h, mb) < 0) return -6;
    }
    s264td_fmo_next_mb(h, mb);
  } while (mb->mb_addr < h->mb_count && h->mbs_left != 0 && more == 1);
  // CAVLC slices close with trailing bits, checked once the parser reports the end. A CABAC slice
  // signals its end within the arithmetic code, so it is left out.
  if (!h->cur_pps->entropy_coding_mode_flag && more == 0 &&
      s264td_bs_read_rbsp_trailing_bits(&h->bs) < 0)
    return -6;
  return 0;
}

int slice(s264td *h) {
  s264td_bs *bs = &h->bs;
  s264td_slice *sl = &h->slice;
  // The header is read in parts because the fields after the parameter set id can't be parsed
  // until that id has led to the PPS and its SPS.
  if (s264td_vld_head_slice_beg(bs, sl) < 0) return -6;
  const s264td_pps *pps = s264td_pps_get(h->pps_list, sl->pic_parameter_set_id);
  if (pps == nullptr) return -6;
  const s264td_sps *sps = s264td_sps_get(h->sps_list, pps->seq_parameter_set_id);
  if (sps == nullptr || refused(sps)) return -6;
  int w = sps->pic_width_in_mbs_minus1 + 1;
  int hgt = (sps->pic_height_in_map_units_minus1 + 1) * (sps->frame_mbs_only_flag ? 1 : 2);
  // A new size drops any picture in progress, since alloc_arrays resets mbs_left and the next test
  // of it starts a new picture.
  if (w != h->width_mbs || hgt != h->height_mbs) {
    if (alloc_arrays(h, w, hgt) < 0) return -6;
  }
  if (s264td_vld_head_slice_mid(bs, sps, pps, h->nal_unit_type, h->nal_ref_idc, sl) < 0 ||
      s264td_vld_head_slice_end(bs, sps, pps, sl) < 0)
    return -6;
  int qp = 26 + pps->pic_init_qp_minus26 + sl->slice_qp_delta;
  // Wraps QP into 0..51: 56 becomes 4 and -3 becomes 49. Adding 52 is needed because the remainder
  // of a negative number is negative in C++.
  h->qp = static_cast<uint8_t>((qp % 52 + 52) % 52);
  // Scaling tables are costly to derive, so they are kept while both sets stay the same. Comparing
  // pointers is enough because nal_unit clears them when a set arrives.
  if (sps != h->cur_sps || pps != h->cur_pps) {
    s264td_level_scale_init(h, sps, pps);
    h->cur_sps = sps;
    h->cur_pps = pps;
  }
  // Must follow the allocation, which sets mb_count for this stream's size.
  if (sl->first_mb_in_slice >= h->mb_count) return -6;
  s264td_mb *mb = h->mb;
  mb->mb_addr = sl->first_mb_in_slice;
  mb->mb_y = static_cast<uint8_t>(mb->mb_addr / w);
  mb->mb_x = static_cast<uint8_t>(mb->mb_addr % w);
  if (build_map(h, sps, pps) < 0) return -6;
  if (pps->entropy_coding_mode_flag) {
    // Allocated by the first CABAC slice and kept until s264td_delete; the contexts are reset for
    // each such slice.
    if (h->cabac == nullptr) {
      h->cabac = static_cast<s264td_cabac *>(scmn_malloc_align32(sizeof(s264td_cabac)));
      if (h->cabac == nullptr) return -6;
      memset(h->cabac, 0, sizeof *h->cabac);
    }
    s264td_cabac_state_init(h->cabac, h->qp);
    s264td_cabac_set(bs, h->cabac);
    h->parse_mb = s264td_vld_mb_cabac;
  } else {
    h->parse_mb = s264td_vld_mb;
  }
  // Zero here means the last picture was completed or none was begun. The records are cleared so
  // that macroblocks of an old picture can't pass for decoded neighbours.
  if (h->mbs_left == 0) {
    memset(h->mbinfo, 0, sizeof(s264td_mbinfo) * h->mb_count);
    h->mbs_left = h->mb_count;
    h->slice_no = 1;
  } else {
    ++h->slice_no;
  }
  return macroblocks(h);
}

// Deblocking waits for the whole picture because it changes samples that intra prediction of later
// macroblocks needs unfiltered. The size delivered is in whole macroblocks: 1080 lines go out as
// 1088.
void finish(s264td *h, sthmbcd_info *info, sthmbc_dbuf *dst, sthmbcd_out *out) {
  s264td_deblock(h);
  svdt_deliver(frame_of(h), 16 * h->width_mbs, 16 * h->height_mbs, info, dst, out);
}

int nal_unit(s264td *h, const uint8_t *nal, int len) {
  s264td_bs *bs = &h->bs;
  s264td_bs_init(bs, nal, len);
  uint32_t hdr = s264td_bs_read(bs, 8);
  if (bs->over) return -6;
  int ref = (hdr >> 5) & 3, type = hdr & 31;
  h->nal_ref_idc = static_cast<uint8_t>(ref);
  h->nal_unit_type = static_cast<uint8_t>(type);
  // An IDR slice must be a reference, while SEI, delimiters, end codes and filler must not be.
  // Header byte 0x65 splits into ref 3 and type 5, and passes.
  if (type == 0 || type > 23 || (type == 5 && ref == 0)) return -6;
  if ((type == 6 || (type >= 9 && type <= 12)) && ref != 0) return -6;
  switch (type) {
    case 1:
    case 5:
      return slice(h);
    case 7:
    case 8:
      // A set stored anew (possibly in the same record) makes the next
      // slice derive its scaling tables again.
      h->cur_sps = nullptr;
      h->cur_pps = nullptr;
      if (type == 7) return s264td_sps_nal(bs, &h->sps_list) < 0 ? -6 : 0;
      return s264td_pps_nal(bs, &h->pps_list) < 0 ? -6 : 0;
    case 9:
      s264td_bs_skip(bs, 3);
      return s264td_bs_read_rbsp_trailing_bits(bs) < 0 ? -6 : 0;
    case 2:
    case 3:
    case 4:
    case 10:
    case 11:
      return -6;
    default:  // SEI, filler data, and the types this decoder has no use for
      return 0;
  }
}

s264td *handle_of(void *p) {
  if (!sthmb_tag_ok_at(p, offsetof(s264td, tag), S264TD_TAG)) return nullptr;
  return static_cast<s264td *>(p);
}

}  // namespace

extern "C" {

// Mode 0 expects start codes between NAL units, 1 and 2 expect length records. Picture stores
// aren't made here: the zeroed size makes the first slice allocate them.
void *s264td_create(int mode, int *err) {
  if (mode < 0 || mode > 2) {
    if (err != nullptr) *err = -1;
    return nullptr;
  }
  s264td *h = static_cast<s264td *>(scmn_malloc_align32(sizeof(s264td)));
  s264td_mb *mb = static_cast<s264td_mb *>(scmn_malloc_align32(sizeof(s264td_mb)));
  sthmbc_frmbuf *f = static_cast<sthmbc_frmbuf *>(scmn_malloc_align32(sizeof(sthmbc_frmbuf)));
  if (h == nullptr || mb == nullptr || f == nullptr) {
    scmn_mfree_align32(h);
    scmn_mfree_align32(mb);
    scmn_mfree_align32(f);
    if (err != nullptr) *err = -2;
    return nullptr;
  }
  memset(h, 0, sizeof *h);
  memset(mb, 0, sizeof *mb);
  memset(f, 0, sizeof *f);
  h->tag = S264TD_TAG;
  h->self = h;
  h->mb = mb;
  h->frame = f;
  h->mode = mode;
  if (err != nullptr) *err = 0;
  return h;
}

// Returns as soon as a picture is complete, leaving later bytes of the access unit unread. If the
// data ends first the result is SVDT_ERR_SHORT, but the handle keeps its count, so slices in a
// later call carry on the same picture.
int s264td_decode(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  s264td *h = handle_of(handle);
  const uint8_t *p;
  int32_t rem;
  if (h == nullptr || svdt_check_args(au, info, &p, &rem) != SVDT_OK) return SVDT_ERR_ARG;
  for (;;) {
    if (rem < 5) return SVDT_ERR_SHORT;
    const uint8_t *nal;
    int32_t nal_len, step;
    if (h->mode != 0) {
      int r = svdt_next_record(p, rem, &nal, &nal_len, &step);
      if (r != SVDT_OK) return r;
    } else {
      int off = s264td_bs_annexb_to_ebsp(p, rem);
      if (off < 0) return SVDT_ERR_SYNTAX;
      nal = p + off;
      nal_len = s264td_bs_nal_len(nal, rem - off);
      // The step covers the start code as well: 4 bytes of prefix and a 20-byte unit advance by
      // 24.
      step = off + nal_len;
    }
    int r = nal_unit(h, nal, nal_len);
    if (r < 0) return r;
    // The type is tested too, because mbs_left is also zero while parameter sets are read before a
    // picture.
    if ((h->nal_unit_type == 1 || h->nal_unit_type == 5) && h->mbs_left == 0) {
      finish(h, info, dst, out);
      return 0;
    }
    p += step;
    rem -= step;
  }
}

void s264td_delete(void *handle) {
  s264td *h = handle_of(handle);
  if (h == nullptr) return;
  // Must come before the frame record is freed, since the planes are released through it.
  free_arrays(h);
  scmn_mfree_align32(h->frame);
  s264td_sps_free_all(&h->sps_list);
  s264td_pps_free_all(&h->pps_list);
  scmn_mfree_align32(h->mb);
  scmn_mfree_align32(h->cabac);
  h->tag = 0;
  h->self = nullptr;
  scmn_mfree_align32(h);
}

}  // extern "C"

STHMB_VIDEO_PIECE(s264td);
