// AC/DC prediction of intra blocks: the direction from the gradients of
// the neighbours' DC values, the scan it selects, DC reconstruction with
// the DC scaler and AC prediction rescaled by the QP ratio.
#include <stdlib.h>
#include <string.h>

#include "smp4vt_tables.h"
#include "smp4vtd_int.h"
#include "svdt/svdt_idct.h"

namespace {

// Rounded to the nearest integer, halves away from zero.
inline int div_round(int v, int d) {
  return v > 0 ? (v + d / 2) / d : (v - d / 2) / d;
}

// 2^19 / d rounded up: for n below 4096 and d up to 64, (n * r) >> 19 is
// n / d exactly (the error of r times n stays below 2^19 / d).
constexpr int kRecipShift = 19;
struct Recip {
  uint32_t r[65];
  constexpr Recip() : r() {
    for (uint32_t d = 1; d <= 64; ++d) r[d] = ((1u << kRecipShift) + d - 1) / d;
  }
};
constexpr Recip kRecip;

// div_round for a DC scaler (8 to 46) without a division.
inline int div_round_scaler(int v, int d) {
  uint32_t n = static_cast<uint32_t>(v > 0 ? v : -v) + static_cast<uint32_t>(d / 2);
  if (n >= 4096 || d > 64) return div_round(v, d);
  int q = static_cast<int>((n * kRecip.r[d]) >> kRecipShift);
  return v > 0 ? q : -q;
}

const smp4vtd_acdc_ent kDefault = {1024, {0}, {0}, 0};

// Block rows live in a ring of three.
inline uint32_t ring(int br) {
  return static_cast<uint32_t>(br) % 3u;
}

// Direction, scan and the DC and AC prediction of block i with its entries.
const uint8_t *scan_of(const smp4vtd_mb *mb, const smp4vtd_acdc_ent *const nb[3], int *from_above) {
  int a = nb[0]->dc, b = nb[1]->dc, c = nb[2]->dc;
  *from_above = abs(a - b) < abs(b - c);
  if (!mb->ac_pred) return smp4vt_tbl_iscan_zig;
  return *from_above ? smp4vt_tbl_iscan_hor : smp4vt_tbl_iscan_ver;
}

void block_of(smp4vtd_mb *mb, int i, int from_above, const smp4vtd_acdc_ent *p,
              smp4vtd_acdc_ent *e) {
  int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
  int qp = mb->m.quant;
  int scaler = mb->dc_scaler[i >= 4];
  int qf = blk[0] + div_round_scaler(p->dc, scaler);
  int dc = scaler * qf;
  blk[0] = static_cast<int16_t>(dc < -2048 ? -2048 : dc > 2047 ? 2047 : dc);
  if (mb->ac_pred) {
    const int16_t *pred = from_above ? p->row : p->col;
    int step = from_above ? 1 : 16;
    for (int k = 0; k < 7; ++k) {
      int l = pred[k];
      if (l == 0) continue;
      int add = p->qp == qp ? l : div_round(l * p->qp, qp);
      blk[step * (k + 1)] = static_cast<int16_t>(blk[step * (k + 1)] + add);
    }
    mb->nz[i] |= from_above ? 0xFEull : 0x0101010101010100ull;
    if (!from_above) mb->rows[i] = 0xFF;
  }
  // The first row and column of levels for the blocks below and right;
  // positions never set are zero.
  e->dc = blk[0];
  if (mb->nz[i] & 0xFEull)
    memcpy(e->row, blk + 1, sizeof e->row);
  else
    memset(e->row, 0, sizeof e->row);
  if (mb->nz[i] & 0x0101010101010100ull)
    for (int k = 0; k < 7; ++k) e->col[k] = blk[16 * (k + 1)];
  else
    memset(e->col, 0, sizeof e->col);
  e->qp = static_cast<uint8_t>(qp);
}

}  // namespace

int smp4vtd_acdc_create(smp4vtd_acdc *s, int columns) {
  smp4vtd_acdc_delete(s);
  s->luma = static_cast<smp4vtd_acdc_ent *>(
      calloc(6 * static_cast<size_t>(columns), sizeof(smp4vtd_acdc_ent)));
  s->chroma = static_cast<smp4vtd_acdc_ent *>(
      calloc(4 * static_cast<size_t>(columns), sizeof(smp4vtd_acdc_ent)));
  if (s->luma == nullptr || s->chroma == nullptr) {
    smp4vtd_acdc_delete(s);
    return -1;
  }
  s->cols = columns;
  return 0;
}

