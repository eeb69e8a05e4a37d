// Reading vCard properties: one handler per property fills its member of
// tVCardData (names, addresses, numbers, e-mail and web addresses,
// organisations, photo, birthday, groups), with the type-list tokenizer.
#include <stdio.h>
#include <string.h>

#include "smlds_vitem_props.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_wstr.h"

namespace {

void freeTextElement(void *p) {
  tncMemFree(p);
}

// Appends an element to a list, creating the list with it; on failure the
// caller still owns the element.
bool appendTo(TncList **list, void *element) {
  if (*list) return tncListAppend(*list, element) == TNC_SUCCESS;
  return tncListCreate(list, element) == TNC_SUCCESS;
}

bool isEmpty(const uint16_t *text) {
  return !text || !text[0];
}

template <class Record>
Record *newRecord() {
  // No member is set here. The encoder reads name members such as pExtra1 that nothing in the
  // decoder assigns, so the allocator has to hand out zeroed memory.
  return static_cast<Record *>(tncMemAlloc(sizeof(Record)));
}

// Five name parts into a new name record; NULL when all are empty.
tVCardName *nameFromParts(const tVItemEntry *entry) {
  uint16_t *parts[5] = {};
  // A result of 0 means that no part was stored, so there is nothing to free on this path.
  if (smldsVItemGetParts(entry, parts, 5) == 0) return nullptr;
  tVCardName *name = newRecord<tVCardName>();
  if (!name) {
    // Until they are moved into a record the parts belong to this function, so they are released
    // one by one.
    for (uint16_t *p : parts) tncMemFree(p);
    return nullptr;
  }
  name->pFamily = parts[0];
  name->pGiven = parts[1];
  name->pAdditional = parts[2];
  name->pPrefix = parts[3];
  name->pSuffix = parts[4];
  return name;
}

// The whole value as the family-name part of a new name record.
tVCardName *nameFromValue(tVItemEntry *entry) {
  tVCardName *name = newRecord<tVCardName>();
  if (!name) return nullptr;
  // A value that decodes to an empty text counts as no name, so callers need to test only for
  // null.
  if (smldsVItemGetString(entry, &name->pFamily, SMLDS_CHARSET_UTF8) != TNC_SUCCESS ||
      isEmpty(name->pFamily)) {
    smldsVCardFreeName(name);
    return nullptr;
  }
  return name;
}

// A phone number as written: digits, '#', '*', '-', 'P', 'p', '+' first only.
bool isPhoneNumber(const char *value) {
  if (!value || !*value) return false;
  for (const char *p = value; *p; ++p) {
    char c = *p;
    // A '+' is accepted in the first place only: "+49123" passes, "49+123" does not. Blanks, dots
    // and brackets are refused as well.
    bool ok = (c >= '0' && c <= '9') || c == '#' || c == '*' || c == '-' || c == 'P' || c == 'p' ||
              (c == '+' && p == value);
    if (!ok) return false;
  }
  return true;
}

// An item record (text and type list) from an entry; NULL when the text does
// not decode.
tVCardItem *itemFrom(tVItemEntry *entry) {
  tVCardItem *item = newRecord<tVCardItem>();
  if (!item) return nullptr;
  if (smldsVItemGetString(entry, &item->pText, SMLDS_CHARSET_UTF8) != TNC_SUCCESS) {
    smldsVCardFreeItem(item);
    return nullptr;
  }
  // The entry's name still carries its parameters, and the types are found among them.
  smldsVCardGetTypes(entry->pName, item->types);
  return item;
}

// The text must not be null, so test it with isEmpty first. Only the space character counts, not a
// tab.
bool hasBlank(const uint16_t *text) {
  for (; *text; ++text) {
    if (*text == ' ') return true;
  }
  return false;
}

// The group's name and type arrive as separate properties in either order. Whichever comes first
// creates the record, and the other adds to it.
tVCardGroup *groupOf(tVCardData *card) {
  if (!card->ptGroup) card->ptGroup = newRecord<tVCardGroup>();
  return card->ptGroup;
}

}  // namespace

