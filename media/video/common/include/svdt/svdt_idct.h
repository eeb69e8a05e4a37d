/* The 8x8 inverse transform of the H.263, MPEG-4 Part 2, DivX 3 and WMV
 * decoders, the constant-block fill and the clamping copies into the frame.
 * Blocks are 8x8 16-bit values with a row pitch of 16 inside the work
 * block. */
#ifndef SVDT_SVDT_IDCT_H
#define SVDT_SVDT_IDCT_H

#include <stdint.h>

#include "svdt/svdt_conv.h"

STHMB_BEGIN_DECLS

/* Value offsets of blocks 0-5 in the work block: 0, 8, 128, 136, 256, 264. */
extern STHMB_HIDDEN const uint16_t s263t_tbl_blk_off_pel[6];
extern STHMB_HIDDEN const uint16_t smp4vt_tbl_blk_off_pel[6];

STHMB_HIDDEN void s263t_idct_blk_in_mb(int16_t *block);
STHMB_HIDDEN void smp4vt_idct_blk_in_mb(int16_t *block);
STHMB_HIDDEN void s263t_idct_mset_blk_in_mb(int16_t *block, int16_t value);
STHMB_HIDDEN void smp4vt_idct_blk_in_mb_dc_only(int16_t *block);
/* Blocks 0-5: DC-only ones filled, the others transformed. */
STHMB_HIDDEN void s263t_idct_mb(int16_t *coef, const uint8_t dc_only[6]);
/* Block i transformed when bit 5 - i of cbp is set or all is non-zero. */
STHMB_HIDDEN void smp4vt_idct_mb(int16_t *coef, int cbp, int all);

/* The row pass (8 values) and the column pass (8 values 16 apart) of the
 * transform, for the decoders' sub-block transforms. */
STHMB_HIDDEN void svdt_idct_row(int16_t *row);
STHMB_HIDDEN void svdt_idct_col(int16_t *col);

/* Clamped to 0..255; source rows 16 values apart. */
STHMB_HIDDEN void s263t_recon_mb_cpy16x16_coef(const int16_t *coef, int pitch, uint8_t *dst);
STHMB_HIDDEN void s263t_recon_mb_cpy8x8_coef(const int16_t *coef, int pitch, uint8_t *dst);
STHMB_HIDDEN void smp4vt_recon_mb_cpy16x16_coef(const int16_t *coef, int pitch, uint8_t *dst);
STHMB_HIDDEN void smp4vt_recon_mb_cpy8x8_coef(const int16_t *coef, int pitch, uint8_t *dst);

/* The six blocks of the work block transformed and written, clamped, into
 * the frame at the macroblock (mb_x, mb_y), as s263t_idct_mb with no
 * DC-only flags and svdt_recon_mb give them; bit r of rows[i] is set when
 * row r of block i may hold a non-zero value (the other rows are zero), so
 * the transform skips what is zero. The frame's rows start 8-byte aligned
 * (sthmbc_frmbuf_alloc's frames). The coefficient array is left all zero,
 * ready for the next macroblock. */
STHMB_HIDDEN void svdt_idct_recon_rows(const sthmbc_frmbuf *frame, svdt_mb *mb,
                                       const uint8_t rows[6]);

/* The macroblock at (mb_x, mb_y) of the work block into the frame. */
STHMB_HIDDEN void svdt_recon_mb(const sthmbc_frmbuf *frame, const svdt_mb *mb);

STHMB_END_DECLS

#endif
