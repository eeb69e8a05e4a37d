// H.263 picture headers (plain PTYPE and PLUSPTYPE), the Sorenson picture
// header, GOB and slice headers.
#include "s263t_tables.h"
#include "s263td_int.h"

namespace {

// Reads picture, GOB and slice headers from the bit reader into plain records. Both picture
// parsers fill a copy of the caller's record and store it back on success, so a refused header
// leaves the earlier picture's values intact. The copy also carries values forward: a PLUSPTYPE
// header may omit its format and options, which then stay as last sent. GOB and slice headers come
// later in the same picture, and the slice parser needs the macroblock counts and source format
// stored by the picture header.
constexpr uint32_t START_CODE = 1;  // 17 bits: 0000 0000 0000 0000 1

// Width and height in samples into the record: 0 refused, more than 255
// macroblock columns or rows refused.
int set_size(s263td_pic_hdr *pic, int w, int hgt) {
  if (w <= 0 || hgt <= 0) return S263_SIZE_ZERO;
  int mw = (w + 15) >> 4, mh = (hgt + 15) >> 4;
  // The counts are kept in 8 bits, so 4080 samples (255 macroblocks) is the largest side; 4081
  // rounds up to 256 and is refused.
  if (mw > 255 || mh > 255) return S263_SIZE_LARGE;
  pic->width = static_cast<uint16_t>(w);
  pic->height = static_cast<uint16_t>(hgt);
  pic->mb_w = static_cast<uint8_t>(mw);
  pic->mb_h = static_cast<uint8_t>(mh);
  return 0;
}

// A size already known on the handle must stay.
bool same_size(const s263td_pic_hdr *known, int w, int hgt) {
  // No columns means no picture header has been accepted yet, so whatever size comes is taken.
  // Otherwise macroblock counts are compared, not samples: widths 170 and 176 both give 11 columns
  // and pass.
  if (known->mb_w == 0) return true;
  return known->mb_w == ((w + 15) >> 4) && known->mb_h == ((hgt + 15) >> 4);
}

// PEI and PSUPP; the data may not end inside.
int skip_pei(svdt_bits *bs) {
  while (svdt_bits_read1(bs)) {
    svdt_bits_skip(bs, 8);
    // Testing inside the loop ends it when the data runs out, whatever bits the reader then
    // returns.
    if (svdt_bits_over(bs)) return -1;
  }
  return svdt_bits_over(bs) ? -1 : 0;
}

int plus_ptype(svdt_bits *bs, s263td_pic_hdr *p, const s263td_pic_hdr *known) {
  // UFEP: 1 when the optional part follows, 0 when p keeps the format, clock flag and options it
  // was copied with.
  uint32_t ufep = svdt_bits_read(bs, 3);
  if (ufep > 1) return -1;
  if (ufep == 1) {
    // The format takes the top 3 bits, then comes one bit per option, and the last 4 bits must be
    // 1000.
    uint32_t op = svdt_bits_read(bs, 18);
    int fmt = op >> 15;
    if (fmt == 0 || fmt == 7) return -1;
    p->sfmt = static_cast<uint8_t>(fmt);
    p->cpcf = (op >> 14) & 1;
    uint16_t opt = 0;
    if (op & (1u << 13)) opt |= S263_OPT_ANY | S263_OPT_UMV_PLUS | S263_OPT_UMV;
    if (op & (1u << 12)) return -1;  // syntax-based arithmetic coding
    bool ap = (op >> 11) & 1;
    if (ap) opt |= S263_OPT_ANY | S263_OPT_4MV | S263_OPT_AP;
    if (op & (1u << 10)) opt |= S263_OPT_AIC;
    if (op & (1u << 9)) opt |= S263_OPT_ANY | S263_OPT_DF | (ap ? 0 : S263_OPT_4MV);
    if (op & (1u << 8)) opt |= S263_OPT_SS;
    if (op & (7u << 5)) return -1;  // reference picture selection, ISD, AIV
    if (op & (1u << 4)) opt |= S263_OPT_MQ;
    if ((op & 15) != 8) return -1;
    p->opt = opt;
  }
  uint32_t mp = svdt_bits_read(bs, 9);
  if ((mp >> 6) > 1) return -1;
  p->pct = static_cast<uint8_t>(mp >> 6);
  if (mp & (3u << 4)) return -1;  // reference picture resampling, reduced-resolution update
  p->rtype = (mp >> 3) & 1;
  if ((mp & 3) != 1) return -1;
  if (svdt_bits_read1(bs)) return -1;  // CPM
  int w, hgt;
  if (ufep == 1 && p->sfmt == 6) {
    // Aspect ratio in 4 bits, width in 9, a marker bit, height in 9. Width code 79 gives (79 + 1)
    // * 4 = 320 and height code 60 gives 240; height code 0 fails the size checks below.
    uint32_t cp = svdt_bits_read(bs, 23);
    uint32_t par = cp >> 19;
    if (((cp >> 9) & 1) == 0) return -1;
    w = static_cast<int>(((cp >> 10) & 511) + 1) * 4;
    hgt = static_cast<int>(cp & 511) * 4;
    if (par == 15) {
      uint32_t epar = svdt_bits_read(bs, 16);
      if ((epar >> 8) == 0 || (epar & 255) == 0) return -1;
    }
  } else if (p->sfmt == 6) {
    if (known->mb_w == 0) return -1;  // a custom format never given
    // Rounded sizes are enough for same_size; the exact ones replace them after it.
    w = 16 * known->mb_w;
    hgt = 16 * known->mb_h;
  } else {
    w = s263t_tbl_sfmt_w[p->sfmt];
    hgt = s263t_tbl_sfmt_h[p->sfmt];
  }
  if (!same_size(known, w, hgt)) return -1;
  if (ufep == 0 && p->sfmt == 6) {
    // The stored counts keep the exact size of the last custom header.
    w = known->width;
    hgt = known->height;
  }
  int r = set_size(p, w, hgt);
  if (r < 0) return r;
  // With a custom clock, the clock code (8 bits) and the extended temporal reference (2 bits)
  // follow; without the optional part just the latter is present.
  if (p->cpcf) svdt_bits_skip(bs, ufep == 1 ? 10 : 2);
  if (ufep == 1) {
    // Accepts 1 or 01 and refuses 00. The second bit is read only if the first is 0, which keeps
    // the reader in step.
    if ((p->opt & S263_OPT_UMV) && svdt_bits_read1(bs) == 0 && svdt_bits_read1(bs) == 0) return -1;
    if ((p->opt & S263_OPT_SS) && svdt_bits_read(bs, 2) != 0) return -1;
  }
  return 0;
}

}  // namespace

