// Huffman decoding tables and the sequential coefficient decoders.
#include <cstring>

#include "sjpg/sjpgd.h"

extern "C" {

int sjpgd_htbl_build(sjpgd_htbl *t, int is_ac, const uint8_t counts[16], const uint8_t *symbols) {
  int32_t total = 0;
  for (int i = 0; i < 16; ++i) total += counts[i];
  if (total > 256) return SJPGD_ERR_DATA;
  for (int i = 0; i < total; ++i)
    if (!is_ac && symbols[i] > 11) return SJPGD_ERR_DATA;
  sjpgd_htbl n;
  std::memset(&n, 0, sizeof(n));
  n.is_ac = is_ac;
  std::memcpy(n.symbols, symbols, static_cast<size_t>(total));
  // Canonical codes as T.81 Annex C generates them. A code set that needs
  // more codes of a length than the length can hold is refused: it would
  // give codes that do not fit their length and spill over the lookup.
  int32_t code = 0;
  int32_t k = 0;
  for (int len = 1; len <= 16; ++len) {
    int32_t c = counts[len - 1];
    n.valptr[len] = k - code;
    n.maxcode[len] = c ? code + c - 1 : -1;
    if (code + c > (1 << len)) return SJPGD_ERR_DATA;
    for (int32_t i = 0; i < c; ++i, ++k, ++code) {
      if (len <= 8) {
        int shift = 8 - len;
        uint16_t e = static_cast<uint16_t>((len << 8) | symbols[k]);
        for (int32_t j = 0; j < (1 << shift); ++j) n.lut[(code << shift) | j] = e;
      }
    }
    code <<= 1;
  }
  if (is_ac) {
    code = 0;
    k = 0;
    for (int len = 1; len <= SJPGD_AC_FAST_BITS; ++len) {
      for (int32_t i = 0; i < counts[len - 1]; ++i, ++k, ++code) {
        const int rs = symbols[k], r = rs >> 4, sz = rs & 15;
        uint32_t e;
        if (sz == 0)  // 15/0 runs 16 zeros; any other run with size 0 ends the block
          e = r == 15 ? static_cast<uint32_t>(len | (16 << 10)) : (len | SJPGD_AC_EOB);
        else if (len + sz <= SJPGD_AC_FAST_BITS)
          e = static_cast<uint32_t>((len + sz) | (sz << 5) | ((r + 1) << 10));
        else
          continue;
        // Every continuation of the code (and of its value bits) shares the entry.
        const int free_bits = SJPGD_AC_FAST_BITS - len;
        for (int32_t j = 0; j < (1 << free_bits); ++j)
          n.fast[(code << free_bits) | j] = static_cast<uint16_t>(e);
      }
      code <<= 1;
    }
  }
  // Lengths up to 8 are served by the lookup only.
  for (int len = 1; len <= 8; ++len) n.maxcode[len] = -1;
  n.maxcode[17] = 0x7FFFFFFF;
  n.count = total;
  *t = n;
  return SJPGD_OK;
}

int sjpgd_vld_dc(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, int32_t *diff) {
  int s = sjpgd_huff_decode(bs, t);
  if (s < 0 || s > 11) return SJPGD_ERR_DATA;
  *diff = sjpgd_receive_extend(bs, s) * qt->zz[0];
  return SJPGD_OK;
}

}  // extern "C"

namespace {

constexpr uint8_t sjpg_tbl_zig_to_ras_c[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Coefficients 1-63; those past zig-zag position `keep` are decoded and
// dropped so the stream stays in step.
// Coefficients kept per reduced size: the n x n lowest frequencies of each
// direction, which are all an n-point transform uses.
template <int keep>
constexpr bool kept(int k) {
  if (keep >= 63) return true;
  if (keep == 0) return false;
  const int ras = sjpg_tbl_zig_to_ras_c[k];
  return (ras & 7) < keep && (ras >> 3) < keep;
}

template <int keep>
inline int vld_ac_events(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b) {
  b->dc_only = 0;
  for (int k = 1; k <= 63;) {
    // Most events come whole from one look at the next bits.
    const uint32_t look = sjpgd_bs_peek(bs, 16);
    const uint32_t e = t->fast[look >> (16 - SJPGD_AC_FAST_BITS)];
    if (e != 0) {
      const int len = static_cast<int>(e & 31);
      sjpgd_bs_skip(bs, len);
      if (e & SJPGD_AC_EOB) {
        if (k == 1) b->dc_only = 1;
        return SJPGD_OK;
      }
      const int s = static_cast<int>((e >> 5) & 31);
      k += static_cast<int>((e >> 10) & 31);
      if (k > 64) return SJPGD_ERR_DATA;
      if (s != 0 && kept<keep>(k - 1)) {
        const uint32_t v = (look >> (16 - len)) & ((1u << s) - 1);
        const int32_t q = sjpgd_extend(v, s) * qt->zz[k - 1];
        b->c[sjpg_tbl_zig_to_ras[k - 1]] =
            static_cast<int16_t>(q < -2048 ? -2048 : (q > 2047 ? 2047 : q));
      }
      continue;
    }
    int rs = sjpgd_huff_decode(bs, t);
    if (rs < 0) return SJPGD_ERR_DATA;
    int r = rs >> 4;
    int s = rs & 15;
    if (s == 0) {
      if (r == 15) {
        k += 16;
        if (k > 64) return SJPGD_ERR_DATA;
        continue;
      }
      if (k == 1) b->dc_only = 1;
      return SJPGD_OK;
    }
    k += r;
    if (k > 63) return SJPGD_ERR_DATA;
    if (kept<keep>(k)) {
      int32_t v = sjpgd_receive_extend(bs, s);
      const int32_t q = v * qt->zz[k];
      b->c[sjpg_tbl_zig_to_ras[k]] =
          static_cast<int16_t>(q < -2048 ? -2048 : (q > 2047 ? 2047 : q));
    } else {
      sjpgd_bs_peek(bs, s);
      sjpgd_bs_skip(bs, s);
    }
    ++k;
  }
  return SJPGD_OK;
}

// The reader is worked on in a copy of its own, which stays in registers.
template <int keep>
inline int vld_ac(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b) {
  sjpgd_bs r = *bs;
  const int rc = vld_ac_events<keep>(&r, qt, t, b);
  *bs = r;
  return rc;
}

}  // namespace

extern "C" {

int sjpgd_vld_ac8(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b) {
  return vld_ac<63>(bs, qt, t, b);
}
int sjpgd_vld_ac4(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b) {
  return vld_ac<4>(bs, qt, t, b);
}
int sjpgd_vld_ac2(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b) {
  return vld_ac<2>(bs, qt, t, b);
}
int sjpgd_vld_ac1(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b) {
  return vld_ac<0>(bs, qt, t, b);
}

}  // extern "C"
