// One SyncML message: header, then the body pulled kind by kind from the
// builders.
#include "tnc_wbxml_encoder.h"

#include "tnc_log.h"
#include "tnc_wbxml_encoder_elements.h"

namespace wbxml {

namespace {

struct Message {
  TncWbxmlEncoder *e;
  bool full;  // a builder said the message is full: no later kind is pulled
};

// Pulls records from one builder, writing and releasing each.
template <typename T>
TncErrorCode pull(Message &m, TncWbxmlBuilder<T> builder, bool (*valid)(const T *),
                  TncErrorCode (*write)(Message &, const T *), void (*release)(T *)) {
  if (builder == nullptr) return 0;
  TncWbxmlEncoder *e = m.e;
  for (;;) {
    T *record = nullptr;
    uint8_t status = builder(e->user, &record, tncWbxmlEncoderGetSize(e));
    if (status != 0) {
      release(record);
      m.full = true;
      return 0;
    }
    if (record == nullptr) return 0;
    TncErrorCode code = valid(record) ? write(m, record) : TNC_ERROR_WBXML_NOT_EXIST_TAG;
    release(record);
    if (code != 0) return code;
    if (m.full) return 0;  // a container filled the message
  }
}

// Pulls every kind of `kinds` in order, stopping at the first full one.
template <typename... Kinds>
TncErrorCode pullKinds(Message &m, Kinds... kinds) {
  TncErrorCode code = 0;
  ((code == 0 && !m.full ? (code = kinds(m)) : 0), ...);
  return code;
}

// Commands.

template <typename T>
bool hasCmdIdAndItems(const T *c) {
  return c->CmdID != nullptr && hasElements(c->ItemList);
}

TncErrorCode writeStatus(Message &m, const TncWbxmlStatus *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, SML_STATUS));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_MSGREF, c->MsgRef));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDREF, c->CmdRef));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMD, c->Cmd));
  TNC_TRY(writeStrings(e, SML_TARGETREF, c->TargetRefList));
  TNC_TRY(writeStrings(e, SML_SOURCEREF, c->SourceRefList));
  TNC_TRY(writeCred(e, c->Cred));
  if (c->Chal != nullptr) {
    TNC_TRY(writeOpen(e, SML_CHAL));
    TNC_TRY(writeMeta(e, c->Chal));
    TNC_TRY(writeEnd(e));
  }
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_DATA, c->Data));
  TNC_TRY(writeItems(e, c->ItemList));
  return writeEnd(e);
}

bool validStatus(const TncWbxmlStatus *c) {
  return c->CmdID != nullptr && c->MsgRef != nullptr && c->CmdRef != nullptr && c->Cmd != nullptr &&
         c->Data != nullptr;
}

TncErrorCode writeResults(Message &m, const TncWbxmlResults *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, SML_RESULTS));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeOptional(e, SML_MSGREF, c->MsgRef));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDREF, c->CmdRef));
  TNC_TRY(writeMeta(e, c->Meta));
  TNC_TRY(writeOptional(e, SML_TARGETREF, c->TargetRef));
  TNC_TRY(writeOptional(e, SML_SOURCEREF, c->SourceRef));
  TNC_TRY(writeItems(e, c->ItemList));
  return writeEnd(e);
}

bool validResults(const TncWbxmlResults *c) {
  bool ok = c->CmdID != nullptr && c->CmdRef != nullptr && hasElements(c->ItemList);
  if (!ok) tncLogError(TNC_ERROR_WBXML_NOT_EXIST_TAG);
  return ok;
}

TncErrorCode writeMap(Message &m, const TncWbxmlMap *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, SML_MAP));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeTarget(e, c->Target));
  TNC_TRY(writeSource(e, c->Source));
  TNC_TRY(writeCred(e, c->Cred));
  TNC_TRY(writeMeta(e, c->Meta));
  TNC_TRY(writeMapItems(e, c->MapItemList));
  return writeEnd(e);
}

bool validMap(const TncWbxmlMap *c) {
  return c->CmdID != nullptr && c->Target != nullptr && c->Source != nullptr &&
         hasElements(c->MapItemList);
}

template <uint8_t Token>
TncErrorCode writeGetLike(Message &m, const TncWbxmlGet *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, Token));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeFlag(e, SML_NORESP, c->NoResp));
  TNC_TRY(writeOptional(e, SML_LANG, c->Lang));
  TNC_TRY(writeCred(e, c->Cred));
  TNC_TRY(writeMeta(e, c->Meta));
  TNC_TRY(writeItems(e, c->ItemList));
  return writeEnd(e);
}

