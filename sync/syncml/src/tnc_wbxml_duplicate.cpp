// Deep copies of the SyncML element records. A string, sub-record or list
// that cannot be allocated stays absent in the copy; the other fields go on.
#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_wbxml_records.h"

namespace {

char *dup(const char *s) {
  return s != nullptr ? tncStrDup(s) : nullptr;
}

// A new zero-filled T filled by Duplicate, or NULL for a NULL source.
template <typename T, void (*Duplicate)(T *, const T *)>
T *clone(const T *src) {
  if (src == nullptr) return nullptr;
  T *copy = static_cast<T *>(tncMemAlloc(sizeof(T)));
  if (copy != nullptr) Duplicate(copy, src);
  return copy;
}

// A list holding a copy of every element, by `copyOne`.
void duplicateList(TncList **out, const TncList *src, void *(*copyOne)(const void *),
                   void (*dropOne)(void *)) {
  if (out == nullptr) return;
  if (src == nullptr) {
    *out = nullptr;
    return;
  }
  TncList *list = nullptr;
  if (tncListCreate(&list, nullptr) != 0) {
    tncLogText("tncWbxmlDuplicateList : list create error");
    return;
  }
  for (const TncListNode *node = src->head; node != nullptr; node = node->next) {
    void *copy = copyOne(node->element);
    if (copy == nullptr) continue;
    if (tncListAppend(list, copy) != 0) dropOne(copy);
  }
  *out = list;
}

void duplicateAddLike(TncWbxmlAdd *dst, const TncWbxmlAdd *src) {
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  tncWbxmlDuplicateItemList(&dst->ItemList, src->ItemList);
}

void duplicateGetLike(TncWbxmlGet *dst, const TncWbxmlGet *src) {
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->Lang = dup(src->Lang);
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  tncWbxmlDuplicateItemList(&dst->ItemList, src->ItemList);
}

}  // namespace

void tncWbxmlDuplicateMetaAnchor(TncWbxmlAnchor *dst, const TncWbxmlAnchor *src) {
  tncLogText("tncWbxmlDuplicateMetaAnchor");
  if (dst == nullptr || src == nullptr) return;
  dst->Last = dup(src->Last);
  dst->Next = dup(src->Next);
}

void tncWbxmlDuplicateMetaMem(TncWbxmlMem *dst, const TncWbxmlMem *src) {
  tncLogText("tncWbxmlDuplicateMetaMem");
  if (dst == nullptr || src == nullptr) return;
  dst->SharedMem = dup(src->SharedMem);
  dst->FreeMem = dup(src->FreeMem);
  dst->FreeID = dup(src->FreeID);
}

void tncWbxmlDuplicateMeta(TncWbxmlMeta *dst, const TncWbxmlMeta *src) {
  tncLogText("tncWbxmlDuplicateMeta");
  if (dst == nullptr || src == nullptr) return;
  dst->Type = dup(src->Type);
  dst->Format = dup(src->Format);
  dst->Mark = dup(src->Mark);
  dst->Size = dup(src->Size);
  dst->NextNonce = dup(src->NextNonce);
  dst->Version = dup(src->Version);
  dst->MaxMsgSize = dup(src->MaxMsgSize);
  dst->MaxObjSize = dup(src->MaxObjSize);
  dst->EMI = dup(src->EMI);
  dst->Mem = clone<TncWbxmlMem, tncWbxmlDuplicateMetaMem>(src->Mem);
  dst->Anchor = clone<TncWbxmlAnchor, tncWbxmlDuplicateMetaAnchor>(src->Anchor);
}

void tncWbxmlDuplicatePcdata(TncWbxmlPcdata *dst, const TncWbxmlPcdata *src) {
  tncLogText("tncWbxmlDuplicatePcdata");
  if (dst == nullptr || src == nullptr) return;
  dst->kind = src->kind;
  if (src->content != nullptr) {
    dst->content = static_cast<uint8_t *>(tncMemAlloc(src->length + 1));
    if (dst->content != nullptr) {
      memcpy(dst->content, src->content, src->length);
      dst->length = src->length;
    }
  }
  dst->extension = clone<TncWbxmlAnchor, tncWbxmlDuplicateMetaAnchor>(src->extension);
}

