// Record makers of the command builders: command identifiers, Statuses,
// Alerts with their anchors, Maps, the DevInf Put and Results, and two small
// helpers nothing in the session calls (the e-mail CTCap and the lowest
// CmdRef of a Status list).
#include "smlds_build.h"
#include "tnc_byteorder.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_system_api.h"
#include "tnc_time.h"
#include "tnc_wbxml_devinf_content.h"

namespace {

// Allocates the records that make up outgoing commands and fills them with copies of the
// workspace's texts. Command makers draw their CmdID from a counter in the workspace, so the order
// in which they are called sets the numbering. Most finished records are returned to the caller,
// but a Map is queued at once and also remembered by its database, so later item pairs can join
// it. For device information, the porting layer's texts go through a DevInf structure and the
// encoder into an opaque block inside a Put or Results.
TncWbxmlPcdata *opaque(const uint8_t *bytes, uint32_t length) {
  TncWbxmlPcdata *p = static_cast<TncWbxmlPcdata *>(tncMemAlloc(sizeof(TncWbxmlPcdata)));
  if (!p) return nullptr;
  p->kind = TNC_PCDATA_OPAQUE;
  // The extra byte keeps the request above zero for an empty block; p->length does not count it.
  // The bytes are copied, so the caller keeps its buffer.
  p->content = static_cast<uint8_t *>(tncMemAlloc(length + 1));
  if (!p->content) {
    tncMemFree(p);
    return nullptr;
  }
  if (bytes) tncMemCpy(p->content, bytes, length);
  p->length = length;
  return p;
}

template <typename T>
T *newRecord() {
  return static_cast<T *>(tncMemAlloc(sizeof(T)));
}

// Creates the list with its first element or appends to an existing one. On false the element has
// not been taken, so the caller must release it, as the callers here do.
bool appendTo(TncList **list, void *element) {
  return (*list ? tncListAppend(*list, element) : tncListCreate(list, element)) == TNC_SUCCESS;
}

void localTimeText(char out[SMLDS_ANCHOR_SIZE]) {
  TncGlobalTime t = {};
  tncSystemApiGetLocalTime(&t);
  // Marks the time as local before it is formatted, because it was read from the local clock.
  t.utc = 0;
  tncTimeMakeString(&t, out);
}

const char *devinfSource(const SmldsGlobalWorkSpace *ws) {
  return ws->version == TNC_SYNCML_12 ? "./devinf12" : "./devinf11";
}

// The porting layer's device texts, released together.
struct DeviceTexts {
  TncDevinfDeviceTexts texts;
  char *owned[7];
  DeviceTexts() {
    owned[0] = tncSystemApiGetManufacturer();
    owned[1] = tncSystemApiGetModel();
    owned[2] = tncSystemApiGetOem();
    owned[3] = tncSystemApiGetFirmwareVersion();
    owned[4] = tncSystemApiGetSoftwareVersion();
    owned[5] = tncSystemApiGetHardwareVersion();
    owned[6] = tncSystemApiGetDeviceId();
    // The initialiser is positional: the order of the owned slots has to follow the field order of
    // TncDevinfDeviceTexts.
    texts = {owned[0], owned[1], owned[2], owned[3], owned[4], owned[5], owned[6]};
  }
  ~DeviceTexts() {
    for (char *p : owned) tncMemFree(p);
  }
};

// Gives 1 for derivedMode 0 and 3 and 0 for other modes; both DevInf versions receive it.
int utcFlag(const SmldsGlobalWorkSpace *ws) {
  return ws->derivedMode == 0 || ws->derivedMode == 3;
}

// Index 3 is database type 4, the memo row of the database bridge, since the array is indexed by
// type minus one. The setting is stored as little-endian bytes and must equal 1; without syncInfo
// the flag is 0.
int memoFlag(const SmldsGlobalWorkSpace *ws) {
  return ws->syncInfo && tncGetLe32(ws->syncInfo->db[3].enabled) == 1;
}

}  // namespace

// Returns a new text that the caller owns, or null when memory runs out. Sixteen bytes are enough:
// the longest 32-bit result, "-2147483648", needs 12 with its terminator.
char *smldsBuildDecimal(uint32_t value) {
  char *text = static_cast<char *>(tncMemAlloc(16));
  if (text) tncItoa(static_cast<int32_t>(value), text, 10);
  return text;
}

