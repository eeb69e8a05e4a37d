// vCalendar and vNote properties: recurrence rules both ways, alarms and
// their snooze periods, status, categories, class and priority, and the
// vNote's memo lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "smlds_vitem_props.h"
#include "vitem_test_support.h"

namespace {

// Records come from tncMemAlloc, so unique_ptr's default delete would not match. The API's own
// free call takes the record instead.
struct CalFree {
  void operator()(tVCalData *c) const { smldsVitemApiFreeVCalData(c); }
};
using Cal = std::unique_ptr<tVCalData, CalFree>;
struct NoteFree {
  void operator()(tVNoteData *n) const { smldsVitemApiFreeVNoteData(n); }
};
using Note = std::unique_ptr<tVNoteData, NoteFree>;

// Wraps the property lines in a calendar holding one event or task and decodes it into a record
// the caller owns. Each line must bring its own CRLF because END follows directly. The decode is
// expected to succeed even when a single property is bad, which the alarm and date tests rely on.
Cal decodedCal(const std::string &lines, uint32_t templet = 0, const char *kind = "VEVENT") {
  Cal cal(recordFor<tVCalData>(std::string("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:") + kind +
                               "\r\n" + lines + "END:" + kind + "\r\nEND:VCALENDAR\r\n"));
  EXPECT_EQ(smldsVitemApiDecodevCal(templet, cal.get()), TNC_SUCCESS);
  return cal;
}

// Flat copy of a decoded rule, so that a table row can be compared with it in one step and a
// mismatch prints all fields together.
struct Rule {
  uint32_t kind;
  int32_t interval, duration;
  std::string end;             // tncTimeMakeString of the end date, "" when none
  std::vector<uint32_t> list;  // list entries up to the last non-zero one
  uint32_t weekly, mpWeekday;
  bool operator==(const Rule &o) const {
    return kind == o.kind && interval == o.interval && duration == o.duration && end == o.end &&
           list == o.list && weekly == o.weekly && mpWeekday == o.mpWeekday;
  }
};

// gtest finds this operator through the namespace of Rule and prints mismatches with it. The masks
// appear in hex, and the stream goes back to decimal afterwards.
std::ostream &operator<<(std::ostream &os, const Rule &r) {
  os << "{kind " << r.kind << ", interval " << r.interval << ", duration " << r.duration
     << ", end '" << r.end << "', list [";
  for (uint32_t v : r.list) os << v << " ";
  return os << "], weekly 0x" << std::hex << r.weekly << ", mp 0x" << r.mpWeekday << std::dec
            << "}";
}

// A rule without a detail block keeps the zeros and the empty end date set here, so it compares
// equal to a row of zeros.
Rule ruleOf(const tVCalRRule *r) {
  Rule out = {r->nKind, 0, 0, "", {}, 0, 0};
  if (const tVCalRRuleDetail *d = r->ptDetail) {
    out.interval = d->nInterval;
    out.duration = d->nDuration;
    // A zero year marks an end date that was not given.
    if (d->tEndDate.year) {
      char text[TNC_TIME_TEXT_SIZE];
      tncTimeMakeString(&d->tEndDate, text);
      out.end = text;
    }
    // Trimming runs from the back, so a zero between entries survives: 6, 0, 8 stays three entries
    // long while the unused tail goes.
    uint32_t n = SMLDS_VCAL_RRULE_LIST_SIZE;
    while (n > 0 && d->list[n - 1] == 0) --n;
    out.list.assign(d->list, d->list + n);
    out.weekly = d->nWeekly;
    out.mpWeekday = d->nMpWeekday;
  }
  return out;
}

// A minus after a number is read differently by each form. In MP it sets the top bit, so 1- gives
// 0x80 | 1 = 0x81. In MD it is ignored, so 3- gives 3. In YM the entry becomes 0 but keeps its
// place, so 6 7- 8 gives 6, 0, 8.
TEST(VCalRRule, ReadsEveryForm) {
  // A value without a # part is expected to give N, and #0 gives F.
  const int N = SMLDS_VCAL_DURATION_NOT_GIVEN, F = SMLDS_VCAL_DURATION_FOREVER;
  // Kinds are single bits: D is 1, W 2, MP 4, MD 8, YM 16 and YD 32. Weekday masks count from
  // Monday in bit 0, so MO WE FR is 0x1 + 0x4 + 0x10 = 0x15, and Sunday is 0x40. Weekly rules keep
  // their mask in weekly, monthly position rules in mpWeekday.
  struct Case {
    std::string value;
    Rule want;
  } cases[] = {
      {"W1 MO WE FR #10", {2, 1, 10, "", {}, 0x15, 0}},
      {"D1 #0", {1, 1, F, "", {}, 0, 0}},
      {"D2 19971224T000000Z", {1, 2, N, "19971224T000000Z", {}, 0, 0}},
      {"D10 #5", {1, 10, 5, "", {}, 0, 0}},
      {"d1", {1, 1, N, "", {}, 0, 0}},
      {"W2 TU TH 19971224T000000", {2, 2, N, "19971224T000000", {}, 0xA, 0}},
      {"W1 #10", {2, 1, 10, "", {}, 0, 0}},
      {"MP1 2+ TU #0", {4, 1, F, "", {2}, 0, 0x2}},
      {"MP1 1- FR", {4, 1, N, "", {0x81}, 0, 0x10}},
      {"MP6 2+ MO TU WE TH FR #10", {4, 6, 10, "", {2}, 0, 0x1F}},
      {"MP2 1+ SU 1- SU #10", {4, 2, 10, "", {0x81}, 0, 0x40}},  // one occurrence: the last wins
      {"MD1 1 15", {8, 1, N, "", {1, 15}, 0, 0}},
      {"MD1 3- #0", {8, 1, F, "", {3}, 0, 0}},
      {"MD18 10 11 12 13 14 15 #10", {8, 18, 10, "", {10, 11, 12, 13, 14, 15}, 0, 0}},
      {"YM1 6 7 #10", {16, 1, 10, "", {6, 7}, 0, 0}},
      {"YM1 6 7- 8", {16, 1, N, "", {6, 0, 8}, 0, 0}},
      {"YD3 1 100 200 #10", {32, 3, 10, "", {1, 100, 200}, 0, 0}},
      {"YD1 300", {32, 1, N, "", {300 & 0xFF}, 0, 0}},  // day numbers are 8-bit
      {"D1 #999", {1, 1, 999, "", {}, 0, 0}},
      {"", {0, 0, 0, "", {}, 0, 0}},
      {"   ", {0, 0, 0, "", {}, 0, 0}},
      {"mp1 1+ mo", {4, 1, N, "", {1}, 0, 0x1}},
  };
  for (const Case &c : cases) {
    TestEntry e(6, "RRULE", c.value);
    tVCalData cal = {};
    TncErrorCode rc = smldsVCalGetRRULE(e.get(), &cal);
    // Only an empty value counts as no value. Blanks alone succeed and leave a rule of kind 0.
    if (c.value.empty()) {
      EXPECT_EQ(rc, SML_VITEM_NO_VALUE);
      EXPECT_EQ(cal.ptRRule, nullptr);
      continue;
    }
    ASSERT_EQ(rc, TNC_SUCCESS) << c.value;
    ASSERT_NE(cal.ptRRule, nullptr) << c.value;
    EXPECT_EQ(ruleOf(cal.ptRRule), c.want) << c.value;
    // The record is a local that no deleter looks after, so the rule has to be freed by hand.
    smldsVCalFreeRRule(cal.ptRRule);
  }
}

TEST(VCalRRule, InvalidFormsLeaveNoRule) {
  // D and W accept no bare numbers. The count limit lies between #999, accepted in the table
  // above, and #1000 here, and #99999999999 would not even fit in 32 bits. Dates are checked
  // against the calendar: 20111345 has month 13, and 20110230 is 30 February.
  for (const char *value : {"D1 5", "W1 3", "XX1", "M1", "D1 #1000", "D1 #-1", "D1 #99999999999",
                            "W1 2011", "D1 20111345T000000", "MD1 1 X 20110230T000000"}) {
    TestEntry e(6, "RRULE", value);
    tVCalData cal = {};
    EXPECT_EQ(smldsVCalGetRRULE(e.get(), &cal), SML_VITEM_INVALID_FORMAT) << value;
    // The pointer must be null after a failure, because this loop frees nothing.
    EXPECT_EQ(cal.ptRRule, nullptr) << value;
  }
}

TEST(VCalRRule, LongListKeepsItsFirstEntries) {
  std::string value = "MD1";
  // Writes 300 day numbers, more than the 256 entries checked below. The formula stays within 1 to
  // 31, so no entry is zero.
  for (int i = 1; i <= 300; ++i) value += " " + std::to_string(1 + i % 31);
  value += " #5";
  TestEntry e(6, "RRULE", value);
  tVCalData cal = {};
  ASSERT_EQ(smldsVCalGetRRULE(e.get(), &cal), TNC_SUCCESS);
  const tVCalRRuleDetail *d = cal.ptRRule->ptDetail;
  // The text starts at i = 1, so list[i] holds the number made from i + 1: list[0] is 2, and
  // list[30] is 1 + 31 % 31 = 1.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(d->list[i], 1 + (i + 1) % 31) << i;
  // The count stands after the surplus entries, so this shows that they are skipped and parsing
  // goes on to the end.
  EXPECT_EQ(d->nDuration, 5);
  // The index stops at the last entry, 255, and does not run on with the surplus.
  EXPECT_EQ(d->nListIndex, 255);
  smldsVCalFreeRRule(cal.ptRRule);
}

// Builds a rule with its detail block, to be released with smldsVCalFreeRRule. List, masks and end
// date are not set here, so the tests rely on tncMemAlloc returning zeroed memory.
tVCalRRule *newRule(uint32_t kind, int32_t interval, int32_t duration) {
  tVCalRRule *r = static_cast<tVCalRRule *>(tncMemAlloc(sizeof(tVCalRRule)));
  r->nKind = kind;
  r->ptDetail = static_cast<tVCalRRuleDetail *>(tncMemAlloc(sizeof(tVCalRRuleDetail)));
  r->ptDetail->nInterval = interval;
  r->ptDetail->nDuration = duration;
  return r;
}

TEST(VCalRRule, Writes) {
  struct Case {
    tVCalRRule *rule;
    const char *want;
  };
  std::vector<Case> cases;
  tVCalRRule *r = newRule(2, 1, -1);
  // Monday to Friday together, 0x1F, at interval 1 has a form of its own: W0 with no day names.
  r->ptDetail->nWeekly = 0x1F;
  cases.push_back({r, "RRULE:W0 #0\r\n"});
  r = newRule(2, 2, 10);
  // Days are written from the lowest bit up, so Sunday, 0x40, comes after Friday.
  r->ptDetail->nWeekly = 0x15 | 0x40;
  cases.push_back({r, "RRULE:W2 MO WE FR SU #10\r\n"});
  // With an end date the date is written in place of a count. The next case has the same duration
  // of -2 but no date, and gives #0.
  r = newRule(1, 2, -2);
  tncTimeParseString("19971224T000000Z", &r->ptDetail->tEndDate);
  cases.push_back({r, "RRULE:D2 19971224T000000Z\r\n"});
  cases.push_back({newRule(1, 1, -2), "RRULE:D1 #0\r\n"});
  r = newRule(4, 1, 10);
  // The top bit turns back into the minus sign: 0x81 is written as 1-.
  r->ptDetail->list[0] = 0x81;
  r->ptDetail->nMpWeekday = 0x10;
  cases.push_back({r, "RRULE:MP1 1- FR #10\r\n"});
  r = newRule(8, 1, 10);
  r->ptDetail->list[0] = 2;
  r->ptDetail->list[1] = 15;
  r->ptDetail->list[2] = 200;  // above 127 ends the list
  r->ptDetail->list[3] = 3;
  cases.push_back({r, "RRULE:MD1 2 15 #10\r\n"});
  r = newRule(16, 1, 10);
  r->ptDetail->list[0] = 6;
  cases.push_back({r, "RRULE:YM1 #10\r\n"});  // yearly lists are not written
  cases.push_back({newRule(32, 3, 4), "RRULE:YD3 #4\r\n"});
  // Kind 0 produces no line at all, not an empty RRULE.
  cases.push_back({newRule(0, 0, 0), ""});
  for (const Case &c : cases) {
    EXPECT_EQ(written([&](TncDataBuffer *b) { smldsVCalRRULE(b, c.rule); }), c.want);
    smldsVCalFreeRRule(c.rule);
  }
}

// M means months before the T and minutes after it, so P2M gives 2 months and PT5M gives 5
// minutes. Case does not matter and a leading minus is dropped. 123456 is capped at 9999, and a
// unit without digits counts as 0.
TEST(VCalDuration, Periods) {
  struct Case {
    const char *text;
    int weeks, years, months, days, hours, minutes, seconds;
  } cases[] = {
      {"PT5M", 0, 0, 0, 0, 0, 5, 0},
      {"P1W", 1, 0, 0, 0, 0, 0, 0},
      {"P1Y2M3DT4H5M6S", 0, 1, 2, 3, 4, 5, 6},
      {"-pt15m", 0, 0, 0, 0, 0, 15, 0},
      {"P2M", 0, 0, 2, 0, 0, 0, 0},
      {"PT123456M", 0, 0, 0, 0, 0, 9999, 0},
      {"P1DT1H1D", 0, 0, 0, 1, 1, 0, 0},
      {"PTM", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    TncGlobalTime p = {};
    smldsVCalParseDuration(c.text, &p);
    // The time structure's reserved member carries the weeks.
    EXPECT_EQ((std::vector<int>{p.reserved, p.year, p.month, p.day, p.hour, p.minute, p.second}),
              (std::vector<int>{c.weeks, c.years, c.months, c.days, c.hours, c.minutes, c.seconds}))
        << c.text;
  }
}

TEST(VCalDecode, Alarms) {
  // The fields are run time, snooze period, repeat count and text, in that order.
  Cal c = decodedCal(
      "DALARM:19960415T235000;PT5M;2;Your Taxes Are Due\r\n"
      "AALARM:19960415T235000;;;\r\nAALARM:bad;PT1M;1;x\r\n");
  const tVCalAlarm *d = c->ptDisplayAlarm;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ptRunTime->year, 1996);
  EXPECT_EQ(d->ptRunTime->minute, 50);
  EXPECT_EQ(d->ptSnooze->minute, 5);
  EXPECT_EQ(d->nRepeat, 2);
  EXPECT_EQ(utf8Of(d->pText), "Your Taxes Are Due");
  ASSERT_NE(c->ptAudioAlarm, nullptr);
  EXPECT_EQ(c->ptAudioAlarm->count, 2);  // the failing one is kept too
  // Unlike the audio list, the display alarm is dropped when its run time is invalid, here month
  // 13, or when its value is empty.
  Cal bad = decodedCal("DALARM:19961345T000000;PT5M\r\nDALARM:\r\n");
  EXPECT_EQ(bad->ptDisplayAlarm, nullptr);
}

TEST(VCalDecode, FlagsStatusAndPriority) {
  Cal c = decodedCal("CATEGORIES:PERSONAL\r\nCLASS:private\r\nSTATUS:CONFIRMED\r\nPRIORITY:2\r\n");
  EXPECT_EQ(*c->pnCategory, 0x40u);
  EXPECT_EQ(*c->pnClass, 0x2u);
  EXPECT_EQ(*c->pnStatus, 0x2u);
  EXPECT_EQ(*c->pnPriority, 2);
  // A calendar takes one category name, so the pair matches none and the value is stored as 0. The
  // same text in a vNote gives both bits.
  Cal several = decodedCal("CATEGORIES:BUSINESS;MEETING\r\n");
  EXPECT_EQ(*several->pnCategory, 0u);  // one name expected
  // An empty status still gives a task the value 0x8, which the encoder writes as NEEDS ACTION,
  // while an event gets no status.
  Cal task = decodedCal("STATUS:\r\n", 0, "VTODO");
  ASSERT_NE(task->pnStatus, nullptr);
  EXPECT_EQ(*task->pnStatus, 0x8u);
  Cal event = decodedCal("STATUS:\r\n");
  EXPECT_EQ(event->pnStatus, nullptr);
  // Template 0 keeps the number as it is. Template 2 keeps 1, swaps 2 and 3, and reads the other
  // values tried here as 2.
  struct Case {
    const char *value;
    int32_t t0, t2;
  } priorities[] = {{"1", 1, 1}, {"2", 2, 3}, {"3", 3, 2}, {"0", 0, 2}, {"9", 9, 2}};
  for (const Case &p : priorities) {
    Cal t0 = decodedCal(std::string("PRIORITY:") + p.value + "\r\n", 0);
    Cal t2 = decodedCal(std::string("PRIORITY:") + p.value + "\r\n", 2);
    EXPECT_EQ(*t0->pnPriority, p.t0) << p.value;
    EXPECT_EQ(*t2->pnPriority, p.t2) << p.value;
  }
}

TEST(VCalDecode, DatesAndTexts) {
  // The = before the line break is a quoted-printable soft break, so both pieces of the summary
  // join into one word.
  Cal c = decodedCal(
      "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Tr=C3=A4ff=\r\nen\r\nDTSTART:"
      "20110307T090000Z\r\n"
      "DTEND:20110230T100000\r\nDUE:\r\nLOCATION:Room \\; 4\r\n");
  // The literal is split because a hex escape takes in every hex digit after it, and the letters
  // ffe would become part of \xA4.
  EXPECT_EQ(utf8Of(c->pSummary),
            "Tr\xC3\xA4"
            "ffen");
  ASSERT_NE(c->ptStart, nullptr);
  EXPECT_EQ(c->ptStart->utc, 1);
  EXPECT_EQ(c->ptEnd, nullptr);  // 30 February
  EXPECT_EQ(c->ptDue, nullptr);
  // The backslash only protects the semicolon and is removed from the stored text.
  EXPECT_EQ(utf8Of(c->pLocation), "Room ; 4");
}

// Builds an alarm that the record it is put into will own. A null run leaves out the run time, and
// negative minutes leave out the snooze period. Zero minutes still create the period, which then
// encodes as a bare -P.
tVCalAlarm *newAlarm(const char *run, int minutes, int days, int repeat) {
  tVCalAlarm *a = static_cast<tVCalAlarm *>(tncMemAlloc(sizeof(tVCalAlarm)));
  if (run) a->pRunTimeText = newUnits(run);
  if (minutes >= 0) {
    a->ptSnooze = static_cast<TncGlobalTime *>(tncMemAlloc(sizeof(TncGlobalTime)));
    a->ptSnooze->minute = minutes;
    a->ptSnooze->day = days;
  }
  a->nRepeat = repeat;
  return a;
}

TEST(VCalEncode, LinesInOrderByTemplate) {
  Cal c(static_cast<tVCalData *>(tncMemAlloc(sizeof(tVCalData))));
  c->nType = SMLDS_VCAL_TYPE_TASK;
  c->pnClass = static_cast<uint32_t *>(tncMemAlloc(4));
  *c->pnClass = 0x1;
  c->pAttendee = newUnits("a@b");
  c->pSummary = newUnits("Sum");
  c->pLocation = newUnits("Loc");
  c->pDescription = newUnits("Desc");
  // Start and end are supplied as ready text, while the due date below is a parsed time that the
  // encoder has to format.
  c->pStartText = newUnits("20110307T090000");
  c->pEndText = newUnits("20110307T100000");
  c->ptDue = static_cast<TncGlobalTime *>(tncMemAlloc(sizeof(TncGlobalTime)));
  tncTimeParseString("20110308T120000Z", c->ptDue);
  c->pAllDay = newUnits("1");
  c->pnCategory = static_cast<uint32_t *>(tncMemAlloc(4));
  *c->pnCategory = 0x2 | 0x10;
  c->pnStatus = static_cast<uint32_t *>(tncMemAlloc(4));
  *c->pnStatus = 0x8;
  c->pnPriority = static_cast<int32_t *>(tncMemAlloc(4));
  *c->pnPriority = 3;
  // Without a snooze period the repeat count is not written either, so the 4 is missing from the
  // expected AALARM line.
  tncListCreate(&c->ptAudioAlarm, newAlarm("20110307T085000", -1, 0, 4));
  c->ptDisplayAlarm = newAlarm("20110307T085500", 5, 0, 2);
  c->ptRRule = newRule(1, 1, 10);
  EXPECT_EQ(encodedCal(0, c.get()),
            "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\nCLASS:PUBLIC\r\n"
            "ATTENDEE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a@b\r\n"
            "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Sum\r\n"
            "LOCATION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Loc\r\n"
            "DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Desc\r\n"
            "DTSTART:20110307T090000\r\nDTEND:20110307T100000\r\nDUE:20110308T120000Z\r\n"
            "X-ALLDAY:1\r\nCATEGORIES:BUSINESS;MEETING\r\nSTATUS:NEEDS ACTION\r\nPRIORITY:3\r\n"
            "AALARM:20110307T085000;;;\r\n"
            "DALARM;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:20110307T085500;-PT5M;2;\r\n"
            "RRULE:D1 #10\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  // Template 2 writes the task without the VCALENDAR wrapper, which the next two checks confirm by
  // position and absence.
  std::string t2 = encodedCal(2, c.get());
  EXPECT_EQ(t2.rfind("BEGIN:VTODO\r\n", 0), 0u);
  EXPECT_EQ(t2.find("VCALENDAR"), std::string::npos);
  EXPECT_NE(t2.find("\r\nPRIORITY:2\r\n"), std::string::npos);
  EXPECT_NE(t2.find("\r\nATTENDEE:a@b\r\n"), std::string::npos);
  EXPECT_NE(t2.find("\r\nSUMMARY;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:Sum\r\n"),
            std::string::npos);
  // Template 2 writes the audio alarm twice and repeats the display alarm as an AALARM line,
  // without its charset and encoding.
  EXPECT_NE(
      t2.find("AALARM:20110307T085000;;;\r\nAALARM:20110307T085000;;;\r\n"
              "DALARM;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:20110307T085500;-PT5M;2;\r\n"
              "AALARM:20110307T085500;-PT5M;2;\r\n"),
      std::string::npos);
  // Only the largest unit is written: 2 weeks and 3 days become P2W, and 3 days and 4 hours become
  // P3D.
  struct Snooze {
    int weeks, days, hours, minutes;
    const char *want;
  } snoozes[] = {
      {0, 0, 0, 0, "-P"}, {2, 3, 0, 0, "-P2W"}, {0, 3, 4, 0, "-P3D"}, {0, 0, 4, 0, "-PT4H"}};
  for (const Snooze &s : snoozes) {
    // The record owns its display alarm, so the old one is freed before the pointer is replaced.
    smldsVCalFreeAlarm(c->ptDisplayAlarm);
    c->ptDisplayAlarm = newAlarm(nullptr, 0, 0, 0);
    c->ptDisplayAlarm->ptSnooze->reserved = s.weeks;
    c->ptDisplayAlarm->ptSnooze->day = s.days;
    c->ptDisplayAlarm->ptSnooze->hour = s.hours;
    EXPECT_NE(encodedCal(1, c.get())
                  .find(std::string("DALARM;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;") + s.want +
                        ";;\r\n"),
              std::string::npos)
        << s.want;
  }
  // On writing, template 2 turns 3 into 2, the reverse of reading 2 as 3. The values 2 and 5 both
  // come out as 0.
  int32_t writtenPriority[][2] = {{1, 1}, {2, 0}, {3, 2}, {5, 0}};
  for (auto &p : writtenPriority) {
    *c->pnPriority = p[0];
    EXPECT_NE(encodedCal(2, c.get()).find("\r\nPRIORITY:" + std::to_string(p[1]) + "\r\n"),
              std::string::npos)
        << p[0];
  }
}

TEST(VNote, BothWays) {
  Note n(recordFor<tVNoteData>(
      "BEGIN:VNOTE\r\nVERSION:1.1\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:Milk=0ABread\r\n"
      "CATEGORIES:BUSINESS;MEETING\r\nDTSTART:20110304T101500\r\nEND:VNOTE\r\n"));
  EXPECT_EQ(smldsVitemApiDecodevNote(0, n.get()), TNC_SUCCESS);
  EXPECT_EQ(utf8Of(n->pDescription), "Milk\nBread");
  // Both names are combined here: 0x2 for BUSINESS and 0x10 for MEETING.
  EXPECT_EQ(*n->pnCategory, 0x12u);
  EXPECT_EQ(n->ptLastModified->hour, 10);
  Note bad(recordFor<tVNoteData>("BEGIN:VNOTE\r\nDTSTART:2011\r\nEND:VNOTE\r\n"));
  // A bad date becomes the result of the whole vNote decode, while a calendar with a bad date
  // still succeeds.
  EXPECT_EQ(smldsVitemApiDecodevNote(0, bad.get()), SML_VITEM_INVALID_FORMAT);
  EXPECT_EQ(bad->ptLastModified, nullptr);
  Note last(recordFor<tVNoteData>("DTSTART:\r\n"));
  EXPECT_EQ(smldsVitemApiDecodevNote(0, last.get()), SML_VITEM_NO_VALUE);
  TestEntry created(0, "DCREATED", "20100101T000000");
  // Calls the handler directly on the record left by the failed decode, which must still be
  // usable.
  EXPECT_EQ(smldsVNoteGetDCREATED(created.get(), last.get()), TNC_SUCCESS);
  ASSERT_NE(last->ptCreated, nullptr);
  EXPECT_EQ(last->ptCreated->year, 2010);

  n->pDateText = newUnits("20110304T101500");
  EXPECT_EQ(
      encodedNote(0, n.get()),
      "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VNOTE\r\n"
      "DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Milk=0ABread\r\n"
      "CATEGORIES:BUSINESS;MEETING\r\nDTSTART:20110304T101500\r\nEND:VNOTE\r\nEND:VCALENDAR\r\n");
  tncMemFree(n->pDateText);
  // An empty date text suppresses the DTSTART line even though ptLastModified is still set, so the
  // encoder goes by the text.
  n->pDateText = newUnits("");
  // Unlike a task, a vNote keeps its VCALENDAR wrapper under template 2.
  EXPECT_EQ(encodedNote(2, n.get()),
            "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VNOTE\r\n"
            "DESCRIPTION;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:Milk=0ABread\r\n"
            "CATEGORIES:BUSINESS;MEETING\r\nEND:VNOTE\r\nEND:VCALENDAR\r\n");
}

}  // namespace
