// 16-bit (UCS-2) text routines, zero-terminated.
#pragma once

#include <stdint.h>

uint16_t *tncWStrCpy(uint16_t *dst, const uint16_t *src);
// At most n units, stopping after a zero unit.
uint16_t *tncWStrNCpy(uint16_t *dst, const uint16_t *src, uint32_t n);
uint32_t tncWStrLen(const uint16_t *s);  // NULL gives 0
uint16_t *tncWStrChr(const uint16_t *s, uint16_t unit);
// Returns the position after the last unit written.
uint16_t *tncWMemSet(uint16_t *p, uint16_t unit, uint32_t n);
uint16_t *tncWMemCpy(uint16_t *dst, const uint16_t *src, uint32_t n);  // NULL operands give NULL
