// Commands, containers, header and body of a SyncML message.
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
constexpr uint64_t kSequenceCommands =
    bit(SML_ADD) | bit(SML_ALERT) | bit(SML_ATOMIC) | bit(SML_COPY) | bit(SML_DELETE) |
    bit(SML_EXEC) | bit(SML_GET) | bit(SML_MAP) | bit(SML_REPLACE) | bit(SML_SYNC);

bool accepts(uint64_t set, uint8_t t) {
  return t < 64 && (set & bit(t)) != 0;
}

TncErrorCode readCommand(Reader &r, uint8_t token);

// A command record: read whole, handed to its handler, released.
template <typename T, typename F>
TncErrorCode readHandled(Reader &r, uint8_t token, void (*release)(T *),
                         int (*handler)(void *, T *), F child) {
  T *record;
  TNC_TRY(readRecord<T>(r, token, release, true, &record, child));
  if (record == nullptr) return 0;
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
  TNC_TRY(readRecord<T>(r, token, release, true, &record, [&](T *c, uint8_t t) -> TncErrorCode {
    if (!accepts(nested, t)) return child(c, t);
    if (!started) {
      started = true;
      if (start != nullptr) start(user, c);
    }
    return readCommand(r, t);
  }));
  if (record == nullptr) return 0;
  if (!started && start != nullptr) start(user, record);
  if (end != nullptr) end(user);
  TncLogBurst burst;
  release(record);
  return 0;
}

TncErrorCode readAddLike(Reader &r, uint8_t token, int (*handler)(void *, TncWbxmlAdd *),
                         void (*release)(TncWbxmlAdd *)) {
  return readHandled<TncWbxmlAdd>(r, token, release, handler,
                                  [&](TncWbxmlAdd *c, uint8_t t) -> TncErrorCode {
                                    switch (t) {
                                      case SML_CMDID:
                                        return r.readString(t, &c->CmdID);
                                      case SML_NORESP:
                                        return r.readFlag(t, &c->NoResp);
                                      case SML_CRED:
                                        return readCred(r, &c->Cred);
                                      case SML_META:
                                        return readMeta(r, &c->Meta);
                                      case SML_ITEM:
                                        return readItemInto(r, &c->ItemList);
                                      default:
                                        return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                    }
                                  });
}

TncErrorCode readGetLike(Reader &r, uint8_t token, int (*handler)(void *, TncWbxmlGet *),
                         void (*release)(TncWbxmlGet *)) {
  return readHandled<TncWbxmlGet>(r, token, release, handler,
                                  [&](TncWbxmlGet *c, uint8_t t) -> TncErrorCode {
                                    switch (t) {
                                      case SML_CMDID:
                                        return r.readString(t, &c->CmdID);
                                      case SML_NORESP:
                                        return r.readFlag(t, &c->NoResp);
                                      case SML_LANG:
                                        return r.readString(t, &c->Lang);
                                      case SML_CRED:
                                        return readCred(r, &c->Cred);
                                      case SML_META:
                                        return readMeta(r, &c->Meta);
                                      case SML_ITEM:
                                        return readItemInto(r, &c->ItemList);
                                      case SML_LOCURI:
                                        if (token == SML_GET) {  // read and ignored
                                          char *ignored = nullptr;
                                          TncErrorCode code = r.readString(t, &ignored);
                                          tncMemFree(ignored);
                                          return code;
                                        }
                                        return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                      default:
                                        return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                    }
                                  });
}

TncErrorCode readAlert(Reader &r) {
  return readHandled<TncWbxmlAlert>(r, SML_ALERT, tncWbxmlDeleteAlert, r.decoder()->handlers.Alert,
                                    [&](TncWbxmlAlert *c, uint8_t t) -> TncErrorCode {
                                      switch (t) {
                                        case SML_CMDID:
                                          return r.readString(t, &c->CmdID);
                                        case SML_NORESP:
                                          return r.readFlag(t, &c->NoResp);
                                        case SML_DATA:
                                          return r.readString(t, &c->Data);
                                        case SML_CRED:
                                          return readCred(r, &c->Cred);
                                        case SML_ITEM:
                                          return readItemInto(r, &c->ItemList);
                                        case SML_CORRELATOR:
                                          return r.readString(t, &c->Correlator);
                                        default:
                                          return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                      }
                                    });
}

