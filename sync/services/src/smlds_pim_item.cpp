// Reads, adds and replaces of single items through the provider.
#include <string>

#include "javakvd_call.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Moves single items between the caller and the provider. Reads go through smldsPimAdapterGetItem,
// which hands the body of the reply to the caller; adds and replaces go through two helpers that
// refuse a text which would end the request early, make the call and turn its status into a
// result. The functions built on them choose the provider code and, for a replace, the extra
// status it knows. wrap makes a record that owns a copy of a text: a null text gives a record with
// a null pItemText, and if either allocation fails the other is freed and null is returned.
template <class Record>
Record *wrap(const char *text, const char *what) {
  Record *record = static_cast<Record *>(tncMemAlloc(sizeof(Record)));
  char *copy = text ? tncStrDup(text) : nullptr;
  if (!record || (text && !copy)) {
    tncMemFree(record);
    tncMemFree(copy);
    tncLogPrint("[%s] Memory Not Enough", what);
    return nullptr;
  }
  record->pItemText = copy;
  return record;
}

// An add: the text after the code, item 1 the new identifier on '0'.
int32_t add(uint32_t code, const char *text, int32_t *id, const char *name) {
  // The callers turn a null record into a null text, so this one check covers both.
  if (!text || javakvdHasRequestEnd(text)) return SMLDS_PIM_FAIL;
  JavaCall call(code, text);
  if (call.failed()) return call.rc();
  int32_t r = call.verdict(SMLDS_PIM_FAIL, '7', SMLDS_PIM_FULL);
  // The identifier is written on success only, and a caller that does not need it may pass null.
  if (r == 0 && id) *id = tncAtoi(call.item(1));
  tncLogPrint("%s ret=%d", name, r);
  return r;
}

// A replace: the decimal identifier, then the text.
int32_t replace(uint32_t code, int32_t id, const char *text, char other, int32_t otherResult,
                const char *name) {
  if (!text || javakvdHasRequestEnd(text)) return SMLDS_PIM_FAIL;
  // Nothing separates the two parts: identifier 12 and a text that starts with BEGIN are sent as
  // 12BEGIN. The text must not start with a digit, or it would run into the identifier.
  JavaCall call(code, std::to_string(id) + text);
  if (call.failed()) return call.rc();
  // The caller names one extra status: '5' for an item that is not found, or '7' for a full store
  // in jreplaceSimContact.
  int32_t r = call.verdict(SMLDS_PIM_FAIL, other, otherResult);
  tncLogPrint("%s ret=%d", name, r);
  return r;
}

int32_t addVCard(uint32_t code, tVCardData *card, int32_t *id, const char *name) {
  return add(code, card ? card->pItemText : nullptr, id, name);
}

tPimResult readBody(uint32_t code, int32_t id, char **text) {
  // Any nonzero result, be it 1 or the call's own code, becomes SMLDS_PIM_FAIL.
  return smldsPimAdapterGetItem(code, text, id) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

}  // namespace

tVCardData *smldsPimWrapVCard(const char *text) {
  return wrap<tVCardData>(text, "smldsPimWrapVCard");
}
tVCalData *smldsPimWrapVCal(const char *text) {
  return wrap<tVCalData>(text, "smldsPimWrapVCal");
}
tVNoteData *smldsPimWrapVNote(const char *text) {
  return wrap<tVNoteData>(text, "smldsPimWrapVNote");
}

// Gives 0 with a body, 1 when the status is not '0' or there is no memory, and otherwise the
// failed call's own code. *text is written only on 0, and the caller then owns it.
int32_t smldsPimAdapterGetItem(uint32_t code, char **text, int32_t id) {
  JavaCall call(code, std::to_string(id));
  if (call.failed()) return call.rc();
  if (call.status() != '0') return 1;
  // A good status without item 1 means an empty body. An allocated empty text stands for it, so
  // the caller can free both kinds alike.
  char *body = call.count() > 1 ? call.take(1) : tncStrDup("");
  if (!body) return 1;
  // take gives the body away, so it must be freed here when the caller has no place for it.
  if (text)
    *text = body;
  else
    tncMemFree(body);
  return 0;
}

