/* The video key-frame decoders, as the dispatcher binds them by media type.
 *
 * A decoder is served exactly when it is linked in and registered with one
 * STHMB_VIDEO_PIECE line (sthmb_piece.h); until then its identifier answers
 * "no decoder" (-3 from sthmbcd_create). libsthmb.so takes every media
 * folder's objects whole, so a decoder linked there is always found. A test
 * that reaches a decoder through the dispatcher links the object libraries
 * (nothing pulls a decoder's member out of an archive).
 *
 * The decoders are internal to the library (hidden).
 *
 * Each decoder: create(mode, err) -> handle or null (err 0, -1 mode not
 * accepted, -2 no memory); decode(handle, au, info, dst or null, out or null)
 * -> 0 or -1, -2, -3, -6, -7, -100; delete(handle), null or foreign ignored.
 * Decoders place their frame with sthmbcd_rsz and use sthmbc_frmbuf_alloc. */
#ifndef STHMB_STHMB_VIDEO_H
#define STHMB_STHMB_VIDEO_H

#include "sthmb/sthmb_codec.h"

STHMB_BEGIN_DECLS

#define STHMB_DECLARE_VIDEO_DECODER(prefix)                                          \
  STHMB_HIDDEN void *prefix##_create(int mode, int *err);                            \
  STHMB_HIDDEN int prefix##_decode(void *handle, const bitb *au, sthmbcd_info *info, \
                                   sthmbc_dbuf *dst, sthmbcd_out *out);              \
  STHMB_HIDDEN void prefix##_delete(void *handle)

STHMB_DECLARE_VIDEO_DECODER(smp4vtd); /* 102 MPEG-4 Part 2 */
STHMB_DECLARE_VIDEO_DECODER(s263td);  /* 103 H.263 and Sorenson */
STHMB_DECLARE_VIDEO_DECODER(s264td);  /* 104 H.264 */
STHMB_DECLARE_VIDEO_DECODER(swmv7td); /* 105 WMV7, mode 3 */
STHMB_DECLARE_VIDEO_DECODER(swmv8td); /* 106 WMV8, mode 4 */
STHMB_DECLARE_VIDEO_DECODER(svc1td);  /* 107 VC-1 */
STHMB_DECLARE_VIDEO_DECODER(sdiv3td); /* 110 DivX 3, mode 3 */

STHMB_END_DECLS

#endif
