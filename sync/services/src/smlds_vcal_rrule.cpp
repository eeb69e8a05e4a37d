// vCalendar 1.0 recurrence rules: reading an RRULE value (D, W, MP, MD, YM,
// YD with interval, day and occurrence lists, "#n" durations and end dates)
// into tVCalRRule, and writing a rule back as an RRULE line.
#include <string.h>

#include <string>

#include "smlds_vitem_props.h"
#include "tnc_char.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Where the next list value goes. The 8-bit index stops at the last entry:
// values beyond the list's room are ignored.
struct RuleParse {
  // Allocated by smldsVCalGetRRULE, which also frees it when bError ends up set; the helpers here
  // only fill it.
  tVCalRRule *rule;
  // This can reach the list size while nListIndex stops one below it, so a full list is recognised
  // here and not by the index.
  uint32_t nStored;  // list entries used (MD, YM, YD)
  bool bError;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The number of a "#n" token, saturated above 999 so that long digit runs
// stay errors; -1 for a negative number.
int32_t countOf(const char *digits) {
  // A sign is not skipped like a digit would be: "#-5" gives -1, which the caller turns into an
  // error.
  if (*digits == '-') return -1;
  int32_t count = 0;
  for (; *digits >= '0' && *digits <= '9'; ++digits) {
    count = count * 10 + (*digits - '0');
    // Leaving here also keeps the multiplication from overflowing, since count is at most 999
    // before the next digit. With no digits at all the result is 0, so a bare "#" reads the same
    // as "#0".
    if (count > 999) return 1000;
  }
  return count;
}

void storeNext(RuleParse &parse, uint8_t value, bool store) {
  tVCalRRuleDetail *d = parse.rule->ptDetail;
  if (parse.nStored >= SMLDS_VCAL_RRULE_LIST_SIZE) return;
  // When store is false the entry is passed over but still counted, so later values keep their
  // positions: "YM1 3 5- 7" puts 3 in entry 0, leaves entry 1 as it was and puts 7 in entry 2.
  if (store) d->list[parse.nStored] = value;
  ++parse.nStored;
  d->nListIndex = static_cast<uint8_t>(
      parse.nStored < SMLDS_VCAL_RRULE_LIST_SIZE ? parse.nStored : SMLDS_VCAL_RRULE_LIST_SIZE - 1);
}

// One token after the first; errors are remembered, parsing goes on.
void smldsVCalParseRRULE(RuleParse &parse, const char *token, uint32_t n) {
  tVCalRRule *rule = parse.rule;
  // The detail record is needed by every branch below, so a rule without a kind or without details
  // takes no tokens.
  if (rule->nKind == SMLDS_VCAL_RRULE_NONE || !rule->ptDetail) return;
  tVCalRRuleDetail *d = rule->ptDetail;
  std::string text(token, n);
  bool error = false;
  // The order of these tests matters. '#' goes first because "#100" is also four characters long,
  // then length picks out dates, and only tokens of up to three characters are read as numbers or
  // day names.
  if (text[0] == '#') {
    int32_t count = countOf(text.c_str() + 1);
    if (count > 999 || count < 0) {
      error = true;
    } else {
      // Zero is stored as the "for ever" constant, which smldsVCalRRULE writes back as "#0".
      d->nDuration = count == 0 ? SMLDS_VCAL_DURATION_FOREVER : count;
    }
  } else if (n >= 4) {
    error =
        !tncTimeParseString(text.c_str(), &d->tEndDate) || !smldsVItemIsValidDateTime(&d->tEndDate);
  } else if (text[0] >= '0' && text[0] <= '9') {
    char last = text[n - 1];
    bool minus = last == '-';
    // The sign is cut off before conversion and remembered in minus: "2-" becomes the value 2
    // counted from the end in a monthly-position rule.
    if (minus || last == '+') text.pop_back();
    uint8_t value = static_cast<uint8_t>(tncAtoi(text.c_str()));
    switch (rule->nKind) {
      case SMLDS_VCAL_RRULE_MONTHLY_POS:  // one occurrence; the index never moves
        d->list[d->nListIndex] =
            static_cast<uint8_t>(minus ? value | SMLDS_VCAL_MP_FROM_END : value);
        break;
      case SMLDS_VCAL_RRULE_YEARLY_MONTH:
        storeNext(parse, value, !minus);
        break;
      case SMLDS_VCAL_RRULE_MONTHLY_DAY:
      case SMLDS_VCAL_RRULE_YEARLY_DAY:
        storeNext(parse, value, true);
        break;
      default:
        error = true;
        break;  // daily and weekly rules take no numbers
    }
  } else {
    // Flags are added up over several tokens, so "W1 MO WE" ends with both days set. For kinds
    // other than weekly and monthly-position the result is dropped without an error.
    uint32_t days = 0;
    smldsVItemGetFlagValue(text.c_str(), &days, SMLDS_VCAL_DAYOFWEEK_TYPE);
    if (rule->nKind == SMLDS_VCAL_RRULE_WEEKLY) d->nWeekly |= days;
    if (rule->nKind == SMLDS_VCAL_RRULE_MONTHLY_POS) d->nMpWeekday |= days;
  }
  if (error) {
    tncLogText("[smldsVCalGetRRULE] rc is SML_VITEM_INVALID_FORMAT");
    parse.bError = true;
  }
}

// The kind and interval of the first token; false for an unknown kind.
bool readKind(tVCalRRule *rule, const char *token, uint32_t n) {
  // An empty or blank value succeeds but leaves ptDetail unallocated, so users of the rule must
  // allow for that. smldsVCalRRULE writes no line for it.
  if (n == 0) return true;  // a rule of kind 0
  struct Code {
    const char *pName;
    uint32_t nKind;
  };
  static const Code kTwoLetter[] = {{"MP", SMLDS_VCAL_RRULE_MONTHLY_POS},
                                    {"MD", SMLDS_VCAL_RRULE_MONTHLY_DAY},
                                    {"YM", SMLDS_VCAL_RRULE_YEARLY_MONTH},
                                    {"YD", SMLDS_VCAL_RRULE_YEARLY_DAY}};
  // How many letters stand before the interval digits: one for D and W, two for the other kinds.
  uint32_t letters = 1;
  char c = token[0];
  if (c == 'D' || c == 'd') {
    rule->nKind = SMLDS_VCAL_RRULE_DAILY;
  } else if (c == 'W' || c == 'w') {
    rule->nKind = SMLDS_VCAL_RRULE_WEEKLY;
  } else {
    letters = 2;
    for (const Code &code : kTwoLetter) {
      // The token is not terminated at n, so the length test keeps a lone "M" from being compared
      // with characters beyond it.
      if (n >= 2 && tncStrNICmp(token, code.pName, 2) == 0) rule->nKind = code.nKind;
    }
    if (rule->nKind == SMLDS_VCAL_RRULE_NONE) return false;
  }
  rule->ptDetail = static_cast<tVCalRRuleDetail *>(tncMemAlloc(sizeof(tVCalRRuleDetail)));
  if (!rule->ptDetail) return false;
  // Marks that no "#n" has been read yet; a rule that ends by date keeps this value.
  rule->ptDetail->nDuration = SMLDS_VCAL_DURATION_NOT_GIVEN;
  // The digits are copied out because the token runs on into the rest of the value: for "MP2 1+
  // MO" only "2" is converted.
  rule->ptDetail->nInterval = tncAtoi(std::string(token + letters, n - letters).c_str());
  return true;
}

// Appends the names to out in table order, not in the order they were read, each followed by a
// blank. The table ends at the row with a null name.
const char *dayNames(uint32_t days, std::string &out) {
  for (const tVItemFlag *row = SMLDS_VCAL_DAYOFWEEK_TYPE; row->pName; ++row) {
    if (days & row->nValue) {
      out += row->pName;
      out += ' ';
    }
  }
  return out.c_str();
}

}  // namespace

