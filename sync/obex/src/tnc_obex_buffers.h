// Buffer helpers of the OBEX layer: a failed create gives NULL, and NULL is
// never deleted.
#pragma once

#include "tnc_buffer.h"

inline TncDataBuffer *tncObexNewBuffer(uint32_t capacity) {
  TncDataBuffer *b = nullptr;
  tncBufferCreate(&b, capacity);
  return b;
}

inline void tncObexDeleteBuffer(TncDataBuffer *b) {
  if (b) tncBufferDelete(b);
}
