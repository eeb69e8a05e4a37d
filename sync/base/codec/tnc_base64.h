// Base64 (RFC 4648 alphabet, no line breaks) for credentials and item bodies.
#ifndef TNC_BASE64_H
#define TNC_BASE64_H

#include <stdint.h>

// 1 with a new NUL-terminated text in *out (tncMemFree); 0 for NULL input.
int tncBase64Encode(const uint8_t *bytes, uint32_t length, char **out);
// Lenient decoder: skips bytes outside the alphabet, stops at '='.
// 1 with a new block in *out and its byte count in *outLength; 0 for NULL text.
int tncBase64Decode(const char *text, uint8_t **out, uint32_t *outLength);

#endif
