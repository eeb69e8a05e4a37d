// Every text parser of the base library on one input: the first byte picks
// the buffer sizes, the rest is the text.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_net.h"
#include "tnc_str.h"
#include "tnc_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    setenv("HANDSET_LOG", "/dev/null", 1);
    tncLogSetConsole(-1);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  uint32_t hostSize = 1 + (data[0] & 0x3F);
  uint32_t pathSize = 1 + (data[0] >> 2);
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  const char *s = text.c_str();  // stops at the first zero byte, as the agent's texts do

  TncGlobalTime t;
  if (tncTimeParseString(s, &t)) {
    char out[TNC_TIME_TEXT_SIZE];
    tncTimeMakeString(&t, out);
  }

  char *host = static_cast<char *>(malloc(hostSize));
  char *path = static_cast<char *>(malloc(pathSize));
  uint16_t port = 0;
  tncUtilUrlCheckAndSeperate(s, host, hostSize, path, pathSize, &port);
  free(host);
  free(path);

  uint8_t ip[4];
  tncUtilIPChangeStringToUint8(ip, s);
  tncUtilIsIPAddress(s);
  tncAtoi(s);

  // A stored credential field: exactly 27 bytes, maybe without a terminator.
  char field[27], clear[27];
  memset(field, 0, sizeof field);
  memcpy(field, data + 1, size - 1 < sizeof field ? size - 1 : sizeof field);
  tncStrNibbleSwap(field, sizeof field, clear, sizeof clear);
  return 0;
}
