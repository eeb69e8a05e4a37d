// IPv4 and URL text helpers.
#pragma once

#include <stdint.h>

int tncUtilIsIPAddress(const char *s);
uint32_t tncUtilIPChangeUint8ToUint32(const uint8_t *b);  // big-endian
int tncUtilIPChangeStringToUint8(uint8_t *out, const char *s);
// Splits a URL into host, port and path; 1 on success. Host and path are
// written only when both fit their sizes with their terminators.
int tncUtilUrlCheckAndSeperate(const char *url, char *host, uint32_t hostSize, char *path,
                               uint32_t pathSize, uint16_t *port);
