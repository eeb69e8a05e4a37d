// Reading a whole file or one region of it into memory.
#include "mem.h"
#include "sthmb/sthmb.h"

extern "C" {

// Loads data through an I/O table, either the whole file into a new buffer or one region into the
// caller's. Both demand the full byte count and treat a short read as a parse error. The
// whole-file load puts the read position back on success, while the region read leaves it after
// the region.
int sthmb_file_to_bitb(const mfal_ops *io, void *handle, int type, bitb *out) {
  if (io == nullptr || out == nullptr) return STHMB_ERR_PARSE;
  int64_t kept, zero = 0, size;
  if (io->tell(handle, &kept) != 0) return STHMB_ERR_PARSE;
  if (kept != 0 && io->seek(handle, &zero) != 0) return STHMB_ERR_PARSE;
  if (io->size(handle, &size) != 0) {
    io->seek(handle, &kept);
    return STHMB_ERR_PARSE;
  }
  // Beyond the library's size limit a file is refused like one of 2 GiB.
  if (size < 0 || size >= 0x80000000LL || size > STHMB_SIZE_LIMIT) return STHMB_ERR_MEMORY;
  // An empty file still gets one byte, so a successful result has non-null data with length 0.
  auto *data = static_cast<uint8_t *>(sthmb_malloc(size > 0 ? static_cast<size_t>(size) : 1));
  if (data == nullptr) return STHMB_ERR_MEMORY;
  *out = bitb{};
  // The buffer passes to out before the read, so it is found there even when the read falls short.
  out->data = data;
  out->length = size;
  out->type = type;
  int n = size > 0 ? io->read(handle, data, static_cast<int>(size)) : 0;
  if (n != static_cast<int>(size)) return STHMB_ERR_PARSE;
  io->seek(handle, &kept);
  return 0;
}

int sthmb_read_blk(const mfal_ops *io, void *handle, const sfile_region *region, void *buf) {
  if (io == nullptr || region == nullptr || buf == nullptr) return STHMB_ERR_PARSE;
  // The bound keeps the narrowing to int below exact.
  if (region->size < 0 || region->size > 0x7FFFFFFF) return STHMB_ERR_PARSE;
  if (io->seek(handle, &region->offset) != 0) return STHMB_ERR_PARSE;
  int want = static_cast<int>(region->size);
  return io->read(handle, buf, want) == want ? 0 : STHMB_ERR_PARSE;
}
}