void tncWbxmlDuplicateCred(TncWbxmlCred *dst, const TncWbxmlCred *src) {
  tncLogText("tncWbxmlDuplicateCred");
  if (dst == nullptr || src == nullptr) return;
  dst->Data = dup(src->Data);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
}

void tncWbxmlDuplicateSource(TncWbxmlSource *dst, const TncWbxmlSource *src) {
  tncLogText("tncWbxmlDuplicateSource");
  if (dst == nullptr || src == nullptr) return;
  dst->LocURI = dup(src->LocURI);
  dst->LocName = dup(src->LocName);
}

void tncWbxmlDuplicateTarget(TncWbxmlTarget *dst, const TncWbxmlTarget *src) {
  tncLogText("tncWbxmlDuplicateTarget");
  if (dst == nullptr || src == nullptr) return;
  dst->LocURI = dup(src->LocURI);
  dst->LocName = dup(src->LocName);
  dst->Filter = clone<TncWbxmlFilter, tncWbxmlDuplicateFilter>(src->Filter);
}

void tncWbxmlDuplicateFilter(TncWbxmlFilter *dst, const TncWbxmlFilter *src) {
  tncLogText("tncWbxmlDuplicateFilter");
  if (dst == nullptr || src == nullptr) return;
  dst->FilterType = dup(src->FilterType);
  dst->Field = clone<TncWbxmlItem, tncWbxmlDuplicateItem>(src->Field);
  dst->Record = clone<TncWbxmlItem, tncWbxmlDuplicateItem>(src->Record);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
}

void tncWbxmlDuplicateItem(TncWbxmlItem *dst, const TncWbxmlItem *src) {
  tncLogText("tncWbxmlDuplicateItem");
  if (dst == nullptr || src == nullptr) return;
  dst->Target = clone<TncWbxmlTarget, tncWbxmlDuplicateTarget>(src->Target);
  dst->Source = clone<TncWbxmlSource, tncWbxmlDuplicateSource>(src->Source);
  dst->TargetParent = dup(src->TargetParent);
  dst->SourceParent = dup(src->SourceParent);
  dst->MoreData = src->MoreData;
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  dst->Data = clone<TncWbxmlPcdata, tncWbxmlDuplicatePcdata>(src->Data);
}

void tncWbxmlDuplicateMapItem(TncWbxmlMapItem *dst, const TncWbxmlMapItem *src) {
  tncLogText("tncWbxmlDuplicateMapItem");
  if (dst == nullptr || src == nullptr) return;
  dst->Target = clone<TncWbxmlTarget, tncWbxmlDuplicateTarget>(src->Target);
  dst->Source = clone<TncWbxmlSource, tncWbxmlDuplicateSource>(src->Source);
}

void tncWbxmlDuplicateSyncHdr(TncWbxmlSyncHdr *dst, const TncWbxmlSyncHdr *src) {
  if (dst == nullptr || src == nullptr) {
    tncLogText("tncWbxmlDuplicateSyncHdr src is NULL");
    return;
  }
  tncLogText("tncWbxmlDuplicateSyncHdr");
  dst->VerDTD = dup(src->VerDTD);
  dst->VerProto = dup(src->VerProto);
  dst->SessionID = dup(src->SessionID);
  dst->MsgID = dup(src->MsgID);
  dst->Target = clone<TncWbxmlTarget, tncWbxmlDuplicateTarget>(src->Target);
  dst->Source = clone<TncWbxmlSource, tncWbxmlDuplicateSource>(src->Source);
  dst->RespURI = dup(src->RespURI);
  dst->NoResp = src->NoResp;
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
}

void tncWbxmlDuplicateAlert(TncWbxmlAlert *dst, const TncWbxmlAlert *src) {
  tncLogText("tncWbxmlDuplicateAlert");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->Data = dup(src->Data);
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  tncWbxmlDuplicateItemList(&dst->ItemList, src->ItemList);
  dst->Correlator = dup(src->Correlator);
}

