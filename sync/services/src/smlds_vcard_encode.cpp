// Writing vCard properties: the lines of a tVCardData in the encoder's order,
// each with the CHARSET and ENCODING codes of the current template, and the
// account-only vCard.
#include <stdio.h>
#include <string.h>

#include <string>

#include "smlds_vitem_props.h"
#include "tnc_charset.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_wstr.h"

namespace {

// Property positions in the templates (their SMLDS_VCARD_TAG identifiers).
enum : uint32_t {
  // These numbers select a property's row in the templet tables and agree with the case labels of
  // smldsVCardDecodeEntry wherever that reads the property. Changing one gives its line another
  // property's codes.
  kFN = 3,
  kN = 4,
  kNICKNAME = 5,
  kADR = 8,
  kTEL = 10,
  kEMAIL = 11,
  kTITLE = 15,
  kROLE = 16,
  kORG = 19,
  // Written from the card's note list, although the decoder does not keep notes.
  kNOTE = 21,
  kSOUND = 25,
  kURL = 27,
  kGN = 34,
  kXIM = 39,
};

// The two codes travel together because they are used twice for each line: once for the parameters
// in the head and once to encode the value. If the two uses differed, the head would describe the
// value wrongly.
struct LineCodes {
  uint8_t nCharset;
  uint8_t nEncoding;
};

LineCodes codesAt(uint32_t position) {
  return {smldsVItemGetTempletCharset(SMLDS_VITEM_VCARD, position),
          smldsVItemGetTempletEncoding(SMLDS_VITEM_VCARD, position)};
}

void appendCodes(std::string &head, LineCodes codes) {
  smldsVItemAppendCharset(head, codes.nCharset);
  smldsVItemAppendEncoding(head, codes.nEncoding);
}

// The value of one text in its written form ("" for none).
std::string encoded(const uint16_t *text, LineCodes codes, int escapeSemicolons) {
  char *value = nullptr;
  smldsVItemEncodeValue(&value, text, codes.nCharset, codes.nEncoding, escapeSemicolons);
  std::string out = value ? value : "";
  tncMemFree(value);
  return out;
}

// Parts joined by ';'; each part followed by one when trailing is set.
std::string joined(const uint16_t *const *parts, uint32_t n, LineCodes codes, int escape,
                   bool trailing) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    out += encoded(parts[i], codes, escape);
    if (trailing || i + 1 < n) out += ';';
  }
  return out;
}

// The value must already be encoded with the same codes; here they only tell the line writer which
// encoding it is handling. The head is taken by value because the colon is added to it.
TncErrorCode writeLine(TncDataBuffer *buffer, std::string head, const std::string &value,
                       LineCodes codes) {
  head += ':';
  return smldsVItemWriteEncodedLine(buffer, head.c_str(), value.c_str(), codes.nEncoding);
}

// smldsVCardItemString: name, parameters, ':', value; nothing for an empty value.
TncErrorCode smldsVCardItemString(TncDataBuffer *buffer, const char *name, const uint16_t *text,
                                  LineCodes codes) {
  std::string head = name;
  appendCodes(head, codes);
  head += ':';
  return smldsVItemWriteValueLine(buffer, head.c_str(), text, codes.nCharset, codes.nEncoding);
}

// The custom label form that follows an X-CUSTOM type name.
void appendLabel(std::string &head, const uint16_t *label) {
  // The type name is searched for in the head built so far, so the types must be appended before
  // this call. Other types ignore their label.
  if (!label || !label[0] || !strstr(head.c_str(), "X-CUSTOM")) return;
  uint32_t units = tncWStrLen(label);
  // A 16-bit unit takes at most three bytes in UTF-8, so ten units need 31 bytes with the
  // terminator.
  std::string utf8(3 * units + 1, '\0');
  tncUcs2ToUtf8(&utf8[0], static_cast<uint32_t>(utf8.size()), label, units);
  // The label states its own charset and encoding, which stay the same whatever the templet asks
  // for the value.
  head += "(CHARSET=UTF-8,ENCODING=QUOTED-PRINTABLE,";
  // The length is measured again because the buffer was sized for the worst case and usually has
  // unused bytes at its end.
  head += smldsVItemQpUnbroken(utf8.c_str(), tncStrLen(utf8.c_str()));
  head += ')';
}

