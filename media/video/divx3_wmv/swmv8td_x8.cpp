// WMV8's X8 intra mode: the picture decoded block by block in raster order,
// each 8x8 block predicted from the pixels left of and above it in the mode
// its neighbours suggest (or a transmitted orientation chooses), with a DC
// level, AC coefficients from tables the picture picks at their first use,
// a DC-derived compensation, and the edge filter.
#include <string.h>

#include <initializer_list>

#include "sdwtd_int.h"
#include "svdt/svdt_idct.h"
#include "swmv8t_x8_tables.h"

namespace {

inline int min2(int a, int b) {
  return a < b ? a : b;
}

// The orientation, DC and AC tables of a slot, chosen by the bits that
// precede the slot's first code in the picture.
inline const svdt_vlc &orient_table(svdt_cbits *b, swmv8td_x8 *s) {
  if (s->orient_slot < 0) {
    s->orient_slot =
        static_cast<int8_t>(s->q > 12 ? svdt_cbits_read1(b) : 4 + svdt_cbits_read(b, 2));
  }
  return swmv8td_x8_orient_tbl[s->orient_slot];
}

inline const svdt_vlc &dc_table(svdt_cbits *b, swmv8td_x8 *s, int slot) {
  if (s->dc_slot[slot] < 0) {
    s->dc_slot[slot] = static_cast<int8_t>((s->q > 12 ? 0 : 8) + svdt_cbits_read(b, 3));
  }
  return swmv8td_x8_dc_tbl[s->dc_slot[slot]];
}

inline const svdt_vlc &ac_table(svdt_cbits *b, swmv8td_x8 *s, int slot) {
  if (s->ac_slot[slot] < 0) {
    s->ac_slot[slot] =
        static_cast<int8_t>((s->q <= 12 ? 16 : 0) + (slot >= 2 ? 8 : 0) + svdt_cbits_read(b, 3));
  }
  return swmv8td_x8_ac_tbl[s->ac_slot[slot]];
}

// Luma mode predicted from the low bits of the left (a), upper (b) and
// upper-left (c) blocks' bytes: 0-2, or 3 (no mode) where c decides.
constexpr int8_t FROM_C = -1;
constexpr int8_t kPredMode[4][4] = {
    {0, 1, 0, FROM_C}, {0, 1, FROM_C, FROM_C}, {2, 2, 2, FROM_C}, {FROM_C, FROM_C, FROM_C, FROM_C}};

inline int pred_mode(int a, int b, int c, int q) {
  int m = kPredMode[a][b];
  if (m != FROM_C) return m;
  if (c == 3) return 3;
  if (q > 12) return 2;
  return c == 0 ? 0 : c == 1 ? 2 : 1;
}

// The place in the residual block (row pitch 16) of position row x 8 + column.
constexpr int at(int pos8) {
  return (pos8 >> 3) * 16 + (pos8 & 7);
}

// One AC coefficient's level index, position increment and last flag from
// its value v (0-76) and the bits that follow it.
inline void ac_event(svdt_cbits *b, int v, int *li, int *inc, int *last) {
  if (v < 46) {
    *last = v >= 23;
    int c = v - 23 * *last;
    if (c < 16) {
      *li = 0;
      *inc = c + 1;
    } else if (c < 20) {
      *li = 1;
      *inc = c - 15;
    } else if (c < 22) {
      *li = 2;
      *inc = c - 19;
    } else {
      *li = 3;
      *inc = 1;
    }
  } else if (v < 73) {
    *last = v - 46 > 12;
    const uint8_t *e = swmv8t_x8_esc[v - 46];
    int w = static_cast<int>(svdt_cbits_read(b, e[0]));
    *li = (w & ~static_cast<int>(e[1])) + e[3];
    *inc = (w & e[1]) + e[2] + 1;
  } else if (v < 75) {
    *last = v == 74;
    const uint8_t *e = swmv8t_x8_five[svdt_cbits_read(b, 5)];
    *li = e[0];
    *inc = e[1];
  } else {
    *li = static_cast<int>(svdt_cbits_read(b, v == 75 ? 4 : 7));
    *inc = static_cast<int>(svdt_cbits_read(b, 6)) + 1;
    *last = static_cast<int>(svdt_cbits_read1(b));
  }
}

}  // namespace

