// A file handle with a read-ahead window: headers and small values come from
// memory, large reads go straight to the caller's buffer. The position is
// tracked here, so the table's tell slot is never needed; a seek only moves
// that position.
#ifndef SREADERS_WIN_IO_H
#define SREADERS_WIN_IO_H

#include <stdint.h>

#include "sthmb/sthmb_io.h"

constexpr uint32_t kWinIoSize = 2048;

struct win_io {
  const mfal_ops *ops;
  void *h;
  uint64_t pos;   // logical position
  uint64_t fpos;  // where the handle stands
  uint64_t win_pos;
  uint32_t win_len;
  uint8_t win[kWinIoSize];
};

// Opens a parse handle (mode 0) into io with the source's size, UINT64_MAX
// when the table cannot tell; null when the source does not open.
void *wio_open(win_io *io, const mfal_ops *ops, uint64_t *file_size);
void wio_init(win_io *io, const mfal_ops *ops, void *h);
int wio_read(win_io *io, void *dst, uint64_t n);  // 0, or -1 when short
void wio_seek(win_io *io, uint64_t pos);
int wio_byte(win_io *io, uint8_t *b);

#endif
