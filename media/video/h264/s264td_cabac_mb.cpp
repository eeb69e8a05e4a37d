// Macroblock layer of I slices with CABAC: binarisations and context
// selection of mb_type, prediction modes, coded_block_pattern, mb_qp_delta
// and the residual blocks.
#include <string.h>

#include "s264t_tables.h"
#include "s264td_cabac.h"
#include "s264td_mb.h"

namespace {

// Parses one intra macroblock of an arithmetic-coded slice: type, prediction modes, coded block
// pattern, QP delta, then the coefficients, dequantised as they are read except for the DC blocks.
// s264td_vld_mb_cabac drives the helpers, which fill the s264td_mb it is given and choose contexts
// from the left and upper neighbours. Every bin moves the one engine in h->cabac and adapts its
// contexts, so the order of the reads is the syntax itself and can't be changed. Failures come
// back as -1.
constexpr int kSigOff[5] = {0, 15, 29, 44, 47};
constexpr int kAbsOff[5] = {0, 10, 20, 30, 39};
// By block category: 0 and 1 are the DC and AC of a 16x16 macroblock, 2 a 4x4 block, 3 and 4
// chroma DC and AC, 5 an 8x8 block. AC blocks hold 15 because their DC is coded apart.
constexpr int kMaxCoeff[6] = {16, 15, 16, 4, 15, 64};

struct dec {
  s264td_bs *bs;
  s264td_cabac *c;
  S264TD_ALWAYS_INLINE int bin(int ctx) { return s264td_cabac_bin(bs, c, ctx); }
  S264TD_ALWAYS_INLINE int bypass() { return s264td_cabac_bypass(bs, c); }
};

// A run of bins on a local copy of the engine's registers, written back
// when the run ends.
struct local_engine {
  s264td_cabac_regs e;
  s264td_bs *bs;
  s264td_cabac *c;
  // While this object lives the registers in c are stale, so bins must go through it and not
  // through dec. The contexts are not copied and adapt in place.
  explicit local_engine(const dec &d) : e{d.c->range, d.c->value, d.c->k}, bs(d.bs), c(d.c) {}
  // Runs on early returns too, so an uncoded block still hands its one bin's progress back to the
  // engine.
  ~local_engine() {
    c->range = e.range;
    c->value = e.value;
    c->k = e.k;
  }
  S264TD_ALWAYS_INLINE int bin(s264td_cabac_ctx *cx) { return s264td_cabac_bin(bs, &e, cx); }
  S264TD_ALWAYS_INLINE int bypass() { return s264td_cabac_bypass(bs, &e); }
};

// One residual block of category CAT behind its coded_block_flag (context
// increment cbf_inc; none when negative); coefficients go to
// coef[scan[i + start]] (category 3: coef[16 * i]), dequantised by dq but
// for the DC blocks (categories 0 and 3). Returns the coefficient count (0:
// not coded), or -1.
template <int CAT>
int block(dec &d, int cbf_inc, int32_t *coef, const uint8_t *scan, int start, const s264td_dq *dq) {
  constexpr int n = kMaxCoeff[CAT];
  local_engine le(d);
  if (cbf_inc >= 0 && !le.bin(d.c->ctx + 85 + 4 * CAT + cbf_inc)) return 0;
  s264td_cabac_ctx *sig = d.c->ctx + (CAT == 5 ? 402 : 105 + kSigOff[CAT]);
  s264td_cabac_ctx *last = d.c->ctx + (CAT == 5 ? 417 : 166 + kSigOff[CAT]);
  uint8_t pos[64];  // the coefficients' places in coef, in scanning order
  int cnt = 0;
  int i = 0;
  for (; i < n - 1; ++i) {
    int si = CAT == 5 ? s264t_tbl_sig8x8[i] : CAT == 3 ? (i < 2 ? i : 2) : i;
    if (!le.bin(sig + si)) continue;
    pos[cnt++] = static_cast<uint8_t>(CAT == 3 ? 16 * i : scan[i + start]);
    int li = CAT == 5 ? s264t_tbl_last8x8[i] : CAT == 3 ? (i < 2 ? i : 2) : i;
    if (le.bin(last + li)) break;
  }
  // The last place has no flags: when no last flag was 1 before it, a coefficient there is
  // implied. With n = 4 the loop tests places 0 to 2, and running off its end adds place 3. So a
  // block without coded_block_flag has at least one coefficient.
  if (i == n - 1) pos[cnt++] = static_cast<uint8_t>(CAT == 3 ? 16 * i : scan[i + start]);
  s264td_cabac_ctx *abs = d.c->ctx + (CAT == 5 ? 426 : 227 + kAbsOff[CAT]);
  // Context increments of the first bin and of the others by a node that
  // counts the levels of 1 (0-3) and above 1 (4-7) decoded so far.
  static constexpr uint8_t kInc0[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  static constexpr uint8_t kIncN[8] = {5, 5, 5, 5, 6, 7, 8, CAT == 3 ? 8 : 9};
  static constexpr uint8_t kAfter1[8] = {1, 2, 3, 3, 4, 5, 6, 7};
  static constexpr uint8_t kAfterN[8] = {4, 4, 4, 4, 5, 6, 7, 7};
  int node = 0;
  // Levels are coded from the highest frequency down, the reverse of pos, and node carries the
  // counts from one level to the next.
  for (int k = cnt - 1; k >= 0; --k) {
    int32_t v = 1;
    if (le.bin(abs + kInc0[node])) {
      s264td_cabac_ctx *cx = abs + kIncN[node];
      int prefix = 1;
      while (prefix < 14 && le.bin(cx)) ++prefix;
      int32_t absm1 = prefix;
      // Fourteen ones in the prefix announce an Exp-Golomb suffix in bypass bins. The bins 1, 0, 1
      // make absm1 14 + 1 + 1 = 16, a level of 17.
      if (prefix == 14) {
        int e = 0;
        while (le.bypass()) {
          absm1 += 1 << e;
          // Bounds the suffix length, so that a run of ones in a damaged stream can't push the
          // shifts past 32 bits.
          if (++e > 16) return -1;
        }
        int32_t suf = 0;
        while (e-- > 0) suf |= le.bypass() << e;
        absm1 += suf;
      }
      v = absm1 + 1;
      node = kAfterN[node];
    } else {
      node = kAfter1[node];
    }
    // neg is 0 or -1, which negates without a jump: 5 ^ -1 is -6, and -6 + 1 is -5.
    int32_t neg = -static_cast<int32_t>(le.bypass());
    v = (v ^ neg) - neg;
    int r = pos[k];
    coef[r] = (CAT == 0 || CAT == 3) ? v : s264td_dq_level(v, *dq, r);
  }
  return cnt;
}

int dc_term(const s264td_mbinfo *n, int bit) {
  // Bit 0 of dc_coded stands for the luma DC, bits 1 and 2 for the two chroma DCs, as residual()
  // sets them. A missing neighbour counts as coded.
  return n == nullptr ? 1 : (n->dc_coded >> bit) & 1;
}

int residual(s264td *h, s264td_mb *mb, dec &d) {
  uint8_t *nz = h->nz + 24 * mb->mb_addr;
  s264td_dq l4, l8, dq_c[2];
  s264td_dq_of(h, mb, &l4, &l8, dq_c);
  const s264td_mbinfo *A = s264td_nb_left(h, mb), *B = s264td_nb_up(h, mb);
  s264td_nc_grid g(h, mb);  // a neighbour not available counts as coded
  if (mb->kind == S264_I16x16) {
    int32_t dc[16] = {};
    int t = block<0>(d, dc_term(A, 0) + 2 * dc_term(B, 0), dc, s264t_tbl_zigzag4x4, 0, nullptr);
    if (t < 0) return -1;
    if (t > 0) {
      // Each DC value becomes coefficient 0 of its own 4x4 block. The AC blocks below start at
      // scan index 1 and leave it alone.
      for (int i = 0; i < 16; ++i) mb->coef_y[16 * i] = dc[i];
      mb->dc_coded |= 1;
    }
    if (mb->cbp_luma) {
      for (int n = 0; n < 16; ++n) {
        int ras = s264t_blk_ras(n);
        int t = block<1>(d, g.luma_coded(ras), mb->coef_y + 16 * ras, s264t_tbl_zigzag4x4, 1, &l4);
        if (t < 0) return -1;
        if (t == 0) continue;
        // Later blocks of this macroblock choose their coded_block_flag context from the grid, so
        // it must be updated before the next one is read.
        g.set_luma(ras, t);
        nz[ras] = static_cast<uint8_t>(t);
        mb->coded |= 1u << ras;
      }
    }
  } else if (mb->kind == S264_I8x8) {
    for (int b8 = 0; b8 < 4; ++b8) {
      if (!(mb->cbp_luma & (1 << b8))) continue;
      int t = block<5>(d, -1, mb->coef_y + 64 * b8, s264t_tbl_zigzag8x8, 0, &l8);
      if (t < 0) return -1;
      int ras = s264t_blk_ras(4 * b8);
      // The count, 1 to 64, goes to all four 4x4 places the 8x8 block covers, so each of them
      // shows as coded in nz.
      nz[ras] = nz[ras + 1] = nz[ras + 4] = nz[ras + 5] = static_cast<uint8_t>(t);
    }
  } else {
    for (int b8 = 0; b8 < 4; ++b8) {
      if (!(mb->cbp_luma & (1 << b8))) continue;
      for (int i = 0; i < 4; ++i) {
        int ras = s264t_blk_ras(4 * b8 + i);
        int t = block<2>(d, g.luma_coded(ras), mb->coef_y + 16 * ras, s264t_tbl_zigzag4x4, 0, &l4);
        if (t < 0) return -1;
        if (t == 0) continue;
        g.set_luma(ras, t);
        nz[ras] = static_cast<uint8_t>(t);
        mb->coded |= 1u << ras;
      }
    }
  }
  // The DC blocks of both planes come before the AC blocks of either; AC is present only when
  // cbp_chroma is 2.
  if (mb->cbp_chroma) {
    for (int p = 0; p < 2; ++p) {
      int t = block<3>(d, dc_term(A, 1 + p) + 2 * dc_term(B, 1 + p), mb->coef_c[p], nullptr, 0,
                       nullptr);
      if (t < 0) return -1;
      if (t == 0) continue;
      mb->chroma_dc_nz[p] = static_cast<uint8_t>(t);
      mb->dc_coded |= static_cast<uint8_t>(2 << p);
    }
    if (mb->cbp_chroma == 2) {
      for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 4; ++i) {
          int t = block<4>(d, g.chroma_coded(p, i), mb->coef_c[p] + 16 * i, s264t_tbl_zigzag4x4, 1,
                           &dq_c[p]);
          if (t < 0) return -1;
          if (t == 0) continue;
          g.set_chroma(p, i, t);
          nz[16 + 4 * p + i] = static_cast<uint8_t>(t);
        }
      }
    }
  }
  return 0;
}

