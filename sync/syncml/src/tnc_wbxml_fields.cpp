// The field tables of the SyncML element records and the routines they
// drive: release and deep copy field by field, and the decoder's lookup of
// the field a child element fills.
#include "tnc_wbxml_fields.h"

#include <array>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_wbxml_tokens.h"

namespace {

// Describes each SyncML record as a table of fields, each with its token, storage kind, read mode,
// offset and nested type, so that one pair of loops can free or copy a record of whatever shape. A
// record type bundles such a table with the record size, a token index and two callbacks, which
// the templates here adapt from typed functions to void pointers. tncWbxmlReleaseFields and
// tncWbxmlDuplicateFields walk the table and go through a nested type's callbacks for child
// records. A member missing from its table is neither freed nor copied, so struct and table must
// change together.
template <typename T, void (*Delete)(T *)>
void releaseAs(void *p) {
  Delete(static_cast<T *>(p));
}

// Gives a typed duplicate function the untyped signature a record type stores. The destination is
// a block the caller has already allocated with the type's size; cloneOf does that before it makes
// the call.
template <typename T, void (*Duplicate)(T *, const T *)>
void duplicateAs(void *dst, const void *src) {
  Duplicate(static_cast<T *>(dst), static_cast<const T *>(src));
}

// The member must be a char pointer. The nested type is null because release and copy handle
// strings directly, and the member's own name serves as the entry's name.
#define TEXT(R, F, t) \
  { t, TNC_FIELD_STRING, TNC_READ_ELEMENT, offsetof(R, F), nullptr, #F }
// The member must be an int32_t held inside the record itself, so release has nothing to free and
// copying is a plain assignment.
#define FLAG(R, F, t) \
  { t, TNC_FIELD_FLAG, TNC_READ_ELEMENT, offsetof(R, F), nullptr, #F }
// The member is a pointer to a separately allocated record; T supplies the callbacks that free and
// clone it.
#define SUB(R, F, t, T) \
  { t, TNC_FIELD_RECORD, TNC_READ_ELEMENT, offsetof(R, F), &T, #F }
// T describes one element, not the list. The name is passed in because the member is called after
// the list (ItemList) while the entry is named after a single element (Item).
#define LIST(R, F, t, T, name) \
  { t, TNC_FIELD_LIST, TNC_READ_ELEMENT, offsetof(R, F), &T, name }
// With no nested type, tncWbxmlDuplicateListOf copies the elements as strings rather than as
// records.
#define STRINGS(R, F, t, name) \
  { t, TNC_FIELD_STRINGS, TNC_READ_ELEMENT, offsetof(R, F), nullptr, name }
// Stored exactly like TEXT, so release and copy treat both alike; the read mode is the one
// difference.
#define WRAPPED_TEXT(R, F, t) \
  { t, TNC_FIELD_STRING, TNC_READ_WRAPPED, offsetof(R, F), nullptr, #F }
#define WRAPPED_SUB(R, F, t, T) \
  { t, TNC_FIELD_RECORD, TNC_READ_WRAPPED, offsetof(R, F), &T, #F }
// The common fields of the commands.
#define CMDID(R) TEXT(R, CmdID, SML_CMDID)
// These shorthands need the record's member to have exactly the name used here, since offsetof is
// taken from it.
#define NORESP(R) FLAG(R, NoResp, SML_NORESP)
#define CRED(R) SUB(R, Cred, SML_CRED, g_tWbxmlCredType)
#define META(R) SUB(R, Meta, SML_META, g_tWbxmlMetaType)
#define ITEMS(R) LIST(R, ItemList, SML_ITEM, g_tWbxmlItemType, "Item")
#define TARGET(R) SUB(R, Target, SML_TARGET, g_tWbxmlTargetType)
#define SOURCE(R) SUB(R, Source, SML_SOURCE, g_tWbxmlSourceType)

constexpr TncWbxmlField kAnchor[] = {TEXT(TncWbxmlAnchor, Last, MI_LAST),
                                     TEXT(TncWbxmlAnchor, Next, MI_NEXT)};
constexpr TncWbxmlField kMem[] = {TEXT(TncWbxmlMem, SharedMem, MI_SHAREDMEM),
                                  TEXT(TncWbxmlMem, FreeMem, MI_FREEMEM),
                                  TEXT(TncWbxmlMem, FreeID, MI_FREEID)};
// The table mixes plain strings with two nested records, Mem and Anchor, whose own tables also use
// MI_ tokens. The same type serves the Meta of commands and the Chal of a Status.
constexpr TncWbxmlField kMeta[] = {TEXT(TncWbxmlMeta, Type, MI_TYPE),
                                   TEXT(TncWbxmlMeta, Format, MI_FORMAT),
                                   TEXT(TncWbxmlMeta, Mark, MI_MARK),
                                   TEXT(TncWbxmlMeta, Size, MI_SIZE),
                                   TEXT(TncWbxmlMeta, NextNonce, MI_NEXTNONCE),
                                   TEXT(TncWbxmlMeta, Version, MI_VERSION),
                                   TEXT(TncWbxmlMeta, MaxMsgSize, MI_MAXMSGSIZE),
                                   TEXT(TncWbxmlMeta, MaxObjSize, MI_MAXOBJSIZE),
                                   TEXT(TncWbxmlMeta, EMI, MI_EMI),
                                   SUB(TncWbxmlMeta, Mem, MI_MEM, g_tWbxmlMemType),
                                   SUB(TncWbxmlMeta, Anchor, MI_ANCHOR, g_tWbxmlAnchorType)};
constexpr TncWbxmlField kCred[] = {TEXT(TncWbxmlCred, Data, SML_DATA), META(TncWbxmlCred)};
constexpr TncWbxmlField kSource[] = {TEXT(TncWbxmlSource, LocURI, SML_LOCURI),
                                     TEXT(TncWbxmlSource, LocName, SML_LOCNAME)};
// Target, Filter and Item form a cycle: a Target may hold a Filter, whose Field and Record are
// Items, and an Item may hold a Target again. This works because the tables store just the
// addresses of the record types, which may be taken before those objects are defined further down.
// Release and copy follow the actual pointers, so the recursion ends at the first null child.
constexpr TncWbxmlField kTarget[] = {TEXT(TncWbxmlTarget, LocURI, SML_LOCURI),
                                     TEXT(TncWbxmlTarget, LocName, SML_LOCNAME),
                                     SUB(TncWbxmlTarget, Filter, SML_FILTER, g_tWbxmlFilterType)};
constexpr TncWbxmlField kFilter[] = {
    TEXT(TncWbxmlFilter, FilterType, SML_FILTERTYPE),
    WRAPPED_SUB(TncWbxmlFilter, Field, SML_FIELD, g_tWbxmlItemType),
    WRAPPED_SUB(TncWbxmlFilter, Record, SML_RECORD, g_tWbxmlItemType), META(TncWbxmlFilter)};
constexpr TncWbxmlField kItem[] = {TARGET(TncWbxmlItem),
                                   SOURCE(TncWbxmlItem),
                                   WRAPPED_TEXT(TncWbxmlItem, TargetParent, SML_TARGETPARENT),
                                   WRAPPED_TEXT(TncWbxmlItem, SourceParent, SML_SOURCEPARENT),
                                   FLAG(TncWbxmlItem, MoreData, SML_MOREDATA),
                                   META(TncWbxmlItem),
                                   SUB(TncWbxmlItem, Data, SML_DATA, g_tWbxmlPcdataType)};
constexpr TncWbxmlField kMapItem[] = {TARGET(TncWbxmlMapItem), SOURCE(TncWbxmlMapItem)};
constexpr TncWbxmlField kSyncHdr[] = {TEXT(TncWbxmlSyncHdr, VerDTD, SML_VERDTD),
                                      TEXT(TncWbxmlSyncHdr, VerProto, SML_VERPROTO),
                                      TEXT(TncWbxmlSyncHdr, SessionID, SML_SESSIONID),
                                      TEXT(TncWbxmlSyncHdr, MsgID, SML_MSGID),
                                      TARGET(TncWbxmlSyncHdr),
                                      SOURCE(TncWbxmlSyncHdr),
                                      TEXT(TncWbxmlSyncHdr, RespURI, SML_RESPURI),
                                      NORESP(TncWbxmlSyncHdr),
                                      CRED(TncWbxmlSyncHdr),
                                      META(TncWbxmlSyncHdr)};
constexpr TncWbxmlField kAlert[] = {
    CMDID(TncWbxmlAlert), NORESP(TncWbxmlAlert), TEXT(TncWbxmlAlert, Data, SML_DATA),
    CRED(TncWbxmlAlert),  ITEMS(TncWbxmlAlert),  TEXT(TncWbxmlAlert, Correlator, SML_CORRELATOR)};
// A Status may name several references, so TargetRef and SourceRef are lists of strings here. Chal
// has no record type of its own: the Meta read from inside it is stored directly in the member.
constexpr TncWbxmlField kStatus[] = {
    CMDID(TncWbxmlStatus),
    TEXT(TncWbxmlStatus, MsgRef, SML_MSGREF),
    TEXT(TncWbxmlStatus, CmdRef, SML_CMDREF),
    TEXT(TncWbxmlStatus, Cmd, SML_CMD),
    TEXT(TncWbxmlStatus, Data, SML_DATA),
    STRINGS(TncWbxmlStatus, TargetRefList, SML_TARGETREF, "TargetRef"),
    STRINGS(TncWbxmlStatus, SourceRefList, SML_SOURCEREF, "SourceRef"),
    CRED(TncWbxmlStatus),
    WRAPPED_SUB(TncWbxmlStatus, Chal, SML_CHAL, g_tWbxmlMetaType),
    ITEMS(TncWbxmlStatus)};
constexpr TncWbxmlField kAdd[] = {CMDID(TncWbxmlAdd), NORESP(TncWbxmlAdd), CRED(TncWbxmlAdd),
                                  META(TncWbxmlAdd), ITEMS(TncWbxmlAdd)};
constexpr TncWbxmlField kDelete[] = {CMDID(TncWbxmlDelete),
                                     NORESP(TncWbxmlDelete),
                                     FLAG(TncWbxmlDelete, Archive, SML_ARCHIVE),
                                     FLAG(TncWbxmlDelete, SftDel, SML_SFTDEL),
                                     CRED(TncWbxmlDelete),
                                     META(TncWbxmlDelete),
                                     ITEMS(TncWbxmlDelete)};
constexpr TncWbxmlField kGet[] = {
    CMDID(TncWbxmlGet), NORESP(TncWbxmlGet), TEXT(TncWbxmlGet, Lang, SML_LANG),
    CRED(TncWbxmlGet),  META(TncWbxmlGet),   ITEMS(TncWbxmlGet)};
// Unlike in a Status, TargetRef and SourceRef are single strings here, although the tokens are the
// same. The table decides how a token is stored, not the token alone.
constexpr TncWbxmlField kResults[] = {CMDID(TncWbxmlResults),
                                      TEXT(TncWbxmlResults, MsgRef, SML_MSGREF),
                                      TEXT(TncWbxmlResults, CmdRef, SML_CMDREF),
                                      TEXT(TncWbxmlResults, TargetRef, SML_TARGETREF),
                                      TEXT(TncWbxmlResults, SourceRef, SML_SOURCEREF),
                                      META(TncWbxmlResults),
                                      ITEMS(TncWbxmlResults)};
constexpr TncWbxmlField kMap[] = {
    CMDID(TncWbxmlMap),
    TARGET(TncWbxmlMap),
    SOURCE(TncWbxmlMap),
    CRED(TncWbxmlMap),
    META(TncWbxmlMap),
    LIST(TncWbxmlMap, MapItemList, SML_MAPITEM, g_tWbxmlMapItemType, "MapItem")};
// An Exec carries a Meta that the builders may fill and the encoder writes;
// the DTD gives Exec no Meta, so the decoder refuses one.
constexpr TncWbxmlField kExec[] = {CMDID(TncWbxmlExec),
                                   NORESP(TncWbxmlExec),
                                   CRED(TncWbxmlExec),
                                   {SML_META, TNC_FIELD_RECORD, TNC_READ_NEVER,
                                    offsetof(TncWbxmlExec, Meta), &g_tWbxmlMetaType, "Meta"},
                                   SUB(TncWbxmlExec, Item, SML_ITEM, g_tWbxmlItemType),
                                   TEXT(TncWbxmlExec, Correlator, SML_CORRELATOR)};
// Source is a list in a Search, whereas the other commands that use this token hold a single
// Source record, so the SOURCE shorthand would not fit.
constexpr TncWbxmlField kSearch[] = {
    CMDID(TncWbxmlSearch),
    NORESP(TncWbxmlSearch),
    FLAG(TncWbxmlSearch, NoResults, SML_NORESULTS),
    TEXT(TncWbxmlSearch, Lang, SML_LANG),
    TARGET(TncWbxmlSearch),
    LIST(TncWbxmlSearch, SourceList, SML_SOURCE, g_tWbxmlSourceType, "Source"),
    CRED(TncWbxmlSearch),
    META(TncWbxmlSearch),
    SUB(TncWbxmlSearch, Data, SML_DATA, g_tWbxmlPcdataType)};
constexpr TncWbxmlField kSync[] = {CMDID(TncWbxmlSync),
                                   NORESP(TncWbxmlSync),
                                   TARGET(TncWbxmlSync),
                                   SOURCE(TncWbxmlSync),
                                   TEXT(TncWbxmlSync, NumberOfChanges, SML_NUMBEROFCHANGES),
                                   META(TncWbxmlSync),
                                   CRED(TncWbxmlSync)};
constexpr TncWbxmlField kAtomic[] = {CMDID(TncWbxmlAtomic), NORESP(TncWbxmlAtomic),
                                     META(TncWbxmlAtomic)};
// The nested commands are no child of the record: the decoder hands them on.
constexpr TncWbxmlField kSequence[] = {
    CMDID(TncWbxmlSequence),
    NORESP(TncWbxmlSequence),
    META(TncWbxmlSequence),
    {0, TNC_FIELD_BORROWED, TNC_READ_NEVER, offsetof(TncWbxmlSequence, CmdList), nullptr, "Cmd"}};

// Takes the array itself, since a pointer would give a wrong size. The count has to fit a uint8_t,
// and the token index narrows it further: positions are stored as int8_t, so 127 is the highest
// usable one.
#define COUNT(fields) static_cast<uint8_t>(sizeof fields / sizeof fields[0])

// The field of each token (low 6 bits), -1 for none: the decoder and the
// encoder find a child's field in one step.
template <size_t N>
constexpr std::array<int8_t, 64> tokenIndex(const TncWbxmlField (&fields)[N]) {
  // Indexed by token & 0x3F, which lies in 0..63 for whatever byte comes in. In WBXML the two high
  // bits of a tag byte flag attributes and content, so a tag finds the same slot with or without
  // them. For kAnchor, the slot of MI_LAST holds 0, that of MI_NEXT holds 1 and the other 62 hold
  // -1.
  std::array<int8_t, 64> index{};
  // Zero would be a valid answer, the first field of the table, so the unused slots have to be set
  // to -1 explicitly.
  for (int8_t &i : index) i = -1;
  // A borrowed field carries the placeholder token 0 and is left out, as it would otherwise claim
  // slot 0. A field marked TNC_READ_NEVER with a real token, such as the Meta of an Exec, does get
  // a slot, so whoever looks it up must still check the read mode. Two fields of one table must
  // not share their low 6 bits, because the later one would replace the earlier.
  for (size_t i = 0; i < N; ++i)
    if (fields[i].kind != TNC_FIELD_BORROWED)
      index[fields[i].token & 0x3F] = static_cast<int8_t>(i);
  return index;
}

// Lets a type without fields be looked up like the others: each token gives -1, with no null check
// on the index needed.
constexpr std::array<int8_t, 64> kNoFields = [] {
  std::array<int8_t, 64> index{};
  for (int8_t &i : index) i = -1;
  return index;
}();

}  // namespace

// Emits the token index as a named array first, because the record type keeps a pointer into it.
// Both have static storage, so the pointer stays valid for the whole run.
#define RECORD_TYPE(Name, T, page, fields, Suffix)                      \
  constexpr std::array<int8_t, 64> k##Name##Index = tokenIndex(fields); \
  RECORD_TYPE_OF(Name, T, page, fields, k##Name##Index.data(), Suffix)
// The values are positional and must follow the member order of TncWbxmlRecordType. T must be the
// struct the table's offsets were taken from, since size and callbacks are derived from it.
#define RECORD_TYPE_OF(Name, T, page, fields, index, Suffix) \
  const TncWbxmlRecordType g_tWbxml##Name##Type = {          \
      #Name,                                                 \
      sizeof(T),                                             \
      page,                                                  \
      fields,                                                \
      COUNT(fields),                                         \
      index,                                                 \
      releaseAs<T, tncWbxmlDelete##Suffix>,                  \
      duplicateAs<T, tncWbxmlDuplicate##Suffix>,             \
  };
// Suffix is separate from Name because the delete and duplicate functions can be named
// differently: Anchor uses tncWbxmlDeleteMetaAnchor, while Cred uses tncWbxmlDeleteCred.
RECORD_TYPE(Anchor, TncWbxmlAnchor, false, kAnchor, MetaAnchor)
RECORD_TYPE(Mem, TncWbxmlMem, false, kMem, MetaMem)
RECORD_TYPE(Meta, TncWbxmlMeta, true, kMeta, Meta)
RECORD_TYPE(Cred, TncWbxmlCred, true, kCred, Cred)
RECORD_TYPE(Source, TncWbxmlSource, false, kSource, Source)
RECORD_TYPE(Target, TncWbxmlTarget, false, kTarget, Target)
// An encoder that switches pages lazily goes back to page 0 inside the
// Filter, after its Meta and before the next child.
RECORD_TYPE(Filter, TncWbxmlFilter, true, kFilter, Filter)
RECORD_TYPE(Item, TncWbxmlItem, true, kItem, Item)
RECORD_TYPE(MapItem, TncWbxmlMapItem, false, kMapItem, MapItem)
RECORD_TYPE(SyncHdr, TncWbxmlSyncHdr, true, kSyncHdr, SyncHdr)
RECORD_TYPE(Alert, TncWbxmlAlert, true, kAlert, Alert)
RECORD_TYPE(Status, TncWbxmlStatus, true, kStatus, Status)
RECORD_TYPE(Add, TncWbxmlAdd, true, kAdd, Add)
RECORD_TYPE(Delete, TncWbxmlDelete, true, kDelete, Delete)
RECORD_TYPE(Get, TncWbxmlGet, true, kGet, Get)
RECORD_TYPE(Results, TncWbxmlResults, true, kResults, Results)
RECORD_TYPE(Map, TncWbxmlMap, true, kMap, Map)
RECORD_TYPE(Exec, TncWbxmlExec, true, kExec, Exec)
RECORD_TYPE(Search, TncWbxmlSearch, true, kSearch, Search)
RECORD_TYPE(Sync, TncWbxmlSync, true, kSync, Sync)
RECORD_TYPE(Atomic, TncWbxmlAtomic, true, kAtomic, Atomic)
RECORD_TYPE(Sequence, TncWbxmlSequence, true, kSequence, Sequence)

const TncWbxmlRecordType g_tWbxmlPcdataType = {
    "Pcdata",
    sizeof(TncWbxmlPcdata),
    false,
    nullptr,
    0,
    kNoFields.data(),
    releaseAs<TncWbxmlPcdata, tncWbxmlDeletePcdata>,
    duplicateAs<TncWbxmlPcdata, tncWbxmlDuplicatePcdata>,
};

namespace {

// Null means either that there was nothing to copy or that the allocation failed; callers cannot
// tell the two apart.
void *cloneOf(const TncWbxmlRecordType *type, const void *src) {
  if (src == nullptr) return nullptr;
  void *copy = tncMemAlloc(type->size);
  if (copy != nullptr) type->duplicate(copy, src);
  return copy;
}

}  // namespace

// Copies a list together with its elements: records through the type's callbacks, or strings when
// type is null. A null source gives a null list, while an empty source gives an empty list.
// Elements without a copy are left out, so for records A, null, B the result is A, B, and the copy
// can be shorter than the source. The result is published at the very end, so the caller does not
// see a half-filled list.
void tncWbxmlDuplicateListOf(const TncWbxmlRecordType *type, TncList **out, const TncList *src) {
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
    void *copy = type != nullptr ? cloneOf(type, node->element)
                                 : tncStrDup(static_cast<const char *>(node->element));
    if (copy == nullptr) continue;
    // Once appended, the copy belongs to the list. If the append fails it is still owned here and
    // must be freed the way it was made: through the type for a record, which may own children, or
    // as a plain block for a string.
    if (tncListAppend(list, copy) == 0) continue;
    if (type != nullptr)
      type->release(copy);
    else
      tncMemFree(copy);
  }
  *out = list;
}

// Frees what the fields own and then the record itself, so the pointer is dead afterwards. A null
// record is accepted; type must not be null.
void tncWbxmlReleaseFields(const TncWbxmlRecordType *type, void *record) {
  if (record == nullptr) return;
  for (uint8_t i = 0; i < type->count; ++i) {
    const TncWbxmlField &f = type->fields[i];
    // The slot is the address of the member, not its value, hence the extra level of pointer in
    // the casts below.
    void *slot = tncWbxmlFieldAt(record, f);
    switch (f.kind) {
      case TNC_FIELD_STRING:
        if (*static_cast<char **>(slot) != nullptr) tncMemFree(*static_cast<char **>(slot));
        break;
      case TNC_FIELD_FLAG:
        break;
      case TNC_FIELD_RECORD:
        // The child pointer is passed on without a check, so a release callback has to accept
        // null, the normal value of an absent child.
        f.type->release(*static_cast<void **>(slot));
        break;
      case TNC_FIELD_LIST:
      case TNC_FIELD_STRINGS:
      case TNC_FIELD_BORROWED: {
        TncList *list = *static_cast<TncList **>(slot);
        if (list == nullptr) break;
        // The kind decides what happens to the elements: a list of records releases each through
        // its type, a list of strings passes no destructor of its own, and a borrowed list passes
        // TNC_LIST_KEEP. Elements of a borrowed list are shared with copies of the record, so
        // destroying them here would leave dangling pointers in the other lists.
        TncListDestructor each = f.kind == TNC_FIELD_LIST      ? f.type->release
                                 : f.kind == TNC_FIELD_STRINGS ? nullptr
                                                               : TNC_LIST_KEEP;
        tncListDestroy(list, each);
        break;
      }
    }
  }
  // Comes last because the slots read above lie inside this block.
  tncMemFree(record);
}

// Deep copy of the listed fields, except that borrowed lists share their elements. The pointers in
// dst are overwritten without being freed, so dst must be a fresh block and not a record in use.
// Failures are not returned: a string or child that could not be allocated ends up null, just like
// one absent from the source.
void tncWbxmlDuplicateFields(const TncWbxmlRecordType *type, void *dst, const void *src) {
  if (dst == nullptr || src == nullptr) return;
  for (uint8_t i = 0; i < type->count; ++i) {
    const TncWbxmlField &f = type->fields[i];
    void *to = tncWbxmlFieldAt(dst, f);
    const void *from = tncWbxmlFieldAt(src, f);
    switch (f.kind) {
      case TNC_FIELD_STRING: {
        const char *s = *static_cast<char *const *>(from);
        *static_cast<char **>(to) = s != nullptr ? tncStrDup(s) : nullptr;
        break;
      }
      case TNC_FIELD_FLAG:
        *static_cast<int32_t *>(to) = *static_cast<const int32_t *>(from);
        break;
      // Recursion happens here: cloneOf allocates the child and calls its type's duplicate
      // callback.
      case TNC_FIELD_RECORD:
        *static_cast<void **>(to) = cloneOf(f.type, *static_cast<void *const *>(from));
        break;
      case TNC_FIELD_LIST:
        tncWbxmlDuplicateListOf(f.type, static_cast<TncList **>(to),
                                *static_cast<TncList *const *>(from));
        break;
      // The null type selects string copies in the shared list routine.
      case TNC_FIELD_STRINGS:
        tncWbxmlDuplicateListOf(nullptr, static_cast<TncList **>(to),
                                *static_cast<TncList *const *>(from));
        break;
      // Builds new nodes around the old element pointers. tncWbxmlDuplicateListOf cannot be used,
      // as it would clone the elements or, with a null type, treat them as strings.
      case TNC_FIELD_BORROWED: {
        // The copy lists the same elements.
        const TncList *list = *static_cast<TncList *const *>(from);
        // Cleared first so that a null source list leaves a defined null in the copy.
        TncList **out = static_cast<TncList **>(to);
        *out = nullptr;
        if (list == nullptr) break;
        if (tncListCreate(out, nullptr) != 0) {
          tncLogText("tncWbxmlDuplicateList : list create error");
          *out = nullptr;
          break;
        }
        for (const TncListNode *node = list->head; node != nullptr; node = node->next)
          tncListAppend(*out, node->element);
        break;
      }
    }
  }
}