// Either address may be null, and its element is then left out. Both texts are copied, so callers
// may free theirs straight afterwards.
TncWbxmlItem *smldsBuildNewItem(const char *target, const char *source) {
  TncWbxmlItem *item = newRecord<TncWbxmlItem>();
  if (!item) return nullptr;
  if (target) {
    item->Target = newRecord<TncWbxmlTarget>();
    if (item->Target) item->Target->LocURI = tncStrDup(target);
  }
  if (source) {
    item->Source = newRecord<TncWbxmlSource>();
    if (item->Source) item->Source->LocURI = tncStrDup(source);
  }
  return item;
}

TncWbxmlMeta *smldsBuildNewMetaType(const char *type) {
  TncWbxmlMeta *meta = newRecord<TncWbxmlMeta>();
  if (meta && type) meta->Type = tncStrDup(type);
  return meta;
}

// Returns the current number as text and then advances the counter: with cmdId 5 the result is "5"
// and the next command gets "6". The counter moves even if the text could not be allocated, so a
// number is not reused.
char *smldsBuildMakeCmdId(SmldsGlobalWorkSpace *ws) {
  char *text = smldsBuildDecimal(ws->cmdId);
  ++ws->cmdId;
  return text;
}

// Builds a Status for a command of the message named by ws->msgRef, which must therefore still be
// that message. The Status is returned, not queued. Null arguments become empty texts.
TncWbxmlStatus *smldsBuildMakeStatus(SmldsGlobalWorkSpace *ws, const char *cmdRef, const char *cmd,
                                     const char *code) {
  TncWbxmlStatus *s = newRecord<TncWbxmlStatus>();
  if (!s) return nullptr;
  s->CmdID = smldsBuildMakeCmdId(ws);
  s->MsgRef = tncStrDup(ws->msgRef);
  s->CmdRef = tncStrDup(cmdRef ? cmdRef : "");
  s->Cmd = tncStrDup(cmd ? cmd : "");
  s->Data = tncStrDup(code ? code : "");
  return s;
}

// Builds an Alert with one item whose content depends on the sync type. Ordinary and resume types
// name the database and carry anchors, a suspend names the two session addresses, and the
// remaining cases get a bare item. The Alert is returned even if its item could not be made or
// attached.
TncWbxmlAlert *smldsBuildMakeAlert(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db,
                                   uint8_t syncType) {
  tncLogText("smldsBuildMakeAlert");
  TncWbxmlAlert *alert = newRecord<TncWbxmlAlert>();
  if (!alert) return nullptr;
  alert->CmdID = smldsBuildMakeCmdId(ws);
  const char *code = smldsGlobalGetAlertCode(syncType);
  alert->Data = code ? tncStrDup(code) : nullptr;
  TncWbxmlItem *item = nullptr;
  if (syncType >= SMLDS_SYNC_TWO_WAY && syncType <= SMLDS_SYNC_RESUME &&
      syncType != SMLDS_SYNC_SUSPEND && db) {
    item = smldsBuildNewItem(db->remoteUri, db->localUri);
    // Types inside the outer range but outside this test still name the database, only without
    // anchors.
    bool anchored = syncType <= SMLDS_SYNC_REFRESH_SERVER || syncType == SMLDS_SYNC_RESUME;
    if (item && anchored) {
      TncWbxmlMeta *meta = newRecord<TncWbxmlMeta>();
      item->Meta = meta;
      if (meta) {
        meta->Anchor = newRecord<TncWbxmlAnchor>();
        // The new Next anchor is written into the database record as well as the Alert, so each
        // call replaces db->nextAnchor. lastAnchor is left alone here.
        localTimeText(db->nextAnchor);
        if (meta->Anchor) {
          // Last depends on the case: with a stored anchor, a two-way sync sends it, but a slow
          // sync sends SMLDS_EMPTY_ANCHOR. With nothing stored, a two-way sync sends
          // SMLDS_EMPTY_ANCHOR too, while a resume sends the stored text as it is.
          bool empty = db->lastAnchor[0] == '\0';
          meta->Anchor->Last =
              tncStrDup(syncType == SMLDS_SYNC_RESUME            ? db->lastAnchor
                        : (syncType == SMLDS_SYNC_SLOW || empty) ? SMLDS_EMPTY_ANCHOR
                                                                 : db->lastAnchor);
          meta->Anchor->Next = tncStrDup(db->nextAnchor);
        }
        if (syncType != SMLDS_SYNC_RESUME) {
          meta->MaxObjSize = tncStrDup(SMLDS_MAX_OBJ_SIZE);
          // Both values at 0xFFFF means no memory figures are sent; if just one differs, both are
          // reported.
          if (!(db->freeMem == 0xFFFF && db->freeId == 0xFFFF)) {
            meta->Mem = newRecord<TncWbxmlMem>();
            if (meta->Mem) {
              meta->Mem->FreeMem = smldsBuildDecimal(db->freeMem);
              meta->Mem->FreeID = smldsBuildDecimal(db->freeId);
            }
          }
        }
      }
    }
  } else if (syncType == SMLDS_SYNC_SUSPEND) {
    item = smldsBuildNewItem(ws->targetUri, ws->sourceUri);
  } else {
    item = newRecord<TncWbxmlItem>();
  }
  if (item && !appendTo(&alert->ItemList, item)) tncWbxmlDeleteItem(item);
  return alert;
}