// TEL, EMAIL and X-IM lines.
TncErrorCode itemLines(TncDataBuffer *buffer, const char *name, TncList *list, LineCodes codes) {
  TncErrorCode rc = TNC_SUCCESS;
  for (TncListNode *node = list->head; node && rc == TNC_SUCCESS; node = node->next) {
    const tVCardItem *item = static_cast<const tVCardItem *>(node->element);
    std::string head = name;
    // The order is fixed: type names first, then the label that belongs to a custom type, then
    // charset and encoding.
    smldsVItemAppendTypeNames(head, item->types, SMLDS_VCARD_TYPE);
    appendLabel(head, item->pLabel);
    if (!strcmp(name, "TEL")) tncLogPrint("pTag:%s", head.c_str());
    appendCodes(head, codes);
    std::string value = encoded(item->pText, codes, 0);
    // An item without text is passed over and does not count as a failure.
    if (!value.empty()) rc = writeLine(buffer, head, value, codes);
  }
  return rc;
}

// In these lists the element is the text itself, not a record with types, so the lines carry no
// type names.
TncErrorCode textLines(TncDataBuffer *buffer, const char *name, TncList *list, LineCodes codes) {
  TncErrorCode rc = TNC_SUCCESS;
  for (TncListNode *node = list->head; node && rc == TNC_SUCCESS; node = node->next) {
    rc = smldsVCardItemString(buffer, name, static_cast<const uint16_t *>(node->element), codes);
  }
  return rc;
}

// Writes eight parts, each followed by ';', so family "Doe" and given "John" become
// "Doe;John;;;;;;;". The line is written even when all parts are empty. Reading takes only the
// first five parts back.
TncErrorCode smldsVCardN(TncDataBuffer *buffer, const tVCardName *name, LineCodes codes) {
  tncLogPrint("[smldsVCardN] Start charset=%d, EncodeType=%d", codes.nCharset, codes.nEncoding);
  const uint16_t *parts[] = {name->pFamily, name->pGiven,  name->pAdditional, name->pPrefix,
                             name->pSuffix, name->pExtra1, name->pExtra2,     name->pExtra3};
  std::string head = "N";
  appendCodes(head, codes);
  TncErrorCode rc = writeLine(buffer, head, joined(parts, 8, codes, 1, true), codes);
  tncLogText("[smldsVCardN] VCardN End");
  return rc;
}

TncErrorCode smldsVCardIrmcSoundN(TncDataBuffer *buffer, const tVCardName *sound, LineCodes codes,
                                  uint32_t templet) {
  // With this templet the sound is a single text held in the family member, as getSound stores it;
  // the other members are not written.
  if (templet == 1) return smldsVCardItemString(buffer, "SOUND", sound->pFamily, codes);
  tncLogText("smldsVCardIrmcSoundN");
  const uint16_t *parts[] = {sound->pFamily, sound->pGiven, sound->pAdditional, sound->pPrefix,
                             sound->pSuffix};
  std::string head = "SOUND;X-IRMC-N";
  appendCodes(head, codes);
  // Five parts with four separators: unlike N there is no trailing ';', and semicolons inside a
  // part are not escaped.
  TncErrorCode rc = writeLine(buffer, head, joined(parts, 5, codes, 0, false), codes);
  tncLogText("[VCardIrmcSoundN] End");
  return rc;
}

// Works like itemLines, but on web address records, which carry types and no label here. An empty
// address gives no line.
TncErrorCode smldsVCardURL(TncDataBuffer *buffer, TncList *list, LineCodes codes) {
  TncErrorCode rc = TNC_SUCCESS;
  for (TncListNode *node = list->head; node && rc == TNC_SUCCESS; node = node->next) {
    const tVCardUrl *url = static_cast<const tVCardUrl *>(node->element);
    std::string head = "URL";
    smldsVItemAppendTypeNames(head, url->types, SMLDS_VCARD_TYPE);
    appendCodes(head, codes);
    std::string value = encoded(url->pAddress, codes, 0);
    if (!value.empty()) rc = writeLine(buffer, head, value, codes);
  }
  return rc;
}