TncErrorCode readStatus(Reader &r) {
  return readHandled<TncWbxmlStatus>(r, SML_STATUS, tncWbxmlDeleteStatus,
                                     r.decoder()->handlers.Status,
                                     [&](TncWbxmlStatus *c, uint8_t t) -> TncErrorCode {
                                       switch (t) {
                                         case SML_CMDID:
                                           return r.readString(t, &c->CmdID);
                                         case SML_MSGREF:
                                           return r.readString(t, &c->MsgRef);
                                         case SML_CMDREF:
                                           return r.readString(t, &c->CmdRef);
                                         case SML_CMD:
                                           return r.readString(t, &c->Cmd);
                                         case SML_DATA:
                                           return r.readString(t, &c->Data);
                                         case SML_TARGETREF:
                                           return readStringInto(r, t, &c->TargetRefList);
                                         case SML_SOURCEREF:
                                           return readStringInto(r, t, &c->SourceRefList);
                                         case SML_CRED:
                                           return readCred(r, &c->Cred);
                                         case SML_CHAL:
                                           return readChal(r, &c->Chal);
                                         case SML_ITEM:
                                           return readItemInto(r, &c->ItemList);
                                         default:
                                           return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                       }
                                     });
}

TncErrorCode readDelete(Reader &r) {
  return readHandled<TncWbxmlDelete>(r, SML_DELETE, tncWbxmlDeleteDelete,
                                     r.decoder()->handlers.Delete,
                                     [&](TncWbxmlDelete *c, uint8_t t) -> TncErrorCode {
                                       switch (t) {
                                         case SML_CMDID:
                                           return r.readString(t, &c->CmdID);
                                         case SML_NORESP:
                                           return r.readFlag(t, &c->NoResp);
                                         case SML_ARCHIVE:
                                           return r.readFlag(t, &c->Archive);
                                         case SML_SFTDEL:
                                           return r.readFlag(t, &c->SftDel);
                                         case SML_CRED:
                                           return readCred(r, &c->Cred);
                                         case SML_META:
                                           return readMeta(r, &c->Meta);
                                         case SML_ITEM:
                                           return readItemInto(r, &c->ItemList);
                                         default:
                                           return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                       }
                                     });
}

TncErrorCode readResults(Reader &r) {
  return readHandled<TncWbxmlResults>(r, SML_RESULTS, tncWbxmlDeleteResults,
                                      r.decoder()->handlers.Results,
                                      [&](TncWbxmlResults *c, uint8_t t) -> TncErrorCode {
                                        switch (t) {
                                          case SML_CMDID:
                                            return r.readString(t, &c->CmdID);
                                          case SML_MSGREF:
                                            return r.readString(t, &c->MsgRef);
                                          case SML_CMDREF:
                                            return r.readString(t, &c->CmdRef);
                                          case SML_TARGETREF:
                                            return r.readString(t, &c->TargetRef);
                                          case SML_SOURCEREF:
                                            return r.readString(t, &c->SourceRef);
                                          case SML_META:
                                            return readMeta(r, &c->Meta);
                                          case SML_ITEM:
                                            return readItemInto(r, &c->ItemList);
                                          default:
                                            return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                        }
                                      });
}

TncErrorCode readMap(Reader &r) {
  return readHandled<TncWbxmlMap>(r, SML_MAP, tncWbxmlDeleteMap, r.decoder()->handlers.Map,
                                  [&](TncWbxmlMap *c, uint8_t t) -> TncErrorCode {
                                    switch (t) {
                                      case SML_CMDID:
                                        return r.readString(t, &c->CmdID);
                                      case SML_TARGET:
                                        return readTarget(r, &c->Target);
                                      case SML_SOURCE:
                                        return readSource(r, &c->Source);
                                      case SML_CRED:
                                        return readCred(r, &c->Cred);
                                      case SML_META:
                                        return readMeta(r, &c->Meta);
                                      case SML_MAPITEM:
                                        return readMapItemInto(r, &c->MapItemList);
                                      default:
                                        return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                    }
                                  });
}

TncErrorCode readExec(Reader &r) {
  return readHandled<TncWbxmlExec>(r, SML_EXEC, tncWbxmlDeleteExec, r.decoder()->handlers.Exec,
                                   [&](TncWbxmlExec *c, uint8_t t) -> TncErrorCode {
                                     switch (t) {
                                       case SML_CMDID:
                                         return r.readString(t, &c->CmdID);
                                       case SML_NORESP:
                                         return r.readFlag(t, &c->NoResp);
                                       case SML_CRED:
                                         return readCred(r, &c->Cred);
                                       case SML_ITEM:
                                         return readItem(r, t, &c->Item);
                                       case SML_CORRELATOR:
                                         return r.readString(t, &c->Correlator);
                                       default:
                                         return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                     }
                                   });
}

