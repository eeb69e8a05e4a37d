// The records that carry one phone item (contact, group or account; calendar
// event or task; memo) between the SyncML side, the PIM adapter, the vObject
// codec and the phone-data provider, with the sub-records of their structured
// values and the result code of every phone-data operation.
//
// Every member is a block owned by its record (allocated zero-filled with
// tncMemAlloc, released with tncMemFree) unless it has a width of its own.
// UCS-2 texts are zero-terminated strings of 16-bit units.
#pragma once

#include <stdint.h>

#include "tnc_list.h"
#include "tnc_time.h"

// Result of every phone-data operation.
typedef int32_t tPimResult;
constexpr tPimResult SMLDS_PIM_OK = 0;
constexpr tPimResult SMLDS_PIM_FAIL = 2;
constexpr tPimResult SMLDS_PIM_BATCH_FULL = 3;  // store full during a batch create
constexpr tPimResult SMLDS_PIM_EXIST = 4;
constexpr tPimResult SMLDS_PIM_NOT_FOUND = 5;
constexpr tPimResult SMLDS_PIM_FULL = 7;  // store full, or store absent

// A type list: up to this many SMLDS_VCARD_TYPE values, ended by 0 when shorter.
constexpr uint32_t SMLDS_VCARD_TYPE_MAX = 10;

// Name parts (N, and the phonetic name of SOUND;X-IRMC-N).
struct tVCardName {
  uint16_t *pFamily;
  uint16_t *pGiven;
  uint16_t *pAdditional;
  uint16_t *pPrefix;
  uint16_t *pSuffix;
  uint16_t *pUnused1;
  uint16_t *pUnused2;
  uint16_t *pExtra1;  // written after the suffix only
  uint16_t *pExtra2;
  uint16_t *pExtra3;
};

struct tVCardAddress {
  uint16_t *pPostOfficeBox;
  uint16_t *pExtended;
  uint16_t *pStreet;
  uint16_t *pLocality;
  uint16_t *pRegion;
  uint16_t *pPostalCode;
  uint16_t *pCountry;
  uint16_t *pLabel;  // custom label
  uint32_t types[SMLDS_VCARD_TYPE_MAX];
};

// A phone number, e-mail address or instant-messaging identifier.
struct tVCardItem {
  uint16_t *pText;
  uint16_t *pLabel;
  uint32_t types[SMLDS_VCARD_TYPE_MAX];
};

struct tVCardUrl {
  uint16_t *pAddress;
  uint32_t types[SMLDS_VCARD_TYPE_MAX];
};

struct tVCardOrg {
  uint16_t *pName;  // organisation
  uint16_t *pUnit1;
  uint16_t *pUnit2;
  uint16_t *pUnit3;
  uint16_t *pLabel;
  uint32_t types[SMLDS_VCARD_TYPE_MAX];
};

struct tVCardPhoto {
  uint32_t types[SMLDS_VCARD_TYPE_MAX];
  char *pBase64;  // the picture as the item text gives it, not decoded
};

constexpr uint32_t SMLDS_VCARD_GROUP_TYPE_SIZE = 36;

struct tVCardGroup {
  uint16_t *pName;                                // GN
  char szGroupType[SMLDS_VCARD_GROUP_TYPE_SIZE];  // GT, 8-bit
};

// Calendar kinds of BDAY and X-ANNIVERSARY, kept in the date's first word
// after the UTC flag (TncGlobalTime::reserved2[0]).
constexpr int32_t SMLDS_VCARD_DATE_LUNAR = 1;
constexpr int32_t SMLDS_VCARD_DATE_SECOND_KIND = 2;  // written with the suffix "Y"

struct tVCardData {
  uint16_t *FULLNAME;       // FN
  tVCardName *NAME;         // N
  tVCardName *ptSoundName;  // SOUND;X-IRMC-N
  TncList *NICKNAME;        // of UCS-2 texts
  tVCardPhoto *PHOTO;
  TncGlobalTime *BDAY;
  TncGlobalTime *ptAnniversary;  // X-ANNIVERSARY
  TncList *ADRList;              // of tVCardAddress
  TncList *TELList;              // of tVCardItem
  TncList *ptMsnList;            // of tVCardItem, X-IM
  TncList *EMAILList;            // of tVCardItem
  uint16_t *TITLE;
  uint16_t *ROLE;
  TncList *ORGList;            // of tVCardOrg
  TncList *ptNoteList;         // of UCS-2 texts, NOTE
  TncList *URLList;            // of tVCardUrl
  uint32_t nVersionFlag;       // 1 when VERSION lacks "2.1"
  char *pBlood;                // X-BLOOD, 8-bit
  int32_t DIRTY;               // X-DIRTY
  tVCardGroup *ptGroup;        // GN, GT
  int32_t *pnGroupID;          // X-GROUP; ended by the first value of 0 or less
  uint16_t *pAccloadName;      // X-ACCOUNT-N
  uint16_t *pAccloadType;      // X-ACCOUNT-TYPE
  uint16_t *pAccContactName;   // X-ACCOUNT, first value
  uint16_t *pAccContactValue;  // X-ACCOUNT, second value
  int32_t *speedDial;          // X-SPEEDDIAL slots, -1 empty, ended by -2
  char *pItemText;             // the vCard as the provider receives it
};

