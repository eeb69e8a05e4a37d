// Fuzzes the SyncML WBXML decoder: the first byte picks the session's SyncML
// version, the rest is the message. The handlers render every field of every
// record they get, so each byte the decoder stored is read.
#include <stdint.h>
#include <stdlib.h>

#include "decode_trace.h"
#include "tnc_log.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The codec logs every record it releases: keep that off the console.
  setenv("HANDSET_LOG", "/dev/null", 1);
  tncLogSetConsole(-1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  uint8_t version = static_cast<uint8_t>(1 + data[0] % 3);
  Bytes message(data + 1, data + size);
  DecodeTrace trace;
  decodeBytes(message, version, &trace);
  return 0;
}
