// Progressive decode: scans of spectral selection and successive
// approximation into whole coefficient planes, reconstructed at EOI at the
// reduced scale the destination needs.
#include <cstdlib>
#include <cstring>

#include "qorvcmn/scmn_irsz.h"
#include "sjpg/sjpgd.h"

namespace {

// Decodes the scans of a progressive image into coefficient arrays and turns those into samples
// once EOI is reached. sjpgd_dec_prog has the arrays allocated, decode_scans walks the markers
// from the saved first SOS, and decode_scan picks one of four block decoders by band and by first
// or refinement pass. At EOI sjpgd_rec_img_prog dequantises, transforms, and copies or resizes.
// The scans share state in h: coef holds the kept values, slot says where a zig-zag position is
// stored, and nz remembers which positions are non-zero from one scan to the next.
inline int16_t shifted(int32_t v, int al) {
  // Multiplied because a left shift of a negative value is undefined before C++20; v = -3 with al
  // = 2 gives -12.
  return static_cast<int16_t>(v * (1 << al));
}

// Correction bit for a coefficient already non-zero; read whether or not
// the coefficient is kept.
inline void refine(sjpgd_bs *bs, int16_t *blk, unsigned slot, int p1) {
  // The read stands first in the condition so that the bit is consumed even for a dropped
  // coefficient. A correction moves the value away from zero: with p1 = 2, -4 becomes -6. A value
  // that already has the p1 bit set is left alone.
  if (sjpgd_bs_read(bs, 1) && slot != SJPGD_NOT_KEPT && (blk[slot] & p1) == 0)
    blk[slot] = static_cast<int16_t>(blk[slot] >= 0 ? blk[slot] + p1 : blk[slot] - p1);
}

int decode_scan(sjpgd *h) {
  sjpgd_bs *bs = &h->bs;
  const sjpgd_sh &sh = h->sh;
  const sjpgd_fh &fh = h->fh;
  if (h->restart_interval != 0) return SJPGD_ERR_UNSUPPORTED;
  const bool dc = sh.ss == 0;
  if (dc && sh.se != 0) return SJPGD_ERR_DATA;
  if (!dc && sh.count != 1) return SJPGD_ERR_DATA;
  // A DC refinement scan reads plain bits and needs no table. Other scans must find theirs built,
  // which a non-zero count shows.
  for (int j = 0; j < sh.count; ++j) {
    const int i = sh.comp[j];
    if (dc && sh.ah == 0 && h->dc[sh.td[i]].count == 0) return SJPGD_ERR_DATA;
    if (!dc && h->ac[sh.ta[i]].count == 0) return SJPGD_ERR_DATA;
  }
  for (int32_t &p : h->pred) p = 0;
  int32_t eobrun = 0;
  const size_t kept = static_cast<size_t>(h->keep_n) * static_cast<size_t>(h->keep_n);
  // The block number counts in the component's padded grid: coef advances by `kept` values per
  // block, nz by one word.
  auto one_block = [&](int i, size_t block) -> int {
    int16_t *blk = h->comp[i].coef + block * kept;
    uint64_t *nz = h->comp[i].nz + block;
    if (dc) {
      if (sh.ah == 0) return sjpgd_vld_dc_prog(bs, &h->dc[sh.td[i]], &h->pred[i], sh.al, blk);
      sjpgd_vld_dc_prog_refine(bs, sh.al, blk);
      return SJPGD_OK;
    }
    if (sh.ah == 0)
      return sjpgd_vld_ac_prog(bs, &h->ac[sh.ta[i]], sh.ss, sh.se, sh.al, &eobrun, blk, nz,
                               h->slot);
    return sjpgd_vld_ac_prog_refine(bs, &h->ac[sh.ta[i]], sh.ss, sh.se, sh.al, &eobrun, blk, nz,
                                    h->slot);
  };
  if (sh.count == 1) {
    const int i = sh.comp[0];
    const sjpgd_comp &c = h->comp[i];
    // A scan of a single component covers its own bw x bh blocks, not the padding that completes
    // the last MCUs. Rows still step by gbw, because the storage is laid out for the interleaved
    // case.
    for (int32_t by = 0; by < c.bh; ++by) {
      for (int32_t bx = 0; bx < c.bw; ++bx) {
        if (one_block(i, static_cast<size_t>(by) * c.gbw + bx) != SJPGD_OK) return SJPGD_ERR_DATA;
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
              // With h = 2, MCU column 3 covers block columns 6 and 7.
              const size_t bx = static_cast<size_t>(mx) * fh.h[i] + hh;
              const size_t by = static_cast<size_t>(my) * fh.v[i] + v;
              if (one_block(i, by * c.gbw + bx) != SJPGD_OK) return SJPGD_ERR_DATA;
            }
        }
        if (sjpgd_bs_overrun(bs)) return SJPGD_ERR_DATA;
      }
    }
  }
  // A run still open after the last block claims more blocks than the component has.
  if (eobrun > 0) return SJPGD_ERR_DATA;
  // Markers are read as whole bytes, so the reader has to leave the bit stream before
  // sjpgd_next_marker continues.
  if (sjpgd_bs_align_byte(bs) != 0) return SJPGD_ERR_DATA;
  return SJPGD_OK;
}

}  // namespace

