// A received message kept as records, with the nesting of its containers,
// and written again by the encoder: what the decoder keeps of a message is
// what the phone could send back.
#pragma once

#include <list>

#include "encode_script.h"

struct ReplayEntry {
  Kind kind;
  void *record = nullptr;  // owned until the encoder takes it
  std::list<ReplayEntry> nested;
  bool taken = false;
};

struct MessageReplay {
  MessageReplay() = default;
  ~MessageReplay();
  MessageReplay(const MessageReplay &) = delete;
  MessageReplay &operator=(const MessageReplay &) = delete;
  TncWbxmlSyncHdr *header = nullptr;
  std::list<ReplayEntry> body;
  int32_t final = 0;
};

// Decodes the message, copying every record the handlers see.
TncErrorCode decodeForReplay(const Bytes &message, uint8_t version, MessageReplay *replay);
// Writes the records again; each container's builders hand out the commands
// that were nested in it, in the encoder's order of kinds.
TncErrorCode encodeReplay(MessageReplay &replay, uint8_t version, Bytes *out);