// SMLDS_VCAL_CAT_TYPE bits (calendar and memo categories).
constexpr uint32_t SMLDS_VCAL_CAT_APPOINTMENT = 0x1;
constexpr uint32_t SMLDS_VCAL_CAT_BUSINESS = 0x2;
constexpr uint32_t SMLDS_VCAL_CAT_EDUCATION = 0x4;
constexpr uint32_t SMLDS_VCAL_CAT_HOLIDAY = 0x8;
constexpr uint32_t SMLDS_VCAL_CAT_MEETING = 0x10;
constexpr uint32_t SMLDS_VCAL_CAT_MISCELLANEOUS = 0x20;
constexpr uint32_t SMLDS_VCAL_CAT_PERSONAL = 0x40;
constexpr uint32_t SMLDS_VCAL_CAT_PHONE_CALL = 0x80;
constexpr uint32_t SMLDS_VCAL_CAT_SICK_DAY = 0x100;
constexpr uint32_t SMLDS_VCAL_CAT_SPECIAL_OCCASION = 0x200;
constexpr uint32_t SMLDS_VCAL_CAT_TRAVEL = 0x400;
constexpr uint32_t SMLDS_VCAL_CAT_VACATION = 0x800;
constexpr uint32_t SMLDS_VCAL_CAT_ANNIVERSARY = 0x1000;
constexpr uint32_t SMLDS_VCAL_CAT_MEMO = 0x8000;
constexpr uint32_t SMLDS_VCAL_CAT_BIRTHDAY = 0x10000;

// Kinds of a recurrence rule.
constexpr uint32_t SMLDS_VCAL_RRULE_NONE = 0;
constexpr uint32_t SMLDS_VCAL_RRULE_DAILY = 1;          // D
constexpr uint32_t SMLDS_VCAL_RRULE_WEEKLY = 2;         // W
constexpr uint32_t SMLDS_VCAL_RRULE_MONTHLY_POS = 4;    // MP
constexpr uint32_t SMLDS_VCAL_RRULE_MONTHLY_DAY = 8;    // MD
constexpr uint32_t SMLDS_VCAL_RRULE_YEARLY_MONTH = 16;  // YM
constexpr uint32_t SMLDS_VCAL_RRULE_YEARLY_DAY = 32;    // YD

constexpr int32_t SMLDS_VCAL_DURATION_NOT_GIVEN = -2;
constexpr int32_t SMLDS_VCAL_DURATION_FOREVER = -1;
constexpr uint8_t SMLDS_VCAL_MP_FROM_END = 0x80;  // occurrence counted from the end

// The value list is indexed by an 8-bit counter, so it holds every index the
// counter can reach.
constexpr uint32_t SMLDS_VCAL_RRULE_LIST_SIZE = 256;

struct tVCalRRuleDetail {
  int32_t nInterval;
  int32_t nDuration;  // SMLDS_VCAL_DURATION_*, or the number of occurrences
  TncGlobalTime tEndDate;
  uint8_t list[SMLDS_VCAL_RRULE_LIST_SIZE];  // MP occurrences, MD/YD days, YM months
  uint8_t nListIndex;
  uint32_t nWeekly;     // day-of-week bits of a weekly rule
  uint32_t nMpWeekday;  // day-of-week bits of the MP occurrence
};

struct tVCalRRule {
  uint32_t nKind;  // SMLDS_VCAL_RRULE_*
  tVCalRRuleDetail *ptDetail;
};

// A display or audio alarm. The snooze is a period: weeks in its first word
// (TncGlobalTime::reserved), then years, months, days, hours, minutes, seconds.
struct tVCalAlarm {
  TncGlobalTime *ptRunTime;
  TncGlobalTime *ptSnooze;
  int32_t nRepeat;
  uint16_t *pText;
  uint16_t *pRunTimeText;  // the form the writer uses
};

constexpr int32_t SMLDS_VCAL_TYPE_EVENT = 0;
constexpr int32_t SMLDS_VCAL_TYPE_TASK = 3;

struct tVCalData {
  int32_t nType;  // SMLDS_VCAL_TYPE_*
  uint16_t *pDescription;
  uint16_t *pSummary;
  uint16_t *pLocation;
  tVCalRRule *ptRRule;
  TncList *ptAudioAlarm;       // of tVCalAlarm, AALARM
  tVCalAlarm *ptDisplayAlarm;  // DALARM
  int32_t *pnPriority;
  uint32_t *pnCategory;  // SMLDS_VCAL_CAT_* bits
  uint32_t *pnClass;
  uint32_t *pnStatus;
  TncGlobalTime *ptStart;
  TncGlobalTime *ptEnd;
  TncGlobalTime *ptDue;
  uint16_t *pAttendee;
  char *pItemText;       // the vCalendar as the provider receives it
  uint16_t *pAllDay;     // written as X-ALLDAY
  uint16_t *pStartText;  // written as DTSTART
  uint16_t *pEndText;    // written as DTEND
};

struct tVNoteData {
  uint16_t *pDescription;
  uint32_t *pnCategory;  // SMLDS_VCAL_CAT_* bits
  TncGlobalTime *ptCreated;
  TncGlobalTime *ptLastModified;
  char *pItemText;      // the vNote as the provider receives it
  uint16_t *pDateText;  // written as DTSTART
};

// Release a record with everything hanging from it; NULL does nothing.
void smldsVitemApiFreeVCardData(tVCardData *data);
void smldsVitemApiFreeVCalData(tVCalData *data);
void smldsVitemApiFreeVNoteData(tVNoteData *data);

// Release one sub-record with its texts; NULL does nothing. The list forms
// release every element and the list.
void smldsVCardFreeName(tVCardName *name);
void smldsVCardFreeAddress(tVCardAddress *address);
void smldsVCardFreeItem(tVCardItem *item);
void smldsVCardFreeUrl(tVCardUrl *url);
void smldsVCardFreeOrg(tVCardOrg *org);
void smldsVCardFreePhoto(tVCardPhoto *photo);
void smldsVCardFreeGroup(tVCardGroup *group);
void smldsVCalFreeRRule(tVCalRRule *rule);
void smldsVCalFreeAlarm(tVCalAlarm *alarm);