int s263td_vld_head_pic(svdt_bits *bs, s263td_pic_hdr *pic) {
  s263td_pic_hdr p = *pic;
  // The 22 bits of the picture start code are passed over untested, so the caller must have the
  // reader standing exactly on it.
  svdt_bits_skip(bs, 22);
  uint32_t v = svdt_bits_read(bs, 16);
  p.tr = static_cast<uint8_t>(v >> 8);
  if (((v >> 7) & 1) != 1 || ((v >> 6) & 1) != 0) return -1;
  if ((v >> 3) & 1) return -1;  // freeze picture release
  int fmt = v & 7;
  if (fmt >= 1 && fmt <= 3) {
    int w = s263t_tbl_sfmt_w[fmt], hgt = s263t_tbl_sfmt_h[fmt];
    if (!same_size(pic, w, hgt)) return -1;
    if (set_size(&p, w, hgt) < 0) return -1;
    p.sfmt = static_cast<uint8_t>(fmt);
    // The copy may hold an earlier PLUSPTYPE picture's values, so the fields a plain header lacks
    // are reset here.
    p.plus = 0;
    p.cpcf = 0;
    p.rtype = 0;
    uint32_t t = svdt_bits_read(bs, 5);
    p.pct = static_cast<uint8_t>(t >> 4);
    p.opt = 0;
    if (t & 8) p.opt |= S263_OPT_ANY | S263_OPT_UMV;
    if (t & 4) return -1;  // syntax-based arithmetic coding
    if (t & 2) p.opt |= S263_OPT_ANY | S263_OPT_4MV | S263_OPT_AP;
    if (t & 1) return -1;  // PB-frames
  } else if (fmt == 7) {
    p.plus = 1;
    int r = plus_ptype(bs, &p, pic);
    if (r < 0) return r;
  } else {
    return -1;  // 4CIF and 16CIF are taken with PLUSPTYPE only
  }
  uint32_t q = svdt_bits_read(bs, 5);
  if (q == 0) return -1;
  p.pquant = static_cast<uint8_t>(q);
  // With PLUSPTYPE this bit was already read ahead of the size fields; reading it again would
  // shift what follows.
  if (!p.plus && svdt_bits_read1(bs)) return -1;  // CPM
  if (skip_pei(bs) < 0) return -1;
  *pic = p;
  return 0;
}

