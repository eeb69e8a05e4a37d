// Identifier lists and counts: the command of each, and replies whose counts
// and lists do not agree with each other or with the caller's array.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "provider_fixture.h"
#include "smlds_pim_adapter.h"

namespace {

using PimListTest = ProviderTest;

using ListOp = std::function<tPimResult(int32_t *, uint32_t, uint32_t *)>;

}  // namespace

TEST_F(PimListTest, EachListSendsItsCommand) {
  // Each row wraps one adapter call in the common ListOp shape, so a single loop can check the
  // request, the stored list and the failure result for them all.
  struct Case {
    const char *name;
    ListOp run;
    const char *request;
  } cases[] = {
      {"contacts",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         // The last argument picks the plain or the backup command: 0 sends 072 and 1 sends 074.
         return smldsPimAdapterGetPhonebookIndexArray(1, a, n, c, 0);
       },
       "072"},
      {"contacts backup",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         return smldsPimAdapterGetPhonebookIndexArray(1, a, n, c, 1);
       },
       "074"},
      {"SIM contacts",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         // The backup flag is 1 here too, yet the SIM store sends 082, so the store number
         // outranks the flag.
         return smldsPimAdapterGetPhonebookIndexArray(2, a, n, c, 1);
       },
       "082"},
      {"groups",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         // For groups the backup choice comes first in the argument list, not last as for
         // contacts.
         return smldsPimAdapterGetGroupIndexArray(0, a, n, c);
       },
       "152"},
      {"groups backup",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         return smldsPimAdapterGetGroupIndexArray(1, a, n, c);
       },
       "154"},
      {"events",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         return smldsPimAdapterGetCalendarIndexArray(1, a, n, c);
       },
       "092"},
      {"memos",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         // The first argument is the calendar kind: 1 lists events with 092 and 8 lists memos with
         // 101.
         return smldsPimAdapterGetCalendarIndexArray(8, a, n, c);
       },
       "101"},
      {"contacts added",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         return smldsPimAdapterGetPhonebookSyncIndexArray(0, a, n, c);
       },
       "411"},
      {"contacts deleted",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         // For the sync lists the first argument is the action: 0 asks for added entries and 2 for
         // deleted ones.
         return smldsPimAdapterGetPhonebookSyncIndexArray(2, a, n, c);
       },
       "412"},
      {"groups added",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         return smldsPimAdapterGetGroupSyncIndexArray(0, a, n, c);
       },
       "409"},
      {"groups deleted",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         return smldsPimAdapterGetGroupSyncIndexArray(2, a, n, c);
       },
       "410"},
      {"events added",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         // The calendar form takes the action first and the kind second, so this is action 0 on
         // kind 1.
         return smldsPimAdapterGetCalendarSyncIndexArray(0, 1, a, n, c);
       },
       "417"},
      {"events deleted",
       [](int32_t *a, uint32_t n, uint32_t *c) {
         return smldsPimAdapterGetCalendarSyncIndexArray(2, 1, a, n, c);
       },
       "418"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Dropping earlier requests lets the comparison with a one-element vector prove that the call
    // sends exactly one command.
    provider.clearRequests();
    // A list reply holds the status, the count, then the identifiers in one item with a comma
    // after each, the last included.
    provider.script(lines("0", {"3", "4,5,6,"}));
    std::vector<int32_t> array(8);
    uint32_t count = 0;
    EXPECT_EQ(c.run(array.data(), 8, &count), 0);
    EXPECT_EQ(requests(), std::vector<std::string>{request(c.request)});
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::vector<int32_t>(array.begin(), array.begin() + 3),
              (std::vector<int32_t>{4, 5, 6}));

    // The count still holds 3 from the good reply, so this also shows that a failing status sets
    // it back to 0.
    provider.script(lines("1"));
    EXPECT_EQ(c.run(array.data(), 8, &count), 2);
    EXPECT_EQ(count, 0u);
  }
}

