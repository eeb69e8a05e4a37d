// 8-bit text routines with the agent's own NULL and case rules (case folding
// covers ASCII 'A'-'Z' only; bytes compare as unsigned).
#pragma once

#include <stdint.h>

char *tncStrCat(char *dst, const char *src);
char *tncStrCpy(char *dst, const char *src);
// At most n bytes; the rest of n after the terminator is zero-filled; no
// terminator when src holds n or more bytes.
char *tncStrNCpy(char *dst, const char *src, uint32_t n);
uint32_t tncStrLen(const char *s);  // NULL gives 0
char *tncStrChr(const char *s, int ch);
// Last occurrence, searched from the terminator down to index 1.
char *tncStrRChr(const char *s, int ch);
int tncStrCmp(const char *a, const char *b);  // -1, 0, 1
int tncStrICmp(const char *a, const char *b);
int tncStrNCmp(const char *a, const char *b, uint32_t n);
int tncStrNICmp(const char *a, const char *b, uint32_t n);
char *tncStrStr(const char *h, const char *n);   // NULL for an empty needle
char *tncStrIStr(const char *h, const char *n);  // h for an empty needle
char *tncStrDup(const char *s);                  // free with tncMemFree

// Stored credentials: copies `in` (at most inSize bytes, at most 127
// characters) to `out` with the two nibbles of every byte exchanged, always
// terminated inside the outSize bytes of `out`. Applied twice it restores the
// text. Returns 1.
int tncStrNibbleSwap(const char *in, uint32_t inSize, char *out, uint32_t outSize);