// Cuts a value at ';' and decodes each piece into its own allocation, which the caller then owns.
// Returns how many parts hold text, not the index of the last one: ";;Main St" fills only parts[2]
// and returns 1. Entries for empty parts are not written, so the array must come in filled with
// nulls. Pieces beyond count are ignored.
uint32_t smldsVItemGetParts(const tVItemEntry *entry, uint16_t **parts, uint32_t count) {
  const char *value = entry->pValue;
  uint32_t length = tncStrLen(value);
  // Most values are short: their parts are cut into a buffer on the stack.
  char small[512];
  // No part can be longer than the whole value, so length + 1 bytes fit any of them. Values of up
  // to 511 characters use the stack.
  char *part = length < sizeof small ? small : static_cast<char *>(tncMemAlloc(length + 1));
  if (!part) return 0;
  // The charset and encoding come from the property's parameters and hold for all its parts, so
  // they are looked up once.
  tVItemSplitMode mode = {1, smldsVItemGetCharset(entry->pName),
                          smldsVItemGetEncoding(entry->pName)};
  uint32_t filled = 0;
  const char *p = value;
  for (uint32_t i = 0; i < count; ++i) {
    // Cleared on each round so that text from the previous part cannot be taken for this one.
    part[0] = '\0';
    // Cutting comes before decoding, so that a separator which only appears on decoding stays
    // inside its part.
    const char *next = smldsVItemSplit(p, ";", part, length + 1, &mode);
    uint32_t n = tncStrLen(part);
    if (n > 0) {
      // Room for n 16-bit units and a terminator: n bytes of text decode to at most n units.
      parts[i] = static_cast<uint16_t *>(tncMemAlloc((n + 1) * 2));
      if (parts[i] &&
          smldsDecodingValue(part, n, parts[i], n, mode.nEncoding, mode.nCharset,
                             SMLDS_CHARSET_UTF8) &&
          parts[i][0]) {
        ++filled;
      } else {
        tncMemFree(parts[i]);
        // A part that fails or decodes to nothing must end up null, because callers free or store
        // every entry of the array.
        parts[i] = nullptr;
      }
    }
    if (!next) break;
    p = next;
  }
  if (part != small) tncMemFree(part);
  return filled;
}

// Collects the type values named in a property's name and parameters, such as "TEL;HOME;VOICE".
// The property name is looked up like any other token, and tokens without a table row are passed
// over. No count is returned and no end mark is written, so unused entries keep what the record
// held when it was allocated.
void smldsVCardGetTypes(const char *nameAndParameters, uint32_t *types) {
  // The type table chained by first letter, and the separators, as byte maps.
  constexpr uint8_t kNone = 0xFF;
  struct Index {
    uint8_t first[256];  // first row of the letter, or kNone
    uint8_t next[64];    // next row of the same letter, or kNone
    bool separator[256] = {};
    Index() {
      memset(first, kNone, sizeof first);
      memset(next, kNone, sizeof next);
      // At most 64 rows are indexed, which fits the next array and keeps row numbers well below
      // the 0xFF that means "none".
      size_t rows = 0;
      while (SMLDS_VCARD_TYPE[rows].pName && rows < sizeof next) ++rows;
      // Each row is put at the head of its chain, so going backwards leaves the lowest row first.
      // If rows 2 and 5 share a letter, 5 goes in first, then 2 with next[2] = 5, and a lookup
      // tries 2 before 5.
      for (size_t r = rows; r-- > 0;) {  // chains in table order
        uint8_t c = static_cast<uint8_t>(SMLDS_VCARD_TYPE[r].pName[0]);
        next[r] = first[c];
        first[c] = static_cast<uint8_t>(r);
      }
      // The terminating zero is not marked as a separator, which is what stops the skipping loop
      // at the end of the text.
      for (uint8_t c : {':', ';', '=', ' ', ','}) separator[c] = true;
    }
  };
  // Built once, on the first call, and only read afterwards.
  static const Index index;
  uint32_t count = 0;
  const char *p = nameAndParameters;
  while (p && *p && count < SMLDS_VCARD_TYPE_MAX) {
    while (index.separator[static_cast<uint8_t>(*p)]) ++p;
    const char *token = p;
    while (*p && !index.separator[static_cast<uint8_t>(*p)]) ++p;
    uint32_t n = static_cast<uint32_t>(p - token);
    // Happens when the text ends in separators: they were skipped and no token follows.
    if (n == 0) break;
    // The chains are keyed by the table's own first letter, so a lower-case token is raised before
    // the lookup; the whole name is compared afterwards.
    char first =
        token[0] >= 'a' && token[0] <= 'z' ? static_cast<char>(token[0] - 'a' + 'A') : token[0];
    for (uint8_t r = index.first[static_cast<uint8_t>(first)]; r != kNone;
         r = index.next[r]) {
      if (smldsVItemSameName(token, n, SMLDS_VCARD_TYPE[r].pName)) {
        // A token yields one value at most, but a type named twice is stored twice.
        types[count++] = SMLDS_VCARD_TYPE[r].nValue;
        break;
      }
    }
  }
}

