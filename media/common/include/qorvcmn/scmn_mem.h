/* 32-byte aligned blocks, block fills, strided copy and the build stamp. */
#ifndef QORVCMN_SCMN_MEM_H
#define QORVCMN_SCMN_MEM_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"

SCMN_BEGIN_DECLS

/* A block starts on a 32-byte boundary; the pointer-sized word just below it
 * holds the address of the heap allocation it was carved from. Negative
 * lengths are refused (NULL). */
SCMN_API void *scmn_malloc_align32(int length);
SCMN_API void *scmn_malloc_fast_align32(int length);
SCMN_API void scmn_mfree_align32(void *block);
SCMN_API void scmn_mfree_fast_align32(void *block);

SCMN_API void scmn_blk_mcpy(void *dst, const void *src, int dst_pitch, int src_pitch, int row_bytes,
                            int rows);

/* Fills of word-aligned destinations; each returns the address just past the
 * last byte written. The count rules are the caller's to keep:
 *   x128   any count; ceil(count / 128) blocks of 128 bytes, at least one
 *   x64    byte value in every byte; a non-zero multiple of 64
 *   x64a   word value in 64-byte blocks, then its low byte; at least 64
 *   x32    word value; at least 32; the count mod 32 is not written
 *   x32ax4 word value; at least 32, a multiple of 4
 *   clr    zero; a non-zero multiple of 64 */
SCMN_API void *scmn_mset_x128(void *dst, int value, int count);
SCMN_API void *scmn_mset_x64(void *dst, int value, int count);
SCMN_API void *scmn_mset_x64a(void *dst, int value, int count);
SCMN_API void *scmn_mset_x32(void *dst, int value, int count);
SCMN_API void *scmn_mset_x32ax4(void *dst, int value, int count);
SCMN_API void *scmn_mclr_x64(void *dst, int count);

/* "<build date> <build time>\n"; the text is fixed for the library's life. */
SCMN_API const char *scmn_version(void);

SCMN_END_DECLS

#endif
