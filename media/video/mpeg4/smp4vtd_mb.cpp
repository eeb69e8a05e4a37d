// Intra macroblocks of MPEG-4 Part 2: the combined I-VOP parser and the
// short-header parser, with the pieces the data-partitioning parser
// shares: MCBPC, CBPY, DC differentials, TCOEF events and their escapes,
// and the blocks of a macroblock with their prediction.
#include <string.h>

#include "smp4vt_tables.h"
#include "smp4vtd_int.h"
#include "svdt/svdt_idct.h"
#include "svdt/svdt_tcoef.h"

namespace {

// Turns the bits of one intra macroblock into coefficients in the caller's work block, with AC/DC
// prediction still working on levels. A picture parser first handles a packet or group header at
// the current bit, then records the segment and neighbour availability, reads the macroblock
// header and finally walks the six blocks. That order matters: the header can change the segment
// that availability compares, and availability decides the prediction that picks each scan. The
// bit reader, running QP and segment number live in the handle and carry over from one macroblock
// to the next, so macroblocks must be parsed in coding order.
const int8_t kDquant[4] = {-1, -2, 1, 2};

inline int clamp_qp(int q) {
  return q < 1 ? 1 : q > 31 ? 31 : q;
}

// One TCOEF code: 0, or -1 for no code; esc set for the escape.
inline int regular(svdt_bits *bs, const uint16_t *tab, svdt_tcoef_ev *ev, bool *esc) {
  // The low five bits of an entry are zero for an escape, and the whole entry is zero for no code.
  // esc is therefore also set on failure, so the return value has to be tested as well.
  uint32_t e = svdt_tcoef_next(bs, tab, ev);
  *esc = (e & 31) == 0;
  return e == 0 ? -1 : 0;
}

// A block's bookkeeping while its events are read, in locals (the stores
// of the values would otherwise make a compiler reload it each event).
struct Acc {
  // Starts from what the block already holds, so a DC value entered earlier keeps its mask bit,
  // row bit and count. Nothing reaches the block until store() runs.
  uint64_t mask;
  unsigned rows;
  int count;
  explicit Acc(const smp4vtd_blk *b) : mask(*b->mask), rows(*b->rows), count(b->count) {}
  void store(smp4vtd_blk *b) const {
    *b->mask = mask;
    *b->rows = static_cast<uint8_t>(rows);
    b->count = count;
  }
};

// Places one event and returns the next scan position, or -1 when the run leaves the block. From p
// = 1 a run of 2 lands on position 3 and returns 4; after position 63 it returns 64, so a further
// event fails.
template <int Dq>
inline int put(int p, int run, int level, const uint8_t *scan, const smp4vtd_blk *b, Acc &a) {
  p += run;
  if (p > 63) return -1;
  // A scan entry is row * 16 + column, matching the work block's 16-value rows, while masks and
  // matrices use row * 8 + column. Entry 0x23 is row 2, column 3, natural position 19.
  const int at = scan[p];
  const int nat = (at >> 4) * 8 + (at & 15);
  if (Dq != SMP4_DQ_LATER && (at & 0x70) != 0 && (at & 7) != 0) {
    // A fixed-length escape can carry level 0, which must stay 0: the H.263 formula would turn it
    // into 5 at QP 5.
    if (level != 0)
      level = Dq == SMP4_DQ_H263 ? smp4vt_dq_level_h263(level, b->qp)
                                 : smp4vt_dq_level_mpeg(level, b->matrix[nat], b->qp);
  } else {
    a.mask |= uint64_t{1} << nat;
  }
  b->v[at] = static_cast<int16_t>(level);
  a.rows |= 1u << (at >> 4);
  ++a.count;
  return p + 1;
}

// The fields after an intra TCOEF escape: 0, or -1.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
int escape_intra(svdt_bits *bs, svdt_tcoef_ev *ev) {
  const uint16_t *tab = smp4vt_tbl_tcoef_intra;
  bool esc;
  // The bits after the escape select the form: 0 is a level offset, 10 a run offset, 11 fixed
  // length. Both offset forms read a second ordinary code, in which another escape is an error.
  if (svdt_bits_read1(bs) == 0) {  // level offset
    if (regular(bs, tab, ev, &esc) < 0 || esc) return -1;
    // The table value extends the magnitude and keeps the sign: level -2 with an offset of 3
    // becomes -5.
    int add = smp4vt_tbl_lmax_intra[ev->last * 64 + ev->run];
    ev->level += ev->level < 0 ? -add : add;
  } else if (svdt_bits_read1(bs) == 0) {  // run offset
    if (regular(bs, tab, ev, &esc) < 0 || esc) return -1;
    ev->run += smp4vt_tbl_rmax_intra[ev->last * 64 + (ev->level < 0 ? -ev->level : ev->level)] + 1;
  } else {  // fixed length: LAST, RUN, marker, LEVEL, marker
    uint32_t v = svdt_bits_read(bs, 21);
    ev->last = static_cast<int>(v >> 20);
    ev->run = (v >> 14) & 63;
    // Sign-extends the 12-bit level: 0xFFF becomes 0x7FF after the exclusive or, then -1 after the
    // subtraction.
    ev->level = static_cast<int32_t>(((v >> 1) & 0xFFF) ^ 0x800) - 0x800;
  }
  return 0;
}

template <int Dq>
int tcoef_intra(svdt_bits *bs, int p, const uint8_t *scan, smp4vtd_blk *b) {
  const uint16_t *tab = smp4vt_tbl_tcoef_intra;
  Acc a(b);
  // The escape reader works on *bs, so the local reader is written back before that call and
  // reloaded after it. Every exit from the loop, errors included, leaves both the reader and the
  // block's bookkeeping up to date.
  svdt_bits r = *bs;  // in locals while the events are read
  int result = 0;
  for (;;) {
    svdt_tcoef_ev ev;
    const uint32_t e = svdt_tcoef_next(&r, tab, &ev);
    if ((e & 31) == 0) {
      if (e == 0) {
        result = -1;
        break;
      }
      *bs = r;
      int er = escape_intra(bs, &ev);
      r = *bs;
      if (er < 0) {
        result = -1;
        break;
      }
    }
    const int last = ev.last, run = ev.run, level = ev.level;
    if ((p = put<Dq>(p, run, level, scan, b, a)) < 0) {
      result = -1;
      break;
    }
    if (last) break;
  }
  *bs = r;
  a.store(b);
  return result;
}

template <int Dq>
int rvlc_intra(svdt_bits *bs, int p, const uint8_t *scan, smp4vtd_blk *b) {
  Acc a(b);
  for (;;) {
    // Codes longer than nine bits go through a second table: the top bit marks a link holding the
    // extra width and the table base. Nothing has been skipped at that point, so the length in the
    // final entry counts from the start of the code. That entry is length << 16 | LAST << 15 | RUN
    // << 8 | level, where level 0 means escape.
    uint32_t e = smp4vt_tbl_rvlc_top[svdt_bits_peek(bs, 9)];
    if (e & 0x80000000u) {
      int width = (e >> 16) & 15;
      uint32_t low = svdt_bits_peek(bs, 9 + width) & ((1u << width) - 1);
      e = smp4vt_tbl_rvlc_sub[(e & 0xFFFF) + low];
    }
    if (e == 0) return -1;
    svdt_bits_skip(bs, static_cast<int>(e >> 16));
    int last, run, level;
    if ((e & 0xFF) == 0) {
      // 1, LAST, RUN, marker, |LEVEL| (11 bits), marker, four 0 bits and
      // the sign.
      uint32_t v = svdt_bits_read(bs, 21);
      last = (v >> 19) & 1;
      run = (v >> 13) & 63;
      level = static_cast<int>((v >> 1) & 0x7FF);
      if (svdt_bits_read(bs, 5) != 0) level = -level;
    } else {
      last = (e >> 15) & 1;
      run = (e >> 8) & 63;
      level = e & 0xFF;
      if (svdt_bits_read1(bs)) level = -level;
    }
    if ((p = put<Dq>(p, run, level, scan, b, a)) < 0) return -1;
    if (last) {
      // The bookkeeping is stored on the final event; a failed block keeps its old count and masks
      // although some values may have been written.
      a.store(b);
      return 0;
    }
  }
}

}  // namespace

