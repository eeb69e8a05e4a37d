// TncDataBuffer: the agent's growable byte buffer, a window of held bytes
// [read, write) inside a storage block [start, end). Storage is zero-filled
// when allocated and on reset; growth is by max(n, 512) bytes.
#pragma once

#include <stdint.h>

#include "tnc_error.h"

struct TncDataBuffer {
  uint8_t *read;
  uint8_t *start;
  uint8_t *write;  // read + length
  uint8_t *end;    // start + capacity
  uint32_t length;
  uint32_t capacity;
  uint8_t borrowed;  // 1: the storage is the caller's, never freed or grown
};

TncErrorCode tncBufferCreate(TncDataBuffer **out, uint32_t capacity);
// A buffer over caller memory; the memory is zero-filled.
TncErrorCode tncBufferWrap(TncDataBuffer **out, uint8_t *memory, uint32_t size);
TncErrorCode tncBufferDelete(TncDataBuffer *buffer);
TncErrorCode tncBufferReset(TncDataBuffer *buffer);
uint32_t tncBufferGetLength(const TncDataBuffer *buffer);
// read + offset for offset <= length, else NULL.
uint8_t *tncBufferGetData(const TncDataBuffer *buffer, uint32_t offset);
TncErrorCode tncBufferAppend(TncDataBuffer *buffer, const void *bytes, uint32_t n);
TncErrorCode tncBufferAppendString(TncDataBuffer *buffer, const char *text);
TncErrorCode tncBufferRead(TncDataBuffer *buffer, void *destination, uint32_t n);
// Removes n held bytes starting `offset` bytes after the read position.
TncErrorCode tncBufferRemove(TncDataBuffer *buffer, uint32_t offset, uint32_t n);
TncErrorCode tncBufferGrow(TncDataBuffer *buffer, uint32_t n);