TEST_F(PimListTest, ListFillsStayInsideTheCountAndTheArray) {
  // The number stored is the smallest of three limits: the count in the reply, the capacity of the
  // array and the pieces that end in a comma. With count 3 and list 1,2,3,4,5, the result is
  // 1,2,3; with count 5 and room for 2, it is 1,2. A skipped piece takes no slot, so 1,(21
  // digits),3, stores 1 and 3 side by side. None of these mismatches is an error: the call still
  // returns 0.
  struct Case {
    const char *name;
    std::vector<std::string> items;
    uint32_t capacity;
    std::vector<int32_t> stored;
  } cases[] = {
      {"the count says 3 and the list holds 5", {"3", "1,2,3,4,5,"}, 8, {1, 2, 3}},
      {"count -1", {"-1", "1,2,3,"}, 8, {}},
      {"count 2^31-1", {"2147483647", "1,2,3,4,5,"}, 8, {1, 2, 3, 4, 5}},
      {"count beyond 32 bits", {"99999999999", "1,2,"}, 8, {1, 2}},
      {"more than the array holds", {"5", "1,2,3,4,5,"}, 2, {1, 2}},
      {"an over-long piece is skipped", {"3", "1,123456789012345678901,3,"}, 8, {1, 3}},
      {"text after the last comma is ignored", {"3", "1,2,3"}, 8, {1, 2}},
      {"no list item", {"4"}, 8, {}},
      {"the count says 5 and the list holds 2", {"5", "8,9,"}, 8, {8, 9}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    provider.script(lines("0", c.items));
    std::vector<int32_t> array(c.capacity);  // on the heap, so a write past it is caught
    // The start value 99 makes the rows that store nothing prove that the count is written as 0,
    // not left as it was.
    uint32_t count = 99;
    EXPECT_EQ(smldsPimAdapterGetPhonebookIndexArray(1, array.data(), c.capacity, &count, 0), 0);
    // This check stops the test on a mismatch, because the next line uses the count to form a
    // range inside the array.
    ASSERT_EQ(count, c.stored.size());
    EXPECT_EQ(std::vector<int32_t>(array.begin(), array.begin() + count), c.stored);
  }
}

TEST_F(PimListTest, ListsAndCountsFromTheProvidersPhone) {
  // Four contacts are added and the second is removed, so identifiers 1, 3 and 4 remain. The
  // second slot must therefore hold 3, which a list of plain positions would get wrong.
  provider.withPhone([](phonedata::Phone &p) {
    for (int i = 0; i < 4; ++i) p.contacts.add("c");
    p.contacts.remove(2);
  });
  uint32_t count = 0;
  int32_t array[8];
  EXPECT_EQ(smldsPimAdapterGetPhonebookIndexArray(1, array, 8, &count, 0), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(array[1], 3);
  EXPECT_EQ(smldsPimAdapterGetCurrentPhonebookSize(0), 3);
  // The provider lying about its count cannot push the list past the array.
  provider.withPhone([](phonedata::Phone &p) { p.lyingCount = "400000"; });
  // The provider claims 400000 entries. The list is limited by the array to 2, while the size
  // call, having no array, is limited to 65535.
  EXPECT_EQ(smldsPimAdapterGetPhonebookIndexArray(1, array, 2, &count, 0), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(smldsPimAdapterGetCurrentPhonebookSize(0), 65535);
}

TEST_F(PimListTest, CountsAreClampedToTheSetting) {
  // Negative, empty and non-numeric items count as 0, and anything above the default limit becomes
  // 65535.
  struct Case {
    const char *item;
    int32_t count;
  } cases[] = {{"12", 12}, {"-1", 0}, {"2147483647", 65535}, {"99999999999", 65535},
               {"", 0},    {"x", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.item);
    provider.script(lines("0", {c.item}));
    EXPECT_EQ(smldsPimAdapterGetCount(71), c.count);
  }
  // The loop above has already used the default limit, so this shows that a changed setting
  // applies to the next count without a restart.
  env.set("HANDSET_SYNC_PROVIDER_COUNT_MAX", "100");
  provider.script(lines("0", {"2147483647"}));
  EXPECT_EQ(smldsPimAdapterGetCount(71), 100);
  // One more than the accounts the provider counts, without wrap.
  provider.script(lines("0", {"2147483647"}));
  // The clamp comes before the addition: 2147483647 becomes 100, and one more gives 101. Adding
  // first would overflow a 32-bit integer.
  EXPECT_EQ(smldsPimAdapterGetCurrentAccountSize(), 101);
  // A failing status outranks the item that follows it, so the 5 is ignored and the count is 0.
  provider.script(lines("1", {"5"}));
  EXPECT_EQ(smldsPimAdapterGetCount(71), 0);
}

TEST_F(PimListTest, CountCommands) {
  // Each row gets the same reply, a count of 6. The account row expects 7 because that call adds
  // one to the provider's number.
  struct Case {
    const char *name;
    std::function<int32_t()> run;
    const char *request;
    int32_t result;
  } cases[] = {
      {"contacts", [] { return smldsPimAdapterGetCurrentPhonebookSize(0); }, "071", 6},
      {"contacts backup", [] { return smldsPimAdapterGetCurrentPhonebookSize(1); }, "073", 6},
      {"groups", [] { return smldsPimAdapterGetCurrentGroupSize(0); }, "151", 6},
      {"groups backup", [] { return smldsPimAdapterGetCurrentGroupSize(1); }, "153", 6},
      {"schedule", [] { return smldsPimAdapterGetCurrentScheduleSize(); }, "091", 6},
      {"calendar", [] { return smldsPimAdapterGetCurrentCalendarSize(); }, "091", 6},
      {"memos", [] { return smldsPimAdapterGetCurrentNoteSize(); }, "102", 6},
      {"accounts, plus one", [] { return smldsPimAdapterGetCurrentAccountSize(); }, "141", 7},
      {"schedule added", [] { return smldsPimAdapterGetScheduleSyncCount(0); }, "415", 6},
      {"schedule deleted", [] { return smldsPimAdapterGetScheduleSyncCount(2); }, "416", 6},
      {"contacts added",
       [] {
         // These calls return the count through a pointer. Starting at 0 means a call that stores
         // nothing shows up as 0 instead of the expected 6.
         int32_t n = 0;
         smldsPimAdapterGetPhonebookSyncCount(0, &n);
         return n;
       },
       "405", 6},
      {"contacts deleted",
       [] {
         int32_t n = 0;
         smldsPimAdapterGetPhonebookSyncCount(2, &n);
         return n;
       },
       "406", 6},
      {"groups added",
       [] {
         int32_t n = 0;
         smldsPimAdapterGetGroupSyncCount(0, &n);
         return n;
       },
       "407", 6},
      {"groups deleted",
       [] {
         int32_t n = 0;
         smldsPimAdapterGetGroupSyncCount(2, &n);
         return n;
       },
       "408", 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    provider.clearRequests();
    provider.script(lines("0", {"6"}));
    EXPECT_EQ(c.run(), c.result);
    EXPECT_EQ(requests(), std::vector<std::string>{request(c.request)});
  }
  provider.clearRequests();
  // The task size and the counts for action 1 have no command. They return 0 without a request,
  // and the contacts form leaves the caller's variable at 42, so a caller must set it beforehand.
  EXPECT_EQ(smldsPimAdapterGetCurrentTaskSize(), 0);
  EXPECT_EQ(smldsPimAdapterGetScheduleSyncCount(1), 0);
  int32_t n = 42;
  EXPECT_EQ(smldsPimAdapterGetPhonebookSyncCount(1, &n), 0);
  EXPECT_EQ(n, 42);
  EXPECT_TRUE(requests().empty());
}

TEST_F(PimListTest, ListsOfOtherKindsOrActions) {
  int32_t array[4];
  uint32_t count = 7;
  // Kind 3 and a null array are both refused with 2 before anything is sent.
  EXPECT_EQ(smldsPimAdapterGetCalendarIndexArray(3, array, 4, &count), 2);
  EXPECT_EQ(smldsPimAdapterGetCalendarIndexArray(1, nullptr, 4, &count), 2);
  // Action 1 is an empty success for contacts, and so is kind 8 in the calendar sync list. The
  // calendar call below treats action 1 as an error and logs it, so the two families cannot share
  // one rule.
  EXPECT_EQ(smldsPimAdapterGetPhonebookSyncIndexArray(1, array, 4, &count), 0);
  EXPECT_EQ(smldsPimAdapterGetCalendarSyncIndexArray(0, 8, array, 4, &count), 0);
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(smldsPimAdapterGetCalendarSyncIndexArray(1, 1, array, 4, &count), 2);
  EXPECT_NE(root.log().find("smldsPimAdapterGetCalendarSyncIndexArray ERROR ACTION"),
            std::string::npos);
  refuseConnections();
  // With nothing listening, the list call gives 254, which sets a bridge failure apart from the 2
  // given for a bad argument or a failing status.
  EXPECT_EQ(smldsPimAdapterGetPhonebookIndexArray(1, array, 4, &count, 0), 254);
}

TEST_F(PimListTest, AccountListCountsUpToTheArray) {
  // The account list is made locally: it numbers the slots from 1 up to the capacity, here 1, 2,
  // 3, and replaces the old count of 5 with 3. The provider is not asked how many accounts exist.
  std::vector<int32_t> array(3);
  uint32_t count = 5;
  EXPECT_EQ(smldsPimAdapterGetAccountIndexArray(array.data(), 3, &count), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(array, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(requests().empty());
}

TEST_F(PimListTest, CalendarCountsDependOnTheStore) {
  int32_t n = 0;
  EXPECT_EQ(smldsPimAdapterGetCalendarSyncCount(0, 1, &n), 2);  // store closed
  smldsPimAdapterCalendarDBStart();
  provider.withPhone([](phonedata::Phone &p) { p.calendarPresent = false; });
  // Once the store is started, a phone without a calendar gives 7, where the closed store gave 2.
  // The flag is changed after the start, so the state is looked up at the time of the call.
  EXPECT_EQ(smldsPimAdapterGetCalendarSyncCount(0, 1, &n), 7);
  EXPECT_EQ(smldsPimAdapterCheckCalendarDB(), 7);
  EXPECT_EQ(smldsPimAdapterGetMaxCalendarSize(), 7);
  tPimCountPair pair{};
  EXPECT_EQ(smldsPimAdapterGetCalendarCountInfo(1, &pair), 7);
  provider.withPhone([](phonedata::Phone &p) {
    p.calendarPresent = true;
    p.events.add("e");
  });
  // One event gives a count of 1. Kind 8 succeeds with 0, which also overwrites the 1 from before,
  // while kind 4 is refused with 2.
  EXPECT_EQ(smldsPimAdapterGetCalendarSyncCount(0, 1, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(smldsPimAdapterGetCalendarSyncCount(0, 8, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(smldsPimAdapterGetCalendarSyncCount(0, 4, &n), 2);
  EXPECT_EQ(smldsPimAdapterGetCalendarCountInfo(1, &pair), 0);
  // The pair holds the limit first and the current number second: 0xFFFF and the one event added
  // above.
  EXPECT_EQ(pair.nFirst, 0xFFFF);
  EXPECT_EQ(pair.nSecond, 1);
  EXPECT_EQ(smldsPimAdapterGetCalendarCountInfo(8, &pair), 0);
  EXPECT_EQ(smldsPimAdapterGetCalendarCountInfo(3, &pair), 2);
  EXPECT_EQ(smldsPimAdapterGetCalendarCountInfo(1, nullptr), 2);
  smldsPimAdapterCalendarDBEnd();
  refuseConnections();
  // This call gives 7 both for a missing calendar and for a refused connection. The check call
  // tells them apart, giving 7 for the first and 254 for the second.
  EXPECT_EQ(smldsPimAdapterGetMaxCalendarSize(), 7);
  EXPECT_EQ(smldsPimAdapterCheckCalendarDB(), 254);
}

TEST_F(PimListTest, ContactCountInfoNeedsTheOpenStore) {
  tPimCountPair pair{};
  // Both count calls fail with 2 until the contacts store has been started, even though the
  // provider is reachable. The same calls succeed after the start below.
  EXPECT_EQ(smldsPimAdapterGetPhonebookCountInfo(&pair, 0), 2);
  EXPECT_EQ(smldsPimAdapterGetGroupCountInfo(&pair), 2);
  smldsPimAdapterPhonebookDBStart();
  provider.withPhone([](phonedata::Phone &p) {
    p.contacts.add("a");
    p.groups.add("g");
    p.groups.add("h");
  });
  EXPECT_EQ(smldsPimAdapterGetPhonebookCountInfo(&pair, 0), 0);
  EXPECT_EQ(pair.nFirst, 0xFFFF);
  EXPECT_EQ(pair.nSecond, 1);
  EXPECT_EQ(smldsPimAdapterGetGroupCountInfo(&pair), 0);
  EXPECT_EQ(pair.nSecond, 2);
  smldsPimAdapterPhonebookDBEnd();
  provider.withPhone([](phonedata::Phone &p) {
    p.accounts.add("x");
    p.accounts.add("y");
  });
  // The account pair works after the store has been ended. It is laid out differently from the
  // pairs above: the current number, 2, comes first and the second value is -1.
  EXPECT_EQ(smldsPimAdapterGetAccountCountInfo(&pair), 0);
  EXPECT_EQ(pair.nFirst, 2);
  EXPECT_EQ(pair.nSecond, -1);
}
