// Progressive decode: scans of spectral selection and successive
// approximation into whole coefficient planes, reconstructed at EOI at the
// reduced scale the destination needs.
#include <cstdlib>
#include <cstring>

#include "qorvcmn/scmn_irsz.h"
#include "sjpg/sjpgd.h"

namespace {

inline int16_t shifted(int32_t v, int al) {
  return static_cast<int16_t>(v * (1 << al));
}

// Correction bit for a coefficient already non-zero.
inline void refine(sjpgd_bs *bs, int16_t *coef, int p1) {
  if (sjpgd_bs_read(bs, 1) && (*coef & p1) == 0)
    *coef = static_cast<int16_t>(*coef >= 0 ? *coef + p1 : *coef - p1);
}

int decode_scan(sjpgd *h) {
  sjpgd_bs *bs = &h->bs;
  const sjpgd_sh &sh = h->sh;
  const sjpgd_fh &fh = h->fh;
  if (h->restart_interval != 0) return SJPGD_ERR_UNSUPPORTED;
  const bool dc = sh.ss == 0;
  if (dc && sh.se != 0) return SJPGD_ERR_DATA;
  if (!dc && sh.count != 1) return SJPGD_ERR_DATA;
  for (int j = 0; j < sh.count; ++j) {
    const int i = sh.comp[j];
    if (dc && sh.ah == 0 && h->dc[sh.td[i]].count == 0) return SJPGD_ERR_DATA;
    if (!dc && h->ac[sh.ta[i]].count == 0) return SJPGD_ERR_DATA;
  }
  for (int32_t &p : h->pred) p = 0;
  int32_t eobrun = 0;
  auto one_block = [&](int i, int16_t *blk) -> int {
    if (dc) {
      if (sh.ah == 0) return sjpgd_vld_dc_prog(bs, &h->dc[sh.td[i]], &h->pred[i], sh.al, blk);
      sjpgd_vld_dc_prog_refine(bs, sh.al, blk);
      return SJPGD_OK;
    }
    if (sh.ah == 0)
      return sjpgd_vld_ac_prog(bs, &h->ac[sh.ta[i]], sh.ss, sh.se, sh.al, &eobrun, blk);
    return sjpgd_vld_ac_prog_refine(bs, &h->ac[sh.ta[i]], sh.ss, sh.se, sh.al, &eobrun, blk);
  };
  if (sh.count == 1) {
    const int i = sh.comp[0];
    const sjpgd_comp &c = h->comp[i];
    for (int32_t by = 0; by < c.bh; ++by) {
      for (int32_t bx = 0; bx < c.bw; ++bx) {
        int16_t *blk = c.coef + (static_cast<size_t>(by) * c.gbw + bx) * 64;
        if (one_block(i, blk) != SJPGD_OK) return SJPGD_ERR_DATA;
        if (sjpgd_bs_overrun(bs)) return SJPGD_ERR_DATA;
      }
    }
  } else {
    for (int32_t my = 0; my < h->mcuy; ++my) {
      for (int32_t mx = 0; mx < h->mcux; ++mx) {
        for (int j = 0; j < sh.count; ++j) {
          const int i = sh.comp[j];
          const sjpgd_comp &c = h->comp[i];
          for (int v = 0; v < fh.v[i]; ++v)
            for (int hh = 0; hh < fh.h[i]; ++hh) {
              const size_t bx = static_cast<size_t>(mx) * fh.h[i] + hh;
              const size_t by = static_cast<size_t>(my) * fh.v[i] + v;
              if (one_block(i, c.coef + (by * c.gbw + bx) * 64) != SJPGD_OK) return SJPGD_ERR_DATA;
            }
        }
        if (sjpgd_bs_overrun(bs)) return SJPGD_ERR_DATA;
      }
    }
  }
  if (eobrun > 0) return SJPGD_ERR_DATA;
  if (sjpgd_bs_align_byte(bs) != 0) return SJPGD_ERR_DATA;
  return SJPGD_OK;
}

}  // namespace

