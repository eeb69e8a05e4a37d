// Helpers shared by the CAVLC and CABAC macroblock parsers.
#ifndef STHMB_VIDEO_H264_S264TD_MB_H
#define STHMB_VIDEO_H264_S264TD_MB_H

#include "s264td_int.h"

// Raster position (x + 4y, in 4x4 blocks) of luma block n in decoding order.
inline int s264t_blk_ras(int n) {
  return ((n >> 2) & 1) * 2 + (n & 1) + 4 * (((n >> 3) & 1) * 2 + ((n >> 1) & 1));
}

inline bool s264t_is_nxn(uint8_t kind) {
  return kind == S264_I4x4 || kind == S264_I8x8;
}

// Starts a macroblock: its slice number, the neighbour availability and a
// cleared work record.
void s264td_mb_begin(s264td *h, s264td_mb *mb);

// Checks the decoded prediction modes against the neighbours present.
int s264td_check_modes(const s264td *h, const s264td_mb *mb);

// Applies mb_qp_delta; the chroma QPs follow.
int s264td_mb_qp(s264td *h, s264td_mb *mb, int32_t dqp);

// Finishes a macroblock of the given kind without residual (I_PCM).
void s264td_mb_pcm_info(s264td *h, s264td_mb *mb);

inline const s264td_mbinfo *s264td_nb_left(const s264td *h, const s264td_mb *mb) {
  return (mb->avail & S264_AV_A) ? &h->mbinfo[mb->mb_addr - 1] : nullptr;
}
inline const s264td_mbinfo *s264td_nb_up(const s264td *h, const s264td_mb *mb) {
  return (mb->avail & S264_AV_B) ? &h->mbinfo[mb->mb_addr - h->width_mbs] : nullptr;
}

// Predicted Intra4x4/8x8 mode of the block whose top-left 4x4 block is at
// raster position ras.
inline int s264td_pred_mode(const s264td *h, const s264td_mb *mb, int ras) {
  int bx = ras & 3, by = ras >> 2;
  const uint8_t *cur = h->ipred_modes + 16 * mb->mb_addr;
  int a, b;
  if (bx > 0)
    a = cur[ras - 1];
  else if (mb->avail & S264_AV_A)
    a = cur[-16 + ras + 3];
  else
    return 2;
  if (by > 0)
    b = cur[ras - 4];
  else if (mb->avail & S264_AV_B)
    b = h->ipred_modes[16 * (mb->mb_addr - h->width_mbs) + 12 + bx];
  else
    return 2;
  return a < b ? a : b;
}

// Stores a mode into the raster 4x4 entries of a 4x4 (size 1) or 8x8 (2) block.
inline void s264td_store_mode(s264td *h, const s264td_mb *mb, int ras, int size, int mode) {
  uint8_t *cur = h->ipred_modes + 16 * mb->mb_addr;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) cur[ras + 4 * y + x] = static_cast<uint8_t>(mode);
}

// TotalCoeff of the macroblock's 4x4 blocks with the edge blocks of its
// neighbours around them: luma in a 5x5 grid (row 0 above, column 0 left),
// each chroma plane in a 3x3 grid; 64 stands for a neighbour that is not
// available (CAVLC's nC and CABAC's coded_block_flag context read it).
struct s264td_nc_grid {
  uint8_t l[25] = {}, c[2][9] = {};

  s264td_nc_grid(const s264td *h, const s264td_mb *mb) {
    const uint8_t *left = (mb->avail & S264_AV_A) ? h->nz + 24 * (mb->mb_addr - 1) : nullptr;
    const uint8_t *up =
        (mb->avail & S264_AV_B) ? h->nz + 24 * (mb->mb_addr - h->width_mbs) : nullptr;
    for (int i = 0; i < 4; ++i) {
      l[5 * (i + 1)] = left != nullptr ? left[4 * i + 3] : 64;
      l[1 + i] = up != nullptr ? up[12 + i] : 64;
    }
    for (int p = 0; p < 2; ++p) {
      for (int i = 0; i < 2; ++i) {
        c[p][3 * (i + 1)] = left != nullptr ? left[16 + 4 * p + 2 * i + 1] : 64;
        c[p][1 + i] = up != nullptr ? up[16 + 4 * p + 2 + i] : 64;
      }
    }
  }
  // nC from the counts left of and above a block: their rounded mean, the
  // one present, or 0.
  static int nc(int a, int b) {
    int i = a + b;
    if (i < 64) i = (i + 1) >> 1;
    return i & 31;
  }
  int luma(int ras) const {
    int k = 5 * ((ras >> 2) + 1) + (ras & 3) + 1;
    return nc(l[k - 1], l[k - 5]);
  }
  // coded_block_flag context increment: condTermA + 2 condTermB.
  int luma_coded(int ras) const {
    int k = 5 * ((ras >> 2) + 1) + (ras & 3) + 1;
    return (l[k - 1] != 0) + 2 * (l[k - 5] != 0);
  }
  void set_luma(int ras, int t) {
    l[5 * ((ras >> 2) + 1) + (ras & 3) + 1] = static_cast<uint8_t>(t);
  }
  int chroma(int p, int i) const {
    int k = 3 * ((i >> 1) + 1) + (i & 1) + 1;
    return nc(c[p][k - 1], c[p][k - 3]);
  }
  int chroma_coded(int p, int i) const {
    int k = 3 * ((i >> 1) + 1) + (i & 1) + 1;
    return (c[p][k - 1] != 0) + 2 * (c[p][k - 3] != 0);
  }
  void set_chroma(int p, int i, int t) {
    c[p][3 * ((i >> 1) + 1) + (i & 1) + 1] = static_cast<uint8_t>(t);
  }
};

#endif
