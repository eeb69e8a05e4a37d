// SyncML element records: one plain record per structured element of a
// SyncML message. Strings are separately allocated and NUL-terminated (NULL:
// absent); empty signal elements are 32-bit flags; repeated elements are
// TncLists. A record owns everything it points to unless a field says the
// elements are borrowed. All records are allocated zero-filled with
// tncMemAlloc and released by their delete below.
#pragma once

#include <stdint.h>

#include "tnc_list.h"

enum TncWbxmlPcdataKind : int32_t {
  TNC_PCDATA_STRING = 0,
  TNC_PCDATA_OPAQUE = 1,
  TNC_PCDATA_EXTENSION = 2,
};

struct TncWbxmlAnchor {
  char *Last;
  char *Next;
};

struct TncWbxmlMem {
  char *SharedMem;
  char *FreeMem;
  char *FreeID;
};

struct TncWbxmlMeta {
  char *Type;
  char *Format;
  char *Mark;
  char *Size;
  char *NextNonce;
  char *Version;
  char *MaxMsgSize;
  char *MaxObjSize;
  char *EMI;
  TncWbxmlMem *Mem;
  TncWbxmlAnchor *Anchor;
};

// String: text and its length. Opaque: `length` bytes and one uncounted NUL.
// Extension: no content, at most an Anchor.
struct TncWbxmlPcdata {
  uint8_t *content;
  uint32_t length;
  int32_t kind;
  TncWbxmlAnchor *extension;
};

struct TncWbxmlCred {
  char *Data;
  TncWbxmlMeta *Meta;
};

struct TncWbxmlSource {
  char *LocURI;
  char *LocName;
};

struct TncWbxmlFilter;

struct TncWbxmlTarget {
  char *LocURI;
  char *LocName;
  TncWbxmlFilter *Filter;
};

struct TncWbxmlItem {
  TncWbxmlTarget *Target;
  TncWbxmlSource *Source;
  char *TargetParent;  // the LocURI inside TargetParent
  char *SourceParent;  // the LocURI inside SourceParent
  int32_t MoreData;
  TncWbxmlMeta *Meta;
  TncWbxmlPcdata *Data;
};

struct TncWbxmlFilter {
  char *FilterType;
  TncWbxmlItem *Field;
  TncWbxmlItem *Record;
  TncWbxmlMeta *Meta;
};

struct TncWbxmlMapItem {
  TncWbxmlTarget *Target;
  TncWbxmlSource *Source;
};

struct TncWbxmlSyncHdr {
  char *VerDTD;
  char *VerProto;
  char *SessionID;
  char *MsgID;
  TncWbxmlTarget *Target;
  TncWbxmlSource *Source;
  char *RespURI;
  int32_t NoResp;
  TncWbxmlCred *Cred;
  TncWbxmlMeta *Meta;
};

struct TncWbxmlAlert {
  char *CmdID;
  int32_t NoResp;
  char *Data;  // the alert code
  TncWbxmlCred *Cred;
  TncList *ItemList;
  char *Correlator;
};

struct TncWbxmlStatus {
  char *CmdID;
  char *MsgRef;
  char *CmdRef;
  char *Cmd;
  char *Data;              // the status code
  TncList *TargetRefList;  // strings
  TncList *SourceRefList;  // strings
  TncWbxmlCred *Cred;
  TncWbxmlMeta *Chal;  // the Meta inside Chal
  TncList *ItemList;
};

// Add, Replace, Copy and Move.
struct TncWbxmlAdd {
  char *CmdID;
  int32_t NoResp;
  TncWbxmlCred *Cred;
  TncWbxmlMeta *Meta;
  TncList *ItemList;
};
typedef TncWbxmlAdd TncWbxmlReplace;
typedef TncWbxmlAdd TncWbxmlCopy;
typedef TncWbxmlAdd TncWbxmlMove;

struct TncWbxmlDelete {
  char *CmdID;
  int32_t NoResp;
  int32_t Archive;
  int32_t SftDel;
  TncWbxmlCred *Cred;
  TncWbxmlMeta *Meta;
  TncList *ItemList;
};

