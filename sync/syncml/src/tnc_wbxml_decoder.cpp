// Commands, containers, header and body of a SyncML message; the commands'
// children are read by their records' field tables.
#include "tnc_wbxml_decoder.h"

#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_wbxml_decoder_elements.h"

namespace wbxml {

namespace {

constexpr uint32_t kInputCapacity = 1024;

// Bit sets of the commands each container accepts.
constexpr uint64_t bit(uint8_t t) {
  // The 64-bit one is needed because tokens go above 31. The shift is defined only for t below 64,
  // which accepts() checks before it calls this.
  return uint64_t{1} << t;
}
constexpr uint64_t kBodyCommands = bit(SML_ADD) | bit(SML_ALERT) | bit(SML_ATOMIC) | bit(SML_COPY) |
                                   bit(SML_DELETE) | bit(SML_EXEC) | bit(SML_GET) | bit(SML_MAP) |
                                   bit(SML_PUT) | bit(SML_REPLACE) | bit(SML_RESULTS) |
                                   bit(SML_SEARCH) | bit(SML_SEQUENCE) | bit(SML_STATUS) |
                                   bit(SML_SYNC) | bit(SML_MOVE);
constexpr uint64_t kSyncCommands = bit(SML_ADD) | bit(SML_ATOMIC) | bit(SML_COPY) |
                                   bit(SML_DELETE) | bit(SML_REPLACE) | bit(SML_SEQUENCE) |
                                   bit(SML_MOVE);
constexpr uint64_t kAtomicCommands = bit(SML_ADD) | bit(SML_ALERT) | bit(SML_ATOMIC) |
                                     bit(SML_COPY) | bit(SML_DELETE) | bit(SML_EXEC) |
                                     bit(SML_MAP) | bit(SML_REPLACE) | bit(SML_SEQUENCE) |
                                     bit(SML_SYNC) | bit(SML_MOVE);
// Sequence and Move are not in this set, so either of them inside a Sequence goes to the field
// table and not to readCommand.
constexpr uint64_t kSequenceCommands =
    bit(SML_ADD) | bit(SML_ALERT) | bit(SML_ATOMIC) | bit(SML_COPY) | bit(SML_DELETE) |
    bit(SML_EXEC) | bit(SML_GET) | bit(SML_MAP) | bit(SML_REPLACE) | bit(SML_SYNC);

bool accepts(uint64_t set, uint8_t t) {
  return t < 64 && (set & bit(t)) != 0;
}

// Declared early because the readers are recursive: readContainer calls readCommand, whose table
// in turn holds the container readers.
TncErrorCode readCommand(Reader &r, uint8_t token);

// A command record: read whole, handed to its handler, released.
template <typename T, typename F>
TncErrorCode readHandled(Reader &r, uint8_t token, void (*release)(T *),
                         int (*handler)(void *, T *), F child) {
  T *record;
  TNC_TRY(readRecord<T>(r, token, release, true, &record, child));
  // An element without content yields no record. That counts as success, and the handler is not
  // called.
  if (record == nullptr) return 0;
  // The handler's return value is ignored, so it cannot stop the decoding. The record is released
  // right after the call, so a handler must not keep a pointer to it.
  if (handler != nullptr) handler(r.decoder()->user, record);
  TncLogBurst burst;
  release(record);
  return 0;
}

// A container: its start handler runs before the first nested command (or at
// its END when it holds none), its end handler at its END.
template <typename T, typename F>
TncErrorCode readContainer(Reader &r, uint8_t token, uint64_t nested, void (*release)(T *),
                           int (*start)(void *, T *), int (*end)(void *), F child) {
  void *user = r.decoder()->user;
  bool started = false;
  T *record;
  // Nested commands are handled while the container is still being read. A Sync with a Target
  // followed by two Adds gives start, Add, Add, end. The start handler sees just the fields read
  // before the first nested command; a field that comes later is stored in the record after that
  // call.
  TNC_TRY(readRecord<T>(r, token, release, true, &record, [&](T *c, uint8_t t) -> TncErrorCode {
    if (!accepts(nested, t)) return child(c, t);
    if (!started) {
      started = true;
      if (start != nullptr) start(user, c);
    }
    return readCommand(r, t);
  }));
  // An empty container calls neither its start nor its end handler.
  if (record == nullptr) return 0;
  if (!started && start != nullptr) start(user, record);
  // Reached only when the container was read up to its END. After an error in a child, TNC_TRY has
  // already returned, so a start call may have no matching end call.
  if (end != nullptr) end(user);
  TncLogBurst burst;
  release(record);
  return 0;
}

// A command whose children its field table describes.
template <typename T>
TncErrorCode readFields(Reader &r, uint8_t token, const TncWbxmlRecordType &type,
                        void (*release)(T *), int (*handler)(void *, T *)) {
  return readHandled<T>(r, token, release, handler,
                        [&](T *c, uint8_t t) { return readField(r, &type, c, t); });
}

// A LocURI directly inside a Get is read and ignored.
TncErrorCode readGet(Reader &r, int (*handler)(void *, TncWbxmlGet *)) {
  return readHandled<TncWbxmlGet>(r, SML_GET, tncWbxmlDeleteGet, handler,
                                  [&](TncWbxmlGet *c, uint8_t t) -> TncErrorCode {
                                    if (t != SML_LOCURI)
                                      return readField(r, &g_tWbxmlGetType, c, t);
                                    // The string still has to be read to move the input on to the
                                    // next child. It is freed before the code is returned, whether
                                    // or not the read succeeded.
                                    char *ignored = nullptr;
                                    TncErrorCode code = r.readString(t, &ignored);
                                    tncMemFree(ignored);
                                    return code;
                                  });
}

template <typename T>
TncErrorCode readContainerOf(Reader &r, uint8_t token, uint64_t nested,
                             const TncWbxmlRecordType &type, void (*release)(T *),
                             int (*start)(void *, T *), int (*end)(void *)) {
  return readContainer<T>(r, token, nested, release, start, end,
                          [&](T *c, uint8_t t) { return readField(r, &type, c, t); });
}

using Handlers = TncWbxmlDecoderHandlers;

// Readers of one command kind, by its record type, delete and handler.
template <typename T, const TncWbxmlRecordType *Type, void (*Release)(T *),
          int (*Handlers::*Handler)(void *, T *)>
TncErrorCode command(Reader &r, uint8_t token) {
  // The handler is looked up through a member pointer at call time, so the table below can stay
  // constant while each decoder has its own handlers. With everything else a template argument,
  // each instance fits CommandReader::read.
  return readFields(r, token, *Type, Release, r.decoder()->handlers.*Handler);
}

template <typename T, const TncWbxmlRecordType *Type, uint64_t Nested, void (*Release)(T *),
          int (*Handlers::*Start)(void *, T *), int (*Handlers::*End)(void *)>
TncErrorCode container(Reader &r, uint8_t token) {
  const Handlers &h = r.decoder()->handlers;
  return readContainerOf(r, token, Nested, *Type, Release, h.*Start, h.*End);
}

TncErrorCode getCommand(Reader &r, uint8_t) {
  return readGet(r, r.decoder()->handlers.Get);
}

struct CommandReader {
  uint8_t token;
  TncErrorCode (*read)(Reader &r, uint8_t token);
};

// Replace, Copy and Move are read by Add's field table, and Put by Get's. The table locates the
// fields inside the record, so these record types must keep the layout it describes. A token added
// to one of the container sets also needs a row here, or readCommand rejects it.
const CommandReader kCommands[] = {
    {SML_ADD, command<TncWbxmlAdd, &g_tWbxmlAddType, tncWbxmlDeleteAdd, &Handlers::Add>},
    {SML_REPLACE,
     command<TncWbxmlReplace, &g_tWbxmlAddType, tncWbxmlDeleteReplace, &Handlers::Replace>},
    {SML_COPY, command<TncWbxmlCopy, &g_tWbxmlAddType, tncWbxmlDeleteCopy, &Handlers::Copy>},
    {SML_MOVE, command<TncWbxmlMove, &g_tWbxmlAddType, tncWbxmlDeleteMove, &Handlers::Move>},
    {SML_GET, getCommand},
    {SML_PUT, command<TncWbxmlPut, &g_tWbxmlGetType, tncWbxmlDeletePut, &Handlers::Put>},
    {SML_ALERT, command<TncWbxmlAlert, &g_tWbxmlAlertType, tncWbxmlDeleteAlert, &Handlers::Alert>},
    {SML_STATUS,
     command<TncWbxmlStatus, &g_tWbxmlStatusType, tncWbxmlDeleteStatus, &Handlers::Status>},
    {SML_DELETE,
     command<TncWbxmlDelete, &g_tWbxmlDeleteType, tncWbxmlDeleteDelete, &Handlers::Delete>},
    {SML_RESULTS,
     command<TncWbxmlResults, &g_tWbxmlResultsType, tncWbxmlDeleteResults, &Handlers::Results>},
    {SML_MAP, command<TncWbxmlMap, &g_tWbxmlMapType, tncWbxmlDeleteMap, &Handlers::Map>},
    {SML_EXEC, command<TncWbxmlExec, &g_tWbxmlExecType, tncWbxmlDeleteExec, &Handlers::Exec>},
    {SML_SEARCH,
     command<TncWbxmlSearch, &g_tWbxmlSearchType, tncWbxmlDeleteSearch, &Handlers::Search>},
    {SML_SYNC, container<TncWbxmlSync, &g_tWbxmlSyncType, kSyncCommands, tncWbxmlDeleteSync,
                         &Handlers::StartSync, &Handlers::EndSync>},
    {SML_ATOMIC, container<TncWbxmlAtomic, &g_tWbxmlAtomicType, kAtomicCommands,
                           tncWbxmlDeleteAtomic, &Handlers::StartAtomic, &Handlers::EndAtomic>},
    {SML_SEQUENCE,
     container<TncWbxmlSequence, &g_tWbxmlSequenceType, kSequenceCommands, tncWbxmlDeleteSequence,
               &Handlers::StartSequence, &Handlers::EndSequence>},
};

TncErrorCode readCommand(Reader &r, uint8_t token) {
  for (const CommandReader &c : kCommands)
    if (c.token == token) return c.read(r, token);
  return TNC_ERROR_WBXML_UNEXPECTED_TAG;
}

TncErrorCode readSyncHdr(Reader &r) {
  return readFields(r, SML_SYNCHDR, g_tWbxmlSyncHdrType, tncWbxmlDeleteSyncHdr,
                    r.decoder()->handlers.SyncHeader);
}

// Commands go to their handlers as they are read, so an error late in the body comes after earlier
// commands have already been handled. EndSyncml is then not called.
TncErrorCode readSyncBody(Reader &r) {
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(SML_SYNCBODY, &hasContent));
  // An empty body succeeds without calling StartSyncml or EndSyncml.
  if (!hasContent) return 0;
  TncWbxmlDecoder *d = r.decoder();
  if (d->handlers.StartSyncml != nullptr) d->handlers.StartSyncml(d->user);
  // Stays 0 when the body has no Final. EndSyncml receives it after the body's END, so the flag is
  // complete by then.
  int32_t final = 0;
  TNC_TRY(readChildren(r, true, [&](uint8_t t) -> TncErrorCode {
    if (t == SML_FINAL) return r.readFlag(t, &final);
    if (accepts(kBodyCommands, t)) return readCommand(r, t);
    return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  }));
  if (d->handlers.EndSyncml != nullptr) d->handlers.EndSyncml(d->user, final);
  return 0;
}

TncErrorCode readSyncml(Reader &r) {
  Nesting nesting(r);
  bool hasContent;
  TNC_TRY(r.startElement(SML_SYNCML, &hasContent));
  if (!hasContent) return 0;
  return readChildren(r, true, [&](uint8_t t) -> TncErrorCode {
    if (t == SML_SYNCHDR) return readSyncHdr(r);
    if (t == SML_SYNCBODY) return readSyncBody(r);
    return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  });
}

const char *documentType(uint8_t version) {
  switch (version) {
    case TNC_SYNCML_10:
      return "-//SYNCML//DTD SyncML 1.0//EN";
    case TNC_SYNCML_11:
      return "-//SYNCML//DTD SyncML 1.1//EN";
    case TNC_SYNCML_12:
      return "-//SYNCML//DTD SyncML 1.2//EN";
    default:
      return nullptr;
  }
}

uint32_t publicId(uint8_t version) {
  switch (version) {
    case TNC_SYNCML_10:
      return 0xFD1;
    case TNC_SYNCML_11:
      return 0xFD3;
    // The default stands for 1.2 alone, since readHeader has already rejected any version for
    // which documentType returns null.
    default:
      return 0x1201;
  }
}

// Reads the header fields in their fixed order, copies the string table and checks that the
// document type fits the decoder's version. The type comes either as a number or, when the id is
// 0, as text in the string table; a 1.1 decoder takes id 0xFD3 or the 1.1 text.
TncErrorCode readHeader(Reader &r) {
  TncWbxmlDecoder *d = r.decoder();
  uint8_t wbxmlVersion;
  uint32_t id, index, charset, length;
  TNC_TRY(r.readByte(&wbxmlVersion));
  TNC_TRY(r.readMbUint32(&id));
  if (id == 0) TNC_TRY(r.readMbUint32(&index));
  TNC_TRY(r.readMbUint32(&charset));
  // Stays -1 until the table has been copied, so a failure before that point leaves no usable
  // length.
  d->stringTableLength = -1;
  TNC_TRY(r.readMbUint32(&length));
  // The table is checked against the input before it is allocated.
  if (length > r.left() || length > 0x7FFFFFFF) return TNC_ERROR_WBXML_END_OF_INPUT;
  // The extra byte is the NUL the text comparison below relies on. The type text has 29
  // characters, so a table of length 29 is tested at index 29, just past its own bytes. The limit
  // of 0x7FFFFFFF above keeps length + 1 from wrapping and the cast to int32_t in range.
  d->stringTable = static_cast<uint8_t *>(tncMemAlloc(length + 1));
  if (d->stringTable == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  memcpy(d->stringTable, tncBufferGetData(d->input, d->position), length);
  d->position += length;
  d->stringTableLength = static_cast<int32_t>(length);

  const char *type = documentType(d->version);
  if (type == nullptr) return TNC_ERROR_WBXML_VERSION;
  // A nonzero id decides by itself, and the string table is not consulted.
  if (id != 0) return id == publicId(d->version) ? 0 : TNC_ERROR_WBXML_VERSION;
  uint32_t typeLength = static_cast<uint32_t>(strlen(type));
  // The stored table has a NUL after it, so a table of just the text matches too.
  if (length < typeLength || memcmp(d->stringTable, type, typeLength) != 0 ||
      d->stringTable[typeLength] != 0) {
    return TNC_ERROR_WBXML_VERSION;
  }
  return 0;
}

}  // namespace

}  // namespace wbxml

