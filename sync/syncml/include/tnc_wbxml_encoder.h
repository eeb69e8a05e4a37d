// WBXML encoder of the SyncML messages the phone sends. It pulls the message
// from the agent's builders: the header record, then one command kind after
// another in a fixed order, writing and releasing each record as it comes and
// passing the size written so far, until a builder runs out or says the
// message is full.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"
#include "tnc_error.h"
#include "tnc_wbxml_records.h"

// A command builder sets *out to a new record it hands over (NULL when it has
// nothing more) and returns 0 to go on, non-zero when the message is full.
template <typename T>
using TncWbxmlBuilder = uint8_t (*)(void *user, T **out, uint32_t size);

struct TncWbxmlEncoderCallbacks {
  int (*StartSyncml)(void *user);
  int (*EndSyncml)(void *user);
  int (*SyncHeader)(void *user, TncWbxmlSyncHdr **out);
  int (*StartBody)(void *user);
  int (*EndBody)(void *user, int32_t *final);  // Final is written while *final != 0
  int (*StartSync)(void *user, int32_t start);
  TncWbxmlBuilder<TncWbxmlSync> Sync;
  int (*StartAtomic)(void *user, int32_t start);
  TncWbxmlBuilder<TncWbxmlAtomic> Atomic;
  int (*StartSequence)(void *user, int32_t start);
  TncWbxmlBuilder<TncWbxmlSequence> Sequence;
  TncWbxmlBuilder<TncWbxmlAlert> Alert;
  TncWbxmlBuilder<TncWbxmlStatus> Status;
  TncWbxmlBuilder<TncWbxmlAdd> Add;
  TncWbxmlBuilder<TncWbxmlDelete> Delete;
  TncWbxmlBuilder<TncWbxmlReplace> Replace;
  TncWbxmlBuilder<TncWbxmlPut> Put;
  TncWbxmlBuilder<TncWbxmlGet> Get;
  TncWbxmlBuilder<TncWbxmlMap> Map;
  TncWbxmlBuilder<TncWbxmlResults> Results;
  TncWbxmlBuilder<TncWbxmlCopy> Copy;
  TncWbxmlBuilder<TncWbxmlExec> Exec;
  TncWbxmlBuilder<TncWbxmlMove> Move;
  TncWbxmlBuilder<TncWbxmlSearch> Search;
};

struct TncWbxmlEncoder {
  TncDataBuffer *output;
  void *user;
  uint8_t version;  // 1 = SyncML 1.0, 2 = 1.1, 3 = 1.2
  uint8_t inSync;
  uint8_t inAtomic;
  uint8_t inSequence;
  TncWbxmlEncoderCallbacks callbacks;  // a NULL callback is skipped
};

TncErrorCode tncWbxmlEncoderStructCreate(TncWbxmlEncoder **out, void *user, uint8_t version);
TncErrorCode tncWbxmlEncoderStructInit(TncWbxmlEncoder *encoder);
TncErrorCode tncWbxmlEncoder(TncWbxmlEncoder *encoder);
TncDataBuffer *tncWbxmlEncoderGetBuffer(const TncWbxmlEncoder *encoder);
uint32_t tncWbxmlEncoderGetSize(const TncWbxmlEncoder *encoder);
void tncWbxmlEncoderStructDelete(TncWbxmlEncoder *encoder);

// Byte writers, shared with the DevInf writers.
TncErrorCode tncWbxmlEncoderWriteByte(TncWbxmlEncoder *e, uint8_t b);
TncErrorCode tncWbxmlEncoderWriteMbUint32(TncWbxmlEncoder *e, uint32_t value);
TncErrorCode tncWbxmlEncoderStartTag(TncWbxmlEncoder *e, uint8_t token, int hasContent);
TncErrorCode tncWbxmlEncoderEndTag(TncWbxmlEncoder *e);
TncErrorCode tncWbxmlEncoderSwitchPage(TncWbxmlEncoder *e, uint8_t page);
TncErrorCode tncWbxmlEncoderInlineString(TncWbxmlEncoder *e, const char *text);
TncErrorCode tncWbxmlEncoderOpaque(TncWbxmlEncoder *e, const uint8_t *bytes, uint32_t length);
TncErrorCode tncWbxmlEncoderWbxmlHeader(TncWbxmlEncoder *e, uint8_t wbxmlVersion, uint32_t publicId,
                                        uint32_t charset, const char *stringTable);
// Start tag with content, the inline string, END.
TncErrorCode tncWbxmlEncoderStringElement(TncWbxmlEncoder *e, uint8_t token, const char *text);