// Nine-bit codes of value 1 are stuffing and are dropped before the lookup. A table entry holds
// the code length from bit 4 up, the type in bits 2 and 3 and CBPC in bits 0 and 1.
int smp4vtd_mcbpc(svdt_bits *bs, int *type, int *cbpc) {
  uint32_t v;
  while ((v = svdt_bits_peek(bs, 9)) == 1) svdt_bits_skip(bs, 9);
  uint32_t e = s263t_tbl_mcbpc_intra[v];
  if (e == 0) return -1;
  svdt_bits_skip(bs, static_cast<int>(e >> 4));
  *type = ((e >> 2) & 3) ? SMP4_MB_INTRA_Q : SMP4_MB_INTRA;
  *cbpc = e & 3;
  return 0;
}

int smp4vtd_cbpy(svdt_bits *bs) {
  uint32_t e = s263t_tbl_cbpy[svdt_bits_peek(bs, 6)];
  if (e == 0) return -1;
  svdt_bits_skip(bs, static_cast<int>(e >> 4));
  return e & 15;
}

// Reads a size code, then that many bits of difference. A leading 0 bit marks a negative value:
// with size 3, 101 is 5 and 010 is 2 - 7 = -5. Sizes above 8 are followed by a marker bit that
// must be 1.
int smp4vtd_dc_diff(svdt_bits *bs, int chroma, int *diff) {
  uint32_t e =
      (chroma ? smp4vtd_tbl_dct_dc_chroma : smp4vtd_tbl_dct_dc_luma)[svdt_bits_peek(bs, 12)];
  if (e == 0) return -1;
  svdt_bits_skip(bs, static_cast<int>(e >> 4));
  int size = e & 15;
  if (size == 0) {
    *diff = 0;
    return 0;
  }
  int v = static_cast<int>(svdt_bits_read(bs, size));
  if ((v >> (size - 1)) == 0) v -= (1 << size) - 1;
  *diff = v;
  if (size > 8 && svdt_bits_read1(bs) != 1) return -1;
  return 0;
}

