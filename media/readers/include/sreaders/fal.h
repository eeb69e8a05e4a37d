/* Buffered file access of the audio readers: a power-of-two ring over the
 * caller's mfal_ops table, refilled in blocks of at most 4096 bytes aligned
 * to the ring, and the five-second time index. One implementation; each
 * reader reaches it under its own prefix with its own options. */
#ifndef SREADERS_FAL_H
#define SREADERS_FAL_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

typedef struct fal {
  mfal_ops ops;
  void *handle;
  uint8_t *buf;
  int32_t rd;
  int32_t wr;
  int32_t size;
  /* Per-reader options. */
  int32_t nomem;      /* create's no-memory code */
  int32_t read4_keep; /* read4 with fewer than 4 bytes consumes nothing */
} fal;

/* Ring size for a look-ahead: the smallest power of two of at least 8192
 * that is larger than min_peek + 4095; 0 when none fits in 31 bits. */
int32_t fal_ring_size(int32_t min_peek);

/* The generic operations; the prefixed names below call these. */
int fal_create(fal *f, const mfal_ops *ops, int32_t min_peek, int nomem, int read4_keep);
int fal_delete(fal *f);
/* Bytes buffered ahead of the read index. */
static inline int32_t fal_avail(const fal *f) {
  return (f->wr - f->rd) & (f->size - 1);
}
/* The refill step proper: reads when more than 4096 bytes are free. */
int32_t fal_refill(fal *f);
/* One refill step, then the available count. */
static inline int32_t fal_fill(fal *f) {
  int32_t avail = fal_avail(f);
  return f->size - avail > 4096 ? fal_refill(f) : avail;
}
uint32_t fal_peek1(fal *f, int32_t k);
uint32_t fal_read1(fal *f);
uint32_t fal_peek4(fal *f, int32_t k);
uint32_t fal_read4(fal *f);
int32_t fal_peek(fal *f, void *dst, int32_t n);
int32_t fal_read(fal *f, void *dst, int32_t n);
int fal_skip(fal *f, int64_t n);
int fal_getpos(fal *f, int64_t *pos);
int fal_setpos(fal *f, const int64_t *pos);
int fal_getsize(fal *f, int64_t *size);
int fal_check_str(fal *f, const char *s, int32_t n);
int32_t fal_bytes_peek(fal *f);
int fal_resize_buf(fal *f, int32_t min_peek, int nomem);
/* The byte k places ahead without a refill; the caller knows it is there. */
static inline uint8_t fal_at(const fal *f, int32_t k) {
  return f->buf[(f->rd + k) & (f->size - 1)];
}

#define SREADERS_FAL_DECLARE(p)                                 \
  int p##create(fal *f, const mfal_ops *ops, int32_t min_peek); \
  int p##delete (fal * f);                                      \
  uint32_t p##peek1(fal *f, int32_t k);                         \
  uint32_t p##read1(fal *f);                                    \
  uint32_t p##peek4(fal *f, int32_t k);                         \
  uint32_t p##read4(fal *f);                                    \
  int32_t p##read(fal *f, void *dst, int32_t n);                \
  int p##skip(fal *f, int32_t n);                               \
  int p##getpos(fal *f, int64_t *pos);                          \
  int p##setpos(fal *f, const int64_t *pos);                    \
  int p##getsize(fal *f, int64_t *size)

SREADERS_FAL_DECLARE(saacf_fal_);
SREADERS_FAL_DECLARE(samrf_fal_);
SREADERS_FAL_DECLARE(sflacf_fal_);
SREADERS_FAL_DECLARE(smp123f_fal_);
int32_t saacf_fal_peek(fal *f, void *dst, int32_t n);
int samrf_fal_check_str(fal *f, const char *s, int32_t n);
int32_t sflacf_fal_bytes_peek(fal *f);
int sflacf_fal_resize_buf(fal *f, int32_t min_peek);

/* Time index: blocks of 128 (time, position) pairs. */
#define SIDX_BLK_ENTRIES 128
#define SIDX_STEP 50000000 /* 5 s in 100-ns units */

typedef struct sidx_blk {
  int64_t time[SIDX_BLK_ENTRIES];
  int64_t pos[SIDX_BLK_ENTRIES];
  struct sidx_blk *next;
  int32_t count;
} sidx_blk;

typedef struct sidx {
  sidx_blk *first;
  sidx_blk *last;
  int64_t next_time; /* media time at or after which the next entry is due */
} sidx;

/* Allocates the first block; 0 or -1. */
int sidx_init(sidx *x);
/* Appends a pair and advances next_time by 5 s; -1 (entry dropped, next_time
 * kept) when a block cannot be allocated. */
int sidx_add(sidx *x, int64_t time, int64_t pos);
/* The last entry at or before t (times compared unsigned when asked): 1 found,
 * 0 t lies before every entry (the first entry is given), -1 empty index. */
int sidx_lookup(const sidx *x, int64_t t, int unsigned_order, int64_t *time, int64_t *pos);
/* The last entry appended; 0 or -1 when empty. */
int sidx_last(const sidx *x, int64_t *time, int64_t *pos);
int32_t sidx_count(const sidx *x);
void sidx_free(sidx *x);

/* a * b / c for non-negative a, b and positive c, without overflow; the
 * result saturates at INT64_MAX. 0 when c is not positive. */
int64_t sreader_muldiv(int64_t a, int64_t b, int64_t c);
/* a + b for non-negative b, saturating at INT64_MAX. */
static inline int64_t sreader_add_sat(int64_t a, int64_t b) {
  return a > INT64_MAX - b ? INT64_MAX : a + b;
}

STHMB_END_DECLS

#endif