void tncWbxmlDuplicateStatus(TncWbxmlStatus *dst, const TncWbxmlStatus *src) {
  tncLogText("tncWbxmlDuplicateStatus");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->MsgRef = dup(src->MsgRef);
  dst->CmdRef = dup(src->CmdRef);
  dst->Cmd = dup(src->Cmd);
  dst->Data = dup(src->Data);
  tncWbxmlDuplicateElseList(&dst->TargetRefList, src->TargetRefList);
  tncWbxmlDuplicateElseList(&dst->SourceRefList, src->SourceRefList);
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  dst->Chal = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Chal);
  tncWbxmlDuplicateItemList(&dst->ItemList, src->ItemList);
}

void tncWbxmlDuplicateAdd(TncWbxmlAdd *dst, const TncWbxmlAdd *src) {
  tncLogText("tncWbxmlDuplicateAdd");
  duplicateAddLike(dst, src);
}

void tncWbxmlDuplicateReplace(TncWbxmlReplace *dst, const TncWbxmlReplace *src) {
  tncLogText("tncWbxmlDuplicateReplace");
  duplicateAddLike(dst, src);
}

void tncWbxmlDuplicateCopy(TncWbxmlCopy *dst, const TncWbxmlCopy *src) {
  tncLogText("tncWbxmlDuplicateCopy");
  duplicateAddLike(dst, src);
}

void tncWbxmlDuplicateMove(TncWbxmlMove *dst, const TncWbxmlMove *src) {
  tncLogText("tncWbxmlDuplicateMove");
  duplicateAddLike(dst, src);
}

void tncWbxmlDuplicateDelete(TncWbxmlDelete *dst, const TncWbxmlDelete *src) {
  tncLogText("tncWbxmlDuplicateDelete");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->Archive = src->Archive;
  dst->SftDel = src->SftDel;
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  tncWbxmlDuplicateItemList(&dst->ItemList, src->ItemList);
}

void tncWbxmlDuplicateGet(TncWbxmlGet *dst, const TncWbxmlGet *src) {
  tncLogText("tncWbxmlDuplicateGet");
  duplicateGetLike(dst, src);
}

void tncWbxmlDuplicatePut(TncWbxmlPut *dst, const TncWbxmlPut *src) {
  tncLogText("tncWbxmlDuplicatePut");
  duplicateGetLike(dst, src);
}

void tncWbxmlDuplicateResults(TncWbxmlResults *dst, const TncWbxmlResults *src) {
  tncLogText("tncWbxmlDuplicateResults");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->MsgRef = dup(src->MsgRef);
  dst->CmdRef = dup(src->CmdRef);
  dst->TargetRef = dup(src->TargetRef);
  dst->SourceRef = dup(src->SourceRef);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  tncWbxmlDuplicateItemList(&dst->ItemList, src->ItemList);
}

void tncWbxmlDuplicateMap(TncWbxmlMap *dst, const TncWbxmlMap *src) {
  tncLogText("tncWbxmlDuplicateMap");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->Target = clone<TncWbxmlTarget, tncWbxmlDuplicateTarget>(src->Target);
  dst->Source = clone<TncWbxmlSource, tncWbxmlDuplicateSource>(src->Source);
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  tncWbxmlDuplicateMapItemList(&dst->MapItemList, src->MapItemList);
}

void tncWbxmlDuplicateExec(TncWbxmlExec *dst, const TncWbxmlExec *src) {
  tncLogText("tncWbxmlDuplicateExec");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  dst->Item = clone<TncWbxmlItem, tncWbxmlDuplicateItem>(src->Item);
  dst->Correlator = dup(src->Correlator);
}

void tncWbxmlDuplicateSearch(TncWbxmlSearch *dst, const TncWbxmlSearch *src) {
  tncLogText("tncWbxmlDuplicateSearch");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->NoResults = src->NoResults;
  dst->Lang = dup(src->Lang);
  dst->Target = clone<TncWbxmlTarget, tncWbxmlDuplicateTarget>(src->Target);
  tncWbxmlDuplicateSourceList(&dst->SourceList, src->SourceList);
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  dst->Data = clone<TncWbxmlPcdata, tncWbxmlDuplicatePcdata>(src->Data);
}

