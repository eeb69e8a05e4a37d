// The vObject entry points: kinds, templates, envelopes, NULL records, the
// item text left as it was, the failure log, and every corpus item decoded,
// encoded and released (the sanitizer build checks the memory).
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "vitem_test_support.h"

namespace {

// Runs the vObject decode, encode and free entry points end to end: records are built from text or
// by hand, decoded or encoded, compared and released. Calendar records are mostly held by the Cal
// owner, which releases them through smldsVitemApiFreeVCalData when it goes out of scope, while
// card and note records are released by hand. The last test takes its input from files below
// VOBJECT_CORPUS, which corpus lists and textOf loads.
struct CalFree {
  void operator()(tVCalData *c) const { smldsVitemApiFreeVCalData(c); }
};
using Cal = std::unique_ptr<tVCalData, CalFree>;

// Decodes in place, so the returned record owns both its text and the decoded members. The check
// does not stop the test: a caller gets the record back even when decoding failed.
Cal decodedCal(const std::string &text, uint32_t templet = 0) {
  Cal cal(recordFor<tVCalData>(text));
  EXPECT_EQ(smldsVitemApiDecodevCal(templet, cal.get()), TNC_SUCCESS);
  return cal;
}

TEST(VItemApi, CalendarKindAndCategories) {
  Cal none = decodedCal("BEGIN:VCALENDAR\r\nX-FOO:1\r\nbogus line\r\nEND:VCALENDAR\r\n");
  EXPECT_EQ(none->nType, 0);
  EXPECT_EQ(none->pSummary, nullptr);
  EXPECT_EQ(none->ptStart, nullptr);
  EXPECT_EQ(none->pnCategory, nullptr);
  EXPECT_EQ(none->ptRRule, nullptr);
  // The component name is matched without regard to case, and the missing END:VCALENDAR does not
  // fail the decode.
  EXPECT_EQ(decodedCal("BEGIN:VCALENDAR\r\nbegin:vtodo\r\nEND:vtodo\r\n")->nType, 3);
  // An event gives kind 0, the same value as a calendar with no component, so 0 alone does not
  // prove that an event was present.
  EXPECT_EQ(decodedCal("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")->nType,
            0);
  Cal personal = decodedCal("BEGIN:VEVENT\r\nCATEGORIES:PERSONAL\r\nEND:VEVENT\r\n");
  // Stops here on null, because the next line dereferences the pointer.
  ASSERT_NE(personal->pnCategory, nullptr);
  EXPECT_EQ(*personal->pnCategory, 0x40u);

  Cal empty(recordFor<tVCalData>(""));
  EXPECT_EQ(smldsVitemApiDecodevCal(0, empty.get()), TNC_SUCCESS);
  // Nothing is set in this record, so the test relies on tncMemAlloc returning zeroed memory. An
  // item without text counts as success, as the empty text does.
  Cal noText(static_cast<tVCalData *>(tncMemAlloc(sizeof(tVCalData))));
  EXPECT_EQ(smldsVitemApiDecodevCal(0, noText.get()), TNC_SUCCESS);
}

TEST(VItemApi, TextIsLeftAsItWas) {
  // Holds both kinds of joined line: the soft break turns "a=" and "b" into the family name "ab",
  // and the folded line turns "x" and " y" into "xy". Comparing pItemText afterwards shows that
  // the joining did not alter the record's own text.
  std::string text =
      "BEGIN:VCARD\r\nN;ENCODING=QUOTED-PRINTABLE:a=\r\nb;c\r\nFN:x\r\n y\r\nEND:VCARD\r\n";
  tVCardData *card = recordFor<tVCardData>(text);
  EXPECT_EQ(smldsVitemApiDecodevCard(0, card), TNC_SUCCESS);
  EXPECT_EQ(std::string(card->pItemText), text);
  EXPECT_EQ(utf8Of(card->NAME->pFamily), "ab");
  EXPECT_EQ(utf8Of(card->FULLNAME), "xy");
  smldsVitemApiFreeVCardData(card);
}

TEST(VItemApi, NullRecords) {
  // Starts as null and is checked after the last call, so a refused encode must not have stored
  // anything in it.
  char *text = nullptr;
  EXPECT_EQ(smldsVitemApiDecodevCard(0, nullptr), SML_VITEM_NULL_DATA);
  EXPECT_EQ(smldsVitemApiEncodevCard(0, &text, nullptr), SML_VITEM_NULL_DATA);
  EXPECT_EQ(smldsVitemApiEncodevCardAccount(0, &text, nullptr), SML_VITEM_NULL_DATA);
  EXPECT_EQ(smldsVitemApiEncodevCal(0, &text, nullptr), SML_VITEM_NULL_DATA);
  EXPECT_EQ(smlEncodevNote(0, &text, nullptr), SML_VITEM_NULL_DATA);
  EXPECT_EQ(text, nullptr);
}

TEST(VItemApi, TemplatesAndEnvelopes) {
  tVCalData *cal = recordFor<tVCalData>("");
  cal->pSummary = newUnits("S");
  // Allocated with tncMemAlloc because the record owns it and smldsVitemApiFreeVCalData releases
  // it.
  cal->pnPriority = static_cast<int32_t *>(tncMemAlloc(4));
  *cal->pnPriority = 3;
  // Template 7 must give the same text as template 0.
  EXPECT_EQ(encodedCal(7, cal), encodedCal(0, cal));
  EXPECT_EQ(encodedCal(0, cal),
            "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
            "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:S\r\nPRIORITY:3\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
  // Template 2 leaves out the VCALENDAR envelope and the version, names Shift_JIS as the charset,
  // and writes the stored priority 3 as 2.
  EXPECT_EQ(
      encodedCal(2, cal),
      "BEGIN:VEVENT\r\nSUMMARY;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:S\r\nPRIORITY:2\r\n"
      "END:VEVENT\r\n");
  cal->nType = SMLDS_VCAL_TYPE_TASK;
  // Searching backwards from position 0 can match only at the start, so this tests the first line.
  EXPECT_EQ(encodedCal(2, cal).rfind("BEGIN:VTODO\r\n", 0), 0u);
  smldsVitemApiFreeVCalData(cal);

  tVCardData *card = recordFor<tVCardData>("");
  card->FULLNAME = newUnits("F");
  card->DIRTY = -1;
  EXPECT_EQ(encodedCard(9, card), encodedCard(0, card));
  // Template 2 still writes the card envelope and version, unlike the calendar case, and DIRTY
  // produces no line.
  EXPECT_EQ(encodedCard(2, card),
            "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=SHIFT_JIS:F\r\nEND:VCARD\r\n");
  smldsVitemApiFreeVCardData(card);
}

TEST(VItemApi, FailuresAreLogged) {
  TempRoot root;
  // Both the rule and the empty start time fail to decode, yet decodedCal still expects
  // TNC_SUCCESS: a bad property is logged and the loop goes on to its end.
  decodedCal("BEGIN:VEVENT\r\nRRULE:XX1\r\nDTSTART:\r\nSUMMARY:s\r\nEND:VEVENT\r\n");
  std::string log = root.log();
  EXPECT_NE(log.find("[smldsVitemApiDecodevCal] decoding Tag=6, Error=4117"), std::string::npos);
  EXPECT_NE(log.find("[smldsVitemApiDecodevCal] decoding Tag=4, Error=4115"), std::string::npos);
  EXPECT_NE(log.find("[smldsVitemApiDecodevCal] end of while"), std::string::npos);
}

// Returns full paths, sorted because readdir promises no order. A directory that can't be opened
// fails the test and gives an empty list.
std::vector<std::string> corpus(const char *prefix) {
  std::vector<std::string> out;
  DIR *dir = opendir(VOBJECT_CORPUS);
  EXPECT_NE(dir, nullptr);
  if (!dir) return out;
  while (dirent *e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.rfind(prefix, 0) == 0) out.push_back(std::string(VOBJECT_CORPUS) + "/" + name);
  }
  closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}

std::string textOf(const std::string &path) {
  std::vector<uint8_t> bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Decode, encode in every template, decode what was written, release.
TEST(VItemApi, CorpusBothWays) {
  // Counts the files handled, so that an empty corpus fails at the end instead of passing with no
  // loop entered.
  size_t items = 0;
  for (const std::string &path : corpus("vcard")) {
    for (uint32_t templet = 0; templet < 3; ++templet) {
      // Decoding fills the record, so each template starts from a fresh one.
      tVCardData *card = recordFor<tVCardData>(textOf(path));
      ASSERT_EQ(smldsVitemApiDecodevCard(templet, card), TNC_SUCCESS) << path;
      EXPECT_NE(card->NAME, nullptr) << path;
      tVCardData *again = recordFor<tVCardData>(encodedCard(templet, card));
      ASSERT_EQ(smldsVitemApiDecodevCard(templet, again), TNC_SUCCESS) << path;
      EXPECT_NE(again->NAME, nullptr) << path;
      smldsVitemApiFreeVCardData(again);
      smldsVitemApiFreeVCardData(card);
    }
    ++items;
  }
  for (const std::string &path : corpus("vcal")) {
    for (uint32_t templet = 0; templet < 3; ++templet) {
      Cal cal = decodedCal(textOf(path), templet);
      EXPECT_NE(cal->ptStart, nullptr) << path;
      Cal again = decodedCal(encodedCal(templet, cal.get()), templet);
      // The kind has to survive even in template 2, which writes no VCALENDAR envelope, so it must
      // come from the component line.
      EXPECT_EQ(again->nType, cal->nType) << path;
    }
    ++items;
  }
  for (const std::string &path : corpus("vnote")) {
    tVNoteData *note = recordFor<tVNoteData>(textOf(path));
    // The results of the note decodes are not looked at; the description is what shows success,
    // read with template 0 and then again after a round through template 1.
    smldsVitemApiDecodevNote(0, note);
    EXPECT_NE(note->pDescription, nullptr) << path;
    tVNoteData *again = recordFor<tVNoteData>(encodedNote(1, note));
    smldsVitemApiDecodevNote(1, again);
    EXPECT_EQ(utf8Of(again->pDescription), utf8Of(note->pDescription)) << path;
    smldsVitemApiFreeVNoteData(again);
    smldsVitemApiFreeVNoteData(note);
    ++items;
  }
  EXPECT_GT(items, 0u);
}

}  // namespace
