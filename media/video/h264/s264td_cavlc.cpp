// Macroblock layer of I slices with Exp-Golomb codes and CAVLC residuals.
#include <string.h>

#include "s264t_tables.h"
#include "s264td_mb.h"

namespace {

// The entry (length << 8 | value) of the code at the top of the 32-bit
// window p in a leading-zero indexed table; length 0 for a pattern that is
// no code.
uint16_t vlc_entry(const s264t_vlc *t, uint32_t p) {
  int lz = p != 0 ? __builtin_clz(p) : 32;
  // All patterns with more zeros than the longest run in the table share slot maxlz + 1; an empty
  // window counts as 32 zeros.
  if (lz > t->maxlz) lz = t->maxlz + 1;
  // maxlz is at most 16 in every table; the cap keeps a corrupt table inside too
  if (lz >= static_cast<int>(sizeof t->sufbits)) lz = sizeof t->sufbits - 1;
  int sb = t->sufbits[lz];
  // Drops the zeros and the 1 that ends them, and lets the next sb bits pick the entry. For
  // 000110... with sb = 2, lz is 3, rest starts with 10 and idx is 2. The conditions here and
  // below avoid shifts by 32, which are undefined.
  uint32_t rest = lz < 31 ? p << (lz + 1) : 0;
  uint32_t idx = sb > 0 ? rest >> (32 - sb) : 0;
  return t->entries[t->base[lz] + idx];
}

// Codes of up to kFastBits bits are looked up in one step by the next
// kFastBits bits of the stream; longer ones take the leading-zero path.
constexpr int kFastBits = 7;

struct fast_vlc {
  const s264t_vlc *t;
  uint16_t lut[1 << kFastBits];  // entry, or 0 when the code is longer
};

struct fast_tables {
  fast_vlc token[4], token_dc, zeros[16], zeros_dc[4], run[7];
  static void build(fast_vlc *f, const s264t_vlc *t) {
    f->t = t;
    for (uint32_t v = 0; v < (1u << kFastBits); ++v) {
      // The bits below v are filled with zeros. A code of at most kFastBits bits doesn't reach
      // into the filling, so its entry holds for whatever follows; a longer one is stored as 0.
      uint16_t e = t != nullptr ? vlc_entry(t, v << (32 - kFastBits)) : 0;
      f->lut[v] = (e >> 8) <= kFastBits ? e : 0;
    }
  }
  fast_tables() {
    build(&token[0], &s264t_vlc_coeff_token0);
    build(&token[1], &s264t_vlc_coeff_token1);
    build(&token[2], &s264t_vlc_coeff_token2);
    build(&token_dc, &s264t_vlc_coeff_token_dc);
    for (int i = 0; i < 16; ++i) build(&zeros[i], s264t_vlc_total_zeros[i]);
    for (int i = 0; i < 4; ++i) build(&zeros_dc[i], s264t_vlc_total_zeros_dc[i]);
    for (int i = 0; i < 7; ++i) build(&run[i], s264t_vlc_run_before[i]);
  }
};

// Built once, on the first residual block of the process.
const fast_tables &fast() {
  // A local static is initialised under the language's own guard, so threads that decode at the
  // same time share one finished set.
  static const fast_tables tables;
  return tables;
}

// One code; -1 for a pattern that is no code.
__attribute__((always_inline)) inline int vlc_get(s264td_bs *bs, const fast_vlc *f) {
  uint32_t w = s264td_bs_peek(bs, 16);
  uint16_t e = f->lut[w >> (16 - kFastBits)];
  // 0 means either a longer code or no code at all; the lookup with all 16 bits tells them apart.
  if (e == 0) e = vlc_entry(f->t, w << 16);
  int len = e >> 8;
  if (len == 0) return -1;
  s264td_bs_skip(bs, len);
  return e & 0xFF;
}

constexpr uint8_t kIdentity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kMaxLevelPrefix = 19;  // beyond it a level leaves the 16-bit range

}  // namespace