tPimResult smldsPimAdapterGetPhonebook(int32_t storage, int32_t id, char **text) {
  if (storage == SMLDS_STORAGE_PHONE) return readBody(70, id, text);
  if (storage == SMLDS_STORAGE_SIM) return readBody(80, id, text);
  // Any other storage succeeds without a call and leaves *text untouched, so the caller must set
  // it beforehand.
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterGetCalendar(int32_t id, char **text) {
  return readBody(90, id, text);
}
tPimResult smldsPimAdapterGetTask(int32_t id, char **text) {
  return readBody(110, id, text);
}
tPimResult smldsPimAdapterGetAccount(int32_t id, char **text) {
  return readBody(140, id, text);
}
tPimResult smldsPimAdapterGetGroup(int32_t id, char **text) {
  return readBody(150, id, text);
}

tPimResult smldsPimAdapterGetNote(int32_t id, char **text, int32_t serverType) {
  // Other server types succeed with *text untouched, as an unknown storage does in
  // smldsPimAdapterGetPhonebook.
  if (serverType != SMLDS_SERVER_TYPE_MOBEX) return SMLDS_PIM_OK;
  return readBody(100, id, text);
}

int32_t smldsConvertVcardToAppAddPhonebook(tVCardData *card, int32_t *id) {
  return addVCard(40, card, id, "smldsConvertVcardToAppAddPhonebook");
}

int32_t smldsConvertVcardToAppReplacePhonebook(tVCardData *card, int32_t id) {
  return replace(41, id, card ? card->pItemText : nullptr, '5', SMLDS_PIM_NOT_FOUND,
                 "smldsConvertVcardToAppReplacePhonebook");
}

int32_t smldsConvertVcalendarToAppAddCalendar(tVCalData *item, int32_t *id) {
  return add(43, item ? item->pItemText : nullptr, id, "smldsConvertVcalendarToAppAddCalendar");
}

int32_t smldsConvertVcalendarToAppReplaceCalendar(tVCalData *item, int32_t id) {
  return replace(44, id, item ? item->pItemText : nullptr, '5', SMLDS_PIM_NOT_FOUND,
                 "smldsConvertVcalendarToAppReplaceCalendar");
}

int32_t smldsConvertVnoteToAppAddNote(tVNoteData *note, int32_t *id) {
  return add(49, note ? note->pItemText : nullptr, id, "smldsConvertVnoteToAppAddNote");
}

int32_t smldsConvertVnoteToAppReplaceNote(tVNoteData *note, int32_t id) {
  return replace(50, id, note ? note->pItemText : nullptr, '5', SMLDS_PIM_NOT_FOUND,
                 "smldsConvertVnoteToAppReplaceNote");
}

int32_t smldsConvertVcardToAppAddGroup(tVCardData *card, int32_t *id) {
  return addVCard(60, card, id, "smldsConvertVcardToAppAddGroup");
}

int32_t smldsConvertVcardToAppReplaceGroup(tVCardData *card, int32_t id) {
  return replace(61, id, card ? card->pItemText : nullptr, '5', SMLDS_PIM_NOT_FOUND,
                 "smldsConvertVcardToAppReplaceGroup");
}

// The delete code comes from the caller; '5' is reported as not found whichever code is used.
int32_t smldsPimAdapterDeletePhonebook(uint32_t code, int32_t id) {
  JavaCall call(code, std::to_string(id));
  if (call.failed()) return call.rc();
  int32_t r = call.verdict(SMLDS_PIM_FAIL, '5', SMLDS_PIM_NOT_FOUND);
  tncLogPrint("smldsPimAdapterDeletePhonebook ret=%d", r);
  return r;
}

int32_t jaddSimContact(tVCardData *card, int32_t *id) {
  return addVCard(15, card, id, "jaddSimContact");
}

// Takes the identifier before the card, the reverse of the other replace functions.
int32_t jreplaceSimContact(int32_t id, tVCardData *card) {
  return replace(16, id, card ? card->pItemText : nullptr, '7', SMLDS_PIM_FULL,
                 "jreplaceSimContact");
}

int32_t jdeleteSimContact(int32_t id) {
  JavaCall call(17, std::to_string(id));
  if (call.failed()) return call.rc();
  // Every bad status gives -1; unlike smldsPimAdapterDeletePhonebook, this has no separate result
  // for an entry that is not found.
  return call.ok() ? 0 : -1;
}