extern "C" {

int sjpgd_vld_dc_prog(sjpgd_bs *bs, const sjpgd_htbl *t, int32_t *pred, int al, int16_t *blk) {
  int s = sjpgd_huff_decode(bs, t);
  if (s < 0 || s > 11) return SJPGD_ERR_DATA;
  int32_t p = *pred + sjpgd_receive_extend(bs, s);
  p = p < -32768 ? -32768 : (p > 32767 ? 32767 : p);
  *pred = p;
  blk[0] = shifted(p, al);
  return SJPGD_OK;
}

void sjpgd_vld_dc_prog_refine(sjpgd_bs *bs, int al, int16_t *blk) {
  if (sjpgd_bs_read(bs, 1)) blk[0] = static_cast<int16_t>(blk[0] | (1 << al));
}

int sjpgd_vld_ac_prog(sjpgd_bs *bs, const sjpgd_htbl *t, int ss, int se, int al, int32_t *eobrun,
                      int16_t *blk) {
  if (*eobrun > 0) {
    --*eobrun;
    return SJPGD_OK;
  }
  for (int k = ss; k <= se; ++k) {
    int rs = sjpgd_huff_decode(bs, t);
    if (rs < 0) return SJPGD_ERR_DATA;
    int r = rs >> 4;
    int s = rs & 15;
    if (s != 0) {
      k += r;
      if (k > se) return SJPGD_ERR_DATA;
      blk[sjpg_tbl_zig_to_ras[k]] = shifted(sjpgd_receive_extend(bs, s), al);
    } else if (r == 15) {
      k += 15;
      if (k > se) return SJPGD_ERR_DATA;
    } else {
      int32_t run = 1 << r;
      if (r != 0) run += static_cast<int32_t>(sjpgd_bs_read(bs, r));
      *eobrun = run - 1;
      return SJPGD_OK;
    }
  }
  return SJPGD_OK;
}

int sjpgd_vld_ac_prog_refine(sjpgd_bs *bs, const sjpgd_htbl *t, int ss, int se, int al,
                             int32_t *eobrun, int16_t *blk) {
  const int p1 = 1 << al;
  int k = ss;
  if (*eobrun == 0) {
    for (; k <= se; ++k) {
      int rs = sjpgd_huff_decode(bs, t);
      if (rs < 0) return SJPGD_ERR_DATA;
      int r = rs >> 4;
      int s = rs & 15;
      int32_t value = 0;
      if (s != 0) {
        if (s != 1) return SJPGD_ERR_DATA;
        value = sjpgd_bs_read(bs, 1) ? p1 : -p1;
      } else if (r != 15) {
        *eobrun = 1 << r;
        if (r != 0) *eobrun += static_cast<int32_t>(sjpgd_bs_read(bs, r));
        break;
      }
      // Past the coefficients already non-zero (each takes a correction
      // bit) and r zero ones, to where the new coefficient goes.
      for (; k <= se; ++k) {
        int16_t *coef = blk + sjpg_tbl_zig_to_ras[k];
        if (*coef != 0) {
          refine(bs, coef, p1);
        } else {
          if (r == 0) break;
          --r;
        }
      }
      if (value != 0) {
        if (k > se) return SJPGD_ERR_DATA;
        blk[sjpg_tbl_zig_to_ras[k]] = static_cast<int16_t>(value);
      }
    }
  }
  if (*eobrun > 0) {
    for (; k <= se; ++k) {
      int16_t *coef = blk + sjpg_tbl_zig_to_ras[k];
      if (*coef != 0) refine(bs, coef, p1);
    }
    --*eobrun;
  }
  return SJPGD_OK;
}

int sjpgd_rec_img_prog(sjpgd *h, sthmbc_dbuf *dst) {
  typedef void (*IdctFn)(int16_t *, int, uint8_t *);
  const bool exact = h->fh.width == dst->width[0] && h->fh.height == dst->height[0];
  // Reconstructed at the reduced scale the resizer then starts from, as the
  // sequential path does: n x n samples per block from its n x n lowest
  // coefficients.
  const int d =
      exact ? 1 : sjpgd_choose_divisor(h->fh.width, h->fh.height, dst->width[0], dst->height[0]);
  int n = 8;
  IdctFn idct = sjpgd_idct8, idct_dc = sjpgd_idct8_dc;
  if (d == 2) {
    n = 4;
    idct = sjpgd_idct4;
    idct_dc = sjpgd_idct4_dc;
  } else if (d == 4) {
    n = 2;
    idct = sjpgd_idct2;
    idct_dc = sjpgd_idct2_dc;
  } else if (d == 8) {
    n = 1;
    idct = idct_dc = sjpgd_idct1;
  }
  for (int i = 0; i < h->fh.count; ++i) {
    const sjpgd_comp &c = h->comp[i];
    const sjpgd_qtbl &qt = h->qt[h->fh.tq[i]];
    const int32_t pitch = c.bw * n;
    auto *plane = static_cast<uint8_t *>(
        std::malloc(static_cast<size_t>(pitch) * static_cast<size_t>(c.bh) * n));
    if (plane == nullptr) return SJPGD_ERR_MEMORY;
    int32_t q[64];  // the quantisation table in raster order
    for (int j = 0; j < 64; ++j) q[j] = qt.zz[sjpg_tbl_ras_to_zig[j]];
    int16_t blk[64] = {};
    for (int32_t by = 0; by < c.bh; ++by) {
      uint8_t *row = plane + static_cast<size_t>(by) * n * pitch;
      const int16_t *src = c.coef + static_cast<size_t>(by) * c.gbw * 64;
      for (int32_t bx = 0; bx < c.bw; ++bx, src += 64) {
        if (n == 1) {
          const int32_t v = src[0] * q[0];
          blk[0] = static_cast<int16_t>(v < -2048 ? -2048 : (v > 2047 ? 2047 : v));
          idct(blk, pitch, row + bx);
          continue;
        }
        int32_t ac = 0;
        for (int j = 1; j < 64; ++j) ac |= src[j];
        for (int r = 0; r < n; ++r)
          for (int k = 0; k < n; ++k) {
            const int j = r * 8 + k;
            const int32_t v = src[j] * q[j];
            blk[j] = static_cast<int16_t>(v < -2048 ? -2048 : (v > 2047 ? 2047 : v));
          }
        (ac == 0 ? idct_dc : idct)(blk, pitch, row + static_cast<size_t>(bx) * n);
      }
    }
    const int32_t src_w = exact ? c.width : sjpgd_scaled_size(c.width, d);
    const int32_t src_h = exact ? c.height : sjpgd_scaled_size(c.height, d);
    if (exact) {
      const int32_t w = c.width < dst->width[i] ? c.width : dst->width[i];
      const int32_t rows = c.height < dst->height[i] ? c.height : dst->height[i];
      for (int32_t r = 0; r < rows; ++r)
        std::memcpy(dst->plane[i] + static_cast<ptrdiff_t>(r) * dst->pitch[i],
                    plane + static_cast<size_t>(r) * pitch, static_cast<size_t>(w));
    } else {
      ScmnIrszParam p;
      p.format = SCMN_IRSZ_8B;
      p.mode = SCMN_IRSZ_FULL;
      p.src_width = src_w;
      p.src_height = src_h;
      p.src_pitch = pitch;
      p.lines_per_strip = src_h;
      p.dst_width = dst->width[i];
      p.dst_height = dst->height[i];
      p.dst_pitch = dst->pitch[i];
      p.dst = dst->plane[i];
      int err = 0;
      ScmnIrsz *rsz = scmn_irsz_create(&p, &err);
      if (rsz == nullptr) {
        std::free(plane);
        return SJPGD_ERR_MEMORY;
      }
      scmn_irsz(rsz, plane, 0, src_h);
      scmn_irsz_delete(rsz);
    }
    std::free(plane);
  }
  return SJPGD_OK;
}

int sjpgd_dec_prog(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result) {
  h->bs = h->bs_sos;
  sjpgd_bs *bs = &h->bs;
  for (;;) {
    const int m = sjpgd_next_marker(bs);
    int rc = SJPGD_OK;
    if (m == 0xC4) {
      rc = sjpgd_vld_htbl(bs, h->dc, h->ac);
    } else if (m == 0xDB) {
      rc = sjpgd_vld_qtbl(bs, h->qt);
    } else if (m == 0xDD) {
      rc = sjpgd_vld_dri(bs, &h->dri_length, &h->restart_interval);
    } else if (m == 0xDA) {
      rc = sjpgd_vld_sh(bs, &h->fh, &h->sh);
      if (rc == SJPGD_OK) rc = decode_scan(h);
    } else if (m == 0xD9) {
      for (int i = 0; i < h->fh.count; ++i)
        if (!h->qt[h->fh.tq[i]].defined) return SJPGD_ERR_DATA;
      rc = sjpgd_rec_img_prog(h, dst);
      if (rc != SJPGD_OK) return rc;
      result->done = 1;
      result->width = dst->width[0];
      result->height = dst->height[0];
      result->consumed = static_cast<int32_t>(sjpgd_bs_get_cur_pos(bs));
      return SJPGD_OK;
    } else {
      return SJPGD_ERR_DATA;
    }
    if (rc != SJPGD_OK) return rc;
  }
}

}  // extern "C"
