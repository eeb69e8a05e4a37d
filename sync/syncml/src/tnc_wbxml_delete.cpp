// Deletes of the SyncML element records: each releases what it owns, then
// the record; absent fields are skipped and NULL is a no-op.
#include <initializer_list>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_wbxml_records.h"

namespace {

void freeAll(std::initializer_list<char *> strings) {
  for (char *s : strings) tncMemFree(s);
}

template <typename T, void (*Delete)(T *)>
void destroyList(TncList *list) {
  if (list == nullptr) return;
  tncListDestroy(list, [](void *e) { Delete(static_cast<T *>(e)); });
}

void deleteAddLike(TncWbxmlAdd *p) {
  if (p == nullptr) return;
  tncMemFree(p->CmdID);
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeleteItemList(p->ItemList);
  tncMemFree(p);
}

void deleteGetLike(TncWbxmlGet *p) {
  if (p == nullptr) return;
  freeAll({p->CmdID, p->Lang});
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeleteItemList(p->ItemList);
  tncMemFree(p);
}

}  // namespace

void tncWbxmlDeletePcdata(TncWbxmlPcdata *p) {
  tncLogText("tncWbxmlDeletePcdata");
  if (p == nullptr) return;
  tncWbxmlDeleteMetaAnchor(p->extension);
  tncMemFree(p->content);
  tncMemFree(p);
}

void tncWbxmlDeleteMetaAnchor(TncWbxmlAnchor *p) {
  tncLogText("tncWbxmlDeleteMetaAnchor");
  if (p == nullptr) return;
  freeAll({p->Last, p->Next});
  tncMemFree(p);
}

void tncWbxmlDeleteMetaMem(TncWbxmlMem *p) {
  tncLogText("tncWbxmlDeleteMetaMem");
  if (p == nullptr) return;
  freeAll({p->SharedMem, p->FreeMem, p->FreeID});
  tncMemFree(p);
}

void tncWbxmlDeleteMeta(TncWbxmlMeta *p) {
  tncLogText("tncWbxmlDeleteMeta");
  if (p == nullptr) return;
  freeAll({p->Type, p->Format, p->Mark, p->Size, p->NextNonce, p->Version, p->MaxMsgSize,
           p->MaxObjSize, p->EMI});
  tncWbxmlDeleteMetaMem(p->Mem);
  tncWbxmlDeleteMetaAnchor(p->Anchor);
  tncMemFree(p);
}

void tncWbxmlDeleteCred(TncWbxmlCred *p) {
  tncLogText("tncWbxmlDeleteCred");
  if (p == nullptr) return;
  tncMemFree(p->Data);
  tncWbxmlDeleteMeta(p->Meta);
  tncMemFree(p);
}

void tncWbxmlDeleteSource(TncWbxmlSource *p) {
  tncLogText("tncWbxmlDeleteSource");
  if (p == nullptr) return;
  freeAll({p->LocURI, p->LocName});
  tncMemFree(p);
}

void tncWbxmlDeleteTarget(TncWbxmlTarget *p) {
  tncLogText("tncWbxmlDeleteTarget");
  if (p == nullptr) return;
  freeAll({p->LocURI, p->LocName});
  tncWbxmlDeleteFilter(p->Filter);
  tncMemFree(p);
}

void tncWbxmlDeleteFilter(TncWbxmlFilter *p) {
  tncLogText("tncWbxmlDeleteFilter");
  if (p == nullptr) return;
  tncMemFree(p->FilterType);
  tncWbxmlDeleteItem(p->Field);
  tncWbxmlDeleteItem(p->Record);
  tncWbxmlDeleteMeta(p->Meta);
  tncMemFree(p);
}

void tncWbxmlDeleteItem(TncWbxmlItem *p) {
  tncLogText("tncWbxmlDeleteItem");
  if (p == nullptr) return;
  tncWbxmlDeleteTarget(p->Target);
  tncWbxmlDeleteSource(p->Source);
  freeAll({p->TargetParent, p->SourceParent});
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeletePcdata(p->Data);
  tncMemFree(p);
}

void tncWbxmlDeleteMapItem(TncWbxmlMapItem *p) {
  tncLogText("tncWbxmlDeleteMapItem");
  if (p == nullptr) return;
  tncWbxmlDeleteTarget(p->Target);
  tncWbxmlDeleteSource(p->Source);
  tncMemFree(p);
}

void tncWbxmlDeleteSyncHdr(TncWbxmlSyncHdr *p) {
  tncLogText("tncWbxmlDeleteSyncHdr");
  if (p == nullptr) return;
  freeAll({p->VerDTD, p->VerProto, p->SessionID, p->MsgID, p->RespURI});
  tncWbxmlDeleteTarget(p->Target);
  tncWbxmlDeleteSource(p->Source);
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteMeta(p->Meta);
  tncMemFree(p);
}

void tncWbxmlDeleteAlert(TncWbxmlAlert *p) {
  tncLogText("tncWbxmlDeleteAlert");
  if (p == nullptr) return;
  freeAll({p->CmdID, p->Data, p->Correlator});
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteItemList(p->ItemList);
  tncMemFree(p);
}

