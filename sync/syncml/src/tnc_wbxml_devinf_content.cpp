// The phone's own DevInf documents: datastores, sync types and content types.
#include "tnc_wbxml_devinf_content.h"

#include <stddef.h>

#include <initializer_list>

#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// One datastore of the phone. The two names exist because the 1.1 and 1.2 documents differ, as in
// "Task" and "Tasks".
struct Store {
  const char *sourceRef;
  const char *name11;
  const char *name12;
  const char *ctType;
  const char *verCt;
};

// The position of a row is also its index in the record's DataStore array and in kCtCap12, so the
// tables must be reordered together. The note store stays last so that it can be left out by
// ending the loop early.
const Store kStores[] = {
    {"./Phonebook", "Address Book", "Address Book", "text/x-vcard", "2.1"},
    {"./Calendar", "Calendar", "Calendar", "text/x-vcalendar", "1.0"},
    {"./Task", "Task", "Tasks", "text/x-vcalendar", "1.0"},
    {"./Note", "Note", "Notes", "text/plain", "1.0"},
};
// The index of the note store, and so also the number of stores without it: 3 are written without
// memo support and 4 with it.
constexpr int kMemoStore = 3;

// Stored sync types: two-way, slow, one-way from the phone, refresh from the
// phone, one-way from the server, refresh from the server.
const uint8_t kSyncCap[] = {2, 3, 4, 6, 5, 7};

struct Row {
  int32_t kind;
  const char *text;
};

// A flat list whose order carries the structure: values and parameters belong to the PropName
// above them, and a DataType to the property or parameter just before it. Moving a row can attach
// it to another property. The whole table has to fit the record's CtCap array, as the copy has no
// bound of its own.
const Row kCtCap11[] = {
    {TNC_CTCAP_CTTYPE, "text/x-vcard"},
    {TNC_CTCAP_PROPNAME, "BEGIN"},
    {TNC_CTCAP_VALENUM, "VCARD"},
    {TNC_CTCAP_PROPNAME, "END"},
    {TNC_CTCAP_VALENUM, "VCARD"},
    {TNC_CTCAP_PROPNAME, "VERSION"},
    {TNC_CTCAP_VALENUM, "2.1"},
    {TNC_CTCAP_PROPNAME, "N"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "FN"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "TEL"},
    {TNC_CTCAP_PARAMNAME, "HOME"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PARAMNAME, "WORK"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PARAMNAME, "CELL"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PARAMNAME, "FAX"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "EMAIL"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "NOTE"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_CTTYPE, "text/x-vcalendar"},
    {TNC_CTCAP_PROPNAME, "BEGIN"},
    {TNC_CTCAP_VALENUM, "VCALENDAR"},
    {TNC_CTCAP_VALENUM, "VEVENT"},
    {TNC_CTCAP_VALENUM, "VTODO"},
    {TNC_CTCAP_PROPNAME, "END"},
    {TNC_CTCAP_PROPNAME, "VERSION"},
    {TNC_CTCAP_VALENUM, "1.0"},
    {TNC_CTCAP_PROPNAME, "SUMMARY"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "DTSTART"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "DTEND"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "RRULE"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "AALARM"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "CATEGORIES"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "DESCRIPTION"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "PRIORITY"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "STATUS"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "DUE"},
    {TNC_CTCAP_DATATYPE, "chr"},
    {TNC_CTCAP_PROPNAME, "LOCATION"},
    {TNC_CTCAP_DATATYPE, "chr"},
};

// An initializer_list refers to an array and does not own it. The tables built from this type and
// from Property stay at namespace scope, where those arrays last as long as the program.
struct Param {
  const char *name;
  std::initializer_list<const char *> values;
};

struct Property {
  const char *name;
  const char *dataType;
  std::initializer_list<const char *> values;
  std::initializer_list<Param> params;
};

// A null data type ends up as an empty field, which the writer leaves out. TEL gets a single TYPE
// parameter with five values, where the 1.1 table lists HOME, WORK, CELL and FAX as separate
// parameters.
const std::initializer_list<Property> kContacts12 = {
    {"BEGIN", nullptr, {"VCARD"}, {}},
    {"END", nullptr, {"VCARD"}, {}},
    {"VERSION", nullptr, {"2.1"}, {}},
    {"N", "chr", {}, {}},
    {"FN", "chr", {}, {}},
    {"TEL", "chr", {}, {{"TYPE", {"WORK", "HOME", "FAX", "VOICE", "CELL"}}}},
    {"EMAIL", "chr", {}, {{"TYPE", {"INTERNET", "WORK", "HOME"}}}},
    {"NOTE", "chr", {}, {}},
};

