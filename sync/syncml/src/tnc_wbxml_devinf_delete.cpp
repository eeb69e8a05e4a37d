// Release of the DevInf records and the lists hanging from them.
#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_wbxml_devinf.h"

namespace {

void freeStrings(TncList *list) {
  if (list != nullptr) tncListDestroy(list, nullptr);
}

// Frees the texts without clearing the members, so it is meant for a record that is itself about
// to be freed, as both callers do.
void freeDevice(TncWbxmlDevInfDevice *d) {
  char *strings[] = {d->VerDTD, d->Man, d->Mod,   d->OEM,   d->FwV,
                     d->SwV,    d->HwV, d->DevID, d->DevTyp};
  for (char *s : strings) tncMemFree(s);
}

void destroyExtList(TncList *list) {
  if (list == nullptr) return;
  // The lambda captures nothing, so it converts to the plain function pointer the list expects and
  // casts the element on the way.
  tncListDestroy(list, [](void *e) { tncWbxmlDeleteDevinfExt(static_cast<TncWbxmlExt *>(e)); });
}

}  // namespace

// Copies what fits and always ends the field with a NUL, cutting longer text: "abcd" into a field
// of size 4 gives "abc". A null text empties the field.
void tncWbxmlDevinfSetText(char *field, uint32_t size, const char *text) {
  if (field == nullptr || size == 0) return;
  uint32_t n = 0;
  if (text != nullptr) {
    while (n + 1 < size && text[n] != '\0') ++n;
    memcpy(field, text, n);
  }
  field[n] = '\0';
}

// The log line comes before the null test, so a call with NULL is logged as well.
void tncWbxmlDeleteDevinf11(TncWbxmlDevInf11 *p) {
  tncLogText("tncWbxmlDeleteDevinf11");
  if (p == nullptr) return;
  freeDevice(&p->device);
  destroyExtList(p->ExtList);
  tncMemFree(p);
}

void tncWbxmlDeleteDevinf12(TncWbxmlDevInf12 *p) {
  tncLogText("tncWbxmlDeleteDevinf12");
  if (p == nullptr) return;
  freeDevice(&p->device);
  // An empty SourceRef ends the array, as it does in the writer. Stores must be filled from index
  // 0 without gaps for their lists to be released.
  for (int i = 0; i < TNC_DEVINF_MAX_DATASTORES && p->DataStore[i].store.SourceRef[0] != '\0';
       ++i) {
    tncWbxmlDeleteDevinfDataStore12(&p->DataStore[i]);
  }
  destroyExtList(p->ExtList);
  tncMemFree(p);
}

// The store lies inside its DevInf record, so only what hangs from it is released, not p itself.
// Clearing the pointers lets a second call find nothing left to free.
void tncWbxmlDeleteDevinfDataStore12(TncWbxmlDataStore12 *p) {
  tncLogText("tncWbxmlDeleteDevinfDataStore12");
  if (p == nullptr) return;
  tncWbxmlDeleteDevinfCtCap12(&p->CTCap);
  // The elements are TncWbxmlContentType records with their texts in place, so they need no
  // callback of their own.
  freeStrings(p->FilterRxList);
  p->FilterRxList = nullptr;
  if (p->FilterCapList != nullptr) {
    tncListDestroy(p->FilterCapList, [](void *e) {
      tncWbxmlDeleteDevinffiltercap12(static_cast<TncWbxmlFilterCap12 *>(e));
    });
    p->FilterCapList = nullptr;
  }
}

void tncWbxmlDeleteDevinfCtCap12(TncWbxmlCtCap12 *p) {
  tncLogText("tncWbxmlDeleteDevinfCtCap12");
  if (p == nullptr) return;
  // Properties end at the first empty name, so they too must be packed from the start.
  for (int i = 0; i < TNC_DEVINF_MAX_PROPERTIES && p->Property[i].PropName[0] != '\0'; ++i) {
    tncWbxmlDeleteDevinfProperty12(&p->Property[i]);
  }
}

void tncWbxmlDeleteDevinfProperty12(TncWbxmlProperty12 *p) {
  tncLogText("tncWbxmlDeleteDevinfProperty12");
  if (p == nullptr) return;
  freeStrings(p->ValEnumList);
  p->ValEnumList = nullptr;
  if (p->PropParamList != nullptr) {
    tncListDestroy(p->PropParamList, [](void *e) {
      tncWbxmlDeleteDevinfPropParam12(static_cast<TncWbxmlPropParam12 *>(e));
    });
    p->PropParamList = nullptr;
  }
}

// Unlike a property, a parameter is a block of its own, so it is freed here. The lists use this as
// their element callback, and fillCtCap calls it for a parameter that could not be added.
void tncWbxmlDeleteDevinfPropParam12(TncWbxmlPropParam12 *p) {
  tncLogText("tncWbxmlDeleteDevinfPropParam12");
  if (p == nullptr) return;
  freeStrings(p->ValEnumList);
  tncMemFree(p);
}

// Both lists go before the block that holds their pointers.
void tncWbxmlDeleteDevinffiltercap12(TncWbxmlFilterCap12 *p) {
  tncLogText("tncWbxmlDeleteDevinffiltercap12");
  if (p == nullptr) return;
  freeStrings(p->FilterKeywordList);
  freeStrings(p->PropNameList);
  tncMemFree(p);
}

void tncWbxmlDeleteDevinfExt(TncWbxmlExt *p) {
  tncLogText("tncWbxmlDeleteDevinfExt");
  if (p == nullptr) return;
  freeStrings(p->XValList);
  tncMemFree(p);
}