namespace {

// The events of a block with its dequantisation mode.
template <int Dq>
int events(bool rvlc, svdt_bits *bs, int p, const uint8_t *scan, smp4vtd_blk *b) {
  return rvlc ? rvlc_intra<Dq>(bs, p, scan, b) : tcoef_intra<Dq>(bs, p, scan, b);
}

// Picks the template instance once per block, so the dequantisation mode is not tested again for
// each event.
int events_of(bool rvlc, svdt_bits *bs, int p, const uint8_t *scan, smp4vtd_blk *b) {
  switch (b->dq) {
    case SMP4_DQ_H263:
      return events<SMP4_DQ_H263>(rvlc, bs, p, scan, b);
    case SMP4_DQ_MPEG:
      return events<SMP4_DQ_MPEG>(rvlc, bs, p, scan, b);
    default:
      return events<SMP4_DQ_LATER>(rvlc, bs, p, scan, b);
  }
}

}  // namespace

int smp4vtd_tcoef_intra(svdt_bits *bs, int p, const uint8_t *scan, smp4vtd_blk *b) {
  return events_of(false, bs, p, scan, b);
}

int smp4vtd_rvlc_intra(svdt_bits *bs, int p, const uint8_t *scan, smp4vtd_blk *b) {
  return events_of(true, bs, p, scan, b);
}

void smp4vtd_mb_start(smp4vtd *h, smp4vtd_mb *mb, int segments) {
  // The segment is stored before the neighbours are checked, because the check compares against
  // this word. It holds the low ten bits of the number.
  uint32_t *w = &h->mbw[h->mb_index];
  *w = (*w & ~SMP4_MBW_SEG) | (h->seg & SMP4_MBW_SEG);
  mb->m.mb_x = h->mb_x;
  mb->m.mb_y = h->mb_y;
  mb->m.mb_index = h->mb_index;
  // A neighbour counts when it is inside the picture, decoded and, with
  // segments in use, of the same segment.
  auto ok = [&](int dx, int dy) {
    int x = h->mb_x + dx, y = h->mb_y + dy;
    // No lower bound on the picture is needed, as the offsets used reach the row above or the same
    // row. The right bound matters for the above-right neighbour in the last column.
    if (x < 0 || y < 0 || x >= h->mb_w) return false;
    uint32_t n = h->mbw[y * h->mb_w + x];
    if (!(n & SMP4_MBW_DONE)) return false;
    return !segments || (n & SMP4_MBW_SEG) == (*w & SMP4_MBW_SEG);
  };
  mb->avail =
      static_cast<uint8_t>((ok(0, -1) ? SMP4_AV_UP : 0) | (ok(-1, 0) ? SMP4_AV_LEFT : 0) |
                           (ok(-1, -1) ? SMP4_AV_UPLEFT : 0) | (ok(1, -1) ? SMP4_AV_UPRIGHT : 0));
  // The coefficient array is all zero here: the transform leaves it so.
}