TncErrorCode readSearch(Reader &r) {
  return readHandled<TncWbxmlSearch>(r, SML_SEARCH, tncWbxmlDeleteSearch,
                                     r.decoder()->handlers.Search,
                                     [&](TncWbxmlSearch *c, uint8_t t) -> TncErrorCode {
                                       switch (t) {
                                         case SML_CMDID:
                                           return r.readString(t, &c->CmdID);
                                         case SML_NORESP:
                                           return r.readFlag(t, &c->NoResp);
                                         case SML_NORESULTS:
                                           return r.readFlag(t, &c->NoResults);
                                         case SML_LANG:
                                           return r.readString(t, &c->Lang);
                                         case SML_CRED:
                                           return readCred(r, &c->Cred);
                                         case SML_TARGET:
                                           return readTarget(r, &c->Target);
                                         case SML_SOURCE:
                                           return readSourceInto(r, &c->SourceList);
                                         case SML_META:
                                           return readMeta(r, &c->Meta);
                                         case SML_DATA:
                                           return readPcdata(r, &c->Data);
                                         default:
                                           return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                       }
                                     });
}

TncErrorCode readSync(Reader &r) {
  const TncWbxmlDecoderHandlers &h = r.decoder()->handlers;
  return readContainer<TncWbxmlSync>(r, SML_SYNC, kSyncCommands, tncWbxmlDeleteSync, h.StartSync,
                                     h.EndSync, [&](TncWbxmlSync *c, uint8_t t) -> TncErrorCode {
                                       switch (t) {
                                         case SML_CMDID:
                                           return r.readString(t, &c->CmdID);
                                         case SML_NUMBEROFCHANGES:
                                           return r.readString(t, &c->NumberOfChanges);
                                         case SML_NORESP:
                                           return r.readFlag(t, &c->NoResp);
                                         case SML_TARGET:
                                           return readTarget(r, &c->Target);
                                         case SML_SOURCE:
                                           return readSource(r, &c->Source);
                                         case SML_CRED:
                                           return readCred(r, &c->Cred);
                                         case SML_META:
                                           return readMeta(r, &c->Meta);
                                         default:
                                           return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                       }
                                     });
}

// Atomic and Sequence share their own children: CmdID, NoResp, Meta.
template <typename T>
TncErrorCode ownChild(Reader &r, T *c, uint8_t t) {
  switch (t) {
    case SML_CMDID:
      return r.readString(t, &c->CmdID);
    case SML_NORESP:
      return r.readFlag(t, &c->NoResp);
    case SML_META:
      return readMeta(r, &c->Meta);
    default:
      return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  }
}

TncErrorCode readAtomic(Reader &r) {
  const TncWbxmlDecoderHandlers &h = r.decoder()->handlers;
  return readContainer<TncWbxmlAtomic>(
      r, SML_ATOMIC, kAtomicCommands, tncWbxmlDeleteAtomic, h.StartAtomic, h.EndAtomic,
      [&](TncWbxmlAtomic *c, uint8_t t) { return ownChild(r, c, t); });
}

TncErrorCode readSequence(Reader &r) {
  const TncWbxmlDecoderHandlers &h = r.decoder()->handlers;
  return readContainer<TncWbxmlSequence>(
      r, SML_SEQUENCE, kSequenceCommands, tncWbxmlDeleteSequence, h.StartSequence, h.EndSequence,
      [&](TncWbxmlSequence *c, uint8_t t) { return ownChild(r, c, t); });
}

