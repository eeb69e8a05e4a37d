// Store information and the SIM records.
#include <gtest/gtest.h>

#include <string>

#include "provider_fixture.h"
#include "smlds_pim_adapter.h"

namespace {

using PimInfoTest = ProviderTest;

}  // namespace

// The call sends 053 and succeeds against the provider's own unscripted answer, leaving a PCSUITE
// READY entry in the log. A refused connection gives 2 here, the same result as a null pointer,
// where many store operations report 254.
TEST_F(PimInfoTest, PhonebookInfoChecksThePcSuiteStatusFirst) {
  tPhonebookInfo info{};
  EXPECT_EQ(smldsPimAdapterGetPhonebookInfo(&info), 0);
  EXPECT_EQ(lastRequest(), request("053"));
  EXPECT_EQ(info.values[0], 0xFFFF);
  EXPECT_EQ(info.values[13], 1);
  EXPECT_EQ(info.values[26], 0);
  EXPECT_EQ(info.values[27], 2037);
  EXPECT_EQ(info.values[28], 1902);
  EXPECT_NE(root.log().find("PCSUITE READY"), std::string::npos);
  EXPECT_EQ(smldsPimAdapterGetPhonebookInfo(nullptr), 2);
  refuseConnections();
  EXPECT_EQ(smldsPimAdapterGetPhonebookInfo(&info), 2);
}

TEST_F(PimInfoTest, GroupAndCalendarInfoAreFixed) {
  tGroupInfo group{};
  EXPECT_EQ(smldsPimAdapterGetGroupInfo(&group), 0);
  EXPECT_EQ(group.values[0], 0xFFFF);
  EXPECT_EQ(group.values[1], 0xFFFF);
  tCalendarInfo cal{};
  // Two marker characters, at the start of one text field and at index 29 of the other, show that
  // filling in the numbers leaves the caller's text alone.
  cal.eventText[0] = 'E';
  cal.memoText[29] = 'M';
  EXPECT_EQ(smldsPimAdapterGetCalendarInfo(&cal), 0);
  EXPECT_EQ(cal.nEventKind, 1);
  EXPECT_EQ(cal.nEventLength, 8);
  EXPECT_EQ(cal.eventText[0], 'E');
  EXPECT_EQ(cal.memoText[29], 'M');
  EXPECT_EQ(cal.nMax[2], 0xFFFF);
  EXPECT_EQ(cal.nFirstYear, 1902);
  EXPECT_EQ(cal.nLastYear, 2037);
  EXPECT_EQ(cal.nTextMax, 65);
  EXPECT_EQ(cal.nAlarmMax, 540);
  EXPECT_EQ(smldsPimAdapterGetGroupInfo(nullptr), 2);
  EXPECT_EQ(smldsPimAdapterGetCalendarInfo(nullptr), 2);
  // Neither the successful calls nor the null ones reach the provider, so these answers hold
  // without a connection.
  EXPECT_TRUE(requests().empty());
}

TEST_F(PimInfoTest, SimInfoNeedsAllItsItems) {
  tSimInfo info{};
  EXPECT_EQ(smldsPimAdapterGetSimInfo(&info), 0);
  EXPECT_EQ(lastRequest(), request("011"));
  EXPECT_EQ(info.nFirst, 1);
  EXPECT_EQ(info.nValues[0], 250);
  EXPECT_EQ(info.nValues[5], 10);
  EXPECT_EQ(info.nLast, 0);
  // The status says success but three items are too few to fill the record, so the result is 2.
  // The scripted reply serves this one request, and the next call gets the provider's own answer
  // again.
  provider.script(lines("0", {"1", "2", "3"}));
  EXPECT_EQ(smldsPimAdapterGetSimInfo(&info), 2);

  tPimCountPair p[5] = {};
  EXPECT_EQ(smldsPimAdapterGetPhonebookCountSimInfo(&p[0], &p[1], &p[2], &p[3], &p[4]), 0);
  EXPECT_EQ(lastRequest(), request("012"));
  EXPECT_EQ(p[0].nFirst, 250);
  EXPECT_EQ(p[2].nFirst, 40);
  EXPECT_EQ(p[4].nFirst, 10);
  // Two items cannot fill five pairs, so a good status still ends in 2.
  provider.script(lines("0", {"1", "2"}));
  EXPECT_EQ(smldsPimAdapterGetPhonebookCountSimInfo(&p[0], &p[1], &p[2], &p[3], &p[4]), 2);
}

TEST_F(PimInfoTest, SimContactListStaysInsideTheArray) {
  // The first line here is the number of identifiers, not a status. It promises 5 and five follow,
  // but the array holds 3, so the count comes back as 3 and the last slot holds the third
  // identifier.
  provider.script("5\n1\n2\n3\n4\n5\n.\n");
  int32_t array[3];
  uint32_t count = 0;
  EXPECT_EQ(jgetSimContactIdList(array, 3, &count), 0);
  EXPECT_EQ(lastRequest(), request("013"));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(array[2], 3);
  // A count larger than what follows is cut to the identifiers present: 9 promised, one sent, one
  // reported.
  provider.script("9\n1\n.\n");
  EXPECT_EQ(jgetSimContactIdList(array, 3, &count), 0);
  EXPECT_EQ(count, 1u);
  // A negative first line is passed back as the result, so the caller sees -1.
  provider.script("-1\n.\n");
  EXPECT_EQ(jgetSimContactIdList(array, 3, &count), -1);
  // The SIM contact must exist before the read. The request is the code 014 followed by the
  // identifier 1.
  provider.withPhone([](phonedata::Phone &p) { p.sim.add("s"); });
  EXPECT_EQ(jreadSimContact(1), 0);
  EXPECT_EQ(lastRequest(), request("0141"));
}

TEST_F(PimInfoTest, FixedAnswers) {
  EXPECT_EQ(smldsPimAdapterGetMaxPhonebookSize(), 0xFFFF);
  EXPECT_EQ(smldsPimAdapterGetMaxGroupSize(), 0xFFFF);
  EXPECT_EQ(smldsPimAdapterGetMaxScheduleSize(), 100);
  EXPECT_EQ(smldsPimAdapterGetMaxTaskSize(), 100);
  EXPECT_EQ(smldsPimAdapterGetMaxNoteSize(), 0xFFFF);
  // The deletions of whole stores report success without sending a request. What the contacts call
  // leaves behind here is a log entry, checked at the end.
  EXPECT_EQ(smldsPimAdapterDeleteAllPhonebook(1), 0);
  EXPECT_EQ(smldsPimAdapterDeleteAllCalendar(1), 0);
  EXPECT_EQ(smldsPimAdapterDeleteAllTask(), 0);
  EXPECT_EQ(smldsPimAdapterDeleteAllNote(), 0);
  const char *text = "anchor";
  // Both sides are character pointers, so this compares addresses: the caller gets the same
  // pointer back, not a converted copy.
  EXPECT_EQ(smldsPimAdapterConvertText(text), text);
  EXPECT_TRUE(requests().empty());
  EXPECT_NE(root.log().find("All contacts data deleted In all contacts table"), std::string::npos);
}
