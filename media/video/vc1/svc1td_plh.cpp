// The VC-1 Simple/Main picture layer; I pictures are read whole, the other
// types up to the point that tells them apart.
#include "svc1t_tables.h"
#include "svc1td_int.h"

namespace {
// 0, 10, 11 -> 0, 1, 2
int read012(svdt_cbits *b) {
  if (svdt_cbits_read1(b) == 0) return 0;
  return 1 + static_cast<int>(svdt_cbits_read1(b));
}
}  // namespace

int svc1td_vld_plh(svc1td *h) {
  svdt_cbits *b = &h->br;
  h->interpfrm = h->finterpflag ? static_cast<uint8_t>(svdt_cbits_read1(b)) : 0;
  h->frmcnt = static_cast<uint8_t>(svdt_cbits_read(b, 2));
  h->rangeredfrm = h->rangered ? static_cast<uint8_t>(svdt_cbits_read1(b)) : 0;
  if (h->maxbframes == 0) {
    h->ptype = svdt_cbits_read1(b) ? SVC1_P : SVC1_I;
  } else if (svdt_cbits_read1(b)) {
    h->ptype = SVC1_P;
  } else if (svdt_cbits_read1(b)) {
    h->ptype = SVC1_I;
  } else {
    uint32_t f = svdt_cbits_read(b, 3);
    if (f == 7) f = (f << 4) | svdt_cbits_read(b, 4);
    h->bfraction = static_cast<uint8_t>(f);
    h->ptype = f == 0x7F ? SVC1_BI : SVC1_B;
  }
  // P, B and BI pictures are refused by the caller.
  if (h->ptype != SVC1_I) return b->over ? -1 : 0;
  svdt_cbits_skip(b, 7);  // BF
  h->pqindex = static_cast<uint8_t>(svdt_cbits_read(b, 5));
  if (h->pqindex == 0) return -1;
  h->pquant = h->quantizer == 0 ? svc1t_tbl_pquant_implicit[h->pqindex] : h->pqindex;
  h->recon_offset = h->overlap && h->pquant >= 9 ? 128 : 0;
  h->halfqp = h->pqindex <= 8 ? static_cast<int32_t>(svdt_cbits_read1(b)) : 0;
  switch (h->quantizer) {
    case 0:
      h->uniform = h->pqindex <= 8;
      break;
    case 1:
      h->uniform = static_cast<int32_t>(svdt_cbits_read1(b));
      break;
    case 2:
      h->uniform = 0;
      break;
    default:
      h->uniform = 1;
      break;
  }
  if (h->extended_mv) {
    int r = 0;
    while (r < 3 && svdt_cbits_read1(b)) ++r;
    h->mvrange = static_cast<uint8_t>(r);
  }
  h->respic = h->multires ? static_cast<uint8_t>(svdt_cbits_read(b, 2)) : 0;
  h->transacfrm = static_cast<uint8_t>(read012(b));
  h->transacfrm2 = static_cast<uint8_t>(read012(b));
  h->transdctab = static_cast<uint8_t>(svdt_cbits_read1(b));
  // Luma blocks use the intra sets, chroma blocks the inter sets; index 0
  // depends on the quantiser's range.
  static const uint8_t luma[3] = {6, 0, 4}, chroma[3] = {7, 1, 5};
  bool high_rate = h->pqindex <= 8;
  h->set_y = h->transacfrm2 == 0 ? (high_rate ? 6 : 2) : luma[h->transacfrm2];
  h->set_c = h->transacfrm == 0 ? (high_rate ? 7 : 3) : chroma[h->transacfrm];
  return b->over ? -1 : 0;
}
