// One SyncML message: header, then the body pulled kind by kind from the
// builders; each command is written by its table of children in the order
// the encoder writes them, through its record's field table.
#include "tnc_wbxml_encoder.h"

#include "tnc_log.h"
#include "tnc_wbxml_encoder_elements.h"
#include "tnc_wbxml_fields.h"

namespace wbxml {

namespace {

// Encodes a whole message by pulling records from the caller's callbacks and writing them to the
// encoder's output as they arrive. tncWbxmlEncoder enters writeMessage, which emits the WBXML
// header, then the SyncHdr and the body. A body command goes from pull through valid to
// writeCommand, guided by a CommandWriter that names its token, field table and child order;
// containers re-enter pull for their nested kinds. One Message is passed by reference through
// these levels, so a builder that reports a full message deep inside a container stops the outer
// loops too, while the open elements are still closed.
struct Message {
  TncWbxmlEncoder *e;
  bool full;  // a builder said the message is full: no later kind is pulled
};

// The children of a command as the encoder writes them, in this order, each
// only when present; a missing mandatory one refuses the record (0x1009).
struct Child {
  uint8_t token;
  bool mandatory;
};

struct CommandWriter {
  uint8_t token;
  // Says where a child lies in the record; the tokens in children are looked up in this table.
  const TncWbxmlRecordType *type;
  const Child *children;
  uint8_t count;
  bool logRefusal;                     // a refused record is also logged
  TncErrorCode (*nested)(Message &m);  // a container's nested kinds, or NULL
};

// Presence depends on the kind: a flag counts when non-zero, a list when it has an element, the
// rest when their pointer is set. An empty string is therefore present.
bool present(const TncWbxmlField &f, const void *record) {
  const void *slot = tncWbxmlFieldAt(record, f);
  switch (f.kind) {
    case TNC_FIELD_FLAG:
      return *static_cast<const int32_t *>(slot) != 0;
    case TNC_FIELD_LIST:
    case TNC_FIELD_STRINGS:
    case TNC_FIELD_BORROWED:
      return hasElements(*static_cast<TncList *const *>(slot));
    default:
      return *static_cast<void *const *>(slot) != nullptr;
  }
}

// Runs before the command's start tag, so a refusal here leaves no part of that command in the
// output. It looks at the record's own fields only: a Target without LocURI passes here and is
// refused later by writeTarget, when the command's tag is already out.
bool valid(const CommandWriter &w, const void *record) {
  for (uint8_t i = 0; i < w.count; ++i) {
    if (!w.children[i].mandatory) continue;
    const TncWbxmlField *f = tncWbxmlFieldFor(w.type, w.children[i].token);
    // A mandatory token that the field table does not know refuses the record as well.
    if (f == nullptr || !present(*f, record)) {
      if (w.logRefusal) tncLogError(TNC_ERROR_WBXML_NOT_EXIST_TAG);
      return false;
    }
  }
  return true;
}

// The address of the field's type table selects the writer. A type not listed here writes nothing
// and returns 0, so a new record type needs its own branch.
TncErrorCode writeRecord(TncWbxmlEncoder *e, const TncWbxmlField &f, const void *record) {
  if (record == nullptr) return 0;
  if (f.type == &g_tWbxmlMetaType) {
    const TncWbxmlMeta *meta = static_cast<const TncWbxmlMeta *>(record);
    // writeMeta writes the Meta tag itself, so a plain Meta field needs no more. In the wrapped
    // mode the field's token is one more element around it.
    if (f.read != TNC_READ_WRAPPED) return writeMeta(e, meta);
    TNC_TRY(writeOpen(e, f.token));  // Chal holds the Meta
    TNC_TRY(writeMeta(e, meta));
    return writeEnd(e);
  }
  if (f.type == &g_tWbxmlCredType) return writeCred(e, static_cast<const TncWbxmlCred *>(record));
  if (f.type == &g_tWbxmlTargetType)
    return writeTarget(e, static_cast<const TncWbxmlTarget *>(record));
  if (f.type == &g_tWbxmlSourceType)
    return writeSource(e, static_cast<const TncWbxmlSource *>(record));
  if (f.type == &g_tWbxmlPcdataType)
    return writePcdata(e, static_cast<const TncWbxmlPcdata *>(record));
  if (f.type == &g_tWbxmlItemType) return writeItem(e, static_cast<const TncWbxmlItem *>(record));
  return 0;
}

TncErrorCode writeChild(TncWbxmlEncoder *e, const TncWbxmlField &f, const void *record) {
  const void *slot = tncWbxmlFieldAt(record, f);
  switch (f.kind) {
    case TNC_FIELD_STRING:
      return writeOptional(e, f.token, *static_cast<const char *const *>(slot));
    case TNC_FIELD_FLAG:
      return writeFlag(e, f.token, *static_cast<const int32_t *>(slot));
    case TNC_FIELD_RECORD:
      return writeRecord(e, f, *static_cast<const void *const *>(slot));
    case TNC_FIELD_LIST: {
      const TncList *list = *static_cast<TncList *const *>(slot);
      if (f.type == &g_tWbxmlItemType) return writeItems(e, list);
      if (f.type == &g_tWbxmlSourceType) return writeSources(e, list);
      // A list that is neither items nor sources is taken to hold MapItems, so a new list type
      // must be tested before this line.
      return writeMapItems(e, list);
    }
    case TNC_FIELD_STRINGS:
      return writeStrings(e, f.token, *static_cast<TncList *const *>(slot));
    case TNC_FIELD_BORROWED:
      break;
  }
  return 0;
}

// The output order comes from the children array, not from the field table; a token the table
// lacks is skipped.
TncErrorCode writeChildren(TncWbxmlEncoder *e, const CommandWriter &w, const void *record) {
  for (uint8_t i = 0; i < w.count; ++i) {
    const TncWbxmlField *f = tncWbxmlFieldFor(w.type, w.children[i].token);
    if (f != nullptr) TNC_TRY(writeChild(e, *f, record));
  }
  return 0;
}

// The record's own children go out before the nested commands. When nested stops on a full message
// it returns 0, so the container still gets its end tag; an error returns at once and leaves the
// element open.
TncErrorCode writeCommand(Message &m, const CommandWriter &w, const void *record) {
  TNC_TRY(writeOpen(m.e, w.token));
  TNC_TRY(writeChildren(m.e, w, record));
  if (w.nested != nullptr) TNC_TRY(w.nested(m));
  return writeEnd(m.e);
}

// Pulls records from one builder, writing and releasing each.
template <typename T>
TncErrorCode pull(Message &m, TncWbxmlBuilder<T> builder, const CommandWriter &w,
                  void (*release)(T *)) {
  if (builder == nullptr) return 0;
  TncWbxmlEncoder *e = m.e;
  for (;;) {
    T *record = nullptr;
    uint8_t status = builder(e->user, &record, tncWbxmlEncoderGetSize(e));
    // Non-zero means the message is full: a record handed over with it is released unwritten, and
    // 0 is returned because full is not an error.
    if (status != 0) {
      release(record);
      m.full = true;
      return 0;
    }
    // Status 0 without a record ends this kind, and the caller goes on to the next one.
    if (record == nullptr) return 0;
    // A refusal is kept as a code instead of being returned at once, so that the release below
    // also runs after a refusal or a write error.
    TncErrorCode code =
        valid(w, record) ? writeCommand(m, w, record) : TNC_ERROR_WBXML_NOT_EXIST_TAG;
    {
      TncLogBurst burst;
      release(record);
    }
    if (code != 0) return code;
    if (m.full) return 0;  // a container filled the message
  }
}

// Pulls every kind of `kinds` in order, stopping at the first full one.
template <typename... Kinds>
TncErrorCode pullKinds(Message &m, Kinds... kinds) {
  // The fold calls the kinds from left to right and passes over the rest after an error or a full
  // message. If the second of three kinds fills the message, the third builder is not called and
  // the result is 0.
  TncErrorCode code = 0;
  ((code == 0 && !m.full ? (code = kinds(m)) : 0), ...);
  return code;
}

// Declared ahead because the container writers point to these functions, while their bodies need
// the pull constants built from those writers.
TncErrorCode nestedInSync(Message &m);
TncErrorCode nestedInAtomic(Message &m);
TncErrorCode nestedInSequence(Message &m);

// The count goes into a uint8_t; an array of more than 255 children would not compile, since
// braces forbid narrowing.
#define WRITER(token, type, children, logRefusal, nested)                            \
  CommandWriter {                                                                    \
    token, &type, children, sizeof children / sizeof children[0], logRefusal, nested \
  }

const Child kStatus[] = {{SML_CMDID, true}, {SML_MSGREF, true},     {SML_CMDREF, true},
                         {SML_CMD, true},   {SML_TARGETREF, false}, {SML_SOURCEREF, false},
                         {SML_CRED, false}, {SML_CHAL, false},      {SML_DATA, true},
                         {SML_ITEM, false}};
const Child kResults[] = {{SML_CMDID, true}, {SML_MSGREF, false},    {SML_CMDREF, true},
                          {SML_META, false}, {SML_TARGETREF, false}, {SML_SOURCEREF, false},
                          {SML_ITEM, true}};
const Child kMap[] = {{SML_CMDID, true}, {SML_TARGET, true}, {SML_SOURCE, true},
                      {SML_CRED, false}, {SML_META, false},  {SML_MAPITEM, true}};
const Child kGet[] = {{SML_CMDID, true}, {SML_NORESP, false}, {SML_LANG, false},
                      {SML_CRED, false}, {SML_META, false},   {SML_ITEM, true}};
const Child kAlert[] = {{SML_CMDID, true}, {SML_NORESP, false},     {SML_CRED, false},
                        {SML_DATA, false}, {SML_CORRELATOR, false}, {SML_ITEM, false}};
const Child kSearch[] = {{SML_CMDID, true}, {SML_NORESP, false}, {SML_NORESULTS, false},
                         {SML_CRED, false}, {SML_TARGET, false}, {SML_SOURCE, true},
                         {SML_LANG, false}, {SML_META, true},    {SML_DATA, true}};
const Child kDelete[] = {{SML_CMDID, true},   {SML_NORESP, false}, {SML_ARCHIVE, false},
                         {SML_SFTDEL, false}, {SML_CRED, false},   {SML_META, false},
                         {SML_ITEM, true}};
const Child kAdd[] = {
    {SML_CMDID, true}, {SML_NORESP, false}, {SML_CRED, false}, {SML_META, false}, {SML_ITEM, true}};
const Child kExec[] = {{SML_CMDID, true}, {SML_NORESP, false},     {SML_CRED, false},
                       {SML_META, false}, {SML_CORRELATOR, false}, {SML_ITEM, true}};
const Child kSync[] = {{SML_CMDID, true},           {SML_NORESP, false}, {SML_CRED, false},
                       {SML_TARGET, false},         {SML_SOURCE, false}, {SML_META, false},
                       {SML_NUMBEROFCHANGES, false}};
const Child kOwn[] = {
    {SML_CMDID, true}, {SML_NORESP, false}, {SML_META, false}};  // Atomic, Sequence
const Child kSyncHdr[] = {{SML_VERDTD, true},   {SML_VERPROTO, true}, {SML_SESSIONID, true},
                          {SML_MSGID, true},    {SML_TARGET, true},   {SML_SOURCE, true},
                          {SML_RESPURI, false}, {SML_NORESP, false},  {SML_CRED, false},
                          {SML_META, false}};

const CommandWriter kStatusWriter = WRITER(SML_STATUS, g_tWbxmlStatusType, kStatus, false, nullptr);
// The one writer that sets logRefusal: a refused Results is logged in valid, and its code once
// more by tncWbxmlEncoder.
const CommandWriter kResultsWriter =
    WRITER(SML_RESULTS, g_tWbxmlResultsType, kResults, true, nullptr);
const CommandWriter kMapWriter = WRITER(SML_MAP, g_tWbxmlMapType, kMap, false, nullptr);
// Put is read through Get's field table, as Replace, Copy and Move are through Add's, so the
// structs must share that layout. In the output the token tells them apart.
const CommandWriter kPutWriter = WRITER(SML_PUT, g_tWbxmlGetType, kGet, false, nullptr);
const CommandWriter kGetWriter = WRITER(SML_GET, g_tWbxmlGetType, kGet, false, nullptr);
const CommandWriter kAlertWriter = WRITER(SML_ALERT, g_tWbxmlAlertType, kAlert, false, nullptr);
const CommandWriter kSearchWriter = WRITER(SML_SEARCH, g_tWbxmlSearchType, kSearch, false, nullptr);
const CommandWriter kDeleteWriter = WRITER(SML_DELETE, g_tWbxmlDeleteType, kDelete, false, nullptr);
const CommandWriter kAddWriter = WRITER(SML_ADD, g_tWbxmlAddType, kAdd, false, nullptr);
const CommandWriter kReplaceWriter = WRITER(SML_REPLACE, g_tWbxmlAddType, kAdd, false, nullptr);
const CommandWriter kCopyWriter = WRITER(SML_COPY, g_tWbxmlAddType, kAdd, false, nullptr);
const CommandWriter kMoveWriter = WRITER(SML_MOVE, g_tWbxmlAddType, kAdd, false, nullptr);
const CommandWriter kExecWriter = WRITER(SML_EXEC, g_tWbxmlExecType, kExec, false, nullptr);
const CommandWriter kSyncWriter = WRITER(SML_SYNC, g_tWbxmlSyncType, kSync, false, nestedInSync);
const CommandWriter kAtomicWriter =
    WRITER(SML_ATOMIC, g_tWbxmlAtomicType, kOwn, false, nestedInAtomic);
const CommandWriter kSequenceWriter =
    WRITER(SML_SEQUENCE, g_tWbxmlSequenceType, kOwn, false, nestedInSequence);
const CommandWriter kSyncHdrWriter =
    WRITER(SML_SYNCHDR, g_tWbxmlSyncHdrType, kSyncHdr, false, nullptr);

using Callbacks = TncWbxmlEncoderCallbacks;

// The pull of one plain command kind.
template <typename T, TncWbxmlBuilder<T> Callbacks::*Builder, void (*Release)(T *),
          const CommandWriter *W>
TncErrorCode pullOf(Message &m) {
  // A builder that is null makes pull return 0, so a kind is left out by not setting its callback.
  return pull<T>(m, m.e->callbacks.*Builder, *W, Release);
}

// Containers: a set nesting flag keeps a container of the same kind out.
template <typename T, uint8_t TncWbxmlEncoder::*Flag, int (*Callbacks::*Start)(void *, int32_t),
          TncWbxmlBuilder<T> Callbacks::*Builder, void (*Release)(T *), const CommandWriter *W>
TncErrorCode pullContainer(Message &m) {
  uint8_t *flag = &(m.e->*Flag);
  // Bounds the recursion. Sync pulls Atomic and Atomic pulls Sync again, but inSync is then 1 and
  // the inner call returns before its Start callback. With one flag for each of the three
  // containers, nesting goes at most three deep.
  if (*flag != 0) return 0;
  *flag = 1;
  int (*start)(void *, int32_t) = m.e->callbacks.*Start;
  // Called once before the pull, not once per record, and even if the builder then has nothing to
  // give. Its result is ignored.
  if (start != nullptr) start(m.e->user, 1);
  // The code is held until the flag is cleared; returning early on an error would leave this kind
  // shut out.
  TncErrorCode code = pull<T>(m, m.e->callbacks.*Builder, *W, Release);
  *flag = 0;
  return code;
}

constexpr auto pullStatus =
    pullOf<TncWbxmlStatus, &Callbacks::Status, tncWbxmlDeleteStatus, &kStatusWriter>;
constexpr auto pullResults =
    pullOf<TncWbxmlResults, &Callbacks::Results, tncWbxmlDeleteResults, &kResultsWriter>;
constexpr auto pullMap = pullOf<TncWbxmlMap, &Callbacks::Map, tncWbxmlDeleteMap, &kMapWriter>;
constexpr auto pullPut = pullOf<TncWbxmlPut, &Callbacks::Put, tncWbxmlDeletePut, &kPutWriter>;
constexpr auto pullGet = pullOf<TncWbxmlGet, &Callbacks::Get, tncWbxmlDeleteGet, &kGetWriter>;
constexpr auto pullAlert =
    pullOf<TncWbxmlAlert, &Callbacks::Alert, tncWbxmlDeleteAlert, &kAlertWriter>;
constexpr auto pullSearch =
    pullOf<TncWbxmlSearch, &Callbacks::Search, tncWbxmlDeleteSearch, &kSearchWriter>;
constexpr auto pullDelete =
    pullOf<TncWbxmlDelete, &Callbacks::Delete, tncWbxmlDeleteDelete, &kDeleteWriter>;
constexpr auto pullAdd = pullOf<TncWbxmlAdd, &Callbacks::Add, tncWbxmlDeleteAdd, &kAddWriter>;
constexpr auto pullReplace =
    pullOf<TncWbxmlReplace, &Callbacks::Replace, tncWbxmlDeleteReplace, &kReplaceWriter>;
constexpr auto pullCopy = pullOf<TncWbxmlCopy, &Callbacks::Copy, tncWbxmlDeleteCopy, &kCopyWriter>;
constexpr auto pullMove = pullOf<TncWbxmlMove, &Callbacks::Move, tncWbxmlDeleteMove, &kMoveWriter>;
constexpr auto pullExec = pullOf<TncWbxmlExec, &Callbacks::Exec, tncWbxmlDeleteExec, &kExecWriter>;
constexpr auto pullSync =
    pullContainer<TncWbxmlSync, &TncWbxmlEncoder::inSync, &Callbacks::StartSync, &Callbacks::Sync,
                  tncWbxmlDeleteSync, &kSyncWriter>;
constexpr auto pullAtomic =
    pullContainer<TncWbxmlAtomic, &TncWbxmlEncoder::inAtomic, &Callbacks::StartAtomic,
                  &Callbacks::Atomic, tncWbxmlDeleteAtomic, &kAtomicWriter>;
constexpr auto pullSequence =
    pullContainer<TncWbxmlSequence, &TncWbxmlEncoder::inSequence, &Callbacks::StartSequence,
                  &Callbacks::Sequence, tncWbxmlDeleteSequence, &kSequenceWriter>;

// The argument order is the order in which builders are asked, and so the order in the output.
// pullAtomic does nothing here when this Sync itself lies inside an Atomic.
TncErrorCode nestedInSync(Message &m) {
  return pullKinds(m, pullAtomic, pullSequence, pullDelete, pullAdd, pullReplace, pullCopy,
                   pullMove);
}

// pullAtomic is not listed, as its flag is set while this runs; pullSync returns at once if this
// Atomic lies in a Sync.
TncErrorCode nestedInAtomic(Message &m) {
  return pullKinds(m, pullMap, pullAlert, pullGet, pullSync, pullSequence, pullDelete, pullAdd,
                   pullReplace, pullCopy, pullExec, pullMove);
}

TncErrorCode nestedInSequence(Message &m) {
  return pullKinds(m, pullMap, pullAlert, pullGet, pullSync, pullAtomic, pullDelete, pullAdd,
                   pullReplace, pullCopy, pullExec, pullMove);
}

TncErrorCode writeHeader(TncWbxmlEncoder *e) {
  TncWbxmlSyncHdr *h = nullptr;
  if (e->callbacks.SyncHeader != nullptr) e->callbacks.SyncHeader(e->user, &h);
  // The header cannot be left out: a missing callback, a null record or an absent mandatory child
  // ends the message with an error.
  if (h == nullptr || !valid(kSyncHdrWriter, h)) {
    tncLogText("tncWbxmlEncoderHeader : TNC_ERROR_WBXML_NOT_EXIST_TAG");
    tncWbxmlDeleteSyncHdr(h);
    return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  }
  // Needed for the call below; SyncHdr has no nested kinds, so full stays false.
  Message m{e, false};
  TncErrorCode code = writeCommand(m, kSyncHdrWriter, h);
  tncWbxmlDeleteSyncHdr(h);
  return code;
}

TncErrorCode writeBody(TncWbxmlEncoder *e) {
  if (e->callbacks.StartBody != nullptr) e->callbacks.StartBody(e->user);
  TNC_TRY(writeOpen(e, SML_SYNCBODY));
  Message m{e, false};
  // Statuses are pulled apart from the other kinds, so that a message they have already filled is
  // logged and the rest is passed over.
  TNC_TRY(pullStatus(m));
  if (m.full) {
    tncLogText("tncWbxmlEncoderBody : TNC_ENCODER_MAX_SIZE");
  } else {
    TNC_TRY(pullKinds(m, pullResults, pullMap, pullPut, pullGet, pullAlert, pullSync, pullAtomic,
                      pullSequence, pullSearch, pullDelete, pullAdd, pullReplace, pullCopy,
                      pullExec, pullMove));
  }
  // Final is sent unless EndBody sets this to 0; a full message does not clear it here.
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
  // Checked before the first byte is written, so a version other than 1, 2 or 3 leaves the output
  // untouched.
  if (type == nullptr) {
    tncLogText("tncWbxmlEncoder : Not Support Version");
    return TNC_ERROR_WBXML_VERSION;
  }
  if (e->output == nullptr) return TNC_ERROR_WBXML_NO_BUFFER;
  constexpr uint8_t kWbxml12 = 0x02;
  constexpr uint32_t kUtf8 = 106;
  // Public id 0 says that the document type is given as text in the string table instead of by
  // number.
  TNC_TRY(tncWbxmlEncoderWbxmlHeader(e, kWbxml12, 0, kUtf8, type));
  if (e->callbacks.StartSyncml != nullptr) e->callbacks.StartSyncml(e->user);
  TNC_TRY(writeOpen(e, SML_SYNCML));
  TNC_TRY(writeHeader(e));
  TNC_TRY(writeBody(e));
  TNC_TRY(writeEnd(e));
  // Reached only after the closing tag is written; an error returns earlier, without this
  // callback.
  if (e->callbacks.EndSyncml != nullptr) e->callbacks.EndSyncml(e->user);
  return 0;
}

}  // namespace

}  // namespace wbxml

TncErrorCode tncWbxmlEncoder(TncWbxmlEncoder *e) {
  TncErrorCode code = e != nullptr ? wbxml::writeMessage(e) : TNC_ERROR_WBXML_NO_BUFFER;
  // Also called on success, with code 0.
  tncLogError(code);
  return code;
}
