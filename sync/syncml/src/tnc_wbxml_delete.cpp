// Deletes of the SyncML element records: each releases what its field table
// says it owns, then the record; absent fields are skipped and NULL is a
// no-op (nothing released, nothing logged).
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_wbxml_fields.h"

// Suffix names the public function and its log text, Name picks the field table. The record is not
// freed in the macro itself, since tncWbxmlReleaseFields takes care of it along with the fields.
#define DEFINE_DELETE(Suffix, T, Name)               \
  void tncWbxmlDelete##Suffix(T *p) {                \
    if (p == nullptr) return;                        \
    tncLogText("tncWbxmlDelete" #Suffix);            \
    tncWbxmlReleaseFields(&g_tWbxml##Name##Type, p); \
  }
// Suffix and Name may differ: Replace, Copy and Move go through the Add table, and Put through the
// Get table. Those records must therefore keep the field layout of the table they borrow. A field
// added to one of them alone would need a table of its own.
DEFINE_DELETE(MetaAnchor, TncWbxmlAnchor, Anchor)
DEFINE_DELETE(MetaMem, TncWbxmlMem, Mem)
DEFINE_DELETE(Meta, TncWbxmlMeta, Meta)
DEFINE_DELETE(Cred, TncWbxmlCred, Cred)
DEFINE_DELETE(Source, TncWbxmlSource, Source)
DEFINE_DELETE(Target, TncWbxmlTarget, Target)
DEFINE_DELETE(Filter, TncWbxmlFilter, Filter)
DEFINE_DELETE(Item, TncWbxmlItem, Item)
DEFINE_DELETE(MapItem, TncWbxmlMapItem, MapItem)
DEFINE_DELETE(SyncHdr, TncWbxmlSyncHdr, SyncHdr)
DEFINE_DELETE(Alert, TncWbxmlAlert, Alert)
DEFINE_DELETE(Status, TncWbxmlStatus, Status)
DEFINE_DELETE(Add, TncWbxmlAdd, Add)
DEFINE_DELETE(Replace, TncWbxmlReplace, Add)
DEFINE_DELETE(Copy, TncWbxmlCopy, Add)
DEFINE_DELETE(Move, TncWbxmlMove, Add)
DEFINE_DELETE(Delete, TncWbxmlDelete, Delete)
DEFINE_DELETE(Get, TncWbxmlGet, Get)
DEFINE_DELETE(Put, TncWbxmlPut, Get)
DEFINE_DELETE(Results, TncWbxmlResults, Results)
DEFINE_DELETE(Map, TncWbxmlMap, Map)
DEFINE_DELETE(Exec, TncWbxmlExec, Exec)
DEFINE_DELETE(Search, TncWbxmlSearch, Search)
DEFINE_DELETE(Sync, TncWbxmlSync, Sync)
DEFINE_DELETE(Atomic, TncWbxmlAtomic, Atomic)
DEFINE_DELETE(Sequence, TncWbxmlSequence, Sequence)

void tncWbxmlDeletePcdata(TncWbxmlPcdata *p) {
  // Released by hand, without a field table. The extension is a MetaAnchor record with fields of
  // its own, so it needs its own delete, while the content is a single block.
  if (p == nullptr) return;
  tncLogText("tncWbxmlDeletePcdata");
  tncWbxmlDeleteMetaAnchor(p->extension);
  tncMemFree(p->content);
  tncMemFree(p);
}

// Each element goes through the release function of its type's table, so elements and single
// records share one description of what they own.
#define DEFINE_DELETE_LIST(Suffix, Name)                                     \
  void tncWbxmlDelete##Suffix##List(TncList *list) {                         \
    if (list != nullptr) tncListDestroy(list, g_tWbxml##Name##Type.release); \
  }
DEFINE_DELETE_LIST(Item, Item)
DEFINE_DELETE_LIST(Source, Source)
DEFINE_DELETE_LIST(MapItem, MapItem)

void tncWbxmlDeleteElseList(TncList *list) {
  // No element callback is given here, unlike the typed lists above.
  if (list != nullptr) tncListDestroy(list, nullptr);
}
