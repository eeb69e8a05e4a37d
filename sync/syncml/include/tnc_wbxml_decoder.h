// WBXML decoder of the SyncML messages the PC sends: reads one message in
// one pass, fills the element records and hands each command record to its
// handler at the command's end. Handlers borrow the record: the decoder
// releases it when the handler returns.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"
#include "tnc_error.h"
#include "tnc_wbxml_records.h"

// Handler results are ignored. The first argument is the decoder's user data.
struct TncWbxmlDecoderHandlers {
  int (*StartSyncml)(void *user);
  int (*EndSyncml)(void *user, int32_t final);
  int (*StartAtomic)(void *user, TncWbxmlAtomic *atomic);
  int (*EndAtomic)(void *user);
  int (*StartSync)(void *user, TncWbxmlSync *sync);
  int (*EndSync)(void *user);
  int (*StartSequence)(void *user, TncWbxmlSequence *sequence);
  int (*EndSequence)(void *user);
  int (*SyncHeader)(void *user, TncWbxmlSyncHdr *header);
  int (*Alert)(void *user, TncWbxmlAlert *alert);
  int (*Status)(void *user, TncWbxmlStatus *status);
  int (*Add)(void *user, TncWbxmlAdd *add);
  int (*Delete)(void *user, TncWbxmlDelete *del);
  int (*Replace)(void *user, TncWbxmlReplace *replace);
  int (*Get)(void *user, TncWbxmlGet *get);
  int (*Put)(void *user, TncWbxmlPut *put);
  int (*Map)(void *user, TncWbxmlMap *map);
  int (*Results)(void *user, TncWbxmlResults *results);
  int (*Copy)(void *user, TncWbxmlCopy *copy);
  int (*Exec)(void *user, TncWbxmlExec *exec);
  int (*Move)(void *user, TncWbxmlMove *move);
  int (*Search)(void *user, TncWbxmlSearch *search);
};

// SyncML versions of a session.
enum : uint8_t {
  TNC_SYNCML_10 = 1,
  TNC_SYNCML_11 = 2,
  TNC_SYNCML_12 = 3,
};

// Elements nested deeper than this are refused as unexpected (0x1005).
constexpr uint32_t TNC_WBXML_MAX_DEPTH = 32;

struct TncWbxmlDecoder {
  TncDataBuffer *input;       // the decoder's own copy of the message
  uint32_t position;          // next byte to read, from the start of the input
  uint8_t *stringTable;       // with a NUL after it; NULL before the first message
  int32_t stringTableLength;  // -1 when it could not be read
  void *user;
  uint8_t version;
  uint8_t content;    // bit 6 of the tag read last
  uint8_t attribute;  // bit 7 of the tag read last
  uint32_t depth;
  TncWbxmlDecoderHandlers handlers;  // a NULL entry reads and drops its element
};

TncErrorCode tncWbxmlDecoderStructCreate(TncWbxmlDecoder **out, void *user, uint8_t version);
// Takes a copy of the message's bytes and forgets the previous string table.
TncErrorCode tncWbxmlDecoderStructInit(TncWbxmlDecoder *decoder, const TncDataBuffer *message);
TncErrorCode tncWbxmlDecoder(TncWbxmlDecoder *decoder);
void tncWbxmlDecoderStructDelete(TncWbxmlDecoder *decoder);