TncErrorCode writeAlert(Message &m, const TncWbxmlAlert *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, SML_ALERT));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeFlag(e, SML_NORESP, c->NoResp));
  TNC_TRY(writeCred(e, c->Cred));
  TNC_TRY(writeOptional(e, SML_DATA, c->Data));
  TNC_TRY(writeOptional(e, SML_CORRELATOR, c->Correlator));
  TNC_TRY(writeItems(e, c->ItemList));
  return writeEnd(e);
}

bool validAlert(const TncWbxmlAlert *c) {
  return c->CmdID != nullptr;
}

TncErrorCode writeSearch(Message &m, const TncWbxmlSearch *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, SML_SEARCH));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeFlag(e, SML_NORESP, c->NoResp));
  TNC_TRY(writeFlag(e, SML_NORESULTS, c->NoResults));
  TNC_TRY(writeCred(e, c->Cred));
  TNC_TRY(writeTarget(e, c->Target));
  TNC_TRY(writeSources(e, c->SourceList));
  TNC_TRY(writeOptional(e, SML_LANG, c->Lang));
  TNC_TRY(writeMeta(e, c->Meta));
  TNC_TRY(writePcdata(e, c->Data));
  return writeEnd(e);
}

bool validSearch(const TncWbxmlSearch *c) {
  return c->CmdID != nullptr && hasElements(c->SourceList) && c->Meta != nullptr &&
         c->Data != nullptr;
}

TncErrorCode writeDelete(Message &m, const TncWbxmlDelete *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, SML_DELETE));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeFlag(e, SML_NORESP, c->NoResp));
  TNC_TRY(writeFlag(e, SML_ARCHIVE, c->Archive));
  TNC_TRY(writeFlag(e, SML_SFTDEL, c->SftDel));
  TNC_TRY(writeCred(e, c->Cred));
  TNC_TRY(writeMeta(e, c->Meta));
  TNC_TRY(writeItems(e, c->ItemList));
  return writeEnd(e);
}

template <uint8_t Token>
TncErrorCode writeAddLike(Message &m, const TncWbxmlAdd *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, Token));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeFlag(e, SML_NORESP, c->NoResp));
  TNC_TRY(writeCred(e, c->Cred));
  TNC_TRY(writeMeta(e, c->Meta));
  TNC_TRY(writeItems(e, c->ItemList));
  return writeEnd(e);
}

TncErrorCode writeExec(Message &m, const TncWbxmlExec *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, SML_EXEC));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeFlag(e, SML_NORESP, c->NoResp));
  TNC_TRY(writeCred(e, c->Cred));
  TNC_TRY(writeMeta(e, c->Meta));
  TNC_TRY(writeOptional(e, SML_CORRELATOR, c->Correlator));
  TNC_TRY(writeItem(e, c->Item));
  return writeEnd(e);
}

bool validExec(const TncWbxmlExec *c) {
  return c->CmdID != nullptr && c->Item != nullptr;
}

template <typename T>
bool hasCmdId(const T *c) {
  return c->CmdID != nullptr;
}

// Pulls of the plain command kinds.
TncErrorCode pullStatus(Message &m) {
  return pull<TncWbxmlStatus>(m, m.e->callbacks.Status, validStatus, writeStatus,
                              tncWbxmlDeleteStatus);
}
TncErrorCode pullResults(Message &m) {
  return pull<TncWbxmlResults>(m, m.e->callbacks.Results, validResults, writeResults,
                               tncWbxmlDeleteResults);
}
TncErrorCode pullMap(Message &m) {
  return pull<TncWbxmlMap>(m, m.e->callbacks.Map, validMap, writeMap, tncWbxmlDeleteMap);
}
TncErrorCode pullPut(Message &m) {
  return pull<TncWbxmlPut>(m, m.e->callbacks.Put, hasCmdIdAndItems<TncWbxmlPut>,
                           writeGetLike<SML_PUT>, tncWbxmlDeletePut);
}
TncErrorCode pullGet(Message &m) {
  return pull<TncWbxmlGet>(m, m.e->callbacks.Get, hasCmdIdAndItems<TncWbxmlGet>,
                           writeGetLike<SML_GET>, tncWbxmlDeleteGet);
}
TncErrorCode pullAlert(Message &m) {
  return pull<TncWbxmlAlert>(m, m.e->callbacks.Alert, validAlert, writeAlert, tncWbxmlDeleteAlert);
}
TncErrorCode pullSearch(Message &m) {
  return pull<TncWbxmlSearch>(m, m.e->callbacks.Search, validSearch, writeSearch,
                              tncWbxmlDeleteSearch);
}
TncErrorCode pullDelete(Message &m) {
  return pull<TncWbxmlDelete>(m, m.e->callbacks.Delete, hasCmdIdAndItems<TncWbxmlDelete>,
                              writeDelete, tncWbxmlDeleteDelete);
}
TncErrorCode pullAdd(Message &m) {
  return pull<TncWbxmlAdd>(m, m.e->callbacks.Add, hasCmdIdAndItems<TncWbxmlAdd>,
                           writeAddLike<SML_ADD>, tncWbxmlDeleteAdd);
}
TncErrorCode pullReplace(Message &m) {
  return pull<TncWbxmlReplace>(m, m.e->callbacks.Replace, hasCmdIdAndItems<TncWbxmlReplace>,
                               writeAddLike<SML_REPLACE>, tncWbxmlDeleteReplace);
}
TncErrorCode pullCopy(Message &m) {
  return pull<TncWbxmlCopy>(m, m.e->callbacks.Copy, hasCmdIdAndItems<TncWbxmlCopy>,
                            writeAddLike<SML_COPY>, tncWbxmlDeleteCopy);
}
TncErrorCode pullMove(Message &m) {
  return pull<TncWbxmlMove>(m, m.e->callbacks.Move, hasCmdIdAndItems<TncWbxmlMove>,
                            writeAddLike<SML_MOVE>, tncWbxmlDeleteMove);
}
TncErrorCode pullExec(Message &m) {
  return pull<TncWbxmlExec>(m, m.e->callbacks.Exec, validExec, writeExec, tncWbxmlDeleteExec);
}

