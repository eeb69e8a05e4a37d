// Adds, replaces and deletes of contacts, calendar items, tasks and memos.
#include <memory>

#include "javakvd_call.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_log.h"

namespace {

// Carries out the adds, replaces and deletes of contacts, calendar items, notes and groups. An add
// or replace that reaches the provider turns its text into a vitem structure with a smldsPimWrap
// function, answers FAIL if that gives null, and otherwise hands the structure to a converter or
// SIM function and maps the code that comes back. The structure is owned by a unique_ptr with a
// matching deleter, so each return path frees it. Deletes need no text and send just an
// identifier, most of them through smldsPimAdapterDeletePhonebook with the command number of their
// store.
struct CardFree {
  void operator()(tVCardData *p) const { smldsVitemApiFreeVCardData(p); }
};
// Each vitem structure has its own free function and so its own deleter. A unique_ptr never calls
// its deleter for null, so a failed wrap needs no cleanup.
struct CalFree {
  void operator()(tVCalData *p) const { smldsVitemApiFreeVCalData(p); }
};
struct NoteFree {
  void operator()(tVNoteData *p) const { smldsVitemApiFreeVNoteData(p); }
};
using Card = std::unique_ptr<tVCardData, CardFree>;
using Cal = std::unique_ptr<tVCalData, CalFree>;
using Note = std::unique_ptr<tVNoteData, NoteFree>;

}  // namespace

tPimResult smldsPimAdapterAddPhonebook(int32_t storage, int32_t *id, const char *text,
                                       int32_t /*serverType*/) {
  // A storage other than phone or SIM is no error: the add succeeds without reading the text, and
  // the identifier is set to 0 so that the caller doesn't use an old one.
  if (storage != SMLDS_STORAGE_PHONE && storage != SMLDS_STORAGE_SIM) {
    if (id) *id = 0;
    return SMLDS_PIM_OK;
  }
  Card card(smldsPimWrapVCard(text));
  if (!card) return SMLDS_PIM_FAIL;
  // Both functions only borrow the card; ownership stays with the unique_ptr until the return.
  int32_t rc = storage == SMLDS_STORAGE_PHONE ? smldsConvertVcardToAppAddPhonebook(card.get(), id)
                                              : jaddSimContact(card.get(), id);
  return smldsPimOrLowByte(rc);
}

tPimResult smldsPimAdapterReplacePhonebook(int32_t storage, int32_t id, const char *text,
                                           int32_t /*serverType*/) {
  // Same rule as in the add, but the identifier is an input here, so there is nothing to clear.
  if (storage != SMLDS_STORAGE_PHONE && storage != SMLDS_STORAGE_SIM) return SMLDS_PIM_OK;
  Card card(smldsPimWrapVCard(text));
  if (!card) return SMLDS_PIM_FAIL;
  int32_t rc = storage == SMLDS_STORAGE_PHONE
                   ? smldsConvertVcardToAppReplacePhonebook(card.get(), id)
                   : jreplaceSimContact(id, card.get());
  return smldsPimOrLowByte(rc);
}