// The AC values a DC level D implies for a mode's prediction: kind 0 (the
// smooth mode and the diagonal modes), 1 (the first column) or 2 (the first
// row). [K] = (D x K + 32768) >> 16.
void swmv8td_x8_compensate(int16_t *res, int t, int d) {
  auto k = [d](int f) { return static_cast<int16_t>((d * f + 32768) >> 16); };
  auto sub = [res](std::initializer_list<int> ps, int16_t v) {
    for (int p : ps) res[at(p)] = static_cast<int16_t>(res[at(p)] - v);
  };
  auto add = [res](std::initializer_list<int> ps, int16_t v) {
    for (int p : ps) res[at(p)] = static_cast<int16_t>(res[at(p)] + v);
  };
  if (t == 0) {
    sub({1, 8}, k(3811));
    sub({2, 16}, k(487));
    sub({3, 24}, k(506));
    sub({4, 32}, k(135));
    add({10, 11, 17, 25}, k(135));
    sub({5, 40}, k(173));
    sub({6, 48}, k(61));
    add({13, 41}, k(61));
    sub({7, 56}, k(42));
    add({12, 33, 36}, k(42));
    add({9}, k(1084));
  } else {
    // Rows 1, 3, 5, 7 of the first column, or columns 1, 3, 5, 7 of the first row.
    const int first = t == 1 ? 16 : 1, step = t == 1 ? 32 : 2;
    const int f[4] = {6269, 708, 172, 73};
    for (int i = 0; i < 4; ++i) {
      int16_t &v = res[first + step * i];
      v = static_cast<int16_t>(v - k(f[i]));
    }
  }
}

int swmv8td_x8_get_code(svdt_cbits *b, const svdt_vlc &table) {
  return svdt_cbits_vlc(b, table);
}

int swmv8td_x8_dec_blk(sdwtd *h, swmv8td_x8 *s, int comp) {
  svdt_cbits *b = &h->br;
  const sthmbc_frmbuf &f = h->frame;
  const bool luma = comp == 0;
  const int q = s->q, qb = luma ? q : s->qc, x = s->x, y = s->y;
  const int last_col = 2 * h->mb_cols - 1;
  const int pitch = luma ? f.luma_pitch : f.chroma_pitch;
  uint8_t *dst =
      luma ? f.y + static_cast<ptrdiff_t>(8 * y) * pitch + 8 * x
           : (comp == 1 ? f.u : f.v) + static_cast<ptrdiff_t>(8 * (y >> 1)) * pitch + 8 * (x >> 1);
  uint8_t *cols = s->cols;
  int flags, mode, est_run = 0;
  if (luma) {
    flags = (y == 0 ? 2 : 0) | (x == 0 ? 1 : 0) | (x >= last_col ? 4 : 0);
    switch (flags & 3) {
      case 3:
        est_run = 16;
        mode = 0;
        break;
      case 2:
        mode = 2;
        est_run = cols[2 * (x - 1)] >> 2;
        break;
      case 1:
        mode = 1;
        est_run = cols[(y - 1) & 1] >> 2;
        break;
      default: {
        int a = cols[2 * (x - 1) + (y & 1)], u = cols[2 * x + ((y - 1) & 1)];
        int c = cols[2 * (x - 1) + ((y - 1) & 1)];
        int e = min2(a, u);
        if (x & y) e = min2(e, c);
        est_run = e >> 2;
        mode = pred_mode(a & 3, u & 3, c & 3, q);
      }
    }
  } else {
    flags = ((y >> 1) == 0 ? 2 : 0) | ((x >> 1) == 0 ? 1 : 0) | (x >= last_col ? 4 : 0);
    mode = (flags & 3) == 0 ? (cols[2 * (x - 1)] & 3) * 4 : (flags & 2) ? 8 : 4;
  }

  uint8_t *e = s->edge;
  int sum, range;
  swmv8t_x8_edges(dst, pitch, flags, e, &sum, &range);
  int flat = 0, pdc = 0, orient = 0;
  if (range < qb) mode = 0;
  if (range < 3) {
    mode = 0;
    flat = 1;
    pdc = ((sum + 9) * 6899) >> 17;
  }
  int dc_slot = 2;
  if (luma) {
    if (mode > 2) return -1;
    if (range < 2 * q) {
      if (flags & 3)
        mode = 0;
      else if (mode == 1)
        mode = 11;
      else if (mode == 2)
        mode = 10;
    } else {
      orient = swmv8td_x8_get_code(b, orient_table(b, s));
      if (orient < 0) return -1;
      mode = swmv8t_x8_remap[mode][orient];
    }
    dc_slot = est_run != 0 ? 1 : 0;
  }

  int v = swmv8td_x8_get_code(b, dc_table(b, s, dc_slot));
  if (v < 0) return -1;
  const bool dc_only = v > 16;
  const int k = dc_only ? v - 17 : v;
  int level = 0;
  if (k != 0) {
    int n = (k + 1) >> 1;
    if (n > 1) --n;
    uint32_t w = svdt_cbits_read(b, n);
    level = swmv8t_x8_dc_base[k] + static_cast<int>(w >> 1);
    if (w & 1) level = -level;
  }

  alignas(16) int16_t res[128];
  memset(res, 0, sizeof res);
  int count = 0;
  if (!dc_only) {
    const bool qm = s->qmat && !(luma && orient < 3);
    int slot = 1, sw = 64;
    if (luma) {
      if (orient > 4)
        slot = 0;
      else if (est_run < 2)
        slot = 3;
      else {
        slot = 2;
        sw = est_run;
      }
    }
    const uint8_t *scan = swmv8t_tbl_iscan_x8[swmv8t_x8_scan_of_mode[mode]];
    const int q2 = 2 * q, r = (q - 1) | 1;
    int pos = 0, last = 0;
    do {
      ++count;
      int c = swmv8td_x8_get_code(b, ac_table(b, s, count < sw ? slot : 3));
      if (c < 0) return -1;
      int li, inc;
      ac_event(b, c, &li, &inc, &last);
      pos += inc;
      if (pos > 63) return -1;
      int val = q2 * (li + 1) + r;
      if (svdt_cbits_read1(b)) val = -val;
      if (qm) val = (swmv8t_x8_qmat[pos] * val) >> 8;
      res[scan[pos]] = static_cast<int16_t>(val);
    } while (!last);
  }

  bool no_res = false, filled = false;
  if (dc_only && flat && level >= -1 && level <= 1) {
    // A flat block: its DC taken from the prediction at this quantiser.
    uint32_t rr = luma ? s->rq : s->rc;
    level += static_cast<int>((static_cast<uint32_t>(pdc) * 8 * rr + 0x8000) >> 16);
    const uint8_t fill = static_cast<uint8_t>((qb * level + 4) >> 3);
    for (int i = 0; i < 8; ++i) memset(dst + static_cast<ptrdiff_t>(i) * pitch, fill, 8);
    filled = true;
  } else if (dc_only) {
    no_res = level == 0;
  }
  if (!filled) {
    if (flat) {
      for (int i = 0; i < 8; ++i) memset(dst + static_cast<ptrdiff_t>(i) * pitch, pdc & 0xFF, 8);
    } else {
      swmv8t_x8_sc[mode](e, dst, pitch);
    }
    if (!no_res) {
      const int16_t d = static_cast<int16_t>(level * qb);
      res[0] = d;
      const bool first = luma ? (x == 0 && y == 0) : (x == 1 && y == 1);
      const int kind = first || (level >= -1 && level <= 1) ? 0 : mode + 1;
      const int t = swmv8t_x8_comp_kind[kind];
      const bool comp_on = t >= 0 && d != 0;
      if (comp_on) swmv8td_x8_compensate(res, t, d);
      if (count > 0 || comp_on) {
        swmv8t_x8_idct(res);
      } else {
        s263t_idct_mset_blk_in_mb(res, static_cast<int16_t>((d + 4) >> 3));
      }
      swmv8t_x8_recon_blk(dst, res, pitch);
    }
  }
  if (luma) {
    cols[2 * x + (y & 1)] =
        static_cast<uint8_t>(4 * count + (mode == 4 ? 1 : 0) + (mode == 8 ? 2 : 0));
  }
  if (h->slh_loopfilter) {
    if (!(flags & 2) && (!no_res || (mode != 0 && mode != 4))) swmv8t_x8_df_hor(dst, pitch, q);
    if (!(flags & 1) && (!no_res || (mode != 0 && mode != 8))) swmv8t_x8_df_ver(dst, pitch, q);
  }
  return 0;
}