void tncWbxmlDuplicateSync(TncWbxmlSync *dst, const TncWbxmlSync *src) {
  tncLogText("tncWbxmlDuplicateSync");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->Target = clone<TncWbxmlTarget, tncWbxmlDuplicateTarget>(src->Target);
  dst->Source = clone<TncWbxmlSource, tncWbxmlDuplicateSource>(src->Source);
  dst->NumberOfChanges = dup(src->NumberOfChanges);
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  dst->Cred = clone<TncWbxmlCred, tncWbxmlDuplicateCred>(src->Cred);
}

void tncWbxmlDuplicateAtomic(TncWbxmlAtomic *dst, const TncWbxmlAtomic *src) {
  tncLogText("tncWbxmlDuplicateAtomic");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
}

void tncWbxmlDuplicateSequence(TncWbxmlSequence *dst, const TncWbxmlSequence *src) {
  tncLogText("tncWbxmlDuplicateSequence");
  if (dst == nullptr || src == nullptr) return;
  dst->CmdID = dup(src->CmdID);
  dst->NoResp = src->NoResp;
  dst->Meta = clone<TncWbxmlMeta, tncWbxmlDuplicateMeta>(src->Meta);
  // The commands stay borrowed: the copy lists the same elements.
  duplicateList(
      &dst->CmdList, src->CmdList, [](const void *e) { return const_cast<void *>(e); },
      [](void *) {});
}

void tncWbxmlDuplicateItemList(TncList **out, const TncList *src) {
  duplicateList(
      out, src,
      [](const void *e) -> void * {
        return clone<TncWbxmlItem, tncWbxmlDuplicateItem>(static_cast<const TncWbxmlItem *>(e));
      },
      [](void *e) { tncWbxmlDeleteItem(static_cast<TncWbxmlItem *>(e)); });
}

void tncWbxmlDuplicateSourceList(TncList **out, const TncList *src) {
  duplicateList(
      out, src,
      [](const void *e) -> void * {
        return clone<TncWbxmlSource, tncWbxmlDuplicateSource>(
            static_cast<const TncWbxmlSource *>(e));
      },
      [](void *e) { tncWbxmlDeleteSource(static_cast<TncWbxmlSource *>(e)); });
}

void tncWbxmlDuplicateMapItemList(TncList **out, const TncList *src) {
  duplicateList(
      out, src,
      [](const void *e) -> void * {
        return clone<TncWbxmlMapItem, tncWbxmlDuplicateMapItem>(
            static_cast<const TncWbxmlMapItem *>(e));
      },
      [](void *e) { tncWbxmlDeleteMapItem(static_cast<TncWbxmlMapItem *>(e)); });
}

void tncWbxmlDuplicateElseList(TncList **out, const TncList *src) {
  duplicateList(
      out, src, [](const void *e) -> void * { return dup(static_cast<const char *>(e)); },
      [](void *e) { tncMemFree(e); });
}

TncWbxmlPcdata *tncWbxmlNewPcdata(const char *text) {
  TncWbxmlPcdata *p = static_cast<TncWbxmlPcdata *>(tncMemAlloc(sizeof(TncWbxmlPcdata)));
  if (p == nullptr) return nullptr;
  p->kind = TNC_PCDATA_STRING;
  if (text != nullptr) {
    p->content = reinterpret_cast<uint8_t *>(tncStrDup(text));
    if (p->content == nullptr) {
      tncMemFree(p);
      return nullptr;
    }
    p->length = tncStrLen(text);
  }
  return p;
}

char *tncWbxmlGetPcdataString(const TncWbxmlPcdata *pcdata) {
  if (pcdata == nullptr || pcdata->kind != TNC_PCDATA_STRING) return nullptr;
  char *text = static_cast<char *>(tncMemAlloc(pcdata->length + 1));
  if (text == nullptr) return nullptr;
  if (pcdata->content != nullptr) memcpy(text, pcdata->content, pcdata->length);
  return text;
}
