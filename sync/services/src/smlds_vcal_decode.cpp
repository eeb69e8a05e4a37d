// Reading vCalendar 1.0 properties of an event or task into tVCalData: the
// kind, texts, dates, alarms with their snooze periods, the category, class
// and status flags and the priority.
#include <string.h>

#include "smlds_vitem_props.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Fills a tVCalData from vCalendar properties that were already split into entries.
// smldsVCalGetKind has to see the whole list first, because an empty STATUS has a default for
// tasks only; smldsVCalDecodeEntry then takes one entry at a time and picks the reader by the
// entry's number. Flags, priority and display alarm are built apart and replace the old member
// only when complete, so a repeated property leaves the last good value. Audio alarms collect in a
// list instead.
enum : uint32_t {
  kBEGIN = 1,
  kSUMMARY = 3,
  kDTSTART = 4,
  kDTEND = 5,
  kRRULE = 6,
  kDALARM = 7,
  kCATEGORIES = 8,
  kCLASS = 9,
  kDESCRIPTION = 10,
  kPRIORITY = 11,
  kSTATUS = 12,
  kDUE = 13,
  kLOCATION = 14,
  kAALARM = 15,
};

// One name of a flag table into a new flag word.
TncErrorCode getFlag(tVItemEntry *entry, uint32_t **member, const tVItemFlag *table) {
  char *bytes = smldsVItemGetBytes(entry);
  if (!bytes) return SML_VITEM_DECODING_FAILED;
  uint32_t *word = static_cast<uint32_t *>(tncMemAlloc(sizeof(uint32_t)));
  if (word) {
    smldsVItemGetFlagValue(bytes, word, table);
    // The old word is freed only once a new one exists, so a failed allocation keeps the earlier
    // value.
    tncMemFree(*member);
    *member = word;
  }
  tncMemFree(bytes);
  return word ? TNC_SUCCESS : SML_VITEM_NO_VALUE;
}

TncErrorCode smldsVCalGetSTATUS(tVItemEntry *entry, tVCalData *cal) {
  if (entry->pValue[0]) return getFlag(entry, &cal->pnStatus, SMLDS_VCAL_STATUS_TYPE);
  tncLogText("[smldsVCalGetSTATUS]!!!Warning!!! There is no STATUS");
  // Only a task gets a default for an empty STATUS; an event reports that there is no value.
  if (cal->nType != SMLDS_VCAL_TYPE_TASK) return SML_VITEM_NO_VALUE;
  // A word left by an earlier STATUS is reused, not allocated again.
  if (!cal->pnStatus) cal->pnStatus = static_cast<uint32_t *>(tncMemAlloc(sizeof(uint32_t)));
  if (!cal->pnStatus) return SML_VITEM_NO_VALUE;
  *cal->pnStatus = 0x8;  // NEEDS ACTION
  return TNC_SUCCESS;
}

TncErrorCode getPriority(tVItemEntry *entry, tVCalData *cal, bool mapped) {
  char *bytes = smldsVItemGetBytes(entry);
  if (!bytes) return SML_VITEM_DECODING_FAILED;
  int32_t *priority = static_cast<int32_t *>(tncMemAlloc(sizeof(int32_t)));
  if (priority) {
    int32_t n = tncAtoi(bytes);
    // 1 stays 1, 2 becomes 3 and everything else becomes 2. The encoder's mappedPriority goes
    // back: 2 is read as 3 and written as 2, while 0 is read as 2 and written as 0.
    if (mapped) n = n == 1 ? 1 : n == 2 ? 3 : 2;
    *priority = n;
    tncMemFree(cal->pnPriority);
    cal->pnPriority = priority;
  }
  tncMemFree(bytes);
  return priority ? TNC_SUCCESS : SML_VITEM_NO_VALUE;
}