TncErrorCode smldsVCardADR(TncDataBuffer *buffer, TncList *list, LineCodes codes) {
  TncErrorCode rc = TNC_SUCCESS;
  for (TncListNode *node = list->head; node && rc == TNC_SUCCESS; node = node->next) {
    const tVCardAddress *a = static_cast<const tVCardAddress *>(node->element);
    std::string head = "ADR";
    smldsVItemAppendTypeNames(head, a->types, SMLDS_VCARD_TYPE);
    appendLabel(head, a->pLabel);
    appendCodes(head, codes);
    // The same order as smldsVCardGetADR reads. Seven parts give six separators, and the line is
    // written even if all of them are empty.
    const uint16_t *parts[] = {a->pPostOfficeBox, a->pExtended,   a->pStreet, a->pLocality,
                               a->pRegion,        a->pPostalCode, a->pCountry};
    rc = writeLine(buffer, head, joined(parts, 7, codes, 1, false), codes);
  }
  tncLogText("[smldsVCardADR] End");
  return rc;
}

TncErrorCode smldsVCardORG(TncDataBuffer *buffer, TncList *list, LineCodes codes) {
  TncErrorCode rc = TNC_SUCCESS;
  for (TncListNode *node = list->head; node && rc == TNC_SUCCESS; node = node->next) {
    const tVCardOrg *org = static_cast<const tVCardOrg *>(node->element);
    std::string head = "ORG";
    smldsVItemAppendTypeNames(head, org->types, SMLDS_VCARD_TYPE);
    appendLabel(head, org->pLabel);
    appendCodes(head, codes);
    tncLogPrint("szbuf:%s", head.c_str());
    // Name first, then the three units, matching smldsVCardGetORG; empty units still leave their
    // separators.
    const uint16_t *parts[] = {org->pName, org->pUnit1, org->pUnit2, org->pUnit3};
    rc = writeLine(buffer, head, joined(parts, 4, codes, 1, false), codes);
  }
  tncLogText("[smldsVCardORG] End");
  return rc;
}

// BDAY and X-ANNIVERSARY: eight digits, "L" for a lunar date, "Y" for the
// second calendar kind.
TncErrorCode dateLine(TncDataBuffer *buffer, const char *head, const TncGlobalTime *date) {
  // The calendar kind is kept in the first reserved field of the time record. A lunar 7 May 1990
  // is written "19900507L"; a value that is neither of the two named kinds gives plain digits.
  int32_t kind = date->reserved2[0];
  const char *format = kind == SMLDS_VCARD_DATE_LUNAR         ? "%04d%02d%02dL"
                       : kind == SMLDS_VCARD_DATE_SECOND_KIND ? "%04d%02d%02dY"
                                                              : "%04d%02d%02d";
  // Wide enough for any input: three numbers of up to 11 characters, a letter and the terminator
  // make 35.
  char value[48];
  snprintf(value, sizeof value, format, date->year, date->month, date->day);
  return smldsVItemWriteLine(buffer, head, value);
}

TncErrorCode smldsVCardGroup(TncDataBuffer *buffer, const int32_t *ids) {
  std::string value;
  // The array has no length; the first value that is not positive ends it, so it must hold one.
  // The ids 3, 7, 0 give "3,7".
  for (const int32_t *id = ids; *id > 0; ++id) {
    if (!value.empty()) value += ',';
    value += std::to_string(*id);
  }
  // A list with no ids is not an error, it just gives no line.
  if (value.empty()) return TNC_SUCCESS;
  tncLogPrint("[smldsVCardGroup] Data = %s", value.c_str());
  TncErrorCode rc = smldsVItemWriteLine(buffer, "X-GROUP:", value.c_str());
  tncLogText("[smldsVCardGroup] End");
  return rc;
}

// Takes an array that must end with -2, where -1 marks a free slot. A free slot is written as a
// blank so that the numbers after it keep their position: 5, -1, 7, -2 gives "5, ,7".
TncErrorCode smldsVCardSPEEDDIAL(TncDataBuffer *buffer, const int32_t *slots) {
  tncLogPrint("[smldsVCardSPEEDDIAL] Start charset=%d, EncodeType=%d", 0, 0);
  std::string value;
  bool number = false;
  for (const int32_t *slot = slots; *slot != -2; ++slot) {
    tncLogPrint("speeddial:%d", *slot);
    if (slot != slots) value += ',';
    if (*slot == -1) {
      value += ' ';
    } else {
      value += std::to_string(*slot);
      number = true;
    }
  }
  TncErrorCode rc = TNC_SUCCESS;
  // When every slot is free, or there are none, no line is written.
  if (number) {
    tncLogPrint("[smldsVCardSPEEDDIAL] Data = %s", value.c_str());
    rc = smldsVItemWriteLine(buffer, "X-SPEEDDIAL:", value.c_str());
  }
  tncLogText("[smldsVCardSPEEDDIAL] End");
  return rc;
}