TncErrorCode readCommand(Reader &r, uint8_t token) {
  const TncWbxmlDecoderHandlers &h = r.decoder()->handlers;
  switch (token) {
    case SML_ADD:
      return readAddLike(r, token, h.Add, tncWbxmlDeleteAdd);
    case SML_REPLACE:
      return readAddLike(r, token, h.Replace, tncWbxmlDeleteReplace);
    case SML_COPY:
      return readAddLike(r, token, h.Copy, tncWbxmlDeleteCopy);
    case SML_MOVE:
      return readAddLike(r, token, h.Move, tncWbxmlDeleteMove);
    case SML_GET:
      return readGetLike(r, token, h.Get, tncWbxmlDeleteGet);
    case SML_PUT:
      return readGetLike(r, token, h.Put, tncWbxmlDeletePut);
    case SML_ALERT:
      return readAlert(r);
    case SML_STATUS:
      return readStatus(r);
    case SML_DELETE:
      return readDelete(r);
    case SML_RESULTS:
      return readResults(r);
    case SML_MAP:
      return readMap(r);
    case SML_EXEC:
      return readExec(r);
    case SML_SEARCH:
      return readSearch(r);
    case SML_SYNC:
      return readSync(r);
    case SML_ATOMIC:
      return readAtomic(r);
    case SML_SEQUENCE:
      return readSequence(r);
    default:
      return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  }
}

TncErrorCode readSyncHdr(Reader &r) {
  return readHandled<TncWbxmlSyncHdr>(r, SML_SYNCHDR, tncWbxmlDeleteSyncHdr,
                                      r.decoder()->handlers.SyncHeader,
                                      [&](TncWbxmlSyncHdr *c, uint8_t t) -> TncErrorCode {
                                        switch (t) {
                                          case SML_VERDTD:
                                            return r.readString(t, &c->VerDTD);
                                          case SML_VERPROTO:
                                            return r.readString(t, &c->VerProto);
                                          case SML_SESSIONID:
                                            return r.readString(t, &c->SessionID);
                                          case SML_MSGID:
                                            return r.readString(t, &c->MsgID);
                                          case SML_RESPURI:
                                            return r.readString(t, &c->RespURI);
                                          case SML_NORESP:
                                            return r.readFlag(t, &c->NoResp);
                                          case SML_TARGET:
                                            return readTarget(r, &c->Target);
                                          case SML_SOURCE:
                                            return readSource(r, &c->Source);
                                          case SML_CRED:
                                            return readCred(r, &c->Cred);
                                          case SML_META:
                                            return readMeta(r, &c->Meta);
                                          default:
                                            return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                        }
                                      });
}

TncErrorCode readSyncBody(Reader &r) {
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(SML_SYNCBODY, &hasContent));
  if (!hasContent) return 0;
  TncWbxmlDecoder *d = r.decoder();
  if (d->handlers.StartSyncml != nullptr) d->handlers.StartSyncml(d->user);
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
    default:
      return 0x1201;
  }
}

TncErrorCode readHeader(Reader &r) {
  TncWbxmlDecoder *d = r.decoder();
  uint8_t wbxmlVersion;
  uint32_t id, index, charset, length;
  TNC_TRY(r.readByte(&wbxmlVersion));
  TNC_TRY(r.readMbUint32(&id));
  if (id == 0) TNC_TRY(r.readMbUint32(&index));
  TNC_TRY(r.readMbUint32(&charset));
  d->stringTableLength = -1;
  TNC_TRY(r.readMbUint32(&length));
  // The table is checked against the input before it is allocated.
  if (length > r.left() || length > 0x7FFFFFFF) return TNC_ERROR_WBXML_END_OF_INPUT;
  d->stringTable = static_cast<uint8_t *>(tncMemAlloc(length + 1));
  if (d->stringTable == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  memcpy(d->stringTable, tncBufferGetData(d->input, d->position), length);
  d->position += length;
  d->stringTableLength = static_cast<int32_t>(length);

  const char *type = documentType(d->version);
  if (type == nullptr) return TNC_ERROR_WBXML_VERSION;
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

TncErrorCode tncWbxmlDecoderStructInit(TncWbxmlDecoder *d, const TncDataBuffer *message) {
  if (d == nullptr || d->input == nullptr) return TNC_ERROR_WBXML_NO_BUFFER;
  tncBufferReset(d->input);
  TncErrorCode code = 0;
  if (message != nullptr) {
    code = tncBufferAppend(d->input, tncBufferGetData(message, 0), tncBufferGetLength(message));
  }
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
    if (code == 0) code = r.peekByte(&b);
    if (code == 0) code = wbxml::readSyncml(r);
  }
  tncLogError(code);
  return code;
}

void tncWbxmlDecoderStructDelete(TncWbxmlDecoder *d) {
  if (d == nullptr) return;
  tncMemFree(d->stringTable);
  tncBufferDelete(d->input);
  tncMemFree(d);
}