// Containers: a set nesting flag keeps a container of the same kind out.
TncErrorCode pullSync(Message &m);
TncErrorCode pullAtomic(Message &m);
TncErrorCode pullSequence(Message &m);

template <typename T>
TncErrorCode pullContainer(Message &m, uint8_t *flag, int (*start)(void *, int32_t),
                           TncWbxmlBuilder<T> builder, TncErrorCode (*write)(Message &, const T *),
                           void (*release)(T *)) {
  if (*flag != 0) return 0;
  *flag = 1;
  if (start != nullptr) start(m.e->user, 1);
  TncErrorCode code = pull<T>(m, builder, hasCmdId<T>, write, release);
  *flag = 0;
  return code;
}

TncErrorCode writeSync(Message &m, const TncWbxmlSync *c) {
  TncWbxmlEncoder *e = m.e;
  TNC_TRY(writeOpen(e, SML_SYNC));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, c->CmdID));
  TNC_TRY(writeFlag(e, SML_NORESP, c->NoResp));
  TNC_TRY(writeCred(e, c->Cred));
  TNC_TRY(writeTarget(e, c->Target));
  TNC_TRY(writeSource(e, c->Source));
  TNC_TRY(writeMeta(e, c->Meta));
  TNC_TRY(writeOptional(e, SML_NUMBEROFCHANGES, c->NumberOfChanges));
  TNC_TRY(
      pullKinds(m, pullAtomic, pullSequence, pullDelete, pullAdd, pullReplace, pullCopy, pullMove));
  return writeEnd(e);
}

template <uint8_t Token>
TncErrorCode writeOwnChildren(TncWbxmlEncoder *e, const char *cmdId, int32_t noResp,
                              const TncWbxmlMeta *meta) {
  TNC_TRY(writeOpen(e, Token));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_CMDID, cmdId));
  TNC_TRY(writeFlag(e, SML_NORESP, noResp));
  return writeMeta(e, meta);
}

TncErrorCode writeAtomic(Message &m, const TncWbxmlAtomic *c) {
  TNC_TRY(writeOwnChildren<SML_ATOMIC>(m.e, c->CmdID, c->NoResp, c->Meta));
  TNC_TRY(pullKinds(m, pullMap, pullAlert, pullGet, pullSync, pullSequence, pullDelete, pullAdd,
                    pullReplace, pullCopy, pullExec, pullMove));
  return writeEnd(m.e);
}

TncErrorCode writeSequence(Message &m, const TncWbxmlSequence *c) {
  TNC_TRY(writeOwnChildren<SML_SEQUENCE>(m.e, c->CmdID, c->NoResp, c->Meta));
  TNC_TRY(pullKinds(m, pullMap, pullAlert, pullGet, pullSync, pullAtomic, pullDelete, pullAdd,
                    pullReplace, pullCopy, pullExec, pullMove));
  return writeEnd(m.e);
}

TncErrorCode pullSync(Message &m) {
  const TncWbxmlEncoderCallbacks &cb = m.e->callbacks;
  return pullContainer<TncWbxmlSync>(m, &m.e->inSync, cb.StartSync, cb.Sync, writeSync,
                                     tncWbxmlDeleteSync);
}

TncErrorCode pullAtomic(Message &m) {
  const TncWbxmlEncoderCallbacks &cb = m.e->callbacks;
  return pullContainer<TncWbxmlAtomic>(m, &m.e->inAtomic, cb.StartAtomic, cb.Atomic, writeAtomic,
                                       tncWbxmlDeleteAtomic);
}