// Each block is finished, prediction included, before the next begins, since later blocks of the
// macroblock predict from earlier ones. The scan must be known before the levels are read because
// it depends on the prediction direction.
int smp4vtd_mb_blocks(smp4vtd *h, smp4vtd_mb *mb, int rvlc, int inline_dc) {
  svdt_bits *bs = &h->bs;
  smp4vtd_acdc_mb_nb(h, mb, &mb->pred);
  const int dq = h->vol.quant_type ? SMP4_DQ_MPEG : SMP4_DQ_H263;
  for (int i = 0; i < 6; ++i) {
    int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
    int from_above;
    const uint8_t *scan = smp4vtd_acdc_scan_nb(mb, i, &from_above);
    int p = 0;
    // The DC position is marked even when no level is read, because prediction can make it
    // non-zero.
    mb->nz[i] = 1;
    mb->rows[i] = 1;
    smp4vtd_blk b = {blk, 0, &mb->nz[i], &mb->rows[i], dq, mb->m.quant, h->vol.intra_matrix};
    if (mb->dc_read) {
      int d = mb->dc_diff[i];
      if (inline_dc && smp4vtd_dc_diff(bs, i >= 4, &d) < 0) return -1;
      blk[0] = static_cast<int16_t>(d);
      b.count = 1;
      p = 1;
    }
    // The pattern is CBPY << 2 | CBPC with block 0 in bit 5: CBPY 1010 and CBPC 01 give 101001, so
    // blocks 0, 2 and 5 have events.
    if ((mb->m.cbp >> (5 - i)) & 1) {
      int r = rvlc ? smp4vtd_rvlc_intra(bs, p, scan, &b) : smp4vtd_tcoef_intra(bs, p, scan, &b);
      if (r < 0) return -1;
    }
    mb->m.count[i] = static_cast<uint8_t>(b.count);
    // p == 1 shows that the single entry is the separately read DC; otherwise it could be a lone
    // AC level. With AC prediction on, neighbours may add AC values, so the shortcut is ruled out.
    mb->m.dc_only[i] = b.count == 1 && p == 1 && !mb->ac_pred;
    smp4vtd_acdc_block_nb(mb, i, from_above);
  }
  return 0;
}

// The QP of an INTRA+Q macroblock; the VOP's first also sets the current QP.
int smp4vtd_dquant(smp4vtd *h, svdt_bits *bs) {
  // The result stays in 1..31: QP 30 with a step of 2 gives 31, and QP 1 with a step of -1 stays
  // 1.
  int qp = clamp_qp(h->qp + kDquant[svdt_bits_read(bs, 2)]);
  if (h->first_mb) h->qp = static_cast<uint8_t>(qp);
  return qp;
}

namespace {

// MCBPC, ac_pred_flag (unless short header), CBPY and DQUANT into the work
// block: the macroblock's QP, or -1.
int header(smp4vtd *h, smp4vtd_mb *mb, bool ac_pred) {
  svdt_bits *bs = &h->bs;
  int type, cbpc;
  if (smp4vtd_mcbpc(bs, &type, &cbpc) < 0) return -1;
  mb->ac_pred = ac_pred ? static_cast<uint8_t>(svdt_bits_read1(bs)) : 0;
  int cbpy = smp4vtd_cbpy(bs);
  if (cbpy < 0) return -1;
  int qp = type == SMP4_MB_INTRA_Q ? smp4vtd_dquant(h, bs) : h->qp;
  // A running QP taken from a group header can be 0, which is refused here before it is used.
  if (qp < 1 || qp > 31) return -1;
  mb->m.type = type;
  mb->m.cbp = cbpy << 2 | cbpc;
  mb->m.quant = qp;
  return qp;
}

}  // namespace