// The dates are "datetime" here but "chr" in the 1.1 table, so a change to one table does not
// carry over to the other.
const std::initializer_list<Property> kCalendar12 = {
    {"BEGIN", nullptr, {"VCALENDAR", "VEVENT"}, {}},
    {"END", nullptr, {"VCALENDAR", "VEVENT"}, {}},
    {"VERSION", nullptr, {"1.0"}, {}},
    {"SUMMARY", "chr", {}, {}},
    {"DESCRIPTION", "chr", {}, {}},
    {"LOCATION", "chr", {}, {}},
    {"DTSTART", "datetime", {}, {}},
    {"DTEND", "datetime", {}, {}},
    {"AALARM", "chr", {}, {}},
    {"RRULE", "chr", {}, {}},
    {"CATEGORIES", "chr", {}, {}},
};

// Tasks have the same content type as the calendar, but in 1.2 each store describes its own
// properties, so VTODO, DUE, PRIORITY and STATUS are listed here and VEVENT is not.
const std::initializer_list<Property> kTasks12 = {
    {"BEGIN", nullptr, {"VCALENDAR", "VTODO"}, {}},
    {"END", nullptr, {"VCALENDAR", "VTODO"}, {}},
    {"VERSION", nullptr, {"1.0"}, {}},
    {"SUMMARY", "chr", {}, {}},
    {"DESCRIPTION", "chr", {}, {}},
    {"DTSTART", "datetime", {}, {}},
    {"DUE", "datetime", {}, {}},
    {"PRIORITY", "chr", {}, {}},
    {"STATUS", "chr", {}, {}},
    {"AALARM", "chr", {}, {}},
};

// Runs parallel to kStores. The null entry for notes makes tncWbxmlDevinfMake12 leave that store's
// CTCap unfilled, and the writer then omits it.
const std::initializer_list<Property> *const kCtCap12[] = {&kContacts12, &kCalendar12, &kTasks12,
                                                           nullptr};

// A null text stays null, which the writer treats as absent in 1.1 and refuses in 1.2.
char *dup(const char *s) {
  return s != nullptr ? tncStrDup(s) : nullptr;
}

void fillDevice(TncWbxmlDevInfDevice *d, const TncDevinfDeviceTexts *t, const char *verDtd,
                int utc) {
  // The record gets its own copy of each text, even of the constants, because freeDevice frees
  // them all alike. The caller's texts can go away afterwards.
  d->VerDTD = dup(verDtd);
  d->Man = dup(t->Man);
  d->Mod = dup(t->Mod);
  d->OEM = dup(t->OEM);
  d->FwV = dup(t->FwV);
  d->SwV = dup(t->SwV);
  d->HwV = dup(t->HwV);
  d->DevID = dup(t->DevID);
  d->DevTyp = dup("Phone");
  // Brings any nonzero value down to 1.
  d->UTC = utc != 0;
  d->SupportLargeObjs = 1;
  d->SupportNumberOfChanges = 1;
}

// The texts are copied into fixed fields, so nothing here needs freeing later. A null maxGuid
// leaves MaxGUIDSize empty and its element out of the document.
void fillStore(TncWbxmlDataStore *s, const Store &from, const char *name, const char *maxGuid) {
  TNC_DEVINF_SET(s->SourceRef, from.sourceRef);
  TNC_DEVINF_SET(s->DisplayName, name);
  TNC_DEVINF_SET(s->MaxGUIDSize, maxGuid);
  TNC_DEVINF_SET(s->RxPref.CTType, from.ctType);
  TNC_DEVINF_SET(s->RxPref.VerCT, from.verCt);
  TNC_DEVINF_SET(s->TxPref.CTType, from.ctType);
  TNC_DEVINF_SET(s->TxPref.VerCT, from.verCt);
  // sizeof works as a count because the entries are single bytes. The writer stops at the first
  // zero, so the entries have to start at index 0 without a gap.
  for (size_t i = 0; i < sizeof kSyncCap; ++i) s->SyncCap[i] = kSyncCap[i];
}