// Get and Put.
struct TncWbxmlGet {
  char *CmdID;
  int32_t NoResp;
  char *Lang;
  TncWbxmlCred *Cred;
  TncWbxmlMeta *Meta;
  TncList *ItemList;
};
typedef TncWbxmlGet TncWbxmlPut;

struct TncWbxmlResults {
  char *CmdID;
  char *MsgRef;
  char *CmdRef;
  char *TargetRef;
  char *SourceRef;
  TncWbxmlMeta *Meta;
  TncList *ItemList;
};

struct TncWbxmlMap {
  char *CmdID;
  TncWbxmlTarget *Target;
  TncWbxmlSource *Source;
  TncWbxmlCred *Cred;
  TncWbxmlMeta *Meta;
  TncList *MapItemList;
};

struct TncWbxmlExec {
  char *CmdID;
  int32_t NoResp;
  TncWbxmlCred *Cred;
  TncWbxmlMeta *Meta;
  TncWbxmlItem *Item;
  char *Correlator;
};

struct TncWbxmlSearch {
  char *CmdID;
  int32_t NoResp;
  int32_t NoResults;
  char *Lang;
  TncWbxmlTarget *Target;
  TncList *SourceList;
  TncWbxmlCred *Cred;
  TncWbxmlMeta *Meta;
  TncWbxmlPcdata *Data;
};

struct TncWbxmlSync {
  char *CmdID;
  int32_t NoResp;
  TncWbxmlTarget *Target;
  TncWbxmlSource *Source;
  char *NumberOfChanges;
  TncWbxmlMeta *Meta;
  TncWbxmlCred *Cred;
};

struct TncWbxmlAtomic {
  char *CmdID;
  int32_t NoResp;
  TncWbxmlMeta *Meta;
};

struct TncWbxmlSequence {
  char *CmdID;
  int32_t NoResp;
  TncWbxmlMeta *Meta;
  TncList *CmdList;  // elements borrowed: the list is released, never its elements
};

// Deletes: NULL is a no-op; everything owned is released with the record.
void tncWbxmlDeletePcdata(TncWbxmlPcdata *p);
void tncWbxmlDeleteMetaAnchor(TncWbxmlAnchor *p);
void tncWbxmlDeleteMetaMem(TncWbxmlMem *p);
void tncWbxmlDeleteMeta(TncWbxmlMeta *p);
void tncWbxmlDeleteCred(TncWbxmlCred *p);
void tncWbxmlDeleteSource(TncWbxmlSource *p);
void tncWbxmlDeleteTarget(TncWbxmlTarget *p);
void tncWbxmlDeleteFilter(TncWbxmlFilter *p);
void tncWbxmlDeleteItem(TncWbxmlItem *p);
void tncWbxmlDeleteMapItem(TncWbxmlMapItem *p);
void tncWbxmlDeleteSyncHdr(TncWbxmlSyncHdr *p);
void tncWbxmlDeleteAlert(TncWbxmlAlert *p);
void tncWbxmlDeleteStatus(TncWbxmlStatus *p);
void tncWbxmlDeleteAdd(TncWbxmlAdd *p);
void tncWbxmlDeleteReplace(TncWbxmlReplace *p);
void tncWbxmlDeleteCopy(TncWbxmlCopy *p);
void tncWbxmlDeleteMove(TncWbxmlMove *p);
void tncWbxmlDeleteDelete(TncWbxmlDelete *p);
void tncWbxmlDeleteGet(TncWbxmlGet *p);
void tncWbxmlDeletePut(TncWbxmlPut *p);
void tncWbxmlDeleteResults(TncWbxmlResults *p);
void tncWbxmlDeleteMap(TncWbxmlMap *p);
void tncWbxmlDeleteExec(TncWbxmlExec *p);
void tncWbxmlDeleteSearch(TncWbxmlSearch *p);
void tncWbxmlDeleteSync(TncWbxmlSync *p);
void tncWbxmlDeleteAtomic(TncWbxmlAtomic *p);
void tncWbxmlDeleteSequence(TncWbxmlSequence *p);
void tncWbxmlDeleteItemList(TncList *list);
void tncWbxmlDeleteSourceList(TncList *list);
void tncWbxmlDeleteMapItemList(TncList *list);
void tncWbxmlDeleteElseList(TncList *list);  // a list of strings

