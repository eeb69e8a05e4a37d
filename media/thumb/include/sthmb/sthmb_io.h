/* The file I/O table every reader reads through, and the memory buffer record. */
#ifndef STHMB_STHMB_IO_H
#define STHMB_STHMB_IO_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"

STHMB_BEGIN_DECLS

typedef struct mfal_ops mfal_ops;

/* Mode bit 0 of open: read-write, creating the file; clear: read only. */
#define MFAL_MODE_RDWR 1

/* Seventeen word-sized slots; every slot that takes a handle gets what slot 0
 * returned. 64-bit positions and sizes pass through pointers. Slots 8-12 and
 * 14-16 are never called and stay null. */
struct mfal_ops {
  void *(*open)(const mfal_ops *table, int mode);       /* 0: new handle with its own position */
  void (*close)(void *handle);                          /* 1 */
  int (*read)(void *handle, void *buf, int len);        /* 2: bytes read, 0 at the end, <0 error */
  int (*write)(void *handle, const void *buf, int len); /* 3 */
  int (*tell)(void *handle, int64_t *pos);              /* 4: 0 or -1 */
  int (*seek)(void *handle, const int64_t *pos);        /* 5: absolute; 0 or -1 */
  int (*skip)(void *handle, const int64_t *count);      /* 6: forward by count > 0; 0 or -1 */
  int (*size)(void *handle, int64_t *size);             /* 7: position unchanged; 0 or -1 */
  void *unused8[5];
  void *priv; /* 13: the source of a built-in table */
  void *unused14[3];
};

/* Memory buffer: a memory source, a whole picture file, a cover picture or
 * one access unit. Zeroed before use; the reserved words are never read. */
typedef struct bitb {
  uint8_t *data;
  int64_t length;
  int32_t type; /* scmn_mt: picture 500-699 or a codec code */
  int32_t reserved[3];
} bitb;

#ifdef __cplusplus
static_assert(sizeof(mfal_ops) == 17 * sizeof(void *), "mfal_ops is 17 word-sized slots");
#endif

STHMB_END_DECLS

#endif