namespace {

template <bool DQ>
inline void put(int32_t *coef, int pos, int32_t v, const s264td_dq *dq) {
  coef[pos] = DQ ? s264td_dq_level(v, *dq, pos) : v;
}

template <bool DQ>
int cavlc_block(s264td_bs *bs, int max_coeff, int nc, int32_t *coef, const uint8_t *scan, int start,
                const s264td_dq *dq) {
  const fast_tables &ft = fast();
  int tok;
  // nc is the coefficient count predicted from the neighbours and picks the token table: 0-1, 2-3
  // and 4-7 have variable-length tables, 8 and up fixed 6-bit codes. A negative nc asks for the
  // chroma DC table.
  if (nc < 0) {
    tok = vlc_get(bs, &ft.token_dc);
  } else if (nc >= 8) {
    uint16_t e = s264t_tbl_coeff_token_flc[s264td_bs_read(bs, 6)];
    tok = e != 0 ? e & 0xFF : -1;
  } else {
    static const uint8_t kTok[8] = {0, 0, 1, 1, 2, 2, 2, 2};
    tok = vlc_get(bs, &ft.token[kTok[nc]]);
  }
  if (tok < 0) return -1;
  // The token packs both counts: 14 means 3 coefficients, 2 of them trailing ones.
  int total = tok >> 2, t1 = tok & 3;
  if (total == 0) return 0;
  // The token tables are shared by blocks of 15 and 16 coefficients, so a valid code can still be
  // too many for this block.
  if (total > max_coeff) return -1;
  int32_t level[16];
  // Many coefficients without three trailing ones suggest large levels, so the first suffix then
  // has 1 bit from the start.
  int suffix_len = total > 10 && t1 < 3 ? 1 : 0;
  if (t1 > 0) {
    // The trailing ones' signs in one read, first one first.
    uint32_t signs = s264td_bs_read(bs, t1);
    for (int i = 0; i < t1; ++i)
      level[i] = 1 - 2 * static_cast<int32_t>((signs >> (t1 - 1 - i)) & 1);
  }
  for (int i = t1; i < total; ++i) {
    int prefix = 0;
    // Counts the zeros before the next 1 in windows of 16 bits. An all-zero window adds 16 and
    // goes on; past the end of the data the bits read as 0, and the limit or over ends the loop.
    for (;;) {
      uint32_t p = s264td_bs_peek(bs, 16);
      if (p != 0) {
        int lz = __builtin_clz(p << 16);
        prefix += lz;
        s264td_bs_skip(bs, lz + 1);
        break;
      }
      prefix += 16;
      s264td_bs_skip(bs, 16);
      if (prefix > kMaxLevelPrefix || bs->over) return -1;
    }
    if (prefix > kMaxLevelPrefix) return -1;
    int32_t code = (prefix < 15 ? prefix : 15) << suffix_len;
    // The suffix normally has suffix_len bits. Prefix 14 with no suffix length takes 4, and from
    // prefix 15 on the escape takes prefix - 3, so 12 bits for 15 and 13 for 16.
    int suffix_size = prefix == 14 && suffix_len == 0 ? 4 : prefix >= 15 ? prefix - 3 : suffix_len;
    if (suffix_size > 0) code += static_cast<int32_t>(s264td_bs_read(bs, suffix_size));
    if (prefix >= 15 && suffix_len == 0) code += 15;
    // Each longer escape starts where the previous range ended: prefix 16 adds 8192 - 4096 = 4096,
    // the number of values that 12 suffix bits cover.
    if (prefix >= 16) code += (1 << (prefix - 3)) - 4096;
    // With fewer than three trailing ones, the first other level can't be 1 or -1, since it would
    // have been counted as one of them. The codes therefore start at magnitude 2.
    if (i == t1 && t1 < 3) code += 2;
    // Even codes are positive and odd ones negative: 0, 1, 2, 3 give 1, -1, 2, -2.
    int32_t v = (code & 1) ? (-code - 1) >> 1 : (code + 2) >> 1;
    level[i] = v;
    if (suffix_len == 0) suffix_len = 1;
    int32_t av = v < 0 ? -v : v;
    // The suffix grows with the levels seen, up to 6 bits. A first level of 4 goes from 0 to 1
    // and, being above 3, on to 2 at once.
    if (av > (3 << (suffix_len - 1)) && suffix_len < 6) ++suffix_len;
  }
  int zeros = 0;
  // A full block has no room for zeros and sends no code. Here total is 1 to max_coeff - 1, so
  // slot 0 of the tables is not used.
  if (total < max_coeff) {
    zeros = vlc_get(bs, max_coeff == 4 ? &ft.zeros_dc[total] : &ft.zeros[total]);
    if (zeros < 0 || total + zeros > max_coeff) return -1;
  }
  // Levels arrive highest frequency first, so places are filled downwards. With total 3, zeros 2
  // and runs 1 and 0, they go to 4, 2 and 1.
  int pos = total + zeros - 1;
  for (int i = 0; i < total - 1; ++i) {
    put<DQ>(coef, scan[start + pos], level[i], dq);
    int run = 0;
    if (zeros > 0) {
      run = vlc_get(bs, &ft.run[(zeros < 7 ? zeros : 7) - 1]);
      // A run beyond the zeros left would take pos below 0.
      if (run < 0 || run > zeros) return -1;
    }
    zeros -= run;
    pos -= run + 1;
  }
  // The last level has no run code: the zeros still left all lie before it, so pos is already its
  // place.
  put<DQ>(coef, scan[start + pos], level[total - 1], dq);
  return bs->over ? -1 : total;
}

}  // namespace