// Duplicates: (destination, source). The destination is a zero-filled record
// of the caller's; a NULL source leaves it untouched. The copy shares nothing
// with the source (but a Sequence's borrowed commands).
void tncWbxmlDuplicateMetaAnchor(TncWbxmlAnchor *dst, const TncWbxmlAnchor *src);
void tncWbxmlDuplicateMetaMem(TncWbxmlMem *dst, const TncWbxmlMem *src);
void tncWbxmlDuplicateMeta(TncWbxmlMeta *dst, const TncWbxmlMeta *src);
void tncWbxmlDuplicatePcdata(TncWbxmlPcdata *dst, const TncWbxmlPcdata *src);
void tncWbxmlDuplicateCred(TncWbxmlCred *dst, const TncWbxmlCred *src);
void tncWbxmlDuplicateSource(TncWbxmlSource *dst, const TncWbxmlSource *src);
void tncWbxmlDuplicateTarget(TncWbxmlTarget *dst, const TncWbxmlTarget *src);
void tncWbxmlDuplicateFilter(TncWbxmlFilter *dst, const TncWbxmlFilter *src);
void tncWbxmlDuplicateItem(TncWbxmlItem *dst, const TncWbxmlItem *src);
void tncWbxmlDuplicateMapItem(TncWbxmlMapItem *dst, const TncWbxmlMapItem *src);
void tncWbxmlDuplicateSyncHdr(TncWbxmlSyncHdr *dst, const TncWbxmlSyncHdr *src);
void tncWbxmlDuplicateAlert(TncWbxmlAlert *dst, const TncWbxmlAlert *src);
void tncWbxmlDuplicateStatus(TncWbxmlStatus *dst, const TncWbxmlStatus *src);
void tncWbxmlDuplicateAdd(TncWbxmlAdd *dst, const TncWbxmlAdd *src);
void tncWbxmlDuplicateReplace(TncWbxmlReplace *dst, const TncWbxmlReplace *src);
void tncWbxmlDuplicateCopy(TncWbxmlCopy *dst, const TncWbxmlCopy *src);
void tncWbxmlDuplicateMove(TncWbxmlMove *dst, const TncWbxmlMove *src);
void tncWbxmlDuplicateDelete(TncWbxmlDelete *dst, const TncWbxmlDelete *src);
void tncWbxmlDuplicateGet(TncWbxmlGet *dst, const TncWbxmlGet *src);
void tncWbxmlDuplicatePut(TncWbxmlPut *dst, const TncWbxmlPut *src);
void tncWbxmlDuplicateResults(TncWbxmlResults *dst, const TncWbxmlResults *src);
void tncWbxmlDuplicateMap(TncWbxmlMap *dst, const TncWbxmlMap *src);
void tncWbxmlDuplicateExec(TncWbxmlExec *dst, const TncWbxmlExec *src);
void tncWbxmlDuplicateSearch(TncWbxmlSearch *dst, const TncWbxmlSearch *src);
void tncWbxmlDuplicateSync(TncWbxmlSync *dst, const TncWbxmlSync *src);
void tncWbxmlDuplicateAtomic(TncWbxmlAtomic *dst, const TncWbxmlAtomic *src);
void tncWbxmlDuplicateSequence(TncWbxmlSequence *dst, const TncWbxmlSequence *src);
// (out list, source list): a new list of copies, or NULL for a NULL source.
void tncWbxmlDuplicateItemList(TncList **out, const TncList *src);
void tncWbxmlDuplicateSourceList(TncList **out, const TncList *src);
void tncWbxmlDuplicateMapItemList(TncList **out, const TncList *src);
void tncWbxmlDuplicateElseList(TncList **out, const TncList *src);

// A kind-0 PCDATA holding a copy of the text; NULL when out of memory.
TncWbxmlPcdata *tncWbxmlNewPcdata(const char *text);
// A new copy of a kind-0 PCDATA's text; NULL for NULL or another kind.
char *tncWbxmlGetPcdataString(const TncWbxmlPcdata *pcdata);
