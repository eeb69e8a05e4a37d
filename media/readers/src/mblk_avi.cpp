// The AVI reader's key-frame table: the chunked element list with a block
// index that is rebuilt whenever blocks were added, the element added last,
// the floor search by time and the table's serialisation.
#include <stdlib.h>
#include <string.h>

#include "avi_internal.h"
#include "mblk_block.h"

namespace {
int64_t time_of(const void *elem) {
  int64_t t;
  memcpy(&t, elem, sizeof t);
  return t;
}

// The floor rule: an element at or before the key whose follower in its
// block lies after it (the last element of a block matches any later key).
// A key equal to a follower's time finds the follower, not the element
// before it.
template <int N>
int floor_cmp(const void *key, const void *elem, const void *block) {
  int64_t k = *static_cast<const int64_t *>(key);
  auto *e = static_cast<const uint8_t *>(elem);
  int64_t t = time_of(e);
  if (k < t) return -1;
  if (k == t) return 0;
  auto *b = static_cast<const mblk_block *>(block);
  const uint8_t *last = mblk_elems(b) + static_cast<size_t>(b->count - 1) * N;
  if (e == last) return 0;
  return k >= time_of(e + N) ? 1 : 0;
}
}  // namespace

int savid_mblk_ctor(savid_mblk *l, int elem_size) {
  *l = savid_mblk{};
  return sflvd_mblk_ctor(&l->list, elem_size);
}

void savid_mblk_dtor(savid_mblk *l) {
  sflvd_mblk_dtor(&l->list);
  *l = savid_mblk{};
}

int savid_mblk_elem_add(savid_mblk *l, const void *elem) {
  if (sflvd_mblk_elem_add(&l->list, elem) != 0) return -1;
  const mblk_block *b = l->list.last;
  l->last = mblk_elems(b) + static_cast<size_t>(b->count - 1) * l->list.elem_size;
  return 0;
}

int savid_mblk_update(savid_mblk *l) {
  int blocks = l->list.block_count;
  if (blocks < 2 || l->indexed == blocks) return 0;
  size_t need = static_cast<size_t>(blocks) * sizeof(mblk_index);
  if (l->list.index == nullptr || static_cast<size_t>(l->index_cap) < need) {
    size_t cap = l->list.index == nullptr ? need : need * 2;
    auto *ix = static_cast<mblk_index *>(realloc(l->list.index, cap));
    if (ix == nullptr) return -1;
    l->list.index = ix;
    l->index_cap = static_cast<int32_t>(cap);
  }
  int i = 0;
  for (mblk_block *b = l->list.first; b != nullptr && i < blocks; b = b->next, ++i) {
    l->list.index[i].block = b;
    l->list.index[i].key = time_of(mblk_elems(b));
  }
  l->indexed = blocks;
  return 0;
}

void *savid_mblk_floor(savid_mblk *l, int64_t t) {
  if (l->list.elem_count == 0) return nullptr;
  if (l->list.block_count >= 2 && savid_mblk_update(l) != 0) return nullptr;
  mblk_cmp_fn cmp = l->list.elem_size == 24 ? floor_cmp<24> : floor_cmp<16>;
  return sflvd_mblk_elem_find(&l->list, &t, cmp);
}

int64_t savid_mblk_last_time(const savid_mblk *l) {
  return l->last != nullptr ? time_of(l->last) : 0;
}

int savid_mblk_dump(const savid_mblk *l, uint8_t *buf, int *len, int room) {
  int64_t total = 4;
  for (const mblk_block *b = l->list.first; b != nullptr; b = b->next) {
    total += 4 + static_cast<int64_t>(b->count) * l->list.elem_size;
  }
  if (total > INT32_MAX) return -1;
  *len = static_cast<int>(total);
  if (buf == nullptr) return 0;
  if (room < total) return -8;
  avi_put32(buf, static_cast<uint32_t>(l->list.block_count));
  uint8_t *p = buf + 4;
  for (const mblk_block *b = l->list.first; b != nullptr; b = b->next) {
    avi_put32(p, static_cast<uint32_t>(b->count));
    size_t n = static_cast<size_t>(b->count) * static_cast<size_t>(l->list.elem_size);
    memcpy(p + 4, mblk_elems(b), n);
    p += 4 + n;
  }
  return 0;
}
