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

const smp4vtd_acdc_ent kDefault = {1024, {0}, {0}, 0};

smp4vtd_acdc_ent *luma_at(const smp4vtd_acdc *s, int br, int bc) {
  return &s->luma[(br % 3) * 2 * s->cols + bc];
}

smp4vtd_acdc_ent *chroma_at(const smp4vtd_acdc *s, int comp, int y, int x) {
  return &s->chroma[(comp * 2 + (y & 1)) * s->cols + x];
}

struct Neighbours {
  const smp4vtd_acdc_ent *a, *b, *c;  // left, above-left, above
};

// The neighbours of block i; unavailable ones are the default entry.
Neighbours neighbours(const smp4vtd *h, const smp4vtd_mb *mb, int i) {
  const smp4vtd_acdc *s = &h->acdc;
  int x = mb->m.mb_x, y = mb->m.mb_y, av = mb->avail;
  const smp4vtd_acdc_ent *d = &kDefault;
  if (i >= 4) {
    int comp = i - 4;
    return {av & SMP4_AV_LEFT ? chroma_at(s, comp, y, x - 1) : d,
            av & SMP4_AV_UPLEFT ? chroma_at(s, comp, y - 1, x - 1) : d,
            av & SMP4_AV_UP ? chroma_at(s, comp, y - 1, x) : d};
  }
  int br = 2 * y + (i >> 1), bc = 2 * x + (i & 1);
  bool left_in = (i & 1) != 0, up_in = (i & 2) != 0;
  bool a_ok = left_in || (av & SMP4_AV_LEFT);
  bool c_ok = up_in || (av & SMP4_AV_UP);
  bool b_ok = i == 3 || (i == 1 && (av & SMP4_AV_UP)) || (i == 2 && (av & SMP4_AV_LEFT)) ||
              (i == 0 && (av & SMP4_AV_UPLEFT));
  return {a_ok ? luma_at(s, br, bc - 1) : d, b_ok ? luma_at(s, br - 1, bc - 1) : d,
          c_ok ? luma_at(s, br - 1, bc) : d};
}

smp4vtd_acdc_ent *own(smp4vtd *h, const smp4vtd_mb *mb, int i) {
  if (i >= 4) return chroma_at(&h->acdc, i - 4, mb->m.mb_y, mb->m.mb_x);
  return luma_at(&h->acdc, 2 * mb->m.mb_y + (i >> 1), 2 * mb->m.mb_x + (i & 1));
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

const uint8_t *smp4vtd_acdc_scan(const smp4vtd *h, const smp4vtd_mb *mb, int i, int *from_above) {
  Neighbours n = neighbours(h, mb, i);
  *from_above = abs(n.a->dc - n.b->dc) < abs(n.b->dc - n.c->dc);
  if (!mb->ac_pred) return smp4vt_tbl_iscan_zig;
  return *from_above ? smp4vt_tbl_iscan_hor : smp4vt_tbl_iscan_ver;
}

void smp4vtd_acdc_block(smp4vtd *h, smp4vtd_mb *mb, int i, int from_above) {
  Neighbours n = neighbours(h, mb, i);
  int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
  int qp = mb->m.quant;
  int scaler = mb->dc_scaler[i >= 4];
  const smp4vtd_acdc_ent *p = from_above ? n.c : n.a;
  int qf = blk[0] + div_round(p->dc, scaler);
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
  smp4vtd_acdc_ent *e = own(h, mb, i);
  e->dc = blk[0];
  for (int k = 0; k < 7; ++k) {
    e->row[k] = blk[k + 1];
    e->col[k] = blk[16 * (k + 1)];
  }
  e->qp = static_cast<uint8_t>(qp);
}

void smp4vtd_acdc_mb_zz_intra_only(smp4vtd_mb *mb) {
  for (int i = 0; i < 6; ++i) {
    int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
    int dc = mb->dc_scaler[i >= 4] * blk[0];
    blk[0] = static_cast<int16_t>(dc < -2048 ? -2048 : dc > 2047 ? 2047 : dc);
  }
}