// Builds the new rule apart from the calendar and puts it in only when all tokens were accepted,
// so a malformed value leaves the earlier rule in place. For example "W2 MO #5" gives a weekly
// rule with interval 2, the Monday flag and duration 5.
TncErrorCode smldsVCalGetRRULE(tVItemEntry *entry, tVCalData *cal) {
  char *value = smldsVItemGetBytes(entry);
  if (!value) {
    tncLogText("[smldsVCalGetRRULE] VItemGetString is FALSE");
    return SML_VITEM_NO_VALUE;
  }
  tVCalRRule *rule = static_cast<tVCalRRule *>(tncMemAlloc(sizeof(tVCalRRule)));
  if (!rule) {
    tncMemFree(value);
    return SML_VITEM_NO_VALUE;
  }
  RuleParse parse = {rule, 0, false};
  const char *p = value;
  while (isBlank(*p)) ++p;
  uint32_t n = 0;
  while (p[n] && !isBlank(p[n])) ++n;
  if (!readKind(rule, p, n)) {
    parse.bError = true;
  } else {
    for (p += n;;) {
      while (isBlank(*p)) ++p;
      if (!*p) break;
      for (n = 0; p[n] && !isBlank(p[n]);) ++n;
      smldsVCalParseRRULE(parse, p, n);
      p += n;
    }
  }
  // Tokens are pointers into value, so it can be freed only after the last one has been parsed.
  tncMemFree(value);
  if (parse.bError) {
    smldsVCalFreeRRule(rule);
    tncLogText("[smldsVCalGetRRULE] Result RRULE is NULL");
    return SML_VITEM_INVALID_FORMAT;
  }
  smldsVCalFreeRRule(cal->ptRRule);
  cal->ptRRule = rule;
  return TNC_SUCCESS;
}

