// Deep copies of the SyncML element records, field by field as each
// record's field table says. A string, sub-record or list that cannot be
// allocated stays absent in the copy; the other fields go on.
#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_wbxml_fields.h"

// Builds one copy function per record type from a macro; each logs its own name and hands a field
// table to tncWbxmlDuplicateFields, so the table and not the function decides what is copied. The
// header copy adds a null check, and character data is copied by hand, its bytes measured by a
// length. The list functions pass through tncWbxmlDuplicateListOf in the same way. Two helpers at
// the end turn C text into a character data record and back.
#define DEFINE_DUPLICATE(Suffix, T, Name)                     \
  void tncWbxmlDuplicate##Suffix(T *dst, const T *src) {      \
    tncLogText("tncWbxmlDuplicate" #Suffix);                  \
    tncWbxmlDuplicateFields(&g_tWbxml##Name##Type, dst, src); \
  }
// The third argument picks the field table: Replace, Copy and Move below use Add's and Put uses
// Get's, so those structs must keep the layout which that table describes.
DEFINE_DUPLICATE(MetaAnchor, TncWbxmlAnchor, Anchor)
DEFINE_DUPLICATE(MetaMem, TncWbxmlMem, Mem)
DEFINE_DUPLICATE(Meta, TncWbxmlMeta, Meta)
DEFINE_DUPLICATE(Cred, TncWbxmlCred, Cred)
DEFINE_DUPLICATE(Source, TncWbxmlSource, Source)
DEFINE_DUPLICATE(Target, TncWbxmlTarget, Target)
DEFINE_DUPLICATE(Filter, TncWbxmlFilter, Filter)
DEFINE_DUPLICATE(Item, TncWbxmlItem, Item)
DEFINE_DUPLICATE(MapItem, TncWbxmlMapItem, MapItem)
DEFINE_DUPLICATE(Alert, TncWbxmlAlert, Alert)
DEFINE_DUPLICATE(Status, TncWbxmlStatus, Status)
DEFINE_DUPLICATE(Add, TncWbxmlAdd, Add)
DEFINE_DUPLICATE(Replace, TncWbxmlReplace, Add)
DEFINE_DUPLICATE(Copy, TncWbxmlCopy, Add)
DEFINE_DUPLICATE(Move, TncWbxmlMove, Add)
DEFINE_DUPLICATE(Delete, TncWbxmlDelete, Delete)
DEFINE_DUPLICATE(Get, TncWbxmlGet, Get)
DEFINE_DUPLICATE(Put, TncWbxmlPut, Get)
DEFINE_DUPLICATE(Results, TncWbxmlResults, Results)
DEFINE_DUPLICATE(Map, TncWbxmlMap, Map)
DEFINE_DUPLICATE(Exec, TncWbxmlExec, Exec)
DEFINE_DUPLICATE(Search, TncWbxmlSearch, Search)
DEFINE_DUPLICATE(Sync, TncWbxmlSync, Sync)
DEFINE_DUPLICATE(Atomic, TncWbxmlAtomic, Atomic)
DEFINE_DUPLICATE(Sequence, TncWbxmlSequence, Sequence)

void tncWbxmlDuplicateSyncHdr(TncWbxmlSyncHdr *dst, const TncWbxmlSyncHdr *src) {
  if (dst == nullptr || src == nullptr) {
    tncLogText("tncWbxmlDuplicateSyncHdr src is NULL");
    return;
  }
  tncLogText("tncWbxmlDuplicateSyncHdr");
  tncWbxmlDuplicateFields(&g_tWbxmlSyncHdrType, dst, src);
}

// Fields that src lacks are not touched in dst, so dst must arrive cleared or old pointers and an
// old length would remain.
void tncWbxmlDuplicatePcdata(TncWbxmlPcdata *dst, const TncWbxmlPcdata *src) {
  tncLogText("tncWbxmlDuplicatePcdata");
  if (dst == nullptr || src == nullptr) return;
  dst->kind = src->kind;
  if (src->content != nullptr) {
    dst->content = static_cast<uint8_t *>(tncMemAlloc(src->length + 1));
    if (dst->content != nullptr) {
      memcpy(dst->content, src->content, src->length);
      // Set only once the bytes are in place, so a failed allocation does not announce content
      // that is absent.
      dst->length = src->length;
    }
  }
  if (src->extension != nullptr) {
    dst->extension = static_cast<TncWbxmlAnchor *>(tncMemAlloc(sizeof(TncWbxmlAnchor)));
    if (dst->extension != nullptr) tncWbxmlDuplicateMetaAnchor(dst->extension, src->extension);
  }
}

#define DEFINE_DUPLICATE_LIST(Suffix, Name)                                 \
  void tncWbxmlDuplicate##Suffix##List(TncList **out, const TncList *src) { \
    tncWbxmlDuplicateListOf(Name, out, src);                                \
  }
DEFINE_DUPLICATE_LIST(Item, &g_tWbxmlItemType)
DEFINE_DUPLICATE_LIST(Source, &g_tWbxmlSourceType)
DEFINE_DUPLICATE_LIST(MapItem, &g_tWbxmlMapItemType)
DEFINE_DUPLICATE_LIST(Else, nullptr)

TncWbxmlPcdata *tncWbxmlNewPcdata(const char *text) {
  TncWbxmlPcdata *p = static_cast<TncWbxmlPcdata *>(tncMemAlloc(sizeof(TncWbxmlPcdata)));
  if (p == nullptr) return nullptr;
  p->kind = TNC_PCDATA_STRING;
  if (text != nullptr) {
    p->content = reinterpret_cast<uint8_t *>(tncStrDup(text));
    // All or nothing, unlike the copies above: without its text the new record is freed again. A
    // null text is no failure and gives a string record.
    if (p->content == nullptr) {
      tncMemFree(p);
      return nullptr;
    }
    // The terminator is not counted: "abc" gives 3.
    p->length = tncStrLen(text);
  }
  return p;
}

char *tncWbxmlGetPcdataString(const TncWbxmlPcdata *pcdata) {
  if (pcdata == nullptr || pcdata->kind != TNC_PCDATA_STRING) return nullptr;
  // The extra byte is for a terminator, which is not stored here, so tncMemAlloc must return
  // cleared memory. The caller owns the result.
  char *text = static_cast<char *>(tncMemAlloc(pcdata->length + 1));
  if (text == nullptr) return nullptr;
  if (pcdata->content != nullptr) memcpy(text, pcdata->content, pcdata->length);
  return text;
}