// Adds one pair of identifiers to the database's open Map, creating and queueing that Map on the
// first call. Ten calls before the encoder fetches the Map give one Map with ten items.
void smldsBuildMakeMapItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, const char *localLuid,
                           const char *serverLuid) {
  if (!ws || !db) return;
  if (!db->pendingMap) {
    TncWbxmlMap *map = newRecord<TncWbxmlMap>();
    if (!map) return;
    map->CmdID = smldsBuildMakeCmdId(ws);
    map->Target = newRecord<TncWbxmlTarget>();
    if (map->Target) map->Target->LocURI = tncStrDup(db->remoteUri);
    map->Source = newRecord<TncWbxmlSource>();
    if (map->Source) map->Source->LocURI = tncStrDup(db->localUri);
    // The queue owns the Map, and db->pendingMap is a second pointer to it, set only once the
    // append has succeeded. The queue itself is not created here.
    if (tncListAppend(ws->mapList, map) != TNC_SUCCESS) {
      tncWbxmlDeleteMap(map);
      return;
    }
    db->pendingMap = map;
  }
  TncWbxmlMapItem *mi = newRecord<TncWbxmlMapItem>();
  if (!mi) return;
  mi->Target = newRecord<TncWbxmlTarget>();
  // Target takes the server's identifier and Source the phone's; swapping them would reverse the
  // mapping.
  if (mi->Target) mi->Target->LocURI = tncStrDup(serverLuid ? serverLuid : "");
  mi->Source = newRecord<TncWbxmlSource>();
  if (mi->Source) mi->Source->LocURI = tncStrDup(localLuid ? localLuid : "");
  if (!appendTo(&db->pendingMap->MapItemList, mi)) tncWbxmlDeleteMapItem(mi);
}

TncWbxmlDevInf11 *smldsBuildMakeDevInf11(SmldsGlobalWorkSpace *ws) {
  DeviceTexts device;
  return tncWbxmlDevinfMake11(&device.texts, utcFlag(ws), memoFlag(ws));
}

TncWbxmlDevInf12 *smldsBuildMakeDevInf12(SmldsGlobalWorkSpace *ws) {
  DeviceTexts device;
  return tncWbxmlDevinfMake12(&device.texts, utcFlag(ws), memoFlag(ws));
}

// Encodes the DevInf of the session's protocol version. On success the caller owns the returned
// bytes; on failure the result is null and *length is 0, even if the encoder had already set them.
uint8_t *smldsBuildMakeDevInfDocument(SmldsGlobalWorkSpace *ws, uint32_t *length) {
  uint8_t *out = nullptr;
  *length = 0;
  TncErrorCode r = ws->version == TNC_SYNCML_12
                       ? tncWbxmlEncoderDevinf12(smldsBuildMakeDevInf12(ws), &out, length)
                       : tncWbxmlEncoderDevinf(smldsBuildMakeDevInf11(ws), &out, length);
  if (r != TNC_SUCCESS) {
    tncMemFree(out);
    *length = 0;
    return nullptr;
  }
  return out;
}

TncWbxmlPut *smldsBuildMakePut(SmldsGlobalWorkSpace *ws) {
  tncLogText("smldsBuildMakePut");
  TncWbxmlPut *put = newRecord<TncWbxmlPut>();
  if (!put) return nullptr;
  put->CmdID = smldsBuildMakeCmdId(ws);
  put->Meta = smldsBuildNewMetaType(SMLDS_DEVINF_TYPE);
  TncWbxmlItem *item = smldsBuildNewItem(nullptr, devinfSource(ws));
  if (item) {
    uint32_t length = 0;
    uint8_t *document = smldsBuildMakeDevInfDocument(ws, &length);
    if (document) item->Data = opaque(document, length);
    // opaque made its own copy, so the encoded document can go. If encoding failed, the item is
    // still sent, without Data.
    tncMemFree(document);
    if (!appendTo(&put->ItemList, item)) tncWbxmlDeleteItem(item);
  }
  return put;
}

