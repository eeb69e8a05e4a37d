// Data-partitioned I-VOPs: per video packet the first partition (MCBPC,
// DQUANT, DC differentials) up to the DC marker, the second (ac_pred_flag,
// CBPY), then each macroblock's texture, plain or reversible.
#include <string.h>

#include "smp4vt_tables.h"
#include "smp4vtd_int.h"

namespace {

// Decodes data-partitioned macroblocks in two passes. When dp.count is 0, smp4vtd_vld_mb_dp has
// partitions read the headers of a whole packet into dp.ent; each call then unpacks one entry,
// decodes its texture and lowers the count. Entries are indexed by macroblock number, so
// h->mb_index must advance by one between calls.
constexpr uint32_t DC_MARKER = 0x6B001;  // 19 bits

// Partitions 1 and 2 of the packet that starts at the next macroblock.
int partitions(smp4vtd *h) {
  svdt_bits *bs = &h->bs;
  smp4vtd_dp *dp = &h->dp;
  dp->first = h->mb_index;
  dp->count = 0;
  uint8_t qp = h->qp;
  bool first_mb = h->first_mb;
  for (uint32_t n = h->mb_index; n < h->mb_count; ++n) {
    if (svdt_bits_peek(bs, 19) == DC_MARKER) break;
    int type, cbpc;
    if (smp4vtd_mcbpc(bs, &type, &cbpc) < 0) return -1;
    // The DC threshold is tested against the quantiser before this macroblock's DQUANT, except for
    // the picture's first macroblock, which uses its own.
    uint8_t before = qp;
    int q = qp;
    if (type == SMP4_MB_INTRA_Q) {
      static const int8_t kDquant[4] = {-1, -2, 1, 2};
      q = qp + kDquant[svdt_bits_read(bs, 2)];
      q = q < 1 ? 1 : q > 31 ? 31 : q;
      if (first_mb) before = static_cast<uint8_t>(q);
    }
    first_mb = false;
    smp4vtd_dp_ent *e = &dp->ent[n];
    memset(e, 0, sizeof *e);
    if (before < smp4vt_tbl_dc_vlc_thr[h->intra_dc_vlc_thr & 7]) {
      for (int i = 0; i < 6; ++i) {
        int d;
        if (smp4vtd_dc_diff(bs, i >= 4, &d) < 0) return -1;
        e->dc[i] = static_cast<int16_t>(d);
      }
      e->word |= 1;
    }
    // Bit 0 says DCs were read, bits 1-2 hold cbpc, 3-6 cbpy, 7 ac_pred, 8-15 the type and 24 up
    // the quantiser. Quantiser 5, type 3, cbpc 2 with DCs gives 0x05000305.
    e->word |= static_cast<uint32_t>(q) << 24 | static_cast<uint32_t>(type) << 8 |
               static_cast<uint32_t>(cbpc) << 1;
    ++dp->count;
    qp = static_cast<uint8_t>(q);
    if (svdt_bits_over(bs)) return -1;
  }
  svdt_bits_skip(bs, 19);
  for (uint32_t k = 0; k < dp->count; ++k) {
    smp4vtd_dp_ent *e = &dp->ent[dp->first + k];
    e->word |= svdt_bits_read1(bs) << 7;
    int cbpy = smp4vtd_cbpy(bs);
    if (cbpy < 0) return -1;
    e->word |= static_cast<uint32_t>(cbpy) << 3;
  }
  // An empty packet is an error; otherwise the caller would count down from 0.
  return dp->count == 0 ? -1 : 0;
}

}  // namespace

int smp4vtd_vld_mb_dp(smp4vtd *h, smp4vtd_mb *mb) {
  svdt_bits *bs = &h->bs;
  smp4vtd_dp *dp = &h->dp;
  if (dp->ent == nullptr) return -1;
  if (dp->count == 0) {
    if (smp4vtd_at_resync(bs)) {
      if (smp4vtd_vld_head_vp(h, 17, 0) < 0) return -1;
      ++h->seg;
    }
    if (partitions(h) < 0) return -1;
  }
  smp4vtd_mb_start(h, mb, 1);
  const smp4vtd_dp_ent *e = &dp->ent[h->mb_index];
  uint32_t w = e->word;
  int qp = static_cast<int>(w >> 24);
  if (qp < 1 || qp > 31) return -1;
  mb->m.type = (w >> 8) & 0xFF;
  // Luma bits sit above the two chroma bits: cbpy 15 and cbpc 2 give 62.
  mb->m.cbp = static_cast<int>(((w >> 3) & 15) << 2 | ((w >> 1) & 3));
  mb->m.quant = qp;
  mb->ac_pred = (w >> 7) & 1;
  mb->dc_scaler[0] = smp4vt_tbl_dc_scaler[2 * qp];
  mb->dc_scaler[1] = smp4vt_tbl_dc_scaler[2 * qp + 1];
  mb->dc_read = w & 1;
  memcpy(mb->dc_diff, e->dc, sizeof mb->dc_diff);
  if (smp4vtd_mb_blocks(h, mb, h->vol.reversible_vlc, 0) < 0) return -1;
  h->qp = static_cast<uint8_t>(qp);
  --dp->count;
  return 0;
}