// Texts written with no parameters whatever the template.
TncErrorCode plainLine(TncDataBuffer *buffer, const char *head, const uint16_t *text) {
  return smldsVItemWriteValueLine(buffer, head, text, SMLDS_CHARSET_NONE, SMLDS_ENCODING_NONE);
}

void logMember(const char *member) {
  tncLogPrint("[smldsVitemApiEncodevCard] %s", member);
}

}  // namespace

// Writes the account name and type, each only if set, and the type only if no earlier write
// failed. It serves both the account-only vCard and the full one, so the caller's name is passed
// in for the log.
TncErrorCode smldsVCardAccount(TncDataBuffer *buffer, const tVCardData *card, const char *caller) {
  TncErrorCode rc = TNC_SUCCESS;
  if (card->pAccloadName) {
    tncLogPrint("[%s] pAccloadName", caller);
    rc = plainLine(buffer, "X-ACCOUNT-N:", card->pAccloadName);
  }
  if (rc == TNC_SUCCESS && card->pAccloadType) {
    tncLogPrint("[%s] pAccloadType", caller);
    rc = plainLine(buffer, "X-ACCOUNT-TYPE:", card->pAccloadType);
  }
  return rc;
}

// Writes the card's members one after another; the order of the calls is the order of the lines.
// The first error is kept and returned, and nothing more is written after it, though lines already
// in the buffer stay there.
TncErrorCode smldsVCardEncodeBody(TncDataBuffer *buffer, const tVCardData *card, uint32_t templet) {
  TncErrorCode rc = TNC_SUCCESS;
  // The write function runs only when the member is present and no error has occurred. That is why
  // the functions passed below use their member without testing it, and why the codes are looked
  // up only for lines being written.
  auto step = [&](bool present, const char *member, auto &&write) {
    if (rc != TNC_SUCCESS || !present) return;
    logMember(member);
    rc = write();
  };
  step(card->FULLNAME, "vCard->FULLNAME",
       [&] { return smldsVCardItemString(buffer, "FN", card->FULLNAME, codesAt(kFN)); });
  step(card->NAME, "vCard->NAME", [&] { return smldsVCardN(buffer, card->NAME, codesAt(kN)); });
  step(card->NICKNAME, "vCard->NICKNAME",
       [&] { return textLines(buffer, "NICKNAME", card->NICKNAME, codesAt(kNICKNAME)); });
  // Follows the same rule as the other members but logs no member name, so it does not go through
  // the helper.
  if (rc == TNC_SUCCESS && card->ptSoundName) {
    rc = smldsVCardIrmcSoundN(buffer, card->ptSoundName, codesAt(kSOUND), templet);
  }
  step(card->TELList, "vCard->TELList",
       [&] { return itemLines(buffer, "TEL", card->TELList, codesAt(kTEL)); });
  step(card->EMAILList, "vCard->EMAILList",
       [&] { return itemLines(buffer, "EMAIL", card->EMAILList, codesAt(kEMAIL)); });
  step(card->ptMsnList, "vCard->ptMsnList",
       [&] { return itemLines(buffer, "X-IM", card->ptMsnList, codesAt(kXIM)); });
  step(card->URLList, "vCard->URLList",
       [&] { return smldsVCardURL(buffer, card->URLList, codesAt(kURL)); });
  step(card->ADRList, "vCard->ADRList",
       [&] { return smldsVCardADR(buffer, card->ADRList, codesAt(kADR)); });
  step(card->TITLE, "vCard->TITLE",
       [&] { return smldsVCardItemString(buffer, "TITLE", card->TITLE, codesAt(kTITLE)); });
  step(card->ROLE, "vCard->ROLE",
       [&] { return smldsVCardItemString(buffer, "ROLE", card->ROLE, codesAt(kROLE)); });
  step(card->ORGList, "ptVCard->ORGList",
       [&] { return smldsVCardORG(buffer, card->ORGList, codesAt(kORG)); });
  step(card->ptNoteList, "vCard->ptNoteList",
       [&] { return textLines(buffer, "NOTE", card->ptNoteList, codesAt(kNOTE)); });
  step(card->BDAY, "vCard->BDAY", [&] {
    tncLogPrint("[smldsVCardBDAY] Lunar = %d", card->BDAY->reserved2[0]);
    return dateLine(buffer, "BDAY:", card->BDAY);
  });
  step(card->ptAnniversary, "vCard->ptAnniversary", [&] {
    tncLogPrint("[smldsVCardAnniversary] Lunar = %d", card->ptAnniversary->reserved2[0]);
    return dateLine(buffer, "X-ANNIVERSARY:", card->ptAnniversary);
  });
  step(card->pnGroupID, "vCard->pnGroupID",
       [&] { return smldsVCardGroup(buffer, card->pnGroupID); });
  step(card->speedDial, "vCard->speedDial",
       [&] { return smldsVCardSPEEDDIAL(buffer, card->speedDial); });
  // The group's name and type are separate lines; either can be missing without affecting the
  // other.
  step(card->ptGroup, "vCard->ptGroup", [&] {
    const tVCardGroup *group = card->ptGroup;
    TncErrorCode r = TNC_SUCCESS;
    if (group->pName && group->pName[0])
      r = smldsVCardItemString(buffer, "GN", group->pName, codesAt(kGN));
    // The type may fill its field with no terminator, so the search for its end is limited to the
    // field's size.
    uint32_t n = static_cast<uint32_t>(strnlen(group->szGroupType, SMLDS_VCARD_GROUP_TYPE_SIZE));
    if (r == TNC_SUCCESS && n > 0) {
      // This line is put together by hand, with its own line end and no charset or encoding, and
      // is appended by length.
      std::string line = "GT:" + std::string(group->szGroupType, n) + "\r\n";
      r = tncBufferAppend(buffer, line.data(), static_cast<uint32_t>(line.size()));
    }
    return r;
  });
  // The account lines belong in the middle of the card and test their own members, so only an
  // earlier error has to be checked here.
  if (rc == TNC_SUCCESS) rc = smldsVCardAccount(buffer, card, "smldsVitemApiEncodevCard");
  // The name decides whether the line exists. The value follows after ';', and that separator is
  // written even when the value is empty.
  step(card->pAccContactName, "pAccContactName", [&] {
    std::string value = encoded(card->pAccContactName, {0, 0}, 0) + ";" +
                        encoded(card->pAccContactValue, {0, 0}, 0);
    return smldsVItemWriteLine(buffer, "X-ACCOUNT:", value.c_str());
  });
  // The tests run from left to right, so the text is looked at only when both the photo and its
  // pointer exist.
  step(card->PHOTO && card->PHOTO->pBase64 && card->PHOTO->pBase64[0], "ptVCard->PHOTO", [&] {
    std::string head = "PHOTO";
    smldsVItemAppendTypeNames(head, card->PHOTO->types, SMLDS_VCARD_TYPE);
    // The encoding does not come from the templet: the stored text is base64 already, so the
    // parameter and the code passed to the writer must both say so.
    head += ";ENCODING=BASE64:";
    return smldsVItemWriteEncodedLine(buffer, head.c_str(), card->PHOTO->pBase64,
                                      SMLDS_ENCODING_BASE64);
  });
  step(card->pBlood && card->pBlood[0], "vCard->BOODY",
       [&] { return smldsVItemWriteLine(buffer, "X-BLOOD:", card->pBlood); });
  // Only 0 and 1 are written; any other value gives no X-DIRTY line.
  step(card->DIRTY == 0 || card->DIRTY == 1, "vCard->DIRTY", [&] {
    char value[4];
    snprintf(value, sizeof value, "%d", static_cast<int>(card->DIRTY));
    return smldsVItemWriteLine(buffer, "X-DIRTY:", value);
  });
  // Logged after a failure too, so this message does not show that all members were written.
  tncLogText("[smldsVitemApiEncodevCard] last field");
  return rc;
}
