// The buffered handle the Matroska and ASF readers parse through.
#include "win_io.h"

#include <string.h>

#include <limits>

void *wio_open(win_io *io, const mfal_ops *ops, uint64_t *file_size) {
  void *h = ops->open(ops, 0);
  if (h == nullptr) return nullptr;
  int64_t size = 0;
  *file_size = ops->size != nullptr && ops->size(h, &size) == 0 && size >= 0
                   ? static_cast<uint64_t>(size)
                   : UINT64_MAX;
  wio_init(io, ops, h);
  return h;
}

void wio_init(win_io *io, const mfal_ops *ops, void *h) {
  io->ops = ops;
  io->h = h;
  io->pos = 0;
  io->fpos = 0;
  io->win_pos = 0;
  io->win_len = 0;
}

void wio_seek(win_io *io, uint64_t pos) {
  io->pos = pos;
}

namespace {
// Reads n bytes at the logical position straight from the handle.
int direct(win_io *io, void *dst, uint64_t n) {
  if (n > static_cast<uint64_t>(std::numeric_limits<int>::max())) return -1;
  if (io->fpos != io->pos) {
    if (io->pos > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return -1;
    int64_t p = static_cast<int64_t>(io->pos);
    if (io->ops->seek(io->h, &p) != 0) return -1;
    io->fpos = io->pos;
  }
  int got = io->ops->read(io->h, dst, static_cast<int>(n));
  // After a failed read the handle's position is not known: seek next time.
  io->fpos = got >= 0 ? io->fpos + static_cast<uint64_t>(got) : UINT64_MAX;
  if (got != static_cast<int>(n)) return -1;
  io->pos += n;
  return 0;
}
}  // namespace

int wio_read(win_io *io, void *dst, uint64_t n) {
  if (n == 0) return 0;
  auto *out = static_cast<uint8_t *>(dst);
  if (io->pos >= io->win_pos && io->pos - io->win_pos < io->win_len) {
    uint64_t off = io->pos - io->win_pos;
    uint64_t have = io->win_len - off;
    if (have >= n) {
      memcpy(out, io->win + off, static_cast<size_t>(n));
      io->pos += n;
      return 0;
    }
  }
  if (n >= kWinIoSize / 2) return direct(io, out, n);
  // Refill the window at the position; a short fill is the end of the file.
  uint64_t at = io->pos;
  io->win_pos = at;
  io->win_len = 0;
  if (io->fpos != at) {
    if (at > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return -1;
    int64_t p = static_cast<int64_t>(at);
    if (io->ops->seek(io->h, &p) != 0) return -1;
    io->fpos = at;
  }
  int got = io->ops->read(io->h, io->win, static_cast<int>(kWinIoSize));
  if (got <= 0) {
    if (got < 0) io->fpos = UINT64_MAX;
    return -1;
  }
  io->fpos += static_cast<uint64_t>(got);
  io->win_len = static_cast<uint32_t>(got);
  if (io->win_len < n) return -1;
  memcpy(out, io->win, static_cast<size_t>(n));
  io->pos = at + n;
  return 0;
}

int wio_byte(win_io *io, uint8_t *b) {
  if (io->pos >= io->win_pos && io->pos - io->win_pos < io->win_len) {
    *b = io->win[io->pos - io->win_pos];
    ++io->pos;
    return 0;
  }
  return wio_read(io, b, 1);
}
