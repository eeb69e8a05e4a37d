// Drives the encoder from queues of records, one queue per command kind, and
// records the order in which the builders are asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "decode_trace.h"
#include "tnc_wbxml_encoder.h"

enum Kind {
  K_SYNC,
  K_ATOMIC,
  K_SEQUENCE,
  K_ALERT,
  K_STATUS,
  K_ADD,
  K_DELETE,
  K_REPLACE,
  K_PUT,
  K_GET,
  K_MAP,
  K_RESULTS,
  K_COPY,
  K_EXEC,
  K_MOVE,
  K_SEARCH,
  K_COUNT
};

// Releases a record of that kind with its delete.
void releaseRecord(Kind kind, void *record);

struct EncodeScript {
  EncodeScript();
  ~EncodeScript();
  void add(Kind kind, void *record);
  TncWbxmlSyncHdr *header = nullptr;
  std::deque<void *> queues[K_COUNT];
  int fullAfter[K_COUNT];  // records handed out before the builder says "full"; -1 never
  int32_t final = 1;
  std::vector<std::string> calls;
};

// Encodes one message; the output is copied to *out.
TncErrorCode encodeScript(EncodeScript &script, uint8_t version, Bytes *out);