int s264td_cavlc_block(s264td_bs *bs, int max_coeff, int nc, int32_t *coef, const uint8_t *scan,
                       int start, const s264td_dq *dq) {
  // A null dq stores the levels as they are, which the DC blocks need. Making the choice here
  // keeps the test out of the coefficient loop.
  if (dq != nullptr) return cavlc_block<true>(bs, max_coeff, nc, coef, scan, start, dq);
  return cavlc_block<false>(bs, max_coeff, nc, coef, scan, start, nullptr);
}

namespace {

int residual(s264td *h, s264td_mb *mb) {
  s264td_bs *bs = &h->bs;
  uint8_t *nz = h->nz + 24 * mb->mb_addr;
  s264td_dq l4, l8, dc[2];
  s264td_dq_of(h, mb, &l4, &l8, dc);
  s264td_nc_grid nc(h, mb);
  if (mb->kind == S264_I16x16) {
    int32_t dc[16] = {};
    // The DC block takes its nc from block 0's neighbours, but its own count is not stored, so it
    // doesn't affect later predictions.
    if (s264td_cavlc_block(bs, 16, nc.luma(0), dc, s264t_tbl_zigzag4x4, 0) < 0) return -1;
    for (int i = 0; i < 16; ++i) mb->coef_y[16 * i] = dc[i];
    if (mb->cbp_luma) {
      for (int n = 0; n < 16; ++n) {
        int ras = s264t_blk_ras(n);
        int t = s264td_cavlc_block(bs, 15, nc.luma(ras), mb->coef_y + 16 * ras, s264t_tbl_zigzag4x4,
                                   1, &l4);
        if (t < 0) return -1;
        nc.set_luma(ras, t);
        nz[ras] = static_cast<uint8_t>(t);
        if (t) mb->coded |= 1u << ras;
      }
    }
  } else {
    for (int b8 = 0; b8 < 4; ++b8) {
      if (!(mb->cbp_luma & (1 << b8))) continue;
      // An 8x8 block is sent as four interleaved blocks of 16. Each has its own part of the scan
      // and its own count, while all four write into the same 64 coefficients.
      for (int i = 0; i < 4; ++i) {
        int ras = s264t_blk_ras(4 * b8 + i);
        int t;
        if (mb->kind == S264_I8x8)
          t = s264td_cavlc_block(bs, 16, nc.luma(ras), mb->coef_y + 64 * b8,
                                 s264t_tbl_cavlc8x8 + 16 * i, 0, &l8);
        else
          t = s264td_cavlc_block(bs, 16, nc.luma(ras), mb->coef_y + 16 * ras, s264t_tbl_zigzag4x4,
                                 0, &l4);
        if (t < 0) return -1;
        nc.set_luma(ras, t);
        nz[ras] = static_cast<uint8_t>(t);
        if (t) mb->coded |= 1u << ras;
      }
    }
  }
  if (mb->cbp_chroma) {
    for (int p = 0; p < 2; ++p) {
      int32_t dc[4] = {};
      int t = s264td_cavlc_block(bs, 4, -1, dc, kIdentity, 0);
      if (t < 0) return -1;
      mb->chroma_dc_nz[p] = static_cast<uint8_t>(t);
      for (int i = 0; i < 4; ++i) mb->coef_c[p][16 * i] = dc[i];
    }
    if (mb->cbp_chroma == 2) {
      for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 4; ++i) {
          // dc is here the dequantisers declared at the top; the coefficient array of the same
          // name ended with the loop above.
          int t = s264td_cavlc_block(bs, 15, nc.chroma(p, i), mb->coef_c[p] + 16 * i,
                                     s264t_tbl_zigzag4x4, 1, &dc[p]);
          if (t < 0) return -1;
          nc.set_chroma(p, i, t);
          nz[16 + 4 * p + i] = static_cast<uint8_t>(t);
        }
      }
    }
  }
  return 0;
}