void smp4vtd_acdc_delete(smp4vtd_acdc *s) {
  free(s->luma);
  free(s->chroma);
  s->luma = s->chroma = nullptr;
  s->cols = 0;
}

void smp4vtd_acdc_mb_nb(const smp4vtd *h, const smp4vtd_mb *mb, smp4vtd_acdc_nb *n) {
  const smp4vtd_acdc *s = &h->acdc;
  const uint32_t x = static_cast<uint32_t>(mb->m.mb_x), y = static_cast<uint32_t>(mb->m.mb_y);
  const uint32_t w = 2 * static_cast<uint32_t>(s->cols), cols = static_cast<uint32_t>(s->cols);
  const bool left = mb->avail & SMP4_AV_LEFT, up = mb->avail & SMP4_AV_UP;
  const bool upleft = mb->avail & SMP4_AV_UPLEFT;
  const smp4vtd_acdc_ent *d = &kDefault;
  // Luma: the block row above the macroblock and its own two, in the ring.
  smp4vtd_acdc_ent *ra = s->luma + ring(2 * y + 2) * w + 2 * x;
  smp4vtd_acdc_ent *r0 = s->luma + ring(2 * y) * w + 2 * x;
  smp4vtd_acdc_ent *r1 = s->luma + ring(2 * y + 1) * w + 2 * x;
  n->nb[0][0] = left ? r0 - 1 : d;
  n->nb[0][1] = upleft ? ra - 1 : d;
  n->nb[0][2] = up ? ra : d;
  n->nb[1][0] = r0;
  n->nb[1][1] = up ? ra : d;
  n->nb[1][2] = up ? ra + 1 : d;
  n->nb[2][0] = left ? r1 - 1 : d;
  n->nb[2][1] = left ? r0 - 1 : d;
  n->nb[2][2] = r0;
  n->nb[3][0] = r1;
  n->nb[3][1] = r0;
  n->nb[3][2] = r0 + 1;
  n->own[0] = r0;
  n->own[1] = r0 + 1;
  n->own[2] = r1;
  n->own[3] = r1 + 1;
  // Chroma: two macroblock rows per component.
  for (uint32_t comp = 0; comp < 2; ++comp) {
    smp4vtd_acdc_ent *c0 = s->chroma + (comp * 2 + (y & 1)) * cols + x;
    smp4vtd_acdc_ent *ca = s->chroma + (comp * 2 + ((y + 1) & 1)) * cols + x;
    n->nb[4 + comp][0] = left ? c0 - 1 : d;
    n->nb[4 + comp][1] = upleft ? ca - 1 : d;
    n->nb[4 + comp][2] = up ? ca : d;
    n->own[4 + comp] = c0;
  }
}

const uint8_t *smp4vtd_acdc_scan_nb(const smp4vtd_mb *mb, int i, int *from_above) {
  return scan_of(mb, mb->pred.nb[i], from_above);
}

void smp4vtd_acdc_block_nb(smp4vtd_mb *mb, int i, int from_above) {
  block_of(mb, i, from_above, mb->pred.nb[i][from_above ? 2 : 0], mb->pred.own[i]);
}

const uint8_t *smp4vtd_acdc_scan(const smp4vtd *h, const smp4vtd_mb *mb, int i, int *from_above) {
  smp4vtd_acdc_nb n;
  smp4vtd_acdc_mb_nb(h, mb, &n);
  return scan_of(mb, n.nb[i], from_above);
}

void smp4vtd_acdc_block(smp4vtd *h, smp4vtd_mb *mb, int i, int from_above) {
  smp4vtd_acdc_nb n;
  smp4vtd_acdc_mb_nb(h, mb, &n);
  block_of(mb, i, from_above, n.nb[i][from_above ? 2 : 0], n.own[i]);
}

void smp4vtd_acdc_mb_zz_intra_only(smp4vtd_mb *mb) {
  for (int i = 0; i < 6; ++i) {
    int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
    int dc = mb->dc_scaler[i >= 4] * blk[0];
    blk[0] = static_cast<int16_t>(dc < -2048 ? -2048 : dc > 2047 ? 2047 : dc);
  }
}
