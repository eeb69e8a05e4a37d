/* Chunked element list: fixed-size elements in 4096-byte blocks, appended in
 * key order and found by a search over the blocks, then inside one block. */
#ifndef SREADERS_MBLK_H
#define SREADERS_MBLK_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"

STHMB_BEGIN_DECLS

#define MBLK_BLOCK_BYTES 4096
#define MBLK_BLOCK_DATA 4084 /* 4096 less the three header words */

typedef struct mblk_block mblk_block;
typedef struct mblk_index {
  mblk_block *block;
  int64_t key; /* key of the block's first element */
} mblk_index;

typedef struct mblk {
  int32_t block_count;
  int32_t elem_count;
  int32_t elem_size; /* 1 to 4084 */
  mblk_block *first;
  mblk_block *last;
  mblk_index *index;
} mblk;

typedef struct mblk_iter {
  mblk_block *block;
  int32_t pos;
} mblk_iter;

/* (key, element, user) -> <0 key before, 0 match, >0 key after. */
typedef int (*mblk_cmp_fn)(const void *key, const void *elem, const void *user);
typedef int64_t (*mblk_key_fn)(const void *elem);

int sflvd_mblk_ctor(mblk *l, int elem_size);
void sflvd_mblk_dtor(mblk *l);
int sflvd_mblk_elem_add(mblk *l, const void *elem);
int sflvd_mblk_upd_meta(mblk *l, mblk_key_fn key);
void *sflvd_mblk_elem_find(const mblk *l, const int64_t *key, mblk_cmp_fn cmp);
void *sflvd_mblk_elem_first(const mblk *l, mblk_iter *it);
void *sflvd_mblk_elem_next(const mblk *l, mblk_iter *it);
void *sflvd_mblk_elem_nth(const mblk *l, unsigned n);
int sflvd_mblk_elem_cnt(const mblk *l);
void *sflvd_mblk_data(const mblk_block *b);
void *sflvd_mblk_data_end(const mblk_block *b, int elem_size);
void *sflvd_bsearch(const void *base, int count, int size, const void *key, mblk_cmp_fn cmp,
                    const void *user);

/* The Ogg copy: the same list with its own failure codes. */
int soggd_mblk_ctor(mblk *l, int elem_size);
void soggd_mblk_dtor(mblk *l);
int soggd_mblk_elem_add(mblk *l, const void *elem);
int soggd_mblk_upd_meta(mblk *l, mblk_key_fn key);
void *soggd_mblk_elem_find(const mblk *l, const int64_t *key, mblk_cmp_fn cmp);
void *soggd_bsearch(const void *base, int count, int size, const void *key, mblk_cmp_fn cmp,
                    const void *user);

/* Seek-table element {time, file position} and its time comparison; the
 * user pointer is the block that holds the element. */
typedef struct mblk_seek_elem {
  int64_t time;
  int64_t pos;
} mblk_seek_elem;
int64_t sflvd_mblk_seek_key(const void *elem);
int sflvd_mblk_seek_cmp(const void *key, const void *elem, const void *block);

STHMB_END_DECLS


STHMB_BEGIN_DECLS

/* The MP4 reader's form of the list: unsigned 32-bit keys (each element's
 * first four bytes, host order), failures -1, and walks in both directions. */
typedef struct smp4f_mblk_index {
  mblk_block *block;
  uint32_t key;
} smp4f_mblk_index;

typedef struct smp4f_mblk {
  mblk list; /* its index stays null: the MP4 form keeps its own */
  smp4f_mblk_index *index;
} smp4f_mblk;

/* (element bytes, byte count, user) -> bytes taken. */
typedef int (*smp4f_mblk_writer)(const void *bytes, int n, void *user);

int smp4f_mblk_ctor(smp4f_mblk *l, int elem_size);
void smp4f_mblk_dtor(smp4f_mblk *l);
int smp4f_mblk_elem_add(smp4f_mblk *l, const void *elem);
int smp4f_mblk_upd_meta(smp4f_mblk *l);
void *smp4f_mblk_elem_find(const smp4f_mblk *l, const uint32_t *key, mblk_cmp_fn cmp);
void *smp4f_mblk_elem_first(const smp4f_mblk *l, mblk_iter *it);
void *smp4f_mblk_elem_next(const smp4f_mblk *l, mblk_iter *it);
void *smp4f_mblk_elem_last(const smp4f_mblk *l, mblk_iter *it);
void *smp4f_mblk_elem_prev(const smp4f_mblk *l, mblk_iter *it);
int smp4f_mblk_dump(const smp4f_mblk *l, smp4f_mblk_writer w, void *user);
int64_t smp4f_mblk_datasize(const smp4f_mblk *l);
void *smp4f_bsearch(const void *base, int count, int size, const void *key, mblk_cmp_fn cmp,
                    const void *user);

STHMB_END_DECLS

#endif
