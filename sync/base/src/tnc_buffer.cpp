// TncDataBuffer: the agent's growable byte buffer.
#include "tnc_buffer.h"

#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Holds a run of bytes in one block, with a read position, a write position and the length between
// them. Appending copies to the write position and grows the block when needed; reading moves the
// read position forward, and the space it leaves is regained only by growth or reset. Wrapped
// memory is marked as borrowed, so it is neither grown nor freed here. A block obtained by growth
// is not cleared here, so the zero byte after the content relies on tncMemAlloc returning zeroed
// memory.
constexpr uint32_t kMinGrowth = 512;

TncErrorCode fail(TncErrorCode code) {
  tncLogError(code);
  return code;
}

// On failure the storage still belongs to the caller and the output pointer is untouched. The
// error is left for the caller to log.
TncErrorCode makeRecord(TncDataBuffer **out, uint8_t *storage, uint32_t size, uint8_t borrowed) {
  TncDataBuffer *b = static_cast<TncDataBuffer *>(tncMemAlloc(sizeof(TncDataBuffer)));
  if (!b) return TNC_ERROR_BUFFER_NO_MEMORY;
  b->start = storage;
  b->capacity = size;
  b->borrowed = borrowed;
  // Needs start and capacity to be set already. It also clears the storage, so memory handed to
  // tncBufferWrap loses its content and the buffer starts empty.
  tncBufferReset(b);
  *out = b;
  return TNC_SUCCESS;
}

}  // namespace

TncErrorCode tncBufferCreate(TncDataBuffer **out, uint32_t capacity) {
  if (!out) return fail(TNC_ERROR_BUFFER_NULL);
  uint8_t *storage = static_cast<uint8_t *>(tncMemAlloc(capacity));
  if (!storage) return fail(TNC_ERROR_BUFFER_NO_MEMORY);
  TncErrorCode r = makeRecord(out, storage, capacity, 0);
  if (r != TNC_SUCCESS) {
    tncMemFree(storage);
    return fail(r);
  }
  return TNC_SUCCESS;
}

TncErrorCode tncBufferWrap(TncDataBuffer **out, uint8_t *memory, uint32_t size) {
  if (!out || !memory) return fail(TNC_ERROR_BUFFER_NULL);
  TncErrorCode r = makeRecord(out, memory, size, 1);
  return r == TNC_SUCCESS ? r : fail(r);
}

TncErrorCode tncBufferDelete(TncDataBuffer *buffer) {
  if (!buffer) return TNC_ERROR_BUFFER_NULL;
  if (!buffer->borrowed) tncMemFree(buffer->start);
  tncMemFree(buffer);
  return TNC_SUCCESS;
}

TncErrorCode tncBufferReset(TncDataBuffer *buffer) {
  if (!buffer) return fail(TNC_ERROR_BUFFER_NULL);
  if (buffer->start) memset(buffer->start, 0, buffer->capacity);
  buffer->read = buffer->write = buffer->start;
  buffer->length = 0;
  buffer->end = buffer->start + buffer->capacity;
  return TNC_SUCCESS;
}

uint32_t tncBufferGetLength(const TncDataBuffer *buffer) {
  return buffer ? buffer->length : 0;
}

// The offset counts from the first unread byte. An offset equal to the length is allowed and gives
// the position just after the content. The pointer goes stale when the buffer grows.
uint8_t *tncBufferGetData(const TncDataBuffer *buffer, uint32_t offset) {
  if (!buffer || offset > buffer->length) return nullptr;
  return buffer->read + offset;
}

// Adds at least 512 bytes: capacity 100 becomes 612 for n = 20, and 1100 for n = 1000.
TncErrorCode tncBufferGrow(TncDataBuffer *buffer, uint32_t n) {
  if (!buffer) return fail(TNC_ERROR_BUFFER_NULL);
  if (n < kMinGrowth) n = kMinGrowth;
  if (buffer->borrowed) return fail(TNC_ERROR_BUFFER_BORROWED);
  // Summed in 64 bits, since a wrapped 32-bit sum would give a block smaller than the content.
  uint64_t size = static_cast<uint64_t>(buffer->capacity) + n;
  if (size > UINT32_MAX) return fail(TNC_ERROR_BUFFER_NO_MEMORY);
  // The old block is released only after this succeeds, so a failed growth leaves the buffer
  // usable.
  uint8_t *block = static_cast<uint8_t *>(tncMemAlloc(static_cast<uint32_t>(size)));
  if (!block) return fail(TNC_ERROR_BUFFER_NO_MEMORY);
  // Only unread bytes move, to the front of the new block, so all positions are worked out afresh
  // below.
  if (buffer->length) memcpy(block, buffer->read, buffer->length);
  tncMemFree(buffer->start);
  buffer->start = buffer->read = block;
  buffer->capacity = static_cast<uint32_t>(size);
  buffer->write = buffer->start + buffer->length;
  buffer->end = buffer->start + buffer->capacity;
  return TNC_SUCCESS;
}

TncErrorCode tncBufferAppend(TncDataBuffer *buffer, const void *bytes, uint32_t n) {
  if (!buffer) return fail(TNC_ERROR_BUFFER_NULL);
  if (n == 0 || !bytes) return TNC_SUCCESS;
  // "Reach" rather than "pass": a buffer always keeps a spare zero byte after
  // its content.
  uint64_t used = static_cast<uint64_t>(buffer->write - buffer->start);
  // Bytes already read still take up room here. With capacity 16 and 10 bytes used, 5 more fit and
  // leave one spare, while 6 more cause growth.
  if (used + n >= buffer->capacity) {
    TncErrorCode r = tncBufferGrow(buffer, n);
    if (r != TNC_SUCCESS) return r;
  }
  memcpy(buffer->write, bytes, n);
  buffer->length += n;
  buffer->write = buffer->read + buffer->length;
  return TNC_SUCCESS;
}

TncErrorCode tncBufferAppendString(TncDataBuffer *buffer, const char *text) {
  return tncBufferAppend(buffer, text, tncStrLen(text));
}

// All or nothing: a request for more than is held fails and takes no bytes. An empty buffer fails
// even for n = 0.
TncErrorCode tncBufferRead(TncDataBuffer *buffer, void *destination, uint32_t n) {
  if (!buffer) return fail(TNC_ERROR_BUFFER_NULL);
  if (!buffer->start || buffer->length == 0 || buffer->length < n)
    return fail(TNC_ERROR_BUFFER_SHORT);
  if (n) memcpy(destination, buffer->read, n);
  buffer->read += n;
  buffer->length -= n;
  return TNC_SUCCESS;
}

TncErrorCode tncBufferRemove(TncDataBuffer *buffer, uint32_t offset, uint32_t n) {
  if (n == 0) return TNC_SUCCESS;
  if (!buffer) return TNC_ERROR_BUFFER_NULL;
  if (buffer->length == 0 || offset > buffer->length) return TNC_ERROR_BUFFER_SHORT;
  // A count running past the end is cut: with length 10, offset 7 and n = 5, three bytes go.
  if (n > buffer->length - offset) n = buffer->length - offset;
  uint8_t *at = buffer->read + offset;
  // With length 10, offset 2 and n = 3, the last 5 bytes move down by 3, and the 3 bytes after
  // them are cleared.
  uint32_t tail = buffer->length - offset - n;
  if (tail) memmove(at, at + n, tail);
  // The vacated bytes become zero again, so held text stays terminated.
  memset(at + tail, 0, n);
  buffer->length -= n;
  buffer->write = buffer->read + buffer->length;
  return TNC_SUCCESS;
}