void tncWbxmlDeleteStatus(TncWbxmlStatus *p) {
  tncLogText("tncWbxmlDeleteStatus");
  if (p == nullptr) return;
  freeAll({p->CmdID, p->MsgRef, p->CmdRef, p->Cmd, p->Data});
  tncWbxmlDeleteElseList(p->TargetRefList);
  tncWbxmlDeleteElseList(p->SourceRefList);
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteMeta(p->Chal);
  tncWbxmlDeleteItemList(p->ItemList);
  tncMemFree(p);
}

void tncWbxmlDeleteAdd(TncWbxmlAdd *p) {
  tncLogText("tncWbxmlDeleteAdd");
  deleteAddLike(p);
}

void tncWbxmlDeleteReplace(TncWbxmlReplace *p) {
  tncLogText("tncWbxmlDeleteReplace");
  deleteAddLike(p);
}

void tncWbxmlDeleteCopy(TncWbxmlCopy *p) {
  tncLogText("tncWbxmlDeleteCopy");
  deleteAddLike(p);
}

void tncWbxmlDeleteMove(TncWbxmlMove *p) {
  tncLogText("tncWbxmlDeleteMove");
  deleteAddLike(p);
}

void tncWbxmlDeleteDelete(TncWbxmlDelete *p) {
  tncLogText("tncWbxmlDeleteDelete");
  if (p == nullptr) return;
  tncMemFree(p->CmdID);
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeleteItemList(p->ItemList);
  tncMemFree(p);
}

void tncWbxmlDeleteGet(TncWbxmlGet *p) {
  tncLogText("tncWbxmlDeleteGet");
  deleteGetLike(p);
}

void tncWbxmlDeletePut(TncWbxmlPut *p) {
  tncLogText("tncWbxmlDeletePut");
  deleteGetLike(p);
}

void tncWbxmlDeleteResults(TncWbxmlResults *p) {
  tncLogText("tncWbxmlDeleteResults");
  if (p == nullptr) return;
  freeAll({p->CmdID, p->MsgRef, p->CmdRef, p->TargetRef, p->SourceRef});
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeleteItemList(p->ItemList);
  tncMemFree(p);
}

void tncWbxmlDeleteMap(TncWbxmlMap *p) {
  tncLogText("tncWbxmlDeleteMap");
  if (p == nullptr) return;
  tncMemFree(p->CmdID);
  tncWbxmlDeleteTarget(p->Target);
  tncWbxmlDeleteSource(p->Source);
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeleteMapItemList(p->MapItemList);
  tncMemFree(p);
}

void tncWbxmlDeleteExec(TncWbxmlExec *p) {
  tncLogText("tncWbxmlDeleteExec");
  if (p == nullptr) return;
  freeAll({p->CmdID, p->Correlator});
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeleteItem(p->Item);
  tncMemFree(p);
}

void tncWbxmlDeleteSearch(TncWbxmlSearch *p) {
  tncLogText("tncWbxmlDeleteSearch");
  if (p == nullptr) return;
  freeAll({p->CmdID, p->Lang});
  tncWbxmlDeleteTarget(p->Target);
  tncWbxmlDeleteSourceList(p->SourceList);
  tncWbxmlDeleteCred(p->Cred);
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeletePcdata(p->Data);
  tncMemFree(p);
}

void tncWbxmlDeleteSync(TncWbxmlSync *p) {
  tncLogText("tncWbxmlDeleteSync");
  if (p == nullptr) return;
  freeAll({p->CmdID, p->NumberOfChanges});
  tncWbxmlDeleteTarget(p->Target);
  tncWbxmlDeleteSource(p->Source);
  tncWbxmlDeleteMeta(p->Meta);
  tncWbxmlDeleteCred(p->Cred);
  tncMemFree(p);
}

void tncWbxmlDeleteAtomic(TncWbxmlAtomic *p) {
  tncLogText("tncWbxmlDeleteAtomic");
  if (p == nullptr) return;
  tncMemFree(p->CmdID);
  tncWbxmlDeleteMeta(p->Meta);
  tncMemFree(p);
}

void tncWbxmlDeleteSequence(TncWbxmlSequence *p) {
  tncLogText("tncWbxmlDeleteSequence");
  if (p == nullptr) return;
  tncMemFree(p->CmdID);
  tncWbxmlDeleteMeta(p->Meta);
  if (p->CmdList != nullptr) tncListDestroy(p->CmdList, TNC_LIST_KEEP);
  tncMemFree(p);
}

void tncWbxmlDeleteItemList(TncList *list) {
  destroyList<TncWbxmlItem, tncWbxmlDeleteItem>(list);
}

void tncWbxmlDeleteSourceList(TncList *list) {
  destroyList<TncWbxmlSource, tncWbxmlDeleteSource>(list);
}

void tncWbxmlDeleteMapItemList(TncList *list) {
  destroyList<TncWbxmlMapItem, tncWbxmlDeleteMapItem>(list);
}

void tncWbxmlDeleteElseList(TncList *list) {
  if (list != nullptr) tncListDestroy(list, nullptr);
}
