// The child walk every Matroska element parser shares: headers read in turn
// from the data start, each child handled and then passed over, so a child
// read only in part never disturbs the walk.
#ifndef SREADERS_MKV_WALK_H
#define SREADERS_MKV_WALK_H

#include "mkv_internal.h"

// f(id, element position, data start, data size) returns 0 to go on, -1 to
// fail the walk, 1 to end it early (the walk then returns 1).
template <class F>
int mkv_walk(win_io *io, uint64_t start, uint64_t size, bool size64, F f) {
  uint64_t end = mkv_add(start, size);
  wio_seek(io, start);
  while (io->pos < end) {
    uint64_t at = io->pos;
    uint32_t id;
    uint64_t sz;
    if (mkv_read_header(io, size64, &id, &sz) != 0) return -1;
    uint64_t data = io->pos;
    int rc = f(id, at, data, sz);
    if (rc != 0) return rc;
    wio_seek(io, mkv_add(data, sz));
  }
  return 0;
}

#endif