// Expects tncMemAlloc to return zeroed memory: stringTable and the handlers are not set here, yet
// tncWbxmlDecoderStructInit frees the one and the readers test the others for null. On failure
// *out stays null.
TncErrorCode tncWbxmlDecoderStructCreate(TncWbxmlDecoder **out, void *user, uint8_t version) {
  if (out == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  *out = nullptr;
  TncWbxmlDecoder *d = static_cast<TncWbxmlDecoder *>(tncMemAlloc(sizeof(TncWbxmlDecoder)));
  if (d == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  TncErrorCode code = tncBufferCreate(&d->input, wbxml::kInputCapacity);
  if (code != 0) {
    tncMemFree(d);
    return code;
  }
  d->user = user;
  d->version = version;
  *out = d;
  return 0;
}

// Call this before each tncWbxmlDecoder run, since it rewinds position and frees the previous
// string table, which the run itself does not do. The user pointer, version and handlers are kept.
// A null message leaves the input empty.
TncErrorCode tncWbxmlDecoderStructInit(TncWbxmlDecoder *d, const TncDataBuffer *message) {
  if (d == nullptr || d->input == nullptr) return TNC_ERROR_WBXML_NO_BUFFER;
  tncBufferReset(d->input);
  TncErrorCode code = 0;
  if (message != nullptr) {
    code = tncBufferAppend(d->input, tncBufferGetData(message, 0), tncBufferGetLength(message));
  }
  // The state is reset even when the append failed; the caller learns of that from the returned
  // code.
  tncMemFree(d->stringTable);
  d->stringTable = nullptr;
  d->stringTableLength = 0;
  d->content = 0;
  d->attribute = 0;
  d->position = 0;
  d->depth = 0;
  return code;
}

TncErrorCode tncWbxmlDecoder(TncWbxmlDecoder *d) {
  TncErrorCode code;
  if (d == nullptr || d->input == nullptr) {
    code = TNC_ERROR_WBXML_NO_BUFFER;
  } else {
    wbxml::Reader r(d);
    d->depth = 0;
    code = wbxml::readHeader(r);
    uint8_t b;
    // A message that ends right after its header fails here. Just the result of the peek matters;
    // the byte stays unread for readSyncml.
    if (code == 0) code = r.peekByte(&b);
    if (code == 0) code = wbxml::readSyncml(r);
  }
  // Success passes through here as well, with code 0.
  tncLogError(code);
  return code;
}

// Frees what the decoder owns, the string table and the input buffer, before the structure itself.
// The user pointer remains the caller's.
void tncWbxmlDecoderStructDelete(TncWbxmlDecoder *d) {
  if (d == nullptr) return;
  tncMemFree(d->stringTable);
  tncBufferDelete(d->input);
  tncMemFree(d);
}
