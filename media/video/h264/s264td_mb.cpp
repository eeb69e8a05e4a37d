// Macroblock set-up shared by both entropy modes: availability, prediction
// mode derivation, QP update.
#include "s264td_mb.h"

#include <string.h>

// Prepares the per-macroblock state that both parsers build on: which neighbours share the slice,
// whether the parsed intra modes can be predicted from them, and the luma QP with its two chroma
// QPs. s264td_mb_begin has to come first, because it fills mb->avail, which s264td_check_modes
// reads. A neighbour counts as present only if its mbinfo entry carries the current slice number.
// The QP is kept in h->qp and carries over from one macroblock to the next.
void s264td_vld_get_avail_mb(const s264td *h, s264td_mb *mb) {
  int w = h->width_mbs, addr = mb->mb_addr, x = mb->mb_x;
  uint16_t s = h->slice_no;
  uint8_t a = 0;
  if (x > 0 && h->mbinfo[addr - 1].slice == s) a |= S264_AV_A;
  if (addr >= w) {
    if (h->mbinfo[addr - w].slice == s) a |= S264_AV_B;
    if (x > 0 && h->mbinfo[addr - w - 1].slice == s) a |= S264_AV_D;
    if (x + 1 < w && h->mbinfo[addr - w + 1].slice == s) a |= S264_AV_C;
  }
  mb->avail = a;
}

void s264td_mb_begin(s264td *h, s264td_mb *mb) {
  s264td_mbinfo *mi = &h->mbinfo[mb->mb_addr];
  memset(mi, 0, sizeof *mi);
  mi->slice = h->slice_no;
  mi->df_idc = h->slice.disable_deblocking_filter_idc;
  mi->df_a = h->slice.filter_offset_a;
  mi->df_b = h->slice.filter_offset_b;
  mi->cqp[0] = h->cur_pps->chroma_qp_index_offset;
  mi->cqp[1] = h->cur_pps->second_chroma_qp_index_offset;
  s264td_vld_get_avail_mb(h, mb);
  memset(mb->coef_y, 0, sizeof mb->coef_y);
  memset(mb->coef_c, 0, sizeof mb->coef_c);
  memset(h->nz + 24 * mb->mb_addr, 0, 24);
  mb->coded = 0;
  mb->cbp_luma = mb->cbp_chroma = 0;
  mb->dc_coded = 0;
  mb->chroma_pred_mode = 0;
  mb->i16_pred_mode = 0;
}

namespace {

// Neighbours a mode reads: bit 0 above, 1 left, 2 above-left.
constexpr uint8_t kNxNNeeds[9] = {1, 2, 0, 1, 7, 7, 7, 1, 2};
constexpr uint8_t k16Needs[4] = {1, 2, 0, 7};
constexpr uint8_t kChromaNeeds[4] = {0, 2, 1, 7};

bool has(int have_up, int have_left, int have_ul, uint8_t needs) {
  return !((needs & 1) && !have_up) && !((needs & 2) && !have_left) && !((needs & 4) && !have_ul);
}

}  // namespace

int s264td_check_modes(const s264td *h, const s264td_mb *mb) {
  int a = mb->avail;
  bool up = a & S264_AV_B, left = a & S264_AV_A, ul = a & S264_AV_D;
  if (mb->chroma_pred_mode > 3 || !has(up, left, ul, kChromaNeeds[mb->chroma_pred_mode])) return -1;
  if (mb->kind == S264_I16x16) return has(up, left, ul, k16Needs[mb->i16_pred_mode]) ? 0 : -1;
  if (mb->kind != S264_I4x4 && mb->kind != S264_I8x8) return 0;
  const uint8_t *cur = h->ipred_modes + 16 * mb->mb_addr;
  int step = mb->kind == S264_I8x8 ? 2 : 1;
  for (int by = 0; by < 4; by += step) {
    for (int bx = 0; bx < 4; bx += step) {
      bool u = by > 0 || up, l = bx > 0 || left;
      // The above-left sample of an inner block lies in this macroblock; on the top row it comes
      // from the macroblock above, in the left column from the left one, and only block 0 needs
      // the diagonal one.
      bool d = (bx > 0 && by > 0) || (bx > 0 ? up : by > 0 ? left : ul);
      if (!has(u, l, d, kNxNNeeds[cur[4 * by + bx]])) return -1;
    }
  }
  return 0;
}

int s264td_mb_qp(s264td *h, s264td_mb *mb, int32_t dqp) {
  if (dqp < -26 || dqp > 25) return -1;
  // Wraps into 0..51. Adding 52 keeps the dividend non-negative: qp 10 with dqp -20 gives 42.
  h->qp = static_cast<uint8_t>((h->qp + dqp + 52) % 52);
  mb->qp = h->qp;
  mb->qpc[0] = static_cast<uint8_t>(s264td_qpc(mb->qp, h->cur_pps->chroma_qp_index_offset));
  mb->qpc[1] = static_cast<uint8_t>(s264td_qpc(mb->qp, h->cur_pps->second_chroma_qp_index_offset));
  return 0;
}

void s264td_mb_pcm_info(s264td *h, s264td_mb *mb) {
  s264td_store_mode(h, mb, 0, 4, 2);
  // With every count at 16, later neighbours see these blocks as coded in s264td_nc_grid.
  memset(h->nz + 24 * mb->mb_addr, 16, 24);
  mb->cbp_luma = 15;
  mb->cbp_chroma = 2;
  mb->dc_coded = 7;
  mb->qp = h->qp;
}
