// Character classes, hex digits and number conversion.
#pragma once

#include <stdint.h>

int tncIsSpace(int ch);                    // 9-13 or 32
const char *tncSkipBlanks(const char *s);  // blanks and tabs
int tncIsPrintable(int ch);                // 32-126
int tncIsControl(int ch);                  // below 32, or 127
int tncToLower(int ch);
int tncToUpper(int ch);
char tncHexDigitChar(uint32_t v);            // 0-15 to '0'-'9', 'A'-'F'; else '?'
char tncHexValue(uint32_t v);                // the same
uint8_t tncIsHexDigit(int ch);               // value of a hex digit, 255 otherwise
uint8_t tncHexPairToByte(char hi, char lo);  // 0 when either is 0

// Skips control characters, blanks and '+', each '-' flips the sign, then
// reads decimal digits.
int32_t tncAtoi(const char *s);
// '-' for a negative value, then the magnitude's digits (lower-case letters
// above 9); bases 2-36.
char *tncItoa(int32_t value, char *out, int base);
