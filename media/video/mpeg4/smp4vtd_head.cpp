// Headers of MPEG-4 Part 2 video: visual object, video object layer (with
// the quantiser matrices and the complexity-estimation fields), group of
// VOP, user data, VOP, short video header and video packet header.
#include <string.h>

#include "smp4vt_tables.h"
#include "smp4vtd_int.h"

namespace {

// Reads the headers that set up decoding and stores their fields in the handle. The object layer
// supplies the size, the tools in use and the width of time fields, so it must come before a VOP;
// a short video header stands alone and sets its own size. Packet headers move the macroblock
// position within a picture already started. Functions that return an int give 0 for success, -1
// for broken data and, in some cases, UNSUPPORTED for a valid feature that is not decoded.
constexpr int UNSUPPORTED = 1;

// Bits for values 0..n - 1 (at least 1).
int bit_len(uint32_t v) {
  // Counts bits up to the highest one set: 0 gives 0, 24 gives 5. Callers pass the largest value
  // to be coded, not the number of values.
  int n = 0;
  while (v != 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

// next_start_code skipped without checking its bits.
void skip_stuffing(svdt_bits *bs) {
  // Stuffing is a 0 followed by 1s up to the byte boundary. On an aligned reader the single skip
  // makes the alignment move on a full byte, as the syntax requires.
  svdt_bits_skip(bs, 1);
  svdt_bits_align(bs);
}

bool marker(svdt_bits *bs) {
  return svdt_bits_read1(bs) == 1;
}

// A matrix in zigzag order: a 0 ends the list and the last value fills the
// rest; -1 when the data ends inside.
int load_matrix(svdt_bits *bs, uint16_t *m) {
  int last = 0;
  for (int k = 0; k < 64; ++k) {
    int v = static_cast<int>(svdt_bits_read(bs, 8));
    if (svdt_bits_over(bs)) return -1;
    if (v == 0) {
      // The values 8, 17, 0 set the first position to 8 and all the others to 17.
      if (last != 0)
        for (int j = k; j < 64; ++j) m[smp4vt_tbl_zigzag[j]] = static_cast<uint16_t>(last);
      return 0;
    }
    m[smp4vt_tbl_zigzag[k]] = static_cast<uint16_t>(v);
    last = v;
  }
  return 0;
}

// Picture sizes: 0 refused, more than 255 macroblock columns or rows too.
int check_size(int w, int hgt) {
  if (w <= 0 || hgt <= 0) return -1;
  // Macroblock columns and rows are kept in 8 bits: a width of 4080 gives 255 and passes, 4081
  // gives 256 and does not.
  if (((w + 15) >> 4) > 255 || ((hgt + 15) >> 4) > 255) return UNSUPPORTED;
  return 0;
}

void read_flags(svdt_bits *bs, uint8_t *f, int n) {
  for (int i = 0; i < n; ++i) f[i] = static_cast<uint8_t>(svdt_bits_read1(bs));
}

// Reads which complexity fields each VOP will carry. Every group opens with a disable bit, so a 0
// means that its flags follow; the markers in between catch a reader out of step.
int complexity(svdt_bits *bs, smp4vtd_vol *v) {
  v->estimation_method = static_cast<uint8_t>(svdt_bits_read(bs, 2));
  if (v->estimation_method > 1) return 0;
  if (!svdt_bits_read1(bs)) read_flags(bs, v->ce + SMP4_CE_OPAQUE, 6);
  if (!svdt_bits_read1(bs)) read_flags(bs, v->ce + SMP4_CE_INTRA_BLOCKS, 4);
  if (!marker(bs)) return -1;
  if (!svdt_bits_read1(bs)) read_flags(bs, v->ce + SMP4_CE_DCT_COEFS, 4);
  if (!svdt_bits_read1(bs)) read_flags(bs, v->ce + SMP4_CE_MC, 6);
  if (!marker(bs)) return -1;
  if (v->estimation_method == 1 && !svdt_bits_read1(bs)) read_flags(bs, v->ce + SMP4_CE_SADCT, 2);
  return 0;
}

}  // namespace

// Looks for a 0 and then 1s up to the byte boundary without moving the reader. With 3 bits to go
// the pattern is 011; on an aligned reader it is the full byte 0x7F.
bool smp4vtd_stuffing_ok(svdt_bits *bs) {
  int k = svdt_bits_to_align(bs);
  if (k == 0) k = 8;
  return svdt_bits_peek(bs, k) == (1u << (k - 1)) - 1;
}

// Tests for stuffing followed directly by the 17-bit resync marker, 16 zeros and a 1, again
// without consuming anything. At most 25 bits are peeked.
bool smp4vtd_at_resync(svdt_bits *bs) {
  int k = svdt_bits_to_align(bs);
  if (k == 0) k = 8;
  return svdt_bits_peek(bs, k + 17) == ((((1u << (k - 1)) - 1) << 17) | 1u);
}

int smp4vtd_vld_head_vso(smp4vtd *h) {
  svdt_bits *bs = &h->bs;
  svdt_bits_skip(bs, 32);
  if (svdt_bits_read1(bs)) {
    h->vo_verid = static_cast<uint8_t>(svdt_bits_read(bs, 4));
    h->vo_priority = static_cast<uint8_t>(svdt_bits_read(bs, 3));
  } else {
    h->vo_verid = 1;
  }
  uint32_t type = svdt_bits_read(bs, 4);
  if (type != 1 && type != 2) return UNSUPPORTED;
  if (svdt_bits_read1(bs)) {
    svdt_bits_skip(bs, 4);
    if (svdt_bits_read1(bs)) svdt_bits_skip(bs, 24);
  }
  skip_stuffing(bs);
  return svdt_bits_over(bs) ? -1 : 0;
}

int smp4vtd_vld_head_vol(smp4vtd *h) {
  svdt_bits *bs = &h->bs;
  // Parsing works on a copy that is stored only after the last check, so a refused header leaves
  // the layer in force unchanged.
  smp4vtd_vol v = h->vol;
  svdt_bits_skip(bs, 32);
  if ((svdt_bits_read(bs, 9) & 0xFF) == 18) return UNSUPPORTED;  // fine granularity scalable
  if (svdt_bits_read1(bs)) {
    v.verid = static_cast<uint8_t>(svdt_bits_read(bs, 4));
    svdt_bits_skip(bs, 3);
  } else {
    v.verid = h->vo_verid;
  }
  // Aspect ratio code 15 is followed by an explicit width and height of 8 bits each.
  if (svdt_bits_read(bs, 4) == 15) svdt_bits_skip(bs, 16);
  v.low_delay = 0;
  if (svdt_bits_read1(bs)) {
    svdt_bits_skip(bs, 2);  // chroma_format
    v.low_delay = static_cast<uint8_t>(svdt_bits_read1(bs));
    if (svdt_bits_read1(bs)) {
      // The rate buffer fields, each closed by a marker bit. The 14 covers two fields, of 3 and 11
      // bits, that have no marker between them.
      static const int kVbv[5] = {15, 15, 15, 14, 15};
      for (int n : kVbv) {
        svdt_bits_skip(bs, n);
        if (!marker(bs)) return -1;
      }
    }
  }
  v.shape = static_cast<uint8_t>(svdt_bits_read(bs, 2));
  if (v.shape != 0) return UNSUPPORTED;
  if (!marker(bs)) return -1;
  v.time_res = static_cast<uint16_t>(svdt_bits_read(bs, 16));
  // Time increments run from 0 to time_res - 1: a resolution of 30 needs 5 bits. At least one bit
  // is coded, even for resolution 1. VOP and packet headers depend on this width to stay in step.
  v.time_bits = v.time_res <= 1 ? 1 : bit_len(v.time_res - 1u);
  if (!marker(bs)) return -1;
  if (svdt_bits_read1(bs)) svdt_bits_skip(bs, v.time_bits);
  if (!marker(bs)) return -1;
  v.width = static_cast<int16_t>(svdt_bits_read(bs, 13));
  if (!marker(bs)) return -1;
  v.height = static_cast<int16_t>(svdt_bits_read(bs, 13));
  if (!marker(bs)) return -1;
  if (svdt_bits_read1(bs)) return UNSUPPORTED;   // interlaced
  if (!svdt_bits_read1(bs)) return UNSUPPORTED;  // overlapped block motion compensation
  // Version 1 codes this as one bit, later versions as two. Value 2, global motion compensation,
  // is let through after skipping its 9 bits of parameters.
  v.sprite_enable = static_cast<uint8_t>(svdt_bits_read(bs, v.verid == 1 ? 1 : 2));
  if (v.sprite_enable == 1 || v.sprite_enable == 3) return UNSUPPORTED;  // static sprites
  if (v.sprite_enable == 2) svdt_bits_skip(bs, 9);
  if (svdt_bits_read1(bs)) return UNSUPPORTED;  // not_8_bit
  v.quant_type = static_cast<uint8_t>(svdt_bits_read1(bs));
  if (v.quant_type) {
    if (svdt_bits_read1(bs)) {
      if (load_matrix(bs, v.intra_matrix) < 0) return -1;
    } else {
      for (int k = 0; k < 64; ++k) v.intra_matrix[k] = smp4vt_tbl_default_w_matrix_for_intra[k];
    }
    if (svdt_bits_read1(bs)) {
      if (load_matrix(bs, v.nonintra_matrix) < 0) return -1;
    } else {
      for (int k = 0; k < 64; ++k)
        v.nonintra_matrix[k] = smp4vt_tbl_default_w_matrix_for_nonintra[k];
    }
  }
  v.quarter_sample = v.verid == 1 ? 0 : static_cast<uint8_t>(svdt_bits_read1(bs));
  memset(v.ce, 0, sizeof v.ce);
  v.estimation_method = 0;
  v.ce_disable = static_cast<uint8_t>(svdt_bits_read1(bs));
  if (!v.ce_disable && complexity(bs, &v) < 0) return -1;
  v.resync_marker_disable = static_cast<uint8_t>(svdt_bits_read1(bs));
  v.data_partitioned = static_cast<uint8_t>(svdt_bits_read1(bs));
  // The reversible code flag is present only with data partitioning.
  v.reversible_vlc = v.data_partitioned ? static_cast<uint8_t>(svdt_bits_read1(bs)) : 0;
  v.newpred_enable = v.reduced_resolution_vop_enable = 0;
  if (v.verid != 1) {
    v.newpred_enable = static_cast<uint8_t>(svdt_bits_read1(bs));
    if (v.newpred_enable) return UNSUPPORTED;
    v.reduced_resolution_vop_enable = static_cast<uint8_t>(svdt_bits_read1(bs));
  }
  v.scalability = static_cast<uint8_t>(svdt_bits_read1(bs));
  if (v.scalability) return UNSUPPORTED;
  skip_stuffing(bs);
  if (svdt_bits_over(bs)) return -1;
  int r = check_size(v.width, v.height);
  if (r != 0) return r;
  h->vol = v;
  h->have_vol = 1;
  // A layer header switches back from short header mode.
  h->svh = 0;
  h->width = v.width;
  h->height = v.height;
  return 0;
}

void smp4vtd_vld_head_gvop(smp4vtd *h) {
  // The start code is followed by an 18-bit time code and two flags, none of which is kept.
  svdt_bits_skip(&h->bs, 32 + 20);
  svdt_bits_align(&h->bs);
}

// Skips bytewise to the next 24-bit start code prefix. If fewer than 24 bits are left no prefix
// can fit, and the rest is consumed so that the caller sees the unit end.
void smp4vtd_vld_head_ud(smp4vtd *h) {
  svdt_bits *bs = &h->bs;
  svdt_bits_skip(bs, 32);
  while (svdt_bits_left(bs) >= 24 && svdt_bits_peek(bs, 24) != 1) svdt_bits_skip(bs, 8);
  if (svdt_bits_left(bs) < 24) svdt_bits_skip(bs, static_cast<int>(svdt_bits_left(bs)));
}

int smp4vtd_vld_head_vop(smp4vtd *h) {
  svdt_bits *bs = &h->bs;
  if (!h->have_vol) return -1;
  const smp4vtd_vol *v = &h->vol;
  svdt_bits_skip(bs, 32);
  h->vop_coding_type = static_cast<uint8_t>(svdt_bits_read(bs, 2));
  // Each 1 stands for a whole second and a 0 ends the count; the check stops the loop when the
  // data runs out.
  while (svdt_bits_read1(bs))
    if (svdt_bits_over(bs)) return -1;
  if (!marker(bs)) return -1;
  svdt_bits_skip(bs, v->time_bits);
  if (!marker(bs)) return -1;
  h->vop_coded = static_cast<uint8_t>(svdt_bits_read1(bs));
  // With vop_coded 0 nothing but stuffing may follow, and the return value is still 0; the caller
  // has to test vop_coded before it starts a picture.
  if (!h->vop_coded) {
    if (!smp4vtd_stuffing_ok(bs)) return -1;
    skip_stuffing(bs);
    return 0;
  }
  int type = h->vop_coding_type;
  h->vop_rounding_type = 0;
  if (type == 1 || (type == 3 && v->sprite_enable == 2))
    h->vop_rounding_type = static_cast<uint8_t>(svdt_bits_read1(bs));
  if (v->reduced_resolution_vop_enable && (type == 0 || type == 1) && svdt_bits_read1(bs))
    return UNSUPPORTED;  // reduced-resolution VOP
  memset(h->vop_ce, 0, sizeof h->vop_ce);
  if (!v->ce_disable && v->estimation_method <= 1) {
    // Indices of the complexity fields that an I-VOP can carry. Only those the layer announced are
    // in the stream, so reading any other would lose the position.
    static const int kIntra[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 20};
    for (int f : kIntra)
      if (v->ce[f])
        h->vop_ce[f] = static_cast<uint8_t>(svdt_bits_read(bs, f == SMP4_CE_VLC_BITS ? 4 : 8));
  }
  h->intra_dc_vlc_thr = static_cast<uint8_t>(svdt_bits_read(bs, 3));
  h->vop_quant = static_cast<uint8_t>(svdt_bits_read(bs, 5));
  if (svdt_bits_over(bs)) return -1;
  // Only I-VOPs are decoded; other coded types end here as an error.
  if (type != 0) return -1;
  return 0;
}

int smp4vtd_vld_head_svh(smp4vtd *h) {
  svdt_bits *bs = &h->bs;
  svdt_bits_skip(bs, 22);
  // The 27 bits hold the temporal reference in 19-26, the format in 11-13, the picture type in 10
  // and the quantiser in 1-5.
  uint32_t v = svdt_bits_read(bs, 27);
  if (((v >> 18) & 1) != 1 || ((v >> 17) & 1) != 0) return -1;
  int fmt = (v >> 11) & 7;
  if (fmt < 1 || fmt > 5) return -1;
  if ((v >> 10) & 1) return -1;  // inter picture
  if ((v >> 6) & 15) return -1;  // reserved bits
  if (v & 1) return -1;
  // Each 1 announces a byte of extra information, which is skipped; a 0 ends the list.
  while (svdt_bits_read1(bs)) {
    svdt_bits_skip(bs, 8);
    if (svdt_bits_over(bs)) return -1;
  }
  if (svdt_bits_over(bs)) return -1;
  const int16_t *f = smp4vt_tbl_svh_format + 4 * fmt;
  h->svh = 1;
  h->width = f[0];
  h->height = f[1];
  h->mb_per_gob = f[2];
  h->vop_quant = static_cast<uint8_t>((v >> 1) & 31);
  h->vop_coding_type = 0;
  h->vop_rounding_type = 0;
  h->intra_dc_vlc_thr = 0;
  return 0;
}

// With at_unit_start set, the reader is on the marker and marker_len is its measured length.
// Otherwise the stuffing before it is checked and skipped, and the marker is taken as 17 bits.
int smp4vtd_vld_head_vp(smp4vtd *h, int marker_len, int at_unit_start) {
  svdt_bits *bs = &h->bs;
  if (!at_unit_start) {
    if (!smp4vtd_stuffing_ok(bs)) return -1;
    skip_stuffing(bs);
    marker_len = 17;
  }
  svdt_bits_skip(bs, marker_len);
  // The macroblock number is coded in just enough bits for the last one: 99 macroblocks need 7
  // bits for 98, and a single macroblock still takes 1.
  int n = bit_len(h->mb_count - 1u);
  if (n == 0) n = 1;
  uint32_t num = svdt_bits_read(bs, n);
  // A packet may jump forward over lost macroblocks but never back over decoded ones.
  if (num >= h->mb_count || num < h->mb_index) return -1;
  uint32_t skip = num - h->mb_index;
  h->mb_index = static_cast<uint16_t>(num);
  h->mb_x = static_cast<uint8_t>(num % h->mb_w);
  h->mb_y = static_cast<uint8_t>(num / h->mb_w);
  // The skipped macroblocks are taken off as well, so the loop still ends at the last macroblock.
  // In a picture 11 wide, number 25 lands on column 3 of row 2.
  h->mbs_left = static_cast<uint16_t>(h->mbs_left - skip);
  uint32_t q = svdt_bits_read(bs, 5);
  if (q == 0) return -1;
  h->qp = static_cast<uint8_t>(q);
  // The optional extension repeats VOP header fields; the time is passed over, while the DC
  // threshold replaces the one in force.
  if (svdt_bits_read1(bs)) {
    while (svdt_bits_read1(bs))
      if (svdt_bits_over(bs)) return -1;
    if (!marker(bs)) return -1;
    svdt_bits_skip(bs, h->vol.time_bits);
    if (!marker(bs)) return -1;
    int type = static_cast<int>(svdt_bits_read(bs, 2));
    h->intra_dc_vlc_thr = static_cast<uint8_t>(svdt_bits_read(bs, 3));
    if (type != 0) {
      uint32_t fc = svdt_bits_read(bs, 3);
      if (fc == 0) return -1;
      h->vop_fcode_forward = static_cast<uint8_t>(fc);
    }
    h->vop_quant = h->qp;
  }
  return svdt_bits_over(bs) ? -1 : 0;
}
