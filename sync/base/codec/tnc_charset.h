// Conversions between the 8-bit texts of vObject items (ASCII, Latin-1,
// UTF-8) and the 16-bit UCS-2 texts of the phone records (host byte order,
// Basic Multilingual Plane only). Every terminated output ends inside the
// buffer the caller names, and no multi-byte sequence is split.
#ifndef TNC_CHARSET_H
#define TNC_CHARSET_H

#include <stdint.h>

enum {
  TNC_CHARSET_ASCII = 0,
  TNC_CHARSET_LATIN1 = 2,
  TNC_CHARSET_UTF8 = 4,
  TNC_CHARSET_TEXT = 5,  // printable text: control bytes become blanks
};

// Each byte one unit, at most n bytes and maxUnits units, stopping at 0; no terminator.
uint32_t tncLatin1ToUcs2(uint16_t *dst, uint32_t maxUnits, const char *src, uint32_t n);
// UTF-8 to UCS-2: at most maxUnits - 1 units and a terminator.
uint32_t tncUtf8ToUcs2(uint16_t *dst, uint32_t maxUnits, const char *src, uint32_t n);
// dst holds n + 1 units; dst[n] = 0.
int tncAsciiToUcs2(uint16_t *dst, const char *src, int n);
// dst holds n + 1 bytes; each unit truncated to its low byte; dst[n] = 0.
int tncUcs2ToAscii(char *dst, const uint16_t *src, int n);
// UCS-2 to UTF-8 into maxBytes bytes (terminator included); returns the units consumed.
uint32_t tncUcs2ToUtf8(char *dst, uint32_t maxBytes, const uint16_t *src, uint32_t maxUnits);
// Bytes taken by the first maxChars whole characters within n bytes.
uint32_t tncUtf8CharsToBytes(const char *s, uint32_t n, uint32_t maxChars);
// dst holds n + 1 units; bytes below 32 become blanks; returns n.
uint32_t tncTextToUcs2(uint16_t *dst, const char *src, uint32_t n);
// Converts by charset and copies at most maxUnits - 1 units and a terminator into out.
uint16_t *tncCharsetToUcs2(uint16_t *out, uint32_t maxUnits, const char *src, int n, int charset);
void tncSwapByteOrderN(uint16_t *dst, const uint16_t *src, int n);
void tncSwapByteOrder(uint16_t *dst, const uint16_t *src);
enum { TNC_FOLD_SWAPPED = 2 };
// Full-width forms U+FF01-U+FF5D folded to ASCII, then UTF-8 of at most n
// units; dst holds 3n + 1 bytes. Mode 2: the units are byte-swapped first.
uint32_t tncUcs2ToUtf8Folded(char *dst, const uint16_t *src, uint32_t n, int mode);
// Printable text to UTF-8 (through UCS-2); dst holds 3n + 1 bytes.
uint32_t tncTextToUtf8(char *dst, const char *src, int n);
// At most outSize / 3 whole characters of src, terminated inside out.
char *tncCharsetCopyLimited(char *out, uint32_t outSize, const char *src, uint32_t n, int charset);
// UTF-8 decode without a unit limit; dst holds n + 1 units. swap 1: byte-swapped units.
uint32_t tncUtf8ToUcs2Swap(uint16_t *dst, const char *src, uint32_t n, int swap);

#endif
