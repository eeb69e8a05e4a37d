// The property handlers and writers of the vObject codec, per item kind,
// as the entry points call them.
#pragma once

#include <stdint.h>

#include "smlds_vitem_data.h"
#include "smlds_vitem_line.h"

// Splits an entry's value at ';' (each ';' ends a part) and decodes up to
// count parts with UTF-8 as the default charset into new blocks; empty parts
// stay NULL. Returns the number of parts that hold a text.
uint32_t smldsVItemGetParts(const tVItemEntry *entry, uint16_t **parts, uint32_t count);

// vCard: each handler (entry, record) gives 0 or a codec result code.
TncErrorCode smldsVCardGetFN(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetN(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetNICKNAME(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetSOUND(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetADR(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetTEL(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetEMAIL(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetURL(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetORG(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetPHOTO(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetBDAY(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetXGROUP(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetGN(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetGT(tVItemEntry *entry, tVCardData *card);
TncErrorCode smldsVCardGetXBLOOD(tVItemEntry *entry, tVCardData *card);
// The type list of a name-and-parameters text (at most SMLDS_VCARD_TYPE_MAX).
void smldsVCardGetTypes(const char *nameAndParameters, uint32_t *types);
// The handler of an entry's identifier (templet matters to SOUND); entries
// without a handler give 0.
TncErrorCode smldsVCardDecodeEntry(tVItemEntry *entry, tVCardData *card, uint32_t templet);
// The vCard lines between the envelope's opening and END:VCARD.
TncErrorCode smldsVCardEncodeBody(TncDataBuffer *buffer, const tVCardData *card, uint32_t templet);
// X-ACCOUNT-N and X-ACCOUNT-TYPE; caller names the entry point in the log.
TncErrorCode smldsVCardAccount(TncDataBuffer *buffer, const tVCardData *card, const char *caller);

// vCalendar.
void smldsVCalGetKind(TncList *entries, tVCalData *cal);
TncErrorCode smldsVCalGetRRULE(tVItemEntry *entry, tVCalData *cal);
// Reads a duration text (P1W, PT5M, ...) into a period.
void smldsVCalParseDuration(const char *text, TncGlobalTime *period);
TncErrorCode smldsVCalDecodeEntry(tVItemEntry *entry, tVCalData *cal, uint32_t templet);
TncErrorCode smldsVCalEncodeBody(TncDataBuffer *buffer, const tVCalData *cal, uint32_t templet);
TncErrorCode smldsVCalRRULE(TncDataBuffer *buffer, const tVCalRRule *rule);

// vNote.
TncErrorCode smldsVNoteGetLASTMODIFIED(tVItemEntry *entry, tVNoteData *note);
TncErrorCode smldsVNoteGetDCREATED(tVItemEntry *entry, tVNoteData *note);
bool smldsVNoteHasHandler(uint32_t id);
TncErrorCode smldsVNoteDecodeEntry(tVItemEntry *entry, tVNoteData *note);
TncErrorCode smldsVNoteEncodeBody(TncDataBuffer *buffer, const tVNoteData *note);