int swmv8td_dec_frm_x8(sdwtd *h) {
  swmv8td_x8 *s = &h->x8s;
  s->orient_slot = -1;
  memset(s->dc_slot, -1, sizeof s->dc_slot);
  memset(s->ac_slot, -1, sizeof s->ac_slot);
  memset(s->cols, 0, 4 * static_cast<size_t>(h->mb_cols));
  s->qmat = static_cast<uint8_t>(svdt_cbits_read1(&h->br));
  const int q = h->quant;
  s->q = q;
  s->qc = q <= 4 ? q : q + ((q + 3) >> 3);
  s->rq = (65536u + static_cast<uint32_t>(q >> 1)) / static_cast<uint32_t>(q);
  s->rc = (65536u + static_cast<uint32_t>(s->qc >> 1)) / static_cast<uint32_t>(s->qc);
  for (int y = 0; y < 2 * h->mb_rows; ++y) {
    for (int x = 0; x < 2 * h->mb_cols; ++x) {
      s->x = x;
      s->y = y;
      if (swmv8td_x8_dec_blk(h, s, 0) != 0) return -1;
      if ((x & y & 1) && (swmv8td_x8_dec_blk(h, s, 1) != 0 || swmv8td_x8_dec_blk(h, s, 2) != 0))
        return -1;
    }
  }
  return 0;
}
