// The MP4 reader's element list: the same blocks with unsigned 32-bit keys,
// its own block index and walks back through the blocks' links.
#include <stdlib.h>
#include <string.h>

#include "mblk_block.h"

namespace {
// Copies the key out of the element's first four bytes, so the element needs no particular
// alignment.
uint32_t key_of(const void *elem) {
  uint32_t k;
  memcpy(&k, elem, sizeof k);
  return k;
}

// Same rule as the 64-bit version, but unsigned, so keys from 0x80000000 up sort above the smaller
// ones. The last block is tested before e[1] is read, since its entry has no follower.
int block_cmp(const void *key, const void *elem, const void *user) {
  uint32_t k = *static_cast<const uint32_t *>(key);
  auto *e = static_cast<const smp4f_mblk_index *>(elem);
  auto *l = static_cast<const smp4f_mblk *>(user);
  if (k < e->key) return -1;
  if (k == e->key || e->block == l->list.last) return 0;
  return k > e[1].key ? 1 : 0;
}
}  // namespace

extern "C" {

void *smp4f_bsearch(const void *base, int count, int size, const void *key, mblk_cmp_fn cmp,
                    const void *user) {
  return sflvd_bsearch(base, count, size, key, cmp, user);
}

// This list keeps its index outside the embedded list, whose own index pointer stays null because
// its keys have another width.
int smp4f_mblk_ctor(smp4f_mblk *l, int elem_size) {
  l->index = nullptr;
  return sflvd_mblk_ctor(&l->list, elem_size);
}

void smp4f_mblk_dtor(smp4f_mblk *l) {
  free(l->index);
  l->index = nullptr;
  sflvd_mblk_dtor(&l->list);
}

int smp4f_mblk_elem_add(smp4f_mblk *l, const void *elem) {
  return sflvd_mblk_elem_add(&l->list, elem) == 0 ? 0 : -1;
}

// Builds the index once, so it belongs after the last add. The pointer is stored only when all
// entries are filled; a failed allocation leaves the list without an index.
int smp4f_mblk_upd_meta(smp4f_mblk *l) {
  if (l->index != nullptr) return -1;
  if (l->list.block_count < 2) return 0;
  auto *ix = static_cast<smp4f_mblk_index *>(
      calloc(static_cast<size_t>(l->list.block_count), sizeof(smp4f_mblk_index)));
  if (ix == nullptr) return -1;
  int i = 0;
  for (mblk_block *b = l->list.first; b != nullptr; b = b->next, ++i) {
    ix[i].block = b;
    ix[i].key = key_of(mblk_elems(b));
  }
  l->index = ix;
  return 0;
}

// Picks the block through the index, then searches inside it. It returns null when the key lies
// before the first block's first key.
void *smp4f_mblk_elem_find(const smp4f_mblk *l, const uint32_t *key, mblk_cmp_fn cmp) {
  const mblk_block *b = l->list.first;
  if (l->list.block_count > 1 && l->index != nullptr) {
    auto *e = static_cast<const smp4f_mblk_index *>(
        sflvd_bsearch(l->index, l->list.block_count, sizeof(smp4f_mblk_index), key, block_cmp, l));
    if (e == nullptr) return nullptr;
    b = e->block;
  }
  if (b == nullptr) return nullptr;
  return sflvd_bsearch(mblk_elems(b), b->count, l->list.elem_size, key, cmp, b);
}

void *smp4f_mblk_elem_first(const smp4f_mblk *l, mblk_iter *it) {
  return sflvd_mblk_elem_first(&l->list, it);
}

void *smp4f_mblk_elem_next(const smp4f_mblk *l, mblk_iter *it) {
  return sflvd_mblk_elem_next(&l->list, it);
}

// Places the iterator on the final element, ready for elem_prev. An empty list leaves it cleared,
// so elem_prev then returns null too.
void *smp4f_mblk_elem_last(const smp4f_mblk *l, mblk_iter *it) {
  *it = mblk_iter{};
  const mblk_block *b = l->list.last;
  if (b == nullptr || b->count == 0) return nullptr;
  it->block = const_cast<mblk_block *>(b);
  it->pos = b->count - 1;
  return mblk_elems(b) + static_cast<size_t>(it->pos) * l->list.elem_size;
}

void *smp4f_mblk_elem_prev(const smp4f_mblk *l, mblk_iter *it) {
  if (it->block == nullptr) return nullptr;
  if (it->pos == 0) {
    it->block = it->block->prev;
    if (it->block == nullptr || it->block->count == 0) {
      *it = mblk_iter{};
      return nullptr;
    }
    // Set one past the end, because the shared decrement below follows: a block of 170 elements
    // gives 170, then 169.
    it->pos = it->block->count;
  }
  it->pos--;
  return mblk_elems(it->block) + static_cast<size_t>(it->pos) * l->list.elem_size;
}

int smp4f_mblk_dump(const smp4f_mblk *l, smp4f_mblk_writer w, void *user) {
  int whole = 0;
  for (const mblk_block *b = l->list.first; b != nullptr; b = b->next) {
    int n = b->count * l->list.elem_size;
    int took = w(mblk_elems(b), n, user);
    // Counts only elements written whole, and a negative result as none. With 12-byte elements, 50
    // bytes taken adds 4. A short write ends the dump.
    whole += (took < 0 ? 0 : took) / l->list.elem_size;
    if (took < n) break;
  }
  return whole;
}

int64_t smp4f_mblk_datasize(const smp4f_mblk *l) {
  // Widened before the multiplication, so the product is formed in 64 bits.
  return int64_t{l->list.elem_count} * l->list.elem_size;
}
}