int chroma_pred_mode(s264td *h, s264td_mb *mb, dec &d) {
  const s264td_mbinfo *A = s264td_nb_left(h, mb), *B = s264td_nb_up(h, mb);
  int inc = (A != nullptr && A->chroma_pred != 0) + (B != nullptr && B->chroma_pred != 0);
  int v = 0;
  // Truncated unary up to 3: 0, 10, 110 and 111 stand for 0 to 3. Only the first bin looks at the
  // neighbours.
  if (d.bin(64 + inc)) {
    v = 1;
    while (v < 3 && d.bin(67)) ++v;
  }
  return v;
}

void cbp(s264td *h, s264td_mb *mb, dec &d) {
  const s264td_mbinfo *A = s264td_nb_left(h, mb), *B = s264td_nb_up(h, mb);
  int luma = 0;
  for (int b8 = 0; b8 < 4; ++b8) {
    // a and b are 1 when the 8x8 block to the left or above is not coded; a missing neighbour
    // gives 0. Block 3 looks at bits 2 and 1 of this macroblock's own luma, block 0 at bit 1 of A
    // and bit 2 of B.
    int a, b;
    if (b8 & 1)
      a = !((luma >> (b8 - 1)) & 1);
    else
      a = A != nullptr && !((A->cbp >> (b8 + 1)) & 1);
    if (b8 & 2)
      b = !((luma >> (b8 - 2)) & 1);
    else
      b = B != nullptr && !((B->cbp >> (b8 + 2)) & 1);
    luma |= d.bin(73 + a + 2 * b) << b8;
  }
  int ca = A != nullptr ? A->cbp >> 4 : 0, cb = B != nullptr ? B->cbp >> 4 : 0;
  int chroma = 0;
  if (d.bin(77 + (ca > 0) + 2 * (cb > 0))) chroma = 1 + d.bin(81 + (ca == 2) + 2 * (cb == 2));
  mb->cbp_luma = static_cast<uint8_t>(luma);
  mb->cbp_chroma = static_cast<uint8_t>(chroma);
}