int smp4vtd_vld_mb_ip_vop(smp4vtd *h, smp4vtd_mb *mb) {
  svdt_bits *bs = &h->bs;
  int segments = !h->vol.resync_marker_disable;
  if (segments && smp4vtd_at_resync(bs)) {
    if (smp4vtd_vld_head_vp(h, 17, 0) < 0) return -1;
    // A new segment number keeps prediction from crossing into the previous video packet.
    ++h->seg;
  }
  smp4vtd_mb_start(h, mb, segments);
  int qp = header(h, mb, true);
  if (qp < 0) return -1;
  mb->dc_scaler[0] = smp4vt_tbl_dc_scaler[2 * qp];
  mb->dc_scaler[1] = smp4vt_tbl_dc_scaler[2 * qp + 1];
  // The threshold is compared with the running QP, not this macroblock's own, which is why h->qp
  // is updated after the blocks. For the VOP's first macroblock the two already agree.
  mb->dc_read = h->qp < smp4vt_tbl_dc_vlc_thr[h->intra_dc_vlc_thr & 7];
  if (smp4vtd_mb_blocks(h, mb, 0, 1) < 0) return -1;
  h->qp = static_cast<uint8_t>(qp);
  return 0;
}

int smp4vtd_vld_mb_svh(smp4vtd *h, smp4vtd_mb *mb) {
  svdt_bits *bs = &h->bs;
  int per_gob = h->mb_per_gob;
  if (per_gob <= 0) return -1;
  // The group header is optional: it is read at a group boundary when 17 bits of value 1 follow.
  // Group 0 is excluded here.
  if (h->mb_index > 0 && h->mb_index % per_gob == 0 && svdt_bits_peek(bs, 17) == 1) {
    svdt_bits_skip(bs, 17);
    h->seg = static_cast<uint16_t>(svdt_bits_read(bs, 5));
    svdt_bits_skip(bs, 2);
    h->qp = static_cast<uint8_t>(svdt_bits_read(bs, 5));
  }
  smp4vtd_mb_start(h, mb, 0);
  int qp = header(h, mb, false);
  if (qp < 0) return -1;
  mb->dc_scaler[0] = mb->dc_scaler[1] = 8;
  for (int i = 0; i < 6; ++i) {
    int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
    uint32_t dc = svdt_bits_read(bs, 8);
    // Code 255 stands for level 128, which the fixed scaler of 8 takes to 1024.
    blk[0] = static_cast<int16_t>(dc == 255 ? 128 : dc);
    int p = 1;
    mb->nz[i] = 1;
    mb->rows[i] = 1;
    // All levels wait for the later dequantisation, so the null matrix is not read.
    smp4vtd_blk bk = {blk, 1, &mb->nz[i], &mb->rows[i], SMP4_DQ_LATER, qp, nullptr};
    Acc a(&bk);
    if ((mb->m.cbp >> (5 - i)) & 1) {
      for (;;) {
        svdt_tcoef_ev ev;
        bool esc;
        if (regular(bs, s263t_tbl_tcoef, &ev, &esc) < 0) return -1;
        if (esc) {
          // The short-header escape has a single form: LAST, six bits of RUN and a signed
          // eight-bit LEVEL.
          uint32_t v = svdt_bits_read(bs, 7);
          ev.last = static_cast<int>(v >> 6);
          ev.run = v & 63;
          ev.level = svdt_bits_read_signed(bs, 8);
        }
        if ((p = put<SMP4_DQ_LATER>(p, ev.run, ev.level, smp4vt_tbl_iscan_zig, &bk, a)) < 0)
          return -1;
        if (ev.last) break;
      }
    }
    a.store(&bk);
    mb->m.count[i] = static_cast<uint8_t>(bk.count);
    mb->m.dc_only[i] = bk.count == 1;
  }
  smp4vtd_acdc_mb_zz_intra_only(mb);
  h->qp = static_cast<uint8_t>(qp);
  // Zero stuffing before the next GOB's start code.
  int next = h->mb_index + 1;
  if (next % per_gob == 0 && svdt_bits_peek(bs, 17) != 1) {
    int k = svdt_bits_to_align(bs);
    // Skips the bits up to the byte boundary when they are all zero and a start code follows: with
    // k = 3, the next 20 bits must equal 1. Otherwise they stay, as they may belong to the next
    // macroblock.
    if (k != 0 && svdt_bits_peek(bs, k + 17) == 1) svdt_bits_skip(bs, k);
  }
  return 0;
}
