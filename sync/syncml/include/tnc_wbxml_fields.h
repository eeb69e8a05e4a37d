// The field table of each SyncML element record, in the DTD's child order:
// which element fills which field and how. The deletes, the duplicates and
// the decoder's child readers are driven by it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tnc_wbxml_records.h"

enum TncWbxmlFieldKind : uint8_t {
  TNC_FIELD_STRING,    // char *
  TNC_FIELD_FLAG,      // int32_t set by an empty element
  TNC_FIELD_RECORD,    // one record of the field's type
  TNC_FIELD_LIST,      // TncList of records of the field's type
  TNC_FIELD_STRINGS,   // TncList of strings
  TNC_FIELD_BORROWED,  // TncList whose elements belong to someone else
};

// How the decoder reads a field.
enum TncWbxmlFieldRead : uint8_t {
  TNC_READ_ELEMENT,  // the element itself
  TNC_READ_WRAPPED,  // an element that holds it: Chal a Meta, Field and Record an Item,
                     // TargetParent and SourceParent a LocURI
  TNC_READ_NEVER,    // a child the decoder does not accept
};

struct TncWbxmlRecordType;

struct TncWbxmlField {
  uint8_t token;  // the SyncML token (MetInf inside Meta, Mem and Anchor)
  TncWbxmlFieldKind kind;
  TncWbxmlFieldRead read;
  uint16_t offset;
  const TncWbxmlRecordType *type;  // records and lists of records
  const char *name;
};

struct TncWbxmlRecordType {
  const char *name;
  uint16_t size;
  bool switchPage;  // the decoder passes over SWITCH_PAGE among the children
  const TncWbxmlField *fields;
  uint8_t count;
  const int8_t *index;                      // 64 entries: the field of each token, -1 for none
  void (*release)(void *);                  // the record's delete
  void (*duplicate)(void *, const void *);  // the record's duplicate
};

extern const TncWbxmlRecordType g_tWbxmlPcdataType;  // no fields: its own codec
extern const TncWbxmlRecordType g_tWbxmlAnchorType;
extern const TncWbxmlRecordType g_tWbxmlMemType;
extern const TncWbxmlRecordType g_tWbxmlMetaType;
extern const TncWbxmlRecordType g_tWbxmlCredType;
extern const TncWbxmlRecordType g_tWbxmlSourceType;
extern const TncWbxmlRecordType g_tWbxmlTargetType;
extern const TncWbxmlRecordType g_tWbxmlFilterType;
extern const TncWbxmlRecordType g_tWbxmlItemType;
extern const TncWbxmlRecordType g_tWbxmlMapItemType;
extern const TncWbxmlRecordType g_tWbxmlSyncHdrType;
extern const TncWbxmlRecordType g_tWbxmlAlertType;
extern const TncWbxmlRecordType g_tWbxmlStatusType;
extern const TncWbxmlRecordType g_tWbxmlAddType;  // Add, Replace, Copy, Move
extern const TncWbxmlRecordType g_tWbxmlDeleteType;
extern const TncWbxmlRecordType g_tWbxmlGetType;  // Get, Put
extern const TncWbxmlRecordType g_tWbxmlResultsType;
extern const TncWbxmlRecordType g_tWbxmlMapType;
extern const TncWbxmlRecordType g_tWbxmlExecType;
extern const TncWbxmlRecordType g_tWbxmlSearchType;
extern const TncWbxmlRecordType g_tWbxmlSyncType;
extern const TncWbxmlRecordType g_tWbxmlAtomicType;
extern const TncWbxmlRecordType g_tWbxmlSequenceType;

// The address of a field inside a record.
inline void *tncWbxmlFieldAt(void *record, const TncWbxmlField &f) {
  return static_cast<uint8_t *>(record) + f.offset;
}
inline const void *tncWbxmlFieldAt(const void *record, const TncWbxmlField &f) {
  return static_cast<const uint8_t *>(record) + f.offset;
}

// Releases everything the record owns, field by field, then the record.
void tncWbxmlReleaseFields(const TncWbxmlRecordType *type, void *record);
// Fills the zero-filled dst with a deep copy of src, field by field.
void tncWbxmlDuplicateFields(const TncWbxmlRecordType *type, void *dst, const void *src);
// The field a child with this token stands for, whatever the decoder does
// with it, or NULL.
inline const TncWbxmlField *tncWbxmlFieldFor(const TncWbxmlRecordType *type, uint8_t token) {
  int8_t i = token < 64 ? type->index[token] : -1;
  return i >= 0 ? &type->fields[i] : nullptr;
}
// The field the decoder fills from a child with this token, or NULL.
inline const TncWbxmlField *tncWbxmlFieldOf(const TncWbxmlRecordType *type, uint8_t token) {
  const TncWbxmlField *f = tncWbxmlFieldFor(type, token);
  return f != nullptr && f->read != TNC_READ_NEVER ? f : nullptr;
}
// A new list of copies of the elements of a list of records (or strings,
// for a NULL type); NULL for a NULL source.
void tncWbxmlDuplicateListOf(const TncWbxmlRecordType *type, TncList **out, const TncList *src);