// The look-ahead bits of the engine come first, then the reader's.
struct pcm_bits {
  s264td_bs *bs;
  uint32_t la;
  int k;
  uint32_t get(int n) {
    uint32_t v = 0;
    while (n > 0 && k > 0) {
      v = (v << 1) | ((la >> --k) & 1);
      --n;
    }
    return n > 0 ? (v << n) | s264td_bs_read(bs, n) : v;
  }
};

int read_pcm(s264td *h, s264td_mb *mb) {
  s264td_cabac *c = h->cabac;
  // The low k bits of value were fetched ahead of the 9-bit offset and not yet used, so the
  // samples begin among them.
  pcm_bits in{&h->bs, c->value & ((1u << c->k) - 1), c->k};
  // Both counts are unread bits, so their sum modulo 8 is what remains of the current byte: 16
  // cached and 5 ahead drop 5 bits.
  in.get((h->bs.r.bits + c->k) & 7);
  for (int i = 0; i < 256; ++i) mb->pcm_y[i] = static_cast<uint8_t>(in.get(8));
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 64; ++i) mb->coef_c[p][i] = static_cast<int32_t>(in.get(8));
  // The samples have used up the look-ahead, at most 15 bits, so the engine can restart from the
  // reader.
  s264td_cabac_set(&h->bs, c);
  return h->bs.over ? -1 : 0;
}

}  // namespace

