// The log's own formatting of the conversions its lines use, byte for byte
// what vsnprintf writes; anything else is left to vsnprintf.
#pragma once

#include <stdarg.h>
#include <stddef.h>

// Writes the formatted text into `out` (at most cap - 1 bytes and a zero,
// cut where vsnprintf cuts). The conversions read are d, i, u, x, X, c and
// s with the flags '-' and '0' (not for c and s), a width and the lengths
// l, ll and z; "%%" too. Returns false, having read no argument, for any
// other format.
bool tncLogFormat(char *out, size_t cap, const char *format, va_list ap);