extern "C" {

int sjpgd_vld_dc_prog(sjpgd_bs *bs, const sjpgd_htbl *t, int32_t *pred, int al, int16_t *blk) {
  int s = sjpgd_huff_decode(bs, t);
  if (s < 0 || s > 11) return SJPGD_ERR_DATA;
  int32_t p = *pred + sjpgd_receive_extend(bs, s);
  // The clamp bounds the predictor, so a long chain of differences cannot overflow it.
  p = p < -32768 ? -32768 : (p > 32767 ? 32767 : p);
  *pred = p;
  blk[0] = shifted(p, al);
  return SJPGD_OK;
}

void sjpgd_vld_dc_prog_refine(sjpgd_bs *bs, int al, int16_t *blk) {
  // Setting the bit also works for negative values in two's complement: -3 sent first with al = 1
  // arrives as -2 and is stored as -4, and a 1 bit at al = 0 then makes it -3.
  if (sjpgd_bs_read(bs, 1)) blk[0] = static_cast<int16_t>(blk[0] | (1 << al));
}

int sjpgd_vld_ac_prog(sjpgd_bs *bs, const sjpgd_htbl *t, int ss, int se, int al, int32_t *eobrun,
                      int16_t *blk, uint64_t *nz, const uint8_t *slot) {
  // This block lies inside an end-of-band run, so it has no bits of its own in the scan.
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
      const int32_t v = sjpgd_receive_extend(bs, s);
      *nz |= uint64_t{1} << k;
      if (slot[k] != SJPGD_NOT_KEPT) blk[slot[k]] = shifted(v, al);
    } else if (r == 15) {
      // 15 here and one more from the loop increment make the 16 zeros of a 15/0 code.
      k += 15;
      if (k > se) return SJPGD_ERR_DATA;
    } else {
      // The run counts the current block too, hence the minus one below. For r = 3 and extra bits
      // 101 it is 8 + 5 = 13 blocks, of which 12 are still to come.
      int32_t run = 1 << r;
      if (r != 0) run += static_cast<int32_t>(sjpgd_bs_read(bs, r));
      *eobrun = run - 1;
      return SJPGD_OK;
    }
  }
  return SJPGD_OK;
}

