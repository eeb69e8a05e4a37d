// Writing a tVCalData as the lines of a vCalendar 1.0 VEVENT or VTODO in the
// encoder's order: class, texts, dates, categories, status, priority, alarms
// and the recurrence rule.
#include <stdio.h>

#include <string>

#include "smlds_vitem_props.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Writes one event or task as property lines between its BEGIN and END. smldsVCalEncodeBody runs
// the writers in a fixed order through a small helper that stops at the first error, so after a
// failure no further property is written, nor the END line. Text and alarm writers look up their
// charset and encoding by the property's position, which is what the enum values are. Templet 2
// changes the output in two ways: priorities are remapped and alarms are repeated.
enum : uint32_t {
  kSUMMARY = 3,
  kDTSTART = 4,
  kDTEND = 5,
  kDALARM = 7,
  kDESCRIPTION = 10,
  kLOCATION = 14,
  kAALARM = 15,
  kATTENDEE = 17,
};

// smldsVCalTextProperty: name, the position's parameters, ':', the value.
TncErrorCode smldsVCalTextProperty(TncDataBuffer *buffer, const char *name, const uint16_t *text,
                                   uint32_t position) {
  uint8_t charset = smldsVItemGetTempletCharset(SMLDS_VITEM_VCAL, position);
  uint8_t encoding = smldsVItemGetTempletEncoding(SMLDS_VITEM_VCAL, position);
  std::string head = name;
  smldsVItemAppendCharset(head, charset);
  smldsVItemAppendEncoding(head, encoding);
  head += ':';
  return smldsVItemWriteValueLine(buffer, head.c_str(), text, charset, encoding);
}

// smldsVCalFlagProperty: "NAME:" and the names of the set bits.
TncErrorCode smldsVCalFlagProperty(TncDataBuffer *buffer, const char *head, const uint32_t *flags,
                                   const tVItemFlag *table) {
  std::string value;
  smldsVItemAppendFlagNames(value, *flags, table);
  // When no bit has a name in the table the whole line is left out, and that counts as success.
  if (value.empty()) return TNC_SUCCESS;
  return smldsVItemWriteLine(buffer, head, value.c_str());
}

// The snooze period: "-P" and its first non-zero field.
std::string snoozeText(const TncGlobalTime *s) {
  struct Field {
    int32_t nValue;
    const char *pUnit;
  };
  // The order decides what is written, since the loop stops at the first non-zero field: 1 day and
  // 30 minutes gives "-P1D", and 30 minutes alone gives "-PT30M". With all fields zero the result
  // is just "-P".
  const Field fields[] = {{s->reserved, "W"}, {s->year, "Y"},    {s->month, "M"},  {s->day, "D"},
                          {s->hour, "TH"},    {s->minute, "TM"}, {s->second, "TS"}};
  std::string out = "-P";
  for (const Field &f : fields) {
    if (f.nValue == 0) continue;
    std::string unit = f.pUnit;
    // A unit of two letters marks a time field. The T goes before the number and only the last
    // letter after it.
    if (unit.size() == 2) out += 'T';
    out += std::to_string(f.nValue);
    out += unit.back();
    break;
  }
  return out;
}

// smldsVCalAlarm: run time; snooze; repeat count;
TncErrorCode smldsVCalAlarm(TncDataBuffer *buffer, const char *name, const tVCalAlarm *alarm,
                            uint32_t position) {
  uint8_t charset = smldsVItemGetTempletCharset(SMLDS_VITEM_VCAL, position);
  uint8_t encoding = smldsVItemGetTempletEncoding(SMLDS_VITEM_VCAL, position);
  std::string head = name;
  smldsVItemAppendCharset(head, charset);
  smldsVItemAppendEncoding(head, encoding);
  head += ':';
  std::string value;
  char *run = nullptr;
  smldsVItemEncodeValue(&run, alarm->pRunTimeText, charset, encoding, 0);
  if (run) value += run;
  tncMemFree(run);
  // The separators are written even when a part is missing, because the reader knows the parts by
  // position. A run time R alone gives "R;;;"; with a snooze of 10 minutes and 3 repeats it is
  // "R;-PT10M;3;".
  value += ';';
  if (alarm->ptSnooze) value += snoozeText(alarm->ptSnooze);
  value += ';';
  // A repeat count is written only together with a snooze period, which gives the interval between
  // repeats.
  if (alarm->nRepeat != 0 && alarm->ptSnooze) value += std::to_string(alarm->nRepeat);
  value += ';';
  return smldsVItemWriteEncodedLine(buffer, head.c_str(), value.c_str(), encoding);
}