// A SIM failure is reduced to FAIL, while the code of a phone delete goes through
// smldsPimOrLowByte. Other storages succeed without a command.
tPimResult smldsPimAdapterDeleteContact(int32_t storage, int32_t id) {
  if (storage == SMLDS_STORAGE_PHONE)
    return smldsPimOrLowByte(smldsPimAdapterDeletePhonebook(42, id));
  if (storage == SMLDS_STORAGE_SIM)
    return jdeleteSimContact(id) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterAddCalendar(int32_t *id, const char *text, int32_t /*serverType*/) {
  Cal item(smldsPimWrapVCal(text));
  if (!item) return SMLDS_PIM_FAIL;
  return smldsPimOrFail(smldsConvertVcalendarToAppAddCalendar(item.get(), id));
}

tPimResult smldsPimAdapterReplaceCalendar(int32_t id, const char *text, int32_t /*serverType*/) {
  Cal item(smldsPimWrapVCal(text));
  if (!item) return SMLDS_PIM_FAIL;
  return smldsPimOrLowByte(smldsConvertVcalendarToAppReplaceCalendar(item.get(), id));
}

tPimResult smldsPimAdapterDeleteCalendar(int32_t id) {
  return smldsPimOrLowByte(smldsPimAdapterDeletePhonebook(45, id));
}

// Tasks are kept by no provider command: an add or replace succeeds without one.
tPimResult smldsPimAdapterAddTask(int32_t *id, const char * /*text*/) {
  // Every added task gets the same identifier, 65535, so it can't be used to tell one task from
  // another.
  if (id) *id = 0xFFFF;
  return SMLDS_PIM_OK;
}

tPimResult smldsPimAdapterReplaceTask(int32_t /*id*/, const char * /*text*/) {
  return SMLDS_PIM_OK;
}

// Unlike the add and replace, a task delete does go to the provider, as command 48.
tPimResult smldsPimAdapterDeleteTask(int32_t id) {
  return smldsPimOrLowByte(smldsPimAdapterDeletePhonebook(48, id));
}

tPimResult smldsPimAdapterAddNote(int32_t *id, const char *text, int32_t /*serverType*/) {
  Note note(smldsPimWrapVNote(text));
  if (!note) return SMLDS_PIM_FAIL;
  int32_t rc = smldsConvertVnoteToAppAddNote(note.get(), id);
  return rc == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;  // a full memo store too
}

tPimResult smldsPimAdapterReplaceNote(int32_t id, const char *text, int32_t serverType) {
  // For other server types the replace is skipped before the text is looked at, so even text that
  // can't be wrapped gives OK.
  if (serverType != SMLDS_SERVER_TYPE_MOBEX) return SMLDS_PIM_OK;
  Note note(smldsPimWrapVNote(text));
  if (!note) return SMLDS_PIM_FAIL;
  return smldsConvertVnoteToAppReplaceNote(note.get(), id) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsPimAdapterDeleteNote(int32_t id) {
  return smldsPimOrLowByte(smldsPimAdapterDeletePhonebook(51, id));
}

// A group arrives as vCard text, so it shares the contact's wrapper and deleter.
tPimResult smldsPimAdapterCreateGroup(int32_t *id, const char *text, int32_t /*serverType*/) {
  Card card(smldsPimWrapVCard(text));
  if (!card) return SMLDS_PIM_FAIL;
  return smldsConvertVcardToAppAddGroup(card.get(), id) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsPimAdapterReplaceGroup(int32_t id, const char *text, int32_t /*serverType*/) {
  Card card(smldsPimWrapVCard(text));
  if (!card) return SMLDS_PIM_FAIL;
  return smldsConvertVcardToAppReplaceGroup(card.get(), id) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsPimAdapterDeleteGroup(int32_t id) {
  return smldsPimOrLowByte(smldsPimAdapterDeletePhonebook(62, id));
}

tPimResult smldsPimAdapterBatchCreatePhonebook(int32_t storage, int32_t *list, uint32_t capacity,
                                               uint32_t *stored, const char *text) {
  // Cleared before the storage test, so a batch for a storage other than the phone reports OK with
  // 0 stored.
  if (stored) *stored = 0;
  if (storage != SMLDS_STORAGE_PHONE) return SMLDS_PIM_OK;
  Card card(smldsPimWrapVCard(text));
  if (!card) return SMLDS_PIM_FAIL;
  return smldsPimOrLowByte(
      smldsConvertVcardToAppBatchPhonebook(card.get(), list, capacity, stored));
}

// Takes the same path as smldsPimAdapterCreateGroup but ends in the restore converter instead of
// the add converter.
tPimResult smldsPimAdapterAddGroup(int32_t *id, const char *text) {
  Card card(smldsPimWrapVCard(text));
  if (!card) return SMLDS_PIM_FAIL;
  return smldsConvertVcardToAppRestoreGroup(card.get(), id) == 0 ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}
