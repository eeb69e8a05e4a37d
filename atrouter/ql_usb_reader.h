// What the USB reader does with one chunk read from the PC.
#pragma once

#include <stddef.h>
#include <stdint.h>

// `chunk` holds n (>= 1) bytes followed by a zero byte.
void ql_handle_chunk(const uint8_t *chunk, size_t n);
