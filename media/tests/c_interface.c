/* The public headers compile as C and the library links from C. */
#include <stddef.h>
#include <string.h>

#include "qorvcmn/qorvcmn.h"

/* Calls into the library from plain C and returns 0 when the checks hold, otherwise the number of
   the first that failed: 4, for example, means the aligned allocation was null or not on a 32-byte
   boundary. */
int qorvcmn_c_smoke(void) {
  static const uint8_t bytes[2] = {0xA5, 0x0F};
  ScmnBsr reader;
  sthmbc_dbuf a, b;
  void *block;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  scmn_bsr_init(&reader, bytes, 2, NULL);
  if (scmn_bsr_read(&reader, 4) != 0xA) return 1;
  if (scmn_fcc2mt_vid(SCMN_FCC('D', 'I', 'V', 'X')) != MT_VID_MPEG4) return 2;
  a.format = b.format = SIMGP_CS_YUV420;
  if (simgp_csc(&a, &b) != SIMGP_ERR_FORMAT) return 3;
  block = scmn_malloc_align32(64);
  if (block == NULL || ((uintptr_t)block & 31u) != 0) return 4;
  scmn_mclr_x64(block, 64);
  scmn_mfree_align32(block);
  if (simgp_tbl_fn_rot_8b[0] != simgp_cpy_8b || tbl_rsz_weight[0] != 64) return 5;
  return scmn_version()[0] != '\0' ? 0 : 6;
}