// Refines one block of an AC band by one bit. Codes place newly non-zero coefficients, while
// correction bits for the older ones are interleaved with them, so nz must be exact for dropped
// positions too or the parse loses step.
int sjpgd_vld_ac_prog_refine(sjpgd_bs *bs, const sjpgd_htbl *t, int ss, int se, int al,
                             int32_t *eobrun, int16_t *blk, uint64_t *nz, const uint8_t *slot) {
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
        // The sign comes before the correction bits passed on the way to the new position, so it
        // is read now and stored after the walk.
        value = sjpgd_bs_read(bs, 1) ? p1 : -p1;
      } else if (r != 15) {
        *eobrun = 1 << r;
        if (r != 0) *eobrun += static_cast<int32_t>(sjpgd_bs_read(bs, r));
        break;
      }
      // Past the coefficients already non-zero (each takes a correction
      // bit) and r zero ones, to where the new coefficient goes.
      for (; k <= se; ++k) {
        if ((*nz >> k) & 1) {
          refine(bs, blk, slot[k], p1);
        } else {
          // For a 15/0 code the walk counts off 15 zeros and stops on the 16th, which the outer
          // loop then steps over.
          if (r == 0) break;
          --r;
        }
      }
      if (value != 0) {
        // The zero run left no place inside the band for the new coefficient.
        if (k > se) return SJPGD_ERR_DATA;
        *nz |= uint64_t{1} << k;
        if (slot[k] != SJPGD_NOT_KEPT) blk[slot[k]] = static_cast<int16_t>(value);
      }
    }
  }
  // Reached with a run carried over from an earlier block, where k is still ss, or with one just
  // read. The run here includes the current block, whose remaining non-zero coefficients still
  // take their correction bits before it is counted off.
  if (*eobrun > 0) {
    for (; k <= se; ++k)
      if ((*nz >> k) & 1) refine(bs, blk, slot[k], p1);
    --*eobrun;
  }
  return SJPGD_OK;
}