TncErrorCode smldsVCalRRULE(TncDataBuffer *buffer, const tVCalRRule *rule) {
  if (rule->nKind == SMLDS_VCAL_RRULE_NONE) return TNC_SUCCESS;  // no form to write
  const tVCalRRuleDetail *d = rule->ptDetail;
  std::string value;
  // A rule without details is still written, with interval 0 and "#0" as its end.
  std::string interval = d ? std::to_string(d->nInterval) : "0";
  switch (rule->nKind) {
    case SMLDS_VCAL_RRULE_DAILY:
      value = "D" + interval + " ";
      break;
    case SMLDS_VCAL_RRULE_YEARLY_MONTH:
      value = "YM" + interval + " ";
      break;
    case SMLDS_VCAL_RRULE_YEARLY_DAY:
      value = "YD" + interval + " ";
      break;
    case SMLDS_VCAL_RRULE_MONTHLY_DAY:
      value = "MD" + interval + " ";
      // The list carries no length here: the first entry outside 1 to 127 ends it, so 1, 15, 0
      // gives "1 15 ".
      for (uint32_t i = 0;
           d && i < SMLDS_VCAL_RRULE_LIST_SIZE && d->list[i] >= 1 && d->list[i] <= 127; ++i) {
        value += std::to_string(d->list[i]) + " ";
      }
      break;
    case SMLDS_VCAL_RRULE_WEEKLY:
      // Exactly this day mask has a short form, in which neither the stored interval nor any day
      // name is written.
      if (d && d->nWeekly == 0x1F) {
        value = "W0 ";
      } else {
        value = "W" + interval + " ";
        if (d) dayNames(d->nWeekly, value);
      }
      break;
    case SMLDS_VCAL_RRULE_MONTHLY_POS:
      value = "MP" + interval + " ";
      // The low seven bits hold the occurrence and the flag its direction: 2 with the flag is
      // written "2- ", without it "2+ ". A zero entry ends the list.
      for (uint32_t i = 0; d && i < 10 && d->list[i]; ++i) {
        value += std::to_string(d->list[i] & 0x7F);
        value += (d->list[i] & SMLDS_VCAL_MP_FROM_END) ? "- " : "+ ";
      }
      if (d) dayNames(d->nMpWeekday, value);
      break;
    default:
      break;
  }
  // The end: a count, "#0" for ever, or the end date.
  if (d && d->nDuration == SMLDS_VCAL_DURATION_FOREVER) {
    value += "#0";
  } else if (d && d->nDuration > 0) {
    // A count takes precedence: when an end date is set as well, the date is not written.
    value += "#" + std::to_string(d->nDuration);
  } else if (d && (d->tEndDate.year || d->tEndDate.month || d->tEndDate.day || d->tEndDate.hour ||
                   d->tEndDate.minute || d->tEndDate.second)) {
    char date[TNC_TIME_TEXT_SIZE];
    tncTimeMakeString(&d->tEndDate, date);
    value += date;
  } else {
    // With neither count nor date the rule is written as endless, so reading the line back gives
    // the "for ever" duration and not "not given".
    value += "#0";
  }
  return smldsVItemWriteLine(buffer, "RRULE:", value.c_str());
}
