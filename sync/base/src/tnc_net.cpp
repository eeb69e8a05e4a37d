// IPv4 and URL text helpers.
#include "tnc_net.h"

#include <string.h>

#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_str.h"

namespace {

// Reads a decimal number of 1 to 3 digits ending at `stop`; -1 otherwise.
int octet(const char *&p, char stop) {
  int value = 0, digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Three digits keep the value at 999 or less; the caller checks it against 255.
    if (++digits > 3) return -1;
    value = value * 10 + (*p - '0');
  }
  // On success p stays on the stop character, and the caller steps over it.
  if (digits == 0 || *p != stop) return -1;
  return value;
}

bool skipPrefix(const char *&p, const char *prefix) {
  uint32_t n = tncStrLen(prefix);
  if (tncStrNICmp(p, prefix, n) != 0) return false;
  p += n;
  return true;
}

}  // namespace

int tncUtilIsIPAddress(const char *s) {
  tncLogText("tncUtilIsIPAddress");
  if (!s) return 0;
  for (; *s; ++s) {
    if (!((*s >= '0' && *s <= '9') || *s == '.')) return 0;
  }
  return 1;
}

// b[0] becomes the highest byte whatever the host's byte order: 192, 168, 0, 1 gives 0xC0A80001.
uint32_t tncUtilIPChangeUint8ToUint32(const uint8_t *b) {
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

int tncUtilIPChangeStringToUint8(uint8_t *out, const char *s) {
  if (!out || !s) return 0;
  const char *p = s;
  // Collected here first, so that out keeps its old bytes when a later part is refused.
  uint8_t parts[4];
  for (int i = 0; i < 3; ++i) {
    int v = octet(p, '.');
    if (v < 0 || v > 255) return 0;
    parts[i] = static_cast<uint8_t>(v);
    ++p;
  }
  int32_t last = tncAtoi(p);
  if (last < 0 || last > 255) return 0;
  parts[3] = static_cast<uint8_t>(last);
  memcpy(out, parts, 4);
  return 1;
}

int tncUtilUrlCheckAndSeperate(const char *url, char *host, uint32_t hostSize, char *path,
                               uint32_t pathSize, uint16_t *port) {
  tncLogText("tncUtilUrlCheckAndSeperate");
  if (!url || !host || !path || !port) {
    tncLogText("ERROR : Parsing error!!");
    return 0;
  }
  const char *p = url;
  uint32_t portValue = 80;
  if (skipPrefix(p, "http://")) {
    portValue = 80;
  } else if (skipPrefix(p, "https://")) {
    portValue = 443;
  } else if (const char *slashes = tncStrStr(url, "//")) {
    p = slashes + 2;
  }
  const char *hostStart = p;
  while (*p && *p != ':' && *p != '/') ++p;
  uint32_t hostLen = static_cast<uint32_t>(p - hostStart);
  if (*p == ':') {
    ++p;
    uint32_t value = 0, digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      value = value * 10 + static_cast<uint32_t>(*p - '0');
      // Tested at each digit, so value never exceeds 655359 and cannot wrap on a long run of
      // digits.
      if (value > 65535) {
        tncLogText("ERROR : Parsing error!!");
        return 0;
      }
      ++digits;
    }
    if (*p && *p != '/') {
      tncLogText("ERROR : Parsing error!!");
      return 0;
    }
    if (digits) portValue = value;
  }
  const char *pathText = *p == '/' ? p : "/";
  uint32_t pathLen = tncStrLen(pathText);
  if (hostLen == 0) {
    tncLogText("ERROR : Parsing error!!");
    return 0;
  }
  // The extra byte is for the terminating zero.
  if (hostLen + 1 > hostSize) {
    tncLogText("ERROR : Buffer Overflow");
    return 0;
  }
  if (pathLen + 1 > pathSize) {
    tncLogText("ERROR : Memory overflow!!");
    return 0;
  }
  // Nothing is written before this point, so a refused URL leaves host, path and port as they
  // were.
  memcpy(host, hostStart, hostLen);
  host[hostLen] = '\0';
  memcpy(path, pathText, pathLen + 1);
  *port = static_cast<uint16_t>(portValue);
  return 1;
}