TncErrorCode smldsVCardGetFN(tVItemEntry *entry, tVCardData *card) {
  return smldsVItemGetString(entry, &card->FULLNAME, SMLDS_CHARSET_UTF8);
}

TncErrorCode smldsVCardGetNICKNAME(tVItemEntry *entry, tVCardData *card) {
  uint16_t *text = nullptr;
  TncErrorCode rc = smldsVItemGetString(entry, &text, SMLDS_CHARSET_UTF8);
  if (rc != TNC_SUCCESS) return rc;
  // A failed append drops this one nickname and still reports success. The address, organisation,
  // phone, e-mail and web address handlers treat it the same way.
  if (!appendTo(&card->NICKNAME, text)) freeTextElement(text);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetN(tVItemEntry *entry, tVCardData *card) {
  tVCardName *name = nameFromParts(entry);
  if (!name) return SML_VITEM_NO_VALUE;
  // The old name is freed only once the new one exists, so an empty N property leaves an earlier
  // name untouched, while a later filled one replaces it.
  smldsVCardFreeName(card->NAME);
  card->NAME = name;
  return TNC_SUCCESS;
}

// Templet 1 takes the whole value; the others read X-IRMC-N values in parts.
static TncErrorCode getSound(tVItemEntry *entry, tVCardData *card, uint32_t templet) {
  // Templet 1 takes the whole value even when the parameters contain X-IRMC-N. The encoder makes
  // the same split in smldsVCardIrmcSoundN.
  tVCardName *name = (templet != 1 && strstr(entry->pName, "X-IRMC-N")) ? nameFromParts(entry)
                                                                        : nameFromValue(entry);
  if (!name) return SML_VITEM_NO_VALUE;
  smldsVCardFreeName(card->ptSoundName);
  card->ptSoundName = name;
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetSOUND(tVItemEntry *entry, tVCardData *card) {
  // Takes the templet from the global configuration, whereas smldsVCardDecodeEntry passes on the
  // one it was given.
  return getSound(entry, card, g_ptVItemEncConfig->nTemplet);
}

TncErrorCode smldsVCardGetADR(tVItemEntry *entry, tVCardData *card) {
  // The position decides the meaning: ";;Main St 1;Town" fills the street (2) and locality (3) and
  // leaves the other five null. The encoder writes the seven parts in this same order.
  uint16_t *parts[7] = {};
  if (smldsVItemGetParts(entry, parts, 7) == 0) return SML_VITEM_NO_VALUE;
  tVCardAddress *address = newRecord<tVCardAddress>();
  if (!address) {
    for (uint16_t *p : parts) tncMemFree(p);
    return SML_VITEM_NO_VALUE;
  }
  address->pPostOfficeBox = parts[0];
  address->pExtended = parts[1];
  address->pStreet = parts[2];
  address->pLocality = parts[3];
  address->pRegion = parts[4];
  address->pPostalCode = parts[5];
  address->pCountry = parts[6];
  smldsVCardGetTypes(entry->pName, address->types);
  if (!appendTo(&card->ADRList, address)) smldsVCardFreeAddress(address);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetORG(tVItemEntry *entry, tVCardData *card) {
  // The organisation name and up to three units; further parts of the value are ignored.
  uint16_t *parts[4] = {};
  if (smldsVItemGetParts(entry, parts, 4) == 0) return SML_VITEM_NO_VALUE;
  tVCardOrg *org = newRecord<tVCardOrg>();
  if (!org) {
    for (uint16_t *p : parts) tncMemFree(p);
    return SML_VITEM_NO_VALUE;
  }
  org->pName = parts[0];
  org->pUnit1 = parts[1];
  org->pUnit2 = parts[2];
  org->pUnit3 = parts[3];
  smldsVCardGetTypes(entry->pName, org->types);
  if (!appendTo(&card->ORGList, org)) smldsVCardFreeOrg(org);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetTEL(tVItemEntry *entry, tVCardData *card) {
  // The check sees the value before decoding, so one holding a blank or '=' is refused before any
  // record is made.
  if (!isPhoneNumber(entry->pValue)) {
    tncLogText("[smldsVCardGetTEL] VCardGetTEL invalid phone number.");
    return SML_VITEM_NO_VALUE;
  }
  tVCardItem *item = itemFrom(entry);
  if (!item) return SML_VITEM_NO_VALUE;
  if (!appendTo(&card->TELList, item)) smldsVCardFreeItem(item);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetEMAIL(tVItemEntry *entry, tVCardData *card) {
  tVCardItem *item = itemFrom(entry);
  if (!item) return SML_VITEM_NO_VALUE;
  // The empty test has to come first, since hasBlank reads the text without checking for null.
  if (isEmpty(item->pText) || hasBlank(item->pText)) {
    smldsVCardFreeItem(item);
    return SML_VITEM_NO_VALUE;
  }
  if (!appendTo(&card->EMAILList, item)) smldsVCardFreeItem(item);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetURL(tVItemEntry *entry, tVCardData *card) {
  tVCardUrl *url = newRecord<tVCardUrl>();
  if (!url) return SML_VITEM_NO_VALUE;
  if (smldsVItemGetString(entry, &url->pAddress, SMLDS_CHARSET_UTF8) != TNC_SUCCESS ||
      isEmpty(url->pAddress)) {
    smldsVCardFreeUrl(url);
    return SML_VITEM_NO_VALUE;
  }
  smldsVCardGetTypes(entry->pName, url->types);
  if (!appendTo(&card->URLList, url)) smldsVCardFreeUrl(url);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetPHOTO(tVItemEntry *entry, tVCardData *card) {
  tVCardPhoto *photo = newRecord<tVCardPhoto>();
  if (!photo) return SML_VITEM_NO_VALUE;
  // The picture stays base64 text and is not decoded; the encoder writes the same text out again.
  photo->pBase64 = tncStrDup(entry->pValue);
  smldsVCardGetTypes(entry->pName, photo->types);
  smldsVCardFreePhoto(card->PHOTO);
  card->PHOTO = photo;
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetBDAY(tVItemEntry *entry, tVCardData *card) {
  char *bytes = smldsVItemGetBytes(entry);
  // A birthday that cannot be read is no error: the card goes on without it.
  if (!bytes) return TNC_SUCCESS;
  TncGlobalTime *date = newRecord<TncGlobalTime>();
  if (date) {
    // Both "1990-05-17" and "19900517" give 1990, 5, 17. In the second form only the field widths
    // separate the numbers.
    const char *format = strchr(bytes, '-') ? "%04d-%02d-%02d" : "%04d%02d%02d";
    (void)sscanf(bytes, format, &date->year, &date->month, &date->day);
    tncLogPrint("BDAY : year=%d month=%d day=%d", date->year, date->month, date->day);
    tncMemFree(card->BDAY);
    card->BDAY = date;
  }
  tncMemFree(bytes);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetXGROUP(tVItemEntry *entry, tVCardData *card) {
  const char *value = entry->pValue;
  uint32_t commas = 0;
  for (const char *p = value; *p; ++p) commas += *p == ',';
  tncLogPrint("smldsVCardGetXGROUP Count :%d", static_cast<int>(commas));
  // One more number than commas, plus an entry left over to end the list: "3,7" has one comma and
  // gets three entries. The writer stops at the first value that is not positive, so that last
  // entry must stay zero.
  int32_t *ids = static_cast<int32_t *>(tncMemAlloc((commas + 2) * sizeof(int32_t)));
  if (!ids) return SML_VITEM_NO_VALUE;
  uint32_t length = tncStrLen(value);
  char *part = static_cast<char *>(tncMemAlloc(length + 1));
  if (!part) {
    tncMemFree(ids);
    return SML_VITEM_NO_VALUE;
  }
  tVItemSplitMode mode = {1, 0, 0};
  const char *p = value;
  for (uint32_t i = 0; i <= commas; ++i) {
    part[0] = '\0';
    const char *next = smldsVItemSplit(p, ",", part, length + 1, &mode);
    // An empty part ends the reading, so numbers after it are not taken.
    if (!part[0]) break;
    ids[i] = tncAtoi(part);
    if (!next) break;
    p = next;
  }
  tncMemFree(part);
  // The old list is replaced only when the new one has been read completely.
  tncMemFree(card->pnGroupID);
  card->pnGroupID = ids;
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetGN(tVItemEntry *entry, tVCardData *card) {
  tVCardGroup *group = groupOf(card);
  if (!group) return SML_VITEM_NO_VALUE;
  smldsVItemGetString(entry, &group->pName, SMLDS_CHARSET_UTF8);
  tncLogPrint("smldsVCardGetGN  ptItem->pValue : %s", entry->pValue);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetGT(tVItemEntry *entry, tVCardData *card) {
  tVCardGroup *group = groupOf(card);
  if (!group) return SML_VITEM_NO_VALUE;
  uint32_t n = tncStrLen(entry->pValue);
  // A longer value is ignored and the group keeps its earlier type. This limit must not exceed
  // SMLDS_VCARD_GROUP_TYPE_SIZE, because the difference is the length cleared below.
  if (n <= 33) {
    memcpy(group->szGroupType, entry->pValue, n);
    // Clearing the rest keeps the tail of an earlier, longer type from showing behind a shorter
    // one.
    memset(group->szGroupType + n, 0, SMLDS_VCARD_GROUP_TYPE_SIZE - n);
  }
  tncLogPrint("smldsVCardGetGT  wszGroupType : %s", group->szGroupType);
  return TNC_SUCCESS;
}

TncErrorCode smldsVCardGetXBLOOD(tVItemEntry *entry, tVCardData *card) {
  tncMemFree(card->pBlood);
  // The value is kept as written, without applying a charset or encoding.
  card->pBlood = tncStrDup(entry->pValue);
  return TNC_SUCCESS;
}

// Chooses the handler by property identifier. The numbers are the positions the encoder's
// constants use, for example 10 for TEL in both, so the two must change together. The templet
// matters only for SOUND. Identifiers without a case report success, so an unhandled property does
// not count as a failure.
TncErrorCode smldsVCardDecodeEntry(tVItemEntry *entry, tVCardData *card, uint32_t templet) {
  switch (entry->nId) {
    case 3:
      return smldsVCardGetFN(entry, card);
    case 4:
      return smldsVCardGetN(entry, card);
    case 5:
      return smldsVCardGetNICKNAME(entry, card);
    case 6:
      return smldsVCardGetPHOTO(entry, card);
    case 7:
      return smldsVCardGetBDAY(entry, card);
    case 8:
      return smldsVCardGetADR(entry, card);
    case 10:
      return smldsVCardGetTEL(entry, card);
    case 11:
      return smldsVCardGetEMAIL(entry, card);
    case 15:
      return smldsVItemGetString(entry, &card->TITLE, SMLDS_CHARSET_UTF8);
    case 16:
      return smldsVItemGetString(entry, &card->ROLE, SMLDS_CHARSET_UTF8);
    case 19:
      return smldsVCardGetORG(entry, card);
    case 25:
      return getSound(entry, card, templet);
    case 27:
      return smldsVCardGetURL(entry, card);
    case 31:
      return smldsVCardGetXBLOOD(entry, card);
    case 32:
      return smldsVCardGetXGROUP(entry, card);
    case 34:
      return smldsVCardGetGN(entry, card);
    case 35:
      return smldsVCardGetGT(entry, card);
    default:
      return TNC_SUCCESS;  // NOTE and the rest are not kept
  }
}