TncList *stringList(std::initializer_list<const char *> values) {
  // A property without values gets no list at all.
  if (values.size() == 0) return nullptr;
  TncList *list = nullptr;
  if (tncListCreate(&list, nullptr) != 0) return nullptr;
  for (const char *v : values) {
    char *copy = dup(v);
    // The list takes over the copy only when the append succeeds, otherwise it is freed here. A
    // failure just shortens the list and is not reported.
    if (copy != nullptr && tncListAppend(list, copy) != 0) tncMemFree(copy);
  }
  return list;
}

void fillCtCap(TncWbxmlCtCap12 *c, const Store &from,
               const std::initializer_list<Property> &properties) {
  TNC_DEVINF_SET(c->CTType, from.ctType);
  TNC_DEVINF_SET(c->VerCT, from.verCt);
  int i = 0;
  for (const Property &p : properties) {
    // Properties beyond the array's size are dropped silently, so a longer table needs a larger
    // TNC_DEVINF_MAX_PROPERTIES.
    if (i == TNC_DEVINF_MAX_PROPERTIES) break;
    TncWbxmlProperty12 *out = &c->Property[i++];
    TNC_DEVINF_SET(out->PropName, p.name);
    TNC_DEVINF_SET(out->DataType, p.dataType);
    out->ValEnumList = stringList(p.values);
    for (const Param &param : p.params) {
      TncWbxmlPropParam12 *pp =
          static_cast<TncWbxmlPropParam12 *>(tncMemAlloc(sizeof(TncWbxmlPropParam12)));
      // When memory runs out this parameter is left out and the rest of the property is still
      // filled.
      if (pp == nullptr) continue;
      TNC_DEVINF_SET(pp->ParamName, param.name);
      pp->ValEnumList = stringList(param.values);
      // The first parameter creates the list and later ones are appended, which needs
      // PropParamList to be null at the start. On failure the parameter still belongs to this
      // function and is deleted together with its value list.
      if (out->PropParamList == nullptr) {
        if (tncListCreate(&out->PropParamList, pp) != 0) tncWbxmlDeleteDevinfPropParam12(pp);
      } else if (tncListAppend(out->PropParamList, pp) != 0) {
        tncWbxmlDeleteDevinfPropParam12(pp);
      }
    }
  }
}

}  // namespace

// The caller owns the result. It is given back through tncWbxmlDeleteDevinf11 or handed to
// tncWbxmlEncoderDevinf, which releases it.
TncWbxmlDevInf11 *tncWbxmlDevinfMake11(const TncDevinfDeviceTexts *device, int utc, int memo) {
  TncWbxmlDevInf11 *d = static_cast<TncWbxmlDevInf11 *>(tncMemAlloc(sizeof(TncWbxmlDevInf11)));
  if (d == nullptr) return nullptr;
  fillDevice(&d->device, device, "1.1", utc);
  int stores = memo ? kMemoStore + 1 : kMemoStore;
  for (int i = 0; i < stores; ++i)
    fillStore(&d->DataStore[i], kStores[i], kStores[i].name11, "200");
  int r = 0;
  // In 1.1 one property table serves the whole document, so the calendar's rows are included
  // whatever stores were filled.
  for (const Row &row : kCtCap11) {
    d->CtCap[r].kind = row.kind;
    TNC_DEVINF_SET(d->CtCap[r].text, row.text);
    ++r;
  }
  return d;
}

TncWbxmlDevInf12 *tncWbxmlDevinfMake12(const TncDevinfDeviceTexts *device, int utc, int memo) {
  TncWbxmlDevInf12 *d = static_cast<TncWbxmlDevInf12 *>(tncMemAlloc(sizeof(TncWbxmlDevInf12)));
  if (d == nullptr) return nullptr;
  fillDevice(&d->device, device, "1.2", utc);
  int stores = memo ? kMemoStore + 1 : kMemoStore;
  for (int i = 0; i < stores; ++i) {
    // Version 1.2 uses the second set of names and gives no maximum GUID size.
    fillStore(&d->DataStore[i].store, kStores[i], kStores[i].name12, nullptr);
    // The properties hang from the store itself here, and fillCtCap repeats the store's content
    // type and version in them.
    if (kCtCap12[i] != nullptr) fillCtCap(&d->DataStore[i].CTCap, kStores[i], *kCtCap12[i]);
  }
  return d;
}