// Answers a Get: CmdRef names that Get and MsgRef its message. The document is copied and stays
// with the caller; a null one gives an item without Data.
TncWbxmlResults *smldsBuildMakeResults(SmldsGlobalWorkSpace *ws, const char *getCmdId,
                                       const uint8_t *document, uint32_t length) {
  TncWbxmlResults *r = newRecord<TncWbxmlResults>();
  if (!r) return nullptr;
  r->CmdID = smldsBuildMakeCmdId(ws);
  r->MsgRef = tncStrDup(ws->msgRef);
  r->CmdRef = tncStrDup(getCmdId ? getCmdId : "");
  r->Meta = smldsBuildNewMetaType(SMLDS_DEVINF_TYPE);
  TncWbxmlItem *item = smldsBuildNewItem(nullptr, devinfSource(ws));
  if (item) {
    if (document) item->Data = opaque(document, length);
    if (!appendTo(&r->ItemList, item)) tncWbxmlDeleteItem(item);
  }
  return r;
}

// Adds the e-mail properties behind those already present. If slots 0 and 1 are taken, "read"
// lands in slot 2 and "forwarded" in slot 3, because a filled PropName makes the search move on.
// When the table is full, the remaining properties are dropped.
void smldsBuildMakeEmailCtCap(TncWbxmlCtCap12 *ctCap) {
  if (!ctCap) return;
  static const struct {
    const char *name;
    const char *type;
  } kProperties[] = {{"read", "bool"},         {"forwarded", "bool"},  {"replied", "bool"},
                     {"received", "datetime"}, {"create", "datetime"}, {"modified", "datetime"},
                     {"deleted", "bool"},      {"flagged", "bool"},    {"emailitem", "bin"}};
  int slot = 0;
  for (const auto &p : kProperties) {
    while (slot < TNC_DEVINF_MAX_PROPERTIES && ctCap->Property[slot].PropName[0]) ++slot;
    if (slot == TNC_DEVINF_MAX_PROPERTIES) return;
    TncWbxmlProperty12 &property = ctCap->Property[slot];
    tncWbxmlDevinfSetText(property.PropName, sizeof property.PropName, p.name);
    tncWbxmlDevinfSetText(property.DataType, sizeof property.DataType, p.type);
    // Only "emailitem" goes on to receive parameters, namely its encodings and text type.
    if (tncStrCmp(p.name, "emailitem") != 0) continue;
    static const struct {
      const char *name;
      const char *values[2];
    } kParams[] = {{"enc", {"base64", "quoted-printable"}}, {"texttype", {"text/plain", nullptr}}};
    for (const auto &param : kParams) {
      TncWbxmlPropParam12 *pp = newRecord<TncWbxmlPropParam12>();
      if (!pp) return;
      tncWbxmlDevinfSetText(pp->ParamName, sizeof pp->ParamName, param.name);
      for (const char *value : param.values) {
        if (!value) continue;
        char *copy = tncStrDup(value);
        if (copy && !appendTo(&pp->ValEnumList, copy)) tncMemFree(copy);
      }
      if (!appendTo(&property.PropParamList, pp)) tncWbxmlDeleteDevinfPropParam12(pp);
    }
  }
}

// Removes and returns the Status with the smallest numeric CmdRef, or null if none qualifies. For
// "12", "7" and "x3" it returns the one with "7". On equal numbers the earlier entry wins.
TncWbxmlStatus *smldsBuildPopLowestRef(TncList *list) {
  if (!list || !list->head) return nullptr;
  constexpr uint32_t kBound = 999999999u;
  TncWbxmlStatus *lowest = nullptr;
  uint32_t lowestValue = kBound;
  for (TncListNode *n = list->head; n; n = n->next) {
    TncWbxmlStatus *s = static_cast<TncWbxmlStatus *>(n->element);
    const char *p = s->CmdRef;
    if (!p || !*p) continue;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9' && value < kBound; ++p)
      value = value * 10 + static_cast<uint32_t>(*p - '0');
    // Leftover characters mean the reference is not a plain number, so it is passed over. The
    // starting bound also rules out 999999999 itself.
    if (*p || value >= lowestValue) continue;
    lowest = s;
    lowestValue = value;
  }
  // TNC_LIST_KEEP unlinks the node without releasing the Status, which then belongs to the caller.
  if (lowest) tncListRemove(list, lowest, TNC_LIST_KEEP);
  return lowest;
}