int nxn_modes(s264td *h, s264td_mb *mb) {
  s264td_bs *bs = &h->bs;
  int step = mb->kind == S264_I8x8 ? 4 : 1;
  for (int n = 0; n < 16; n += step) {
    int ras = s264t_blk_ras(n);
    int pred = s264td_pred_mode(h, mb, ras);
    int mode = pred;
    if (!s264td_bs_read1(bs)) {
      int rem = static_cast<int>(s264td_bs_read(bs, 3));
      // The predicted mode is left out of the numbering: with 2 predicted, rem 1 means 1 and rem 2
      // means 3.
      mode = rem < pred ? rem : rem + 1;
    }
    s264td_store_mode(h, mb, ras, step == 4 ? 2 : 1, mode);
  }
  int32_t cpm = s264td_bs_read_ue(bs);
  int32_t cbp = s264td_bs_read_ue(bs);
  if (cpm < 0 || cpm > 3 || cbp < 0 || cbp > 47) return -1;
  mb->chroma_pred_mode = static_cast<uint8_t>(cpm);
  // The code number only indexes the table; the entry holds the luma bits in its low four bits and
  // the chroma value above them.
  uint8_t v = s264t_tbl_cbp_intra[cbp];
  mb->cbp_luma = v & 15;
  mb->cbp_chroma = v >> 4;
  return 0;
}

int read_pcm(s264td_bs *bs, s264td_mb *mb) {
  int n = s264td_bs_align_bits(bs);
  if (n > 0 && s264td_bs_read(bs, n) != 0) return -1;
  for (int i = 0; i < 256; ++i) mb->pcm_y[i] = static_cast<uint8_t>(s264td_bs_read(bs, 8));
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 64; ++i) mb->coef_c[p][i] = static_cast<int32_t>(s264td_bs_read(bs, 8));
  return bs->over ? -1 : 0;
}

}  // namespace

int s264td_vld_mb(s264td *h, s264td_mb *mb) {
  s264td_bs *bs = &h->bs;
  s264td_mb_begin(h, mb);
  int32_t type = s264td_bs_read_ue(bs);
  if (type < 0 || type > 25) return -1;
  mb->qp = h->qp;
  if (type == 25) {
    mb->kind = S264_IPCM;
    s264td_mb_pcm_info(h, mb);
    if (read_pcm(bs, mb) < 0) return -1;
  } else if (type == 0) {
    mb->kind = S264_I4x4;
    if (h->cur_pps->transform_8x8_mode_flag && s264td_bs_read1(bs)) mb->kind = S264_I8x8;
    if (nxn_modes(h, mb) < 0 || s264td_check_modes(h, mb) < 0) return -1;
  } else {
    mb->kind = S264_I16x16;
    s264td_store_mode(h, mb, 0, 4, 2);
    int32_t cpm = s264td_bs_read_ue(bs);
    if (cpm < 0 || cpm > 3) return -1;
    mb->chroma_pred_mode = static_cast<uint8_t>(cpm);
    // Types 1 to 24 pack three values. Type 18 gives 17 % 4 = 1 for the prediction mode, 15 for
    // luma, and (17 % 12) / 4 = 1 for chroma.
    mb->i16_pred_mode = static_cast<uint8_t>((type - 1) % 4);
    mb->cbp_luma = type >= 13 ? 15 : 0;
    mb->cbp_chroma = static_cast<uint8_t>(((type - 1) % 12) / 4);
    if (s264td_check_modes(h, mb) < 0) return -1;
  }
  // A 16x16 macroblock carries a QP delta even with an empty pattern, because its luma DC block is
  // always sent.
  if (mb->kind != S264_IPCM && (mb->cbp_luma || mb->cbp_chroma || mb->kind == S264_I16x16)) {
    if (s264td_mb_qp(h, mb, s264td_bs_read_se(bs)) < 0 || residual(h, mb) < 0) return -1;
  }
  if (bs->over) return -1;
  // 1 when another macroblock follows, 0 at the end of the slice data.
  return s264td_bs_is_more_rbsp_data(bs);
}