TncErrorCode pullSequence(Message &m) {
  const TncWbxmlEncoderCallbacks &cb = m.e->callbacks;
  return pullContainer<TncWbxmlSequence>(m, &m.e->inSequence, cb.StartSequence, cb.Sequence,
                                         writeSequence, tncWbxmlDeleteSequence);
}

TncErrorCode writeHeader(TncWbxmlEncoder *e) {
  TncWbxmlSyncHdr *h = nullptr;
  if (e->callbacks.SyncHeader != nullptr) e->callbacks.SyncHeader(e->user, &h);
  if (h == nullptr || h->VerDTD == nullptr || h->VerProto == nullptr || h->SessionID == nullptr ||
      h->MsgID == nullptr || h->Target == nullptr || h->Source == nullptr) {
    tncLogText("tncWbxmlEncoderHeader : TNC_ERROR_WBXML_NOT_EXIST_TAG");
    tncWbxmlDeleteSyncHdr(h);
    return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  }
  auto write = [&]() -> TncErrorCode {
    TNC_TRY(writeOpen(e, SML_SYNCHDR));
    TNC_TRY(tncWbxmlEncoderStringElement(e, SML_VERDTD, h->VerDTD));
    TNC_TRY(tncWbxmlEncoderStringElement(e, SML_VERPROTO, h->VerProto));
    TNC_TRY(tncWbxmlEncoderStringElement(e, SML_SESSIONID, h->SessionID));
    TNC_TRY(tncWbxmlEncoderStringElement(e, SML_MSGID, h->MsgID));
    TNC_TRY(writeTarget(e, h->Target));
    TNC_TRY(writeSource(e, h->Source));
    TNC_TRY(writeOptional(e, SML_RESPURI, h->RespURI));
    TNC_TRY(writeFlag(e, SML_NORESP, h->NoResp));
    TNC_TRY(writeCred(e, h->Cred));
    TNC_TRY(writeMeta(e, h->Meta));
    return writeEnd(e);
  };
  TncErrorCode code = write();
  tncWbxmlDeleteSyncHdr(h);
  return code;
}

TncErrorCode writeBody(TncWbxmlEncoder *e) {
  if (e->callbacks.StartBody != nullptr) e->callbacks.StartBody(e->user);
  TNC_TRY(writeOpen(e, SML_SYNCBODY));
  Message m{e, false};
  TNC_TRY(pullStatus(m));
  if (m.full) {
    tncLogText("tncWbxmlEncoderBody : TNC_ENCODER_MAX_SIZE");
  } else {
    TNC_TRY(pullKinds(m, pullResults, pullMap, pullPut, pullGet, pullAlert, pullSync, pullAtomic,
                      pullSequence, pullSearch, pullDelete, pullAdd, pullReplace, pullCopy,
                      pullExec, pullMove));
  }
  int32_t final = 1;
  if (e->callbacks.EndBody != nullptr) e->callbacks.EndBody(e->user, &final);
  if (final != 0) TNC_TRY(tncWbxmlEncoderStartTag(e, SML_FINAL, 0));
  return writeEnd(e);
}

const char *documentType(uint8_t version) {
  switch (version) {
    case 1:
      return "-//SYNCML//DTD SyncML 1.0//EN";
    case 2:
      return "-//SYNCML//DTD SyncML 1.1//EN";
    case 3:
      return "-//SYNCML//DTD SyncML 1.2//EN";
    default:
      return nullptr;
  }
}

TncErrorCode writeMessage(TncWbxmlEncoder *e) {
  const char *type = documentType(e->version);
  if (type == nullptr) {
    tncLogText("tncWbxmlEncoder : Not Support Version");
    return TNC_ERROR_WBXML_VERSION;
  }
  if (e->output == nullptr) return TNC_ERROR_WBXML_NO_BUFFER;
  constexpr uint8_t kWbxml12 = 0x02;
  constexpr uint32_t kUtf8 = 106;
  TNC_TRY(tncWbxmlEncoderWbxmlHeader(e, kWbxml12, 0, kUtf8, type));
  if (e->callbacks.StartSyncml != nullptr) e->callbacks.StartSyncml(e->user);
  TNC_TRY(writeOpen(e, SML_SYNCML));
  TNC_TRY(writeHeader(e));
  TNC_TRY(writeBody(e));
  TNC_TRY(writeEnd(e));
  if (e->callbacks.EndSyncml != nullptr) e->callbacks.EndSyncml(e->user);
  return 0;
}

}  // namespace

}  // namespace wbxml

TncErrorCode tncWbxmlEncoder(TncWbxmlEncoder *e) {
  TncErrorCode code = e != nullptr ? wbxml::writeMessage(e) : TNC_ERROR_WBXML_NO_BUFFER;
  tncLogError(code);
  return code;
}
