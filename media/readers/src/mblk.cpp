// Chunked element list. Blocks are never moved, so element pointers stay
// valid until the list is destroyed.
#include <stdlib.h>
#include <string.h>

#include "mblk_block.h"

namespace {
// Failure codes handed to the shared add and upd_meta, so that the two prefixed sets of entry
// points can run the same code. With kOgg both values are -1, so a caller there can't tell an
// index that already exists from a failed allocation.
struct codes {
  int no_memory;
  int has_index;
};
constexpr codes kFlv{-5, -3};
constexpr codes kOgg{-1, -1};

// Whole elements per block; the remainder stays unused. With the 4084-byte area and 24-byte
// elements this is 170, leaving 4 bytes. A size that is not positive, or larger than the area,
// gives 0, which add refuses.
int capacity(const mblk *l) {
  return l->elem_size > 0 ? MBLK_BLOCK_DATA / l->elem_size : 0;
}

// Overwrites the list without freeing anything, so it must be given a new or a destroyed list. The
// size is not checked here; a bad one shows up at the first add.
int ctor(mblk *l, int elem_size) {
  *l = mblk{};
  l->elem_size = elem_size;
  return 0;
}

void dtor(mblk *l) {
  for (mblk_block *b = l->first; b != nullptr;) {
    // The link has to be read before the block that holds it is freed.
    mblk_block *n = b->next;
    free(b);
    b = n;
  }
  free(l->index);
  *l = mblk{};
}

// Appends at the tail. A new block is started only when the last one is full, so every block but
// the last holds exactly capacity elements, and elem_nth builds on that.
int add(mblk *l, const void *elem, codes c) {
  int cap = capacity(l);
  if (cap < 1) return c.no_memory;
  if (l->last == nullptr || l->last->count >= cap) {
    // Zeroed memory gives the new block a null next and a count of 0. Nothing is linked until the
    // allocation has succeeded, so a failure leaves the list as it was.
    auto *b = static_cast<mblk_block *>(calloc(1, kMblkAlloc));
    if (b == nullptr) return c.no_memory;
    b->prev = l->last;
    if (l->last != nullptr) l->last->next = b;
    l->last = b;
    if (l->first == nullptr) l->first = b;
    l->block_count++;
  }
  memcpy(mblk_elems(l->last) + static_cast<size_t>(l->last->count) * l->elem_size, elem,
         static_cast<size_t>(l->elem_size));
  l->last->count++;
  l->elem_count++;
  return 0;
}

// Call it once, after the last add: the index gets one entry per block present now, and find takes
// block_count as its length. Elements must have been added in ascending key order for the searches
// to work.
int upd_meta(mblk *l, mblk_key_fn key, codes c) {
  if (l->index != nullptr) return c.has_index;
  // Zero or one block needs no index, as find then goes straight to the first block.
  if (l->block_count <= 1) return 0;
  auto *ix =
      static_cast<mblk_index *>(calloc(static_cast<size_t>(l->block_count), sizeof(mblk_index)));
  if (ix == nullptr) return c.no_memory;
  int i = 0;
  for (mblk_block *b = l->first; b != nullptr && i < l->block_count; b = b->next, ++i) {
    ix[i].block = b;
    ix[i].key = key(mblk_elems(b));
  }
  l->index = ix;
  return 0;
}

// K below the entry: -1; equal: 0; above: 0 for the last block or when K is
// not above the next block's first key.
int block_cmp(const void *key, const void *elem, const void *user) {
  int64_t k = *static_cast<const int64_t *>(key);
  auto *e = static_cast<const mblk_index *>(elem);
  auto *l = static_cast<const mblk *>(user);
  if (k < e->key) return -1;
  if (k == e->key) return 0;
  // This test must come before the read of e[1], because the last block's entry has no follower in
  // the array.
  if (e->block == l->last) return 0;
  // With first keys 0, 100 and 200, K = 150 gives 1 at the entry for 0 and 0 at the entry for 100,
  // so the second block is chosen.
  return k > e[1].key ? 1 : 0;
}

// Searches in two steps, the index for the block and then the block for the element. Without an
// index only the first block is searched. The block goes to cmp as its user argument, which lets a
// comparison recognise the block's last element.
void *find(const mblk *l, const int64_t *key, mblk_cmp_fn cmp) {
  if (l == nullptr) return nullptr;
  const mblk_block *b = l->first;
  if (l->block_count > 1 && l->index != nullptr) {
    auto *e = static_cast<const mblk_index *>(
        sflvd_bsearch(l->index, l->block_count, sizeof(mblk_index), key, block_cmp, l));
    if (e == nullptr) return nullptr;
    b = e->block;
  }
  if (b == nullptr) return nullptr;
  return sflvd_bsearch(mblk_elems(b), b->count, l->elem_size, key, cmp, b);
}
}  // namespace

