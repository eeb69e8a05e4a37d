// Character classes, hex digits and number conversion.
#include "tnc_char.h"

// Sorts characters by fixed ASCII ranges, so the result does not depend on the locale, and
// converts hex digits and integers to and from text. The functions keep no state; tncHexPairToByte
// builds on tncIsHexDigit, and tncAtoi uses tncIsControl to skip leading characters.
int tncIsSpace(int ch) {
  return (ch >= 9 && ch <= 13) || ch == 32;
}

const char *tncSkipBlanks(const char *s) {
  if (!s) return s;
  while (*s == ' ' || *s == '\t') ++s;
  return s;
}

int tncIsPrintable(int ch) {
  return ch >= 32 && ch <= 126;
}
int tncIsControl(int ch) {
  return (ch >= 0 && ch < 32) || ch == 127;
}
int tncToLower(int ch) {
  return (ch >= 'A' && ch <= 'Z') ? ch + ('a' - 'A') : ch;
}
int tncToUpper(int ch) {
  return (ch >= 'a' && ch <= 'z') ? ch - ('a' - 'A') : ch;
}

char tncHexDigitChar(uint32_t v) {
  if (v < 10) return static_cast<char>('0' + v);
  if (v < 16) return static_cast<char>('A' + (v - 10));
  return '?';
}

char tncHexValue(uint32_t v) {
  return tncHexDigitChar(v);
}

// Returns the digit's value, not a yes or no: '0' gives 0, 'a' gives 10, and 255 means no hex
// digit.
uint8_t tncIsHexDigit(int ch) {
  if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
  if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
  if (ch >= 'a' && ch <= 'f') return static_cast<uint8_t>(ch - 'a' + 10);
  return 255;
}

// '4' and 'F' give 0x4F. A zero character in either place gives 0.
uint8_t tncHexPairToByte(char hi, char lo) {
  if (hi == 0 || lo == 0) return 0;
  uint8_t h = tncIsHexDigit(static_cast<unsigned char>(hi));
  uint8_t l = tncIsHexDigit(static_cast<unsigned char>(lo));
  return static_cast<uint8_t>(((h & 0x0F) << 4) | (l & 0x0F));
}

// Each leading minus flips the sign, so "--5" gives 5, and "+ -12x" gives -12.
int32_t tncAtoi(const char *s) {
  if (!s) return 0;
  bool negative = false;
  for (;; ++s) {
    int c = static_cast<unsigned char>(*s);
    if (c == '-')
      negative = !negative;
    else if (c == 0 || !(tncIsControl(c) || c == ' ' || c == '+'))
      break;
  }
  uint32_t value = 0;  // wraps like the phone's 32-bit arithmetic, without overflow
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + static_cast<uint32_t>(*s - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// The output needs up to 34 bytes: in base 2 the lowest value takes a sign, 32 digits and the
// terminator.
char *tncItoa(int32_t value, char *out, int base) {
  char *p = out;
  if (base < 2 || base > 36) {
    *p = '\0';
    return out;
  }
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *p++ = '-';
    // Negated as unsigned, because the lowest value has no positive counterpart in 32 signed bits.
    magnitude = 0u - magnitude;
  }
  char digits[33];
  int n = 0;
  // Runs at least once, so 0 gives "0". Digits come out lowest first and are copied in reverse.
  do {
    uint32_t d = magnitude % static_cast<uint32_t>(base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
    magnitude /= static_cast<uint32_t>(base);
  } while (magnitude);
  while (n) *p++ = digits[--n];
  *p = '\0';
  return out;
}