// An alarm value: run time; snooze; repeat count; text.
TncErrorCode readAlarm(tVItemEntry *entry, tVCalAlarm *alarm) {
  const char *value = entry->pValue;
  uint32_t length = tncStrLen(value);
  if (length == 0) return SML_VITEM_INVALID_FORMAT;
  // One part can be as long as the whole value, so the buffer takes all of it and the terminator.
  char *part = static_cast<char *>(tncMemAlloc(length + 1));
  if (!part) return SML_VITEM_NO_VALUE;
  tVItemSplitMode mode = {1, smldsVItemGetCharset(entry->pName),
                          smldsVItemGetEncoding(entry->pName)};
  TncErrorCode rc = TNC_SUCCESS;
  const char *p = value;
  // Ends after four parts, when the splitter has no more text, or at a run time that can't be
  // used.
  for (uint32_t i = 0; i < 4 && p && rc == TNC_SUCCESS; ++i) {
    part[0] = '\0';
    p = smldsVItemSplit(p, ";", part, length + 1, &mode);
    uint32_t n = tncStrLen(part);
    // An empty part sets no field but still counts as a position: in "run;;3" the 3 is part 2 and
    // becomes the repeat count.
    if (n == 0) continue;
    switch (i) {
      case 0: {
        TncGlobalTime *run = static_cast<TncGlobalTime *>(tncMemAlloc(sizeof(TncGlobalTime)));
        // The run time is the only part that can fail the alarm: one that is present must parse
        // and be a valid date and time. An empty one has been skipped above.
        if (!run || !tncTimeParseString(part, run) || !smldsVItemIsValidDateTime(run)) {
          tncMemFree(run);
          rc = SML_VITEM_INVALID_FORMAT;
        } else {
          alarm->ptRunTime = run;
        }
        break;
      }
      case 1:
        alarm->ptSnooze = static_cast<TncGlobalTime *>(tncMemAlloc(sizeof(TncGlobalTime)));
        if (alarm->ptSnooze) smldsVCalParseDuration(part, alarm->ptSnooze);
        break;
      case 2:
        alarm->nRepeat = tncAtoi(part);
        break;
      default:
        // Two bytes for each UTF-16 unit and one unit for the terminator: a value of 10 bytes gets
        // 22.
        alarm->pText = static_cast<uint16_t *>(tncMemAlloc((length + 1) * 2));
        if (alarm->pText && !smldsDecodingValue(part, n, alarm->pText, length, mode.nEncoding,
                                                mode.nCharset, SMLDS_CHARSET_UTF8)) {
          // Text that can't be decoded costs only the text; the alarm stays valid.
          tncMemFree(alarm->pText);
          alarm->pText = nullptr;
        }
        break;
    }
  }
  tncMemFree(part);
  return rc;
}

TncErrorCode smldsVCalGetDALARM(tVItemEntry *entry, tVCalData *cal) {
  tVCalAlarm *alarm = static_cast<tVCalAlarm *>(tncMemAlloc(sizeof(tVCalAlarm)));
  if (!alarm) return SML_VITEM_NO_VALUE;
  TncErrorCode rc = readAlarm(entry, alarm);
  if (rc != TNC_SUCCESS) {
    smldsVCalFreeAlarm(alarm);
    return rc;
  }
  // Reached only after a good read, so a bad DALARM leaves the earlier display alarm in place.
  smldsVCalFreeAlarm(cal->ptDisplayAlarm);
  cal->ptDisplayAlarm = alarm;
  return TNC_SUCCESS;
}

// An audio alarm is kept even when its value fails.
TncErrorCode smldsVCalGetAALARM(tVItemEntry *entry, tVCalData *cal) {
  tVCalAlarm *alarm = static_cast<tVCalAlarm *>(tncMemAlloc(sizeof(tVCalAlarm)));
  if (!alarm) return SML_VITEM_NO_VALUE;
  TncErrorCode rc = readAlarm(entry, alarm);
  // The first alarm creates the list and later ones are appended. From then on the list owns the
  // alarm, which is why it is freed here only if it couldn't be added.
  TncErrorCode added = cal->ptAudioAlarm ? tncListAppend(cal->ptAudioAlarm, alarm)
                                         : tncListCreate(&cal->ptAudioAlarm, alarm);
  if (added != TNC_SUCCESS) smldsVCalFreeAlarm(alarm);
  return rc;
}

}  // namespace