int sjpgd_rec_img_prog(sjpgd *h, sthmbc_dbuf *dst) {
  typedef void (*IdctFn)(int16_t *, int, uint8_t *);
  // An exact match implies keep_n is 8, since keep_coefficients makes the same comparison; the
  // plane can then be copied without resizing.
  const bool exact = h->fh.width == dst->width[0] && h->fh.height == dst->height[0];
  // n x n samples per block from its n x n kept coefficients, the reduced
  // scale the resizer then starts from, as on the sequential path.
  const int n = h->keep_n;
  const int d = 8 / n;
  IdctFn idct = sjpgd_idct8, idct_dc = sjpgd_idct8_dc;
  if (n == 4) {
    idct = sjpgd_idct4;
    idct_dc = sjpgd_idct4_dc;
  } else if (n == 2) {
    idct = sjpgd_idct2;
    idct_dc = sjpgd_idct2_dc;
  } else if (n == 1) {
    idct = idct_dc = sjpgd_idct1;
  }
  const size_t kept = static_cast<size_t>(n) * static_cast<size_t>(n);
  for (int i = 0; i < h->fh.count; ++i) {
    const sjpgd_comp &c = h->comp[i];
    const sjpgd_qtbl &qt = h->qt[h->fh.tq[i]];
    const int32_t pitch = c.bw * n;
    auto *plane = static_cast<uint8_t *>(
        std::malloc(static_cast<size_t>(pitch) * static_cast<size_t>(c.bh) * n));
    if (plane == nullptr) return SJPGD_ERR_MEMORY;
    int32_t q[64];  // the quantisation table at the kept places
    for (int j = 0; j < 64; ++j)
      if (h->slot[j] != SJPGD_NOT_KEPT) q[h->slot[j]] = qt.zz[j];
    // The transforms read rows 8 apart whatever n is. Places outside the top left n x n are never
    // written and stay zero for every block.
    int16_t blk[64] = {};
    for (int32_t by = 0; by < c.bh; ++by) {
      uint8_t *row = plane + static_cast<size_t>(by) * n * pitch;
      const size_t first = static_cast<size_t>(by) * c.gbw;
      const int16_t *src = c.coef + first * kept;
      const uint64_t *nz = c.nz + first;
      for (int32_t bx = 0; bx < c.bw; ++bx, src += kept) {
        for (int r = 0; r < n; ++r)
          for (int k = 0; k < n; ++k) {
            // The clamp keeps the transform's inputs within the range its 32-bit sums are built
            // for.
            const int32_t v = src[r * n + k] * q[r * n + k];
            blk[r * 8 + k] = static_cast<int16_t>(v < -2048 ? -2048 : (v > 2047 ? 2047 : v));
          }
        (nz[bx] >> 1 == 0 ? idct_dc : idct)(blk, pitch, row + static_cast<size_t>(bx) * n);
      }
    }
    // The plane is padded to whole blocks; these sizes leave the padding out of the resize.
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
      // The whole plane is passed to the resizer as one strip.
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

}  // extern "C"

namespace {

// The coefficients the destination's scale needs, kept from the first scan:
// the n x n lowest of each block, with a non-zero bit for every one of the
// 64, which the refinement scans need to parse.
int keep_coefficients(sjpgd *h, const sthmbc_dbuf *dst) {
  const bool exact = h->fh.width == dst->width[0] && h->fh.height == dst->height[0];
  const int d =
      exact ? 1 : sjpgd_choose_divisor(h->fh.width, h->fh.height, dst->width[0], dst->height[0]);
  // n times d is 8, so n = 2 serves a decode at 1/4.
  const int n = d == 8 ? 1 : d == 4 ? 2 : d == 2 ? 4 : 8;
  h->keep_n = n;
  for (int k = 0; k < 64; ++k) {
    const int r = sjpg_tbl_zig_to_ras[k] / 8;
    const int c = sjpg_tbl_zig_to_ras[k] % 8;
    // Zig-zag position 4 is row 1, column 1: slot 5 for n = 4 and slot 3 for n = 2. Position 3 is
    // row 2, column 0, and is dropped for n = 2.
    h->slot[k] = static_cast<uint8_t>(r < n && c < n ? r * n + c : SJPGD_NOT_KEPT);
  }
  for (int i = 0; i < h->fh.count; ++i) {
    sjpgd_comp &c = h->comp[i];
    const size_t blocks = static_cast<size_t>(c.gbw) * static_cast<size_t>(c.gbh);
    // The zero fill matters: a coefficient that no scan sends must read as zero, and refinement
    // starts from an empty nz. At n = 2 a block takes 8 bytes here instead of 128. After a
    // failure, sjpgd_dec_prog frees what was obtained.
    c.coef = static_cast<int16_t *>(std::calloc(blocks, sizeof(int16_t) * n * n));
    c.nz = static_cast<uint64_t *>(std::calloc(blocks, sizeof(uint64_t)));
    if (c.coef == nullptr || c.nz == nullptr) return SJPGD_ERR_MEMORY;
  }
  return SJPGD_OK;
}

void drop_coefficients(sjpgd *h) {
  // This goes over the whole array, so entries the frame does not use must hold null, which free
  // accepts.
  for (sjpgd_comp &c : h->comp) {
    std::free(c.coef);
    std::free(c.nz);
    c.coef = nullptr;
    c.nz = nullptr;
  }
}

int decode_scans(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result) {
  // The saved position must lie before the SOS marker itself, as the loop starts by reading a
  // marker.
  h->bs = h->bs_sos;
  sjpgd_bs *bs = &h->bs;
  for (;;) {
    const int m = sjpgd_next_marker(bs);
    int rc = SJPGD_OK;
    if (m == 0xC4) {
      // Tables may be replaced between scans; a new one applies to the scans that follow.
      rc = sjpgd_vld_htbl(bs, h->dc, h->ac);
    } else if (m == 0xDB) {
      rc = sjpgd_vld_qtbl(bs, h->qt);
    } else if (m == 0xDD) {
      rc = sjpgd_vld_dri(bs, &h->dri_length, &h->restart_interval);
    } else if (m == 0xDA) {
      rc = sjpgd_vld_sh(bs, &h->fh, &h->sh);
      if (rc == SJPGD_OK) rc = decode_scan(h);
    } else if (m == 0xD9) {
      // Coefficients are stored unscaled, so quantisation tables are needed only now, and the last
      // definition of each is the one applied.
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
      // Other markers between scans end the decode, as does the -1 for a missing marker.
      return SJPGD_ERR_DATA;
    }
    if (rc != SJPGD_OK) return rc;
  }
}

}  // namespace

extern "C" {

// The coefficient arrays live only for this call and are released on success and failure alike.
int sjpgd_dec_prog(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result) {
  int rc = keep_coefficients(h, dst);
  if (rc == SJPGD_OK) rc = decode_scans(h, dst, result);
  drop_coefficients(h);
  return rc;
}

}  // extern "C"
