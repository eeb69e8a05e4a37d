// Release of the phone item records and everything they own.
#include "smlds_vitem_data.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// List element destructors; tncListDestroy calls them for every element.
void freeText(void *text) {
  tncMemFree(text);
}
void freeAddress(void *p) {
  // This and the wrappers below adapt a typed release function to the void pointer tncListDestroy
  // hands over, so a list element and a lone structure are freed by the same code.
  smldsVCardFreeAddress(static_cast<tVCardAddress *>(p));
}
void freeItem(void *p) {
  smldsVCardFreeItem(static_cast<tVCardItem *>(p));
}
void freeOrg(void *p) {
  smldsVCardFreeOrg(static_cast<tVCardOrg *>(p));
}
void freeUrl(void *p) {
  smldsVCardFreeUrl(static_cast<tVCardUrl *>(p));
}
void freeAlarm(void *p) {
  smldsVCalFreeAlarm(static_cast<tVCalAlarm *>(p));
}

void destroyList(TncList *list, TncListDestructor destructor) {
  // A list that was not created is null and is skipped here, so callers pass their fields
  // untested.
  if (list) tncListDestroy(list, destructor);
}

}  // namespace

void smldsVCardFreeName(tVCardName *name) {
  if (!name) return;
  // The owned texts are gathered here, the unused and extra ones included; a new pointer field
  // must join the array or its text leaks. The pointers are read out of name, so name itself has
  // to go last.
  uint16_t *parts[] = {name->pFamily, name->pGiven,   name->pAdditional, name->pPrefix,
                       name->pSuffix, name->pUnused1, name->pUnused2,    name->pExtra1,
                       name->pExtra2, name->pExtra3};
  for (uint16_t *part : parts) tncMemFree(part);
  tncMemFree(name);
}

void smldsVCardFreeAddress(tVCardAddress *address) {
  if (!address) return;
  uint16_t *parts[] = {address->pPostOfficeBox, address->pExtended, address->pStreet,
                       address->pLocality,      address->pRegion,   address->pPostalCode,
                       address->pCountry,       address->pLabel};
  for (uint16_t *part : parts) tncMemFree(part);
  tncMemFree(address);
}

// Element release for three lists of a card: TELList, ptMsnList and EMAILList.
void smldsVCardFreeItem(tVCardItem *item) {
  if (!item) return;
  tncMemFree(item->pText);
  tncMemFree(item->pLabel);
  tncMemFree(item);
}

void smldsVCardFreeUrl(tVCardUrl *url) {
  if (!url) return;
  tncMemFree(url->pAddress);
  tncMemFree(url);
}

void smldsVCardFreeOrg(tVCardOrg *org) {
  if (!org) return;
  uint16_t *parts[] = {org->pName, org->pUnit1, org->pUnit2, org->pUnit3, org->pLabel};
  for (uint16_t *part : parts) tncMemFree(part);
  tncMemFree(org);
}

void smldsVCardFreePhoto(tVCardPhoto *photo) {
  if (!photo) return;
  tncMemFree(photo->pBase64);
  tncMemFree(photo);
}

void smldsVCardFreeGroup(tVCardGroup *group) {
  if (!group) return;
  tncMemFree(group->pName);
  tncMemFree(group);
}

void smldsVCalFreeRRule(tVCalRRule *rule) {
  if (!rule) return;
  // The detail goes as one flat block; a pointer placed inside it would need its own release
  // before this line.
  tncMemFree(rule->ptDetail);
  tncMemFree(rule);
}

// Serves both as element destructor of the ptAudioAlarm list and directly for the single
// ptDisplayAlarm.
void smldsVCalFreeAlarm(tVCalAlarm *alarm) {
  if (!alarm) return;
  tncMemFree(alarm->ptRunTime);
  tncMemFree(alarm->ptSnooze);
  tncMemFree(alarm->pText);
  tncMemFree(alarm->pRunTimeText);
  tncMemFree(alarm);
}

// No field is cleared, so every pointer into the record is dead after the call. A field added to
// tVCardData needs the release that fits its shape: tncMemFree for one block, the type's own
// function for a structure holding texts, destroyList for a list.
void smldsVitemApiFreeVCardData(tVCardData *data) {
  if (!data) return;
  tncLogText("smldsVitemApiFreeVCardData");
  tncMemFree(data->FULLNAME);
  smldsVCardFreeName(data->NAME);
  // Same type as NAME but released separately, so the two must not share a structure or a text, or
  // it would be freed twice.
  smldsVCardFreeName(data->ptSoundName);
  destroyList(data->NICKNAME, freeText);
  smldsVCardFreePhoto(data->PHOTO);
  tncMemFree(data->BDAY);
  tncMemFree(data->ptAnniversary);
  destroyList(data->ADRList, freeAddress);
  destroyList(data->TELList, freeItem);
  destroyList(data->ptMsnList, freeItem);
  destroyList(data->EMAILList, freeItem);
  tncMemFree(data->TITLE);
  tncMemFree(data->ROLE);
  destroyList(data->ORGList, freeOrg);
  destroyList(data->ptNoteList, freeText);
  destroyList(data->URLList, freeUrl);
  tncMemFree(data->pBlood);
  smldsVCardFreeGroup(data->ptGroup);
  tncMemFree(data->pnGroupID);
  tncMemFree(data->pAccloadName);
  tncMemFree(data->pAccloadType);
  tncMemFree(data->pAccContactName);
  tncMemFree(data->pAccContactValue);
  tncMemFree(data->speedDial);
  // The decoders split a copy, so this is still the record's own block and goes with the record.
  tncMemFree(data->pItemText);
  tncMemFree(data);
  tncLogText("smldsVitemApiFreeVCardData End");
}

void smldsVitemApiFreeVCalData(tVCalData *data) {
  if (!data) return;
  tncLogText("smldsVitemApiFreeVCalData");
  tncMemFree(data->pDescription);
  tncMemFree(data->pSummary);
  tncMemFree(data->pLocation);
  smldsVCalFreeRRule(data->ptRRule);
  destroyList(data->ptAudioAlarm, freeAlarm);
  smldsVCalFreeAlarm(data->ptDisplayAlarm);
  tncMemFree(data->pnPriority);
  tncMemFree(data->pnCategory);
  tncMemFree(data->pnClass);
  tncMemFree(data->pnStatus);
  tncMemFree(data->ptStart);
  tncMemFree(data->ptEnd);
  tncMemFree(data->ptDue);
  tncMemFree(data->pAttendee);
  tncMemFree(data->pItemText);
  tncMemFree(data->pAllDay);
  tncMemFree(data->pStartText);
  tncMemFree(data->pEndText);
  tncMemFree(data);
}

// Each field is released as a single block; no list or nested structure is walked here, unlike in
// the other two records.
void smldsVitemApiFreeVNoteData(tVNoteData *data) {
  if (!data) return;
  tncMemFree(data->pDescription);
  tncMemFree(data->pnCategory);
  tncMemFree(data->ptCreated);
  tncMemFree(data->ptLastModified);
  tncMemFree(data->pItemText);
  tncMemFree(data->pDateText);
  tncMemFree(data);
}