// Collects digits until a unit letter says which field they belong to. In "-P1DT30M" the 1 goes to
// day, T switches to time, and 30 goes to minute; without the T, M would mean months. Fields that
// the text doesn't name are left as they were.
void smldsVCalParseDuration(const char *text, TncGlobalTime *period) {
  int32_t number = 0;
  bool time = false;
  for (const char *p = text; p && *p; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      number = number * 10 + (c - '0');
      // Capped after each digit, so the number never gets past 99999 on the way and a long run of
      // digits can't overflow.
      if (number > 9999) number = 9999;
      continue;
    }
    int32_t *field = nullptr;
    switch (c) {
      case 'W':
      case 'w':
        // Weeks are kept in the reserved field, where the encoder's snoozeText looks for them.
        field = &period->reserved;
        break;
      case 'Y':
      case 'y':
        field = &period->year;
        break;
      case 'M':
      case 'm':
        field = time ? &period->minute : &period->month;
        break;
      case 'D':
      case 'd':
        field = &period->day;
        break;
      case 'H':
      case 'h':
        field = &period->hour;
        break;
      case 'S':
      case 's':
        field = &period->second;
        break;
      case 'T':
      case 't':
        time = true;
        break;
      default:
        break;  // "P", "-" and the like
    }
    if (field) {
      *field = number;
      number = 0;
    }
  }
}

void smldsVCalGetKind(TncList *entries, tVCalData *cal) {
  cal->nType = SMLDS_VCAL_TYPE_EVENT;
  if (!entries) return;
  // The search doesn't stop at the first BEGIN, since a VCALENDAR's own BEGIN comes before that of
  // the VTODO inside it.
  for (TncListNode *node = entries->head; node; node = node->next) {
    const tVItemEntry *entry = static_cast<const tVItemEntry *>(node->element);
    if (entry->nId == kBEGIN && tncStrICmp(entry->pValue, "VTODO") == 0) {
      cal->nType = SMLDS_VCAL_TYPE_TASK;
    }
  }
}

TncErrorCode smldsVCalDecodeEntry(tVItemEntry *entry, tVCalData *cal, uint32_t templet) {
  switch (entry->nId) {
    case kSUMMARY:
      return smldsVItemGetString(entry, &cal->pSummary, SMLDS_CHARSET_UTF8);
    case kDESCRIPTION:
      return smldsVItemGetString(entry, &cal->pDescription, SMLDS_CHARSET_UTF8);
    case kLOCATION:
      return smldsVItemGetString(entry, &cal->pLocation, SMLDS_CHARSET_UTF8);
    case kDTSTART:
      return smldsVItemGetDate(entry, &cal->ptStart,
                               "[smldsVCalGetDTSTART]!!!Warning!!! There is no DTSTART",
                               SML_VITEM_NO_VALUE);
    case kDTEND:
      return smldsVItemGetDate(entry, &cal->ptEnd,
                               "[smldsVCalGetDTEND]!!!Warning!!! There is no DTEND",
                               SML_VITEM_NO_VALUE);
    case kDUE:
      return smldsVItemGetDate(entry, &cal->ptDue,
                               "[smldsVCalGetDTEND]!!!Warning!!! There is no DUE",
                               SML_VITEM_NO_VALUE);
    case kRRULE:
      return smldsVCalGetRRULE(entry, cal);
    case kDALARM:
      return smldsVCalGetDALARM(entry, cal);
    case kAALARM:
      return smldsVCalGetAALARM(entry, cal);
    case kCATEGORIES:
      return getFlag(entry, &cal->pnCategory, SMLDS_VCAL_CAT_TYPE);
    case kCLASS:
      return getFlag(entry, &cal->pnClass, SMLDS_VCAL_CLASS_TYPE);
    case kSTATUS:
      return smldsVCalGetSTATUS(entry, cal);
    case kPRIORITY:
      // Priorities are remapped for templet 2 only, as they are when encoding.
      return getPriority(entry, cal, templet == 2);
    default:
      return TNC_SUCCESS;  // BEGIN, END, ATTENDEE, X-ALLDAY are not decoded
  }
}