int s264td_vld_mb_cabac(s264td *h, s264td_mb *mb) {
  s264td_cabac *c = h->cabac;
  dec d{&h->bs, c};
  s264td_mb_begin(h, mb);
  const s264td_mbinfo *A = s264td_nb_left(h, mb), *B = s264td_nb_up(h, mb);
  mb->qp = h->qp;
  int inc = (A != nullptr && !s264t_is_nxn(A->kind)) + (B != nullptr && !s264t_is_nxn(B->kind));
  if (!d.bin(3 + inc)) {
    mb->kind = S264_I4x4;
    if (h->cur_pps->transform_8x8_mode_flag) {
      int t = (A != nullptr && A->kind == S264_I8x8) + (B != nullptr && B->kind == S264_I8x8);
      if (d.bin(399 + t)) mb->kind = S264_I8x8;
    }
    int step = mb->kind == S264_I8x8 ? 4 : 1;
    for (int n = 0; n < 16; n += step) {
      int ras = s264t_blk_ras(n);
      int mode = s264td_pred_mode(h, mb, ras);
      if (!d.bin(68)) {
        int rem = d.bin(69);
        rem |= d.bin(69) << 1;
        rem |= d.bin(69) << 2;
        // rem skips the predicted mode, which has its own flag: with 4 predicted, rem 3 means 3
        // and rem 4 means 5. Its three bins come lowest bit first.
        mode = rem < mode ? rem : rem + 1;
      }
      s264td_store_mode(h, mb, ras, step == 4 ? 2 : 1, mode);
    }
    mb->chroma_pred_mode = static_cast<uint8_t>(chroma_pred_mode(h, mb, d));
    cbp(h, mb, d);
  } else if (s264td_cabac_term(d.bs, c)) {
    mb->kind = S264_IPCM;
    s264td_mb_pcm_info(h, mb);
    if (read_pcm(h, mb) < 0) return -1;
    c->last_dqp = 0;
  } else {
    mb->kind = S264_I16x16;
    s264td_store_mode(h, mb, 0, 4, 2);
    mb->cbp_luma = d.bin(6) ? 15 : 0;
    if (d.bin(7)) mb->cbp_chroma = d.bin(8) ? 2 : 1;
    int m = d.bin(9) << 1;
    m |= d.bin(10);
    mb->i16_pred_mode = static_cast<uint8_t>(m);
    mb->chroma_pred_mode = static_cast<uint8_t>(chroma_pred_mode(h, mb, d));
  }
  if (mb->kind != S264_IPCM) {
    if (s264td_check_modes(h, mb) < 0) return -1;
    if (mb->cbp_luma || mb->cbp_chroma || mb->kind == S264_I16x16) {
      int i = 0;
      // Unary code with the mapping 1, 2, 3, 4 to 1, -1, 2, -2. The bound of 52 allows down to -26
      // and ends a runaway string of ones.
      if (d.bin(60 + (c->last_dqp != 0))) {
        i = 1;
        int ctx = 62;
        while (d.bin(ctx)) {
          ctx = 63;
          if (++i > 52) return -1;
        }
      }
      int32_t dqp = (i & 1) ? (i + 1) / 2 : -(i / 2);
      if (s264td_mb_qp(h, mb, dqp) < 0) return -1;
      c->last_dqp = static_cast<int16_t>(dqp);
      if (residual(h, mb, d) < 0) return -1;
    } else {
      // The next macroblock's first delta bin depends on last_dqp, so one without a delta must
      // clear it.
      c->last_dqp = 0;
    }
  }
  // 1 when another macroblock follows, 0 when the terminating bin ends the slice.
  return 1 - s264td_cabac_term(d.bs, c);
}