// The way back from the decoder's mapping for templet 2: 1 stays 1, 3 becomes 2, and the rest, 2
// included, becomes 0.
int32_t mappedPriority(int32_t n) {
  return n == 1 ? 1 : n == 3 ? 2 : 0;
}

}  // namespace

TncErrorCode smldsVCalEncodeBody(TncDataBuffer *buffer, const tVCalData *cal, uint32_t templet) {
  // Chooses both the BEGIN and the END line, so the two match.
  bool task = cal->nType == SMLDS_VCAL_TYPE_TASK;
  TncErrorCode rc = smldsVItemWriteLine(buffer, task ? "BEGIN:VTODO" : "BEGIN:VEVENT", nullptr);
  // The writer isn't called when its member is null, so the lambdas below can dereference the
  // pointer they were guarded with.
  auto then = [&](bool present, auto &&write) {
    if (rc == TNC_SUCCESS && present) rc = write();
  };
  then(cal->pnClass, [&] {
    return smldsVCalFlagProperty(buffer, "CLASS:", cal->pnClass, SMLDS_VCAL_CLASS_TYPE);
  });
  then(true, [&] { return smldsVCalTextProperty(buffer, "ATTENDEE", cal->pAttendee, kATTENDEE); });
  then(true, [&] { return smldsVCalTextProperty(buffer, "SUMMARY", cal->pSummary, kSUMMARY); });
  then(true, [&] { return smldsVCalTextProperty(buffer, "LOCATION", cal->pLocation, kLOCATION); });
  then(true, [&] {
    return smldsVCalTextProperty(buffer, "DESCRIPTION", cal->pDescription, kDESCRIPTION);
  });
  // The start and end come from the text members, not from the ptStart and ptEnd that the decoder
  // fills, so those texts have to be prepared before encoding. DUE is formatted here from its
  // time.
  then(true, [&] { return smldsVCalTextProperty(buffer, "DTSTART", cal->pStartText, kDTSTART); });
  then(true, [&] { return smldsVCalTextProperty(buffer, "DTEND", cal->pEndText, kDTEND); });
  then(cal->ptDue, [&] {
    char date[TNC_TIME_TEXT_SIZE];
    tncTimeMakeString(cal->ptDue, date);
    return smldsVItemWriteLine(buffer, "DUE:", date);
  });
  then(true, [&] {
    return smldsVItemWriteValueLine(buffer, "X-ALLDAY:", cal->pAllDay, SMLDS_CHARSET_NONE,
                                    SMLDS_ENCODING_NONE);
  });
  then(cal->pnCategory, [&] {
    return smldsVCalFlagProperty(buffer, "CATEGORIES:", cal->pnCategory, SMLDS_VCAL_CAT_TYPE);
  });
  then(cal->pnStatus, [&] {
    return smldsVCalFlagProperty(buffer, "STATUS:", cal->pnStatus, SMLDS_VCAL_STATUS_TYPE);
  });
  then(cal->pnPriority, [&] {
    // A stored 3 is written as 2 for templet 2 and as 3 otherwise.
    int32_t n = templet == 2 ? mappedPriority(*cal->pnPriority) : *cal->pnPriority;
    return smldsVItemWriteLine(buffer, "PRIORITY:", std::to_string(n).c_str());
  });
  then(cal->ptAudioAlarm, [&] {
    tncLogText("[smldsVitemApiEncodevCard] vCalendar->ptAudioAlarm");
    TncErrorCode r = TNC_SUCCESS;
    for (TncListNode *node = cal->ptAudioAlarm->head; node && r == TNC_SUCCESS; node = node->next) {
      const tVCalAlarm *alarm = static_cast<const tVCalAlarm *>(node->element);
      // Templet 2 gets each audio alarm twice, so three alarms make six AALARM lines.
      for (int copy = templet == 2 ? 2 : 1; copy > 0 && r == TNC_SUCCESS; --copy) {
        r = smldsVCalAlarm(buffer, "AALARM", alarm, kAALARM);
      }
    }
    return r;
  });
  then(cal->ptDisplayAlarm, [&] {
    TncErrorCode r = smldsVCalAlarm(buffer, "DALARM", cal->ptDisplayAlarm, kDALARM);
    // For templet 2 the display alarm is also written as an audio alarm. An item with one alarm of
    // each kind then has the lines AALARM, AALARM, DALARM, AALARM.
    if (r == TNC_SUCCESS && templet == 2) {
      r = smldsVCalAlarm(buffer, "AALARM", cal->ptDisplayAlarm, kAALARM);
    }
    return r;
  });
  then(cal->ptRRule, [&] { return smldsVCalRRULE(buffer, cal->ptRRule); });
  then(true,
       [&] { return smldsVItemWriteLine(buffer, task ? "END:VTODO" : "END:VEVENT", nullptr); });
  return rc;
}