extern "C" {

// A negative result from cmp moves the search down, a positive one up, and 0 ends it. When several
// elements compare as 0, the one returned is whichever is probed first.
void *sflvd_bsearch(const void *base, int count, int size, const void *key, mblk_cmp_fn cmp,
                    const void *user) {
  if (count <= 0) return nullptr;
  int lo = 0;
  int hi = count - 1;
  auto *p = static_cast<const uint8_t *>(base);
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    const uint8_t *e = p + static_cast<size_t>(mid) * static_cast<size_t>(size);
    int r = cmp(key, e, user);
    if (r > 0) {
      lo = mid + 1;
    } else if (r < 0) {
      hi = mid - 1;
    } else {
      return const_cast<uint8_t *>(e);
    }
  }
  return nullptr;
}

void *soggd_bsearch(const void *base, int count, int size, const void *key, mblk_cmp_fn cmp,
                    const void *user) {
  return sflvd_bsearch(base, count, size, key, cmp, user);
}

int sflvd_mblk_ctor(mblk *l, int elem_size) {
  return ctor(l, elem_size);
}
void sflvd_mblk_dtor(mblk *l) {
  dtor(l);
}
int sflvd_mblk_elem_add(mblk *l, const void *elem) {
  return add(l, elem, kFlv);
}
int sflvd_mblk_upd_meta(mblk *l, mblk_key_fn key) {
  return upd_meta(l, key, kFlv);
}
void *sflvd_mblk_elem_find(const mblk *l, const int64_t *key, mblk_cmp_fn cmp) {
  return find(l, key, cmp);
}

int soggd_mblk_ctor(mblk *l, int elem_size) {
  return ctor(l, elem_size);
}
void soggd_mblk_dtor(mblk *l) {
  dtor(l);
}
int soggd_mblk_elem_add(mblk *l, const void *elem) {
  return add(l, elem, kOgg);
}
int soggd_mblk_upd_meta(mblk *l, mblk_key_fn key) {
  return upd_meta(l, key, kOgg);
}
void *soggd_mblk_elem_find(const mblk *l, const int64_t *key, mblk_cmp_fn cmp) {
  return find(l, key, cmp);
}

void *sflvd_mblk_elem_first(const mblk *l, mblk_iter *it) {
  *it = mblk_iter{};
  if (l->first == nullptr || l->elem_count == 0 || l->first->count == 0) return nullptr;
  it->block = l->first;
  return mblk_elems(l->first);
}

// The iterator stands on the element returned last, so it is advanced before reading. At the end
// it is cleared, and further calls keep returning null.
void *sflvd_mblk_elem_next(const mblk *l, mblk_iter *it) {
  if (it->block == nullptr) return nullptr;
  it->pos++;
  if (it->pos >= it->block->count) {
    it->block = it->block->next;
    it->pos = 0;
    if (it->block == nullptr || it->block->count == 0) {
      *it = mblk_iter{};
      return nullptr;
    }
  }
  return mblk_elems(it->block) + static_cast<size_t>(it->pos) * l->elem_size;
}

void *sflvd_mblk_elem_nth(const mblk *l, unsigned n) {
  if (l->first == nullptr || n >= static_cast<unsigned>(l->elem_count)) return nullptr;
  // The first block's count serves as the number per block. With 170 in it, n = 200 gives block 1,
  // position 30. Without an index only positions in the first block can be reached.
  unsigned cap = static_cast<unsigned>(l->first->count);
  if (cap == 0) return nullptr;
  unsigned bi = n / cap;
  const mblk_block *b = l->first;
  if (l->index != nullptr) {
    if (bi >= static_cast<unsigned>(l->block_count)) return nullptr;
    b = l->index[bi].block;
  } else if (bi != 0) {
    return nullptr;
  }
  unsigned at = n % cap;
  if (at >= static_cast<unsigned>(b->count)) return nullptr;
  return mblk_elems(b) + static_cast<size_t>(at) * l->elem_size;
}

int sflvd_mblk_elem_cnt(const mblk *l) {
  return l->elem_count;
}
void *sflvd_mblk_data(const mblk_block *b) {
  return mblk_elems(b);
}
void *sflvd_mblk_data_end(const mblk_block *b, int elem_size) {
  return mblk_elems(b) + static_cast<size_t>(b->count) * elem_size;
}

int64_t sflvd_mblk_seek_key(const void *elem) {
  int64_t t;
  memcpy(&t, elem, sizeof t);
  return t;
}

// Floor comparison for lists of mblk_seek_elem, used with elem_find: an element matches when the
// key is at or after its time and not above its follower's.
int sflvd_mblk_seek_cmp(const void *key, const void *elem, const void *block) {
  int64_t k = *static_cast<const int64_t *>(key);
  auto *e = static_cast<const uint8_t *>(elem);
  int64_t t = sflvd_mblk_seek_key(e);
  if (k < t) return -1;
  if (k == t) return 0;
  auto *b = static_cast<const mblk_block *>(block);
  const uint8_t *last =
      static_cast<const uint8_t *>(sflvd_mblk_data_end(b, sizeof(mblk_seek_elem))) -
      sizeof(mblk_seek_elem);
  // The last element matches any later key, and returning here keeps the next line from reading
  // past the filled part.
  if (e == last) return 0;
  return k > sflvd_mblk_seek_key(e + sizeof(mblk_seek_elem)) ? 1 : 0;
}
}