// Unlike the H.263 header, the size isn't compared with the known one, so it may change from
// picture to picture. Errors from set_size are passed on unchanged, which lets the caller tell a
// bad size from bad syntax.
int s263td_vld_head_pic_sorrenson(svdt_bits *bs, s263td_pic_hdr *pic) {
  s263td_pic_hdr p = *pic;
  if (svdt_bits_read(bs, 17) != START_CODE) return -1;
  if (svdt_bits_read(bs, 5) > 1) return -1;
  p.tr = static_cast<uint8_t>(svdt_bits_read(bs, 8));
  int w, hgt;
  switch (svdt_bits_read(bs, 3)) {
    case 0:
      w = static_cast<int>(svdt_bits_read(bs, 8));
      hgt = static_cast<int>(svdt_bits_read(bs, 8));
      break;
    case 1:
      w = static_cast<int>(svdt_bits_read(bs, 16));
      hgt = static_cast<int>(svdt_bits_read(bs, 16));
      break;
    case 2:
      w = 352, hgt = 288;
      break;
    case 3:
      w = 176, hgt = 144;
      break;
    case 4:
      w = 128, hgt = 96;
      break;
    case 5:
      w = 320, hgt = 240;
      break;
    case 6:
      w = 160, hgt = 120;
      break;
    default:
      return -6;
  }
  int r = set_size(&p, w, hgt);
  if (r < 0) return r;
  p.pct = static_cast<uint8_t>(svdt_bits_read(bs, 2));
  svdt_bits_skip(bs, 1);  // deblocking flag: these pictures are always filtered
  uint32_t q = svdt_bits_read(bs, 5);
  if (q == 0) return -1;
  p.pquant = static_cast<uint8_t>(q);
  p.plus = 0;
  p.opt = S263_OPT_ANY | S263_OPT_DF;
  if (skip_pei(bs) < 0) return -1;
  *pic = p;
  return 0;
}

bool s263td_at_start_code(svdt_bits *bs) {
  if (svdt_bits_peek(bs, 17) == START_CODE) return true;
  int k = svdt_bits_to_align(bs);
  // Peeking k + 17 bits and comparing with 1 also proves the k stuffing bits zero. Nothing is
  // consumed.
  return k != 0 && svdt_bits_peek(bs, k + 17) == START_CODE;
}

int s263td_vld_head_gob(svdt_bits *bs, s263td_gob_hdr *gob) {
  if (svdt_bits_peek(bs, 17) == START_CODE) {
    svdt_bits_skip(bs, 17);
  } else {
    int k = svdt_bits_to_align(bs);
    // Without a start code nothing has been consumed, so the caller can go on reading macroblocks
    // from the same position.
    if (k == 0 || svdt_bits_peek(bs, k + 17) != START_CODE) return 0;
    svdt_bits_skip(bs, k + 17);
  }
  uint32_t v = svdt_bits_read(bs, 12);
  uint32_t gn = v >> 7;
  // Number 0 belongs to a picture start code and 31 to the end of sequence, so neither is taken as
  // a GOB.
  if (gn < 1 || gn > 17) return -1;
  gob->gn = static_cast<uint16_t>(gn);
  gob->gfid = (v >> 5) & 3;
  gob->gquant = v & 31;
  return 1;
}

int s263td_vld_head_slice(svdt_bits *bs, const s263td_pic_hdr *pic, int first,
                          s263td_slice_hdr *slice) {
  // The first slice follows the picture header directly and has no start code. For later ones the
  // reader must be past the stuffing, as these 17 bits aren't tested.
  if (!first) svdt_bits_skip(bs, 17);
  if (svdt_bits_read1(bs) != 1) return -1;
  int n = pic->mb_w * pic->mb_h;
  if (n < 1 || n > 9216) return -1;
  // The address field widens with the picture: 99 macroblocks (176x144) take 7 bits, 396 (352x288)
  // take 9.
  int width = n <= 48 ? 6 : n <= 99 ? 7 : n <= 396 ? 9 : n <= 1584 ? 11 : n <= 6336 ? 13 : 14;
  uint32_t mba = svdt_bits_read(bs, width);
  if (static_cast<int>(mba) > s263t_tbl_max_mba[pic->sfmt]) return -1;
  slice->mba = static_cast<uint16_t>(mba);
  // The first slice ends after its marker bit. It carries no QUANT, so squant keeps its old value
  // and must not be used for it.
  if (first) {
    if (svdt_bits_read1(bs) != 1) return -1;
    slice->gfid = 0;
    return 0;
  }
  // Past 1583 macroblocks a marker bit guards the longer address.
  if (n > 1583 && svdt_bits_read1(bs) != 1) return -1;
  uint32_t v = svdt_bits_read(bs, 8);
  if (((v >> 2) & 1) != 1) return -1;
  slice->squant = static_cast<uint8_t>(v >> 3);
  slice->gfid = v & 3;
  return 0;
}
