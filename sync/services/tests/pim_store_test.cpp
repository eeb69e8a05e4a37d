// Store operations of the PIM adapter: the exact request of each, what each
// status character gives, and a bridge failure.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "provider_fixture.h"
#include "smlds_pim_adapter.h"
#include "tnc_mem.h"

namespace {

using PimStoreTest = ProviderTest;

// The sample texts use single CR LF pairs and have no line end after the last mark. They therefore
// hold no CR LF LF, which would end a request early, and the expected request is just code, text
// and ending.
const std::string kCard = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Kim;Ann;;;\r\nEND:VCARD";
const std::string kCal =
    "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:A\r\nEND:VEVENT\r\nEND:VCALENDAR";
const std::string kNote = "BEGIN:VNOTE\r\nBODY:x\r\nEND:VNOTE";
const std::string kGroup = "BEGIN:VCARD\r\nVERSION:2.1\r\nGN:Family\r\nEND:VCARD";

// The order is that of the first five entries in each operation's results, so one index selects
// both the status to send and the result to expect.
constexpr char kStatuses[] = {'0', '3', '5', '7', '9'};
constexpr int kBridge = 5;  // index of the bridge failure's result

// One row of the table that two tests share: the call, the exact request without its ending, and
// the results. The request is checked for each status, and the last result is used when no
// connection can be made.
struct StoreOp {
  const char *name;
  std::function<tPimResult(int32_t *id)> run;
  std::string request;
  std::array<tPimResult, 6> results;  // for '0', '3', '5', '7', '9', bridge failure
  bool givesId;
};

// Results differ by operation, so each row spells them out. Status '5' stays 5 when a phone
// contact is deleted but becomes 2 for a SIM contact, and a bridge failure is 254 for the first
// and 2 for the second. Identifiers normally follow the code unpadded, as in 042 and 12, but the
// number in the last row is padded to eight digits: 179 and 00000005.
std::vector<StoreOp> storeOps() {
  // The lambdas capture these bare pointers and run after this function has returned. That works
  // because the strings are constants at namespace scope, not locals.
  const char *v = kCard.c_str(), *c = kCal.c_str(), *n = kNote.c_str(), *g = kGroup.c_str();
  return {
      {"add phone contact",
       [v](int32_t *id) { return smldsPimAdapterAddPhonebook(1, id, v, 9); },
       "040" + kCard,
       {0, 2, 2, 7, 2, 254},
       true},
      {"add SIM contact",
       [v](int32_t *id) { return smldsPimAdapterAddPhonebook(2, id, v, 9); },
       "015" + kCard,
       {0, 2, 2, 7, 2, 254},
       true},
      {"replace phone contact",
       [v](int32_t *) { return smldsPimAdapterReplacePhonebook(1, 12, v, 9); },
       "04112" + kCard,
       {0, 2, 5, 2, 2, 254},
       false},
      {"replace SIM contact",
       [v](int32_t *) { return smldsPimAdapterReplacePhonebook(2, 12, v, 9); },
       "01612" + kCard,
       {0, 2, 2, 7, 2, 254},
       false},
      {"delete phone contact",
       [](int32_t *) { return smldsPimAdapterDeleteContact(1, 12); },
       "04212",
       {0, 2, 5, 2, 2, 254},
       false},
      {"delete SIM contact",
       [](int32_t *) { return smldsPimAdapterDeleteContact(2, 12); },
       "01712",
       {0, 2, 2, 2, 2, 2},
       false},
      {"add event",
       [c](int32_t *id) { return smldsPimAdapterAddCalendar(id, c, 9); },
       "043" + kCal,
       {0, 2, 2, 7, 2, 2},
       true},
      {"replace event",
       [c](int32_t *) { return smldsPimAdapterReplaceCalendar(12, c, 9); },
       "04412" + kCal,
       {0, 2, 5, 2, 2, 254},
       false},
      {"delete event",
       [](int32_t *) { return smldsPimAdapterDeleteCalendar(12); },
       "04512",
       {0, 2, 5, 2, 2, 254},
       false},
      {"delete task",
       [](int32_t *) { return smldsPimAdapterDeleteTask(12); },
       "04812",
       {0, 2, 5, 2, 2, 254},
       false},
      {"add memo, any server type",
       [n](int32_t *id) { return smldsPimAdapterAddNote(id, n, 8); },
       "049" + kNote,
       {0, 2, 2, 2, 2, 2},
       true},
      {"replace memo",
       [n](int32_t *) { return smldsPimAdapterReplaceNote(12, n, 9); },
       "05012" + kNote,
       {0, 2, 2, 2, 2, 2},
       false},
      {"delete memo",
       [](int32_t *) { return smldsPimAdapterDeleteNote(12); },
       "05112",
       {0, 2, 5, 2, 2, 254},
       false},
      {"create group",
       [g](int32_t *id) { return smldsPimAdapterCreateGroup(id, g, 9); },
       "060" + kGroup,
       {0, 2, 2, 2, 2, 2},
       true},
      {"replace group",
       [g](int32_t *) { return smldsPimAdapterReplaceGroup(12, g, 9); },
       "06112" + kGroup,
       {0, 2, 2, 2, 2, 2},
       false},
      {"delete group",
       [](int32_t *) { return smldsPimAdapterDeleteGroup(12); },
       "06212",
       {0, 2, 5, 2, 2, 254},
       false},
      {"restore group",
       [g](int32_t *id) {
         *id = 7;
         // Restoring uses the identifier in both directions. The 7 set beforehand goes out padded
         // to four digits, so the request starts with 178 and 0007, and a good reply then replaces
         // it with the identifier received.
         return smldsPimAdapterAddGroup(id, g);
       },
       "1780007" + kGroup,
       {0, 2, 2, 2, 2, 2},
       true},
      {"batch delete",
       [](int32_t *) {
         // The request lists each identifier followed by a comma, the last one too: 059, then
         // 3,40,512, with no count sent.
         const int32_t ids[] = {3, 40, 512};
         return smldsPimAdapterBatchDeletePhonebook(3, ids);
       },
       "0593,40,512,",
       {0, 2, 5, 2, 2, 254},
       false},
      {"contacts sync init",
       [](int32_t *) { return smldsPimAdapterPhonebookInitSyncInfo(); },
       "404",
       {0, 2, 5, 2, 2, 254},
       false},
      {"calendar sync init",
       [](int32_t *) { return smldsPimAdapterCalendarInitSyncInfo(); },
       "414",
       {0, 2, 5, 2, 2, 254},
       false},
      {"set contacts sync id",
       [](int32_t *) { return smldsPimAdapterSetSyncID(1, "20110306T140509Z"); },
       "40120110306T140509Z",
       {0, 2, 2, 2, 2, 2},
       false},
      {"clear calendar sync id",
       [](int32_t *) { return smldsPimAdapterSetSyncID(2, nullptr); },
       "402",
       {0, 2, 2, 2, 2, 2},
       false},
      {"backups",
       [](int32_t *) { return smldsConvertVcardToAppBackups(); },
       "171",
       {0, 2, 2, 2, 2, 254},
       false},
      {"restore start",
       [](int32_t *) { return smldsPimAdapterRestoreStart(); },
       "176",
       {0, 2, 2, 2, 2, 254},
       false},
      {"restore contacts ready",
       [](int32_t *) { return smldsPimAdapterRestoreContactsReady(5); },
       "17900000005",
       {0, 2, 2, 2, 2, 254},
       false},
  };
}

}  // namespace

TEST_F(PimStoreTest, EachOperationSendsItsRequestAndMapsEachStatus) {
  for (const StoreOp &op : storeOps()) {
    SCOPED_TRACE(op.name);
    // The loop covers the five status characters and stops before the sixth result, which belongs
    // to the bridge failure test.
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string("status ") + kStatuses[i]);
      provider.clearRequests();
      // Each reply carries the item 17 whatever its status, so the result has to come from the
      // status character and not from whether an item is present.
      provider.script(lines(std::string(1, kStatuses[i]), {"17"}));
      int32_t id = -1;
      EXPECT_EQ(op.run(&id), op.results[i]);
      // The request is compared even when the status reports failure, and the single-element
      // vector shows that no operation sends a second request or a retry.
      EXPECT_EQ(requests(), std::vector<std::string>{request(op.request)});
      // The identifier is checked just for operations that give one and succeeded. What it holds
      // after a failure is not tested here.
      if (op.givesId && op.results[i] == 0) {
        EXPECT_EQ(id, 17);
      }
    }
  }
}

TEST_F(PimStoreTest, EachOperationReportsABridgeFailure) {
  // One refusal serves the whole table, since the port stays held and refusing until the fixture
  // is destroyed.
  refuseConnections();
  for (const StoreOp &op : storeOps()) {
    SCOPED_TRACE(op.name);
    int32_t id = -1;
    // The last result is 254 for most rows but 2 for several, among them the memo additions and
    // the group changes, so callers cannot rely on 254 alone to detect a lost bridge.
    EXPECT_EQ(op.run(&id), op.results[kBridge]);
  }
  EXPECT_TRUE(requests().empty());
}

TEST_F(PimStoreTest, OperationsThatServeNoStoreSendNothing) {
  int32_t id = -1;
  const char *v = kCard.c_str();
  // Store 3 is neither the phone nor the SIM. The call reports success, sets the identifier to 0
  // and sends nothing, so a result of 0 does not prove that something was stored.
  EXPECT_EQ(smldsPimAdapterAddPhonebook(3, &id, v, 9), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(smldsPimAdapterReplacePhonebook(3, 5, v, 9), 0);
  EXPECT_EQ(smldsPimAdapterDeleteContact(3, 5), 0);
  char *text = nullptr;
  EXPECT_EQ(smldsPimAdapterGetPhonebook(3, 5, &text), 0);
  // Reading and replacing a memo do nothing for server type 8, though adding one with type 8 does
  // send a request, as the operation table shows. The text pointer stays null despite the result
  // 0.
  EXPECT_EQ(smldsPimAdapterGetNote(5, &text, 8), 0);
  EXPECT_EQ(smldsPimAdapterReplaceNote(5, kNote.c_str(), 8), 0);
  EXPECT_EQ(text, nullptr);
  // Adding a task is accepted without being sent, and the identifier becomes 0xFFFF, not the 0
  // given for an unknown store.
  EXPECT_EQ(smldsPimAdapterAddTask(&id, kCal.c_str()), 0);
  EXPECT_EQ(id, 0xFFFF);
  EXPECT_EQ(smldsPimAdapterReplaceTask(5, kCal.c_str()), 0);
  // The start value 9 shows that the skipped batch writes 0. Store 2 is the SIM, for which single
  // contacts are sent but batches are not.
  uint32_t stored = 9;
  int32_t list[2];
  EXPECT_EQ(smldsPimAdapterBatchCreatePhonebook(2, list, 2, &stored, v), 0);
  EXPECT_EQ(stored, 0u);
  EXPECT_TRUE(requests().empty());
}

TEST_F(PimStoreTest, TextHoldingTheRequestEndIsRefusedUnsent) {
  // The text holds CR LF LF, the same bytes that end a request. Sent as it is, the provider would
  // take the request as finished there and read the rest as the start of another.
  const std::string bad = "BEGIN:VCARD\r\n\nEND:VCARD";
  int32_t id = 0;
  EXPECT_EQ(smldsPimAdapterAddPhonebook(1, &id, bad.c_str(), 9), 2);
  EXPECT_EQ(smldsPimAdapterReplaceCalendar(4, bad.c_str(), 9), 2);
  // The check covers short arguments such as the sync identifier as well as item texts.
  EXPECT_EQ(smldsPimAdapterSetSyncID(1, "a\r\n\nb"), 2);
  uint32_t stored = 0;
  int32_t list[4];
  EXPECT_EQ(smldsPimAdapterBatchCreatePhonebook(1, list, 4, &stored, bad.c_str()), 2);
  EXPECT_TRUE(requests().empty());
}

TEST_F(PimStoreTest, ItemReadsSendCodeAndIdAndCopyTheBody) {
  // The requests are a three-digit code and the unpadded identifier, so reading phone contact 5
  // sends 070 and 5, written 0705.
  struct Case {
    const char *name;
    std::function<tPimResult(char **)> run;
    std::string request;
  } cases[] = {
      {"phone contact", [](char **t) { return smldsPimAdapterGetPhonebook(1, 5, t); }, "0705"},
      {"SIM contact", [](char **t) { return smldsPimAdapterGetPhonebook(2, 5, t); }, "0805"},
      {"event", [](char **t) { return smldsPimAdapterGetCalendar(5, t); }, "0905"},
      {"task", [](char **t) { return smldsPimAdapterGetTask(5, t); }, "1105"},
      {"account", [](char **t) { return smldsPimAdapterGetAccount(5, t); }, "1405"},
      {"group", [](char **t) { return smldsPimAdapterGetGroup(5, t); }, "1505"},
      {"memo", [](char **t) { return smldsPimAdapterGetNote(5, t, 9); }, "1005"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    provider.clearRequests();
    // Item texts come in the body form: a status line, the text, then a line with a lone dot. The
    // line ends inside the card must survive, and the LF before the dot must not be part of the
    // result.
    provider.script("0\n" + kCard + "\n.\n");
    char *text = nullptr;
    EXPECT_EQ(c.run(&text), 0);
    ASSERT_NE(text, nullptr);
    // Comparing with a std::string checks the characters, not the address. The text belongs to the
    // caller, who releases it with tncMemFree.
    EXPECT_EQ(text, kCard);
    tncMemFree(text);
    EXPECT_EQ(requests(), std::vector<std::string>{request(c.request)});

    // Status 5 with an empty body gives 2 for these reads, not the 5 that deletions can return,
    // and the pointer is left null so there is nothing to release.
    provider.script("5\n\n.\n");
    text = nullptr;
    EXPECT_EQ(c.run(&text), 2);
    EXPECT_EQ(text, nullptr);
  }
}

TEST_F(PimStoreTest, StoredItemsRoundTripThroughTheProvider) {
  // No reply is scripted here, so the provider really stores the card and the identifier it hands
  // out is used for the calls that follow.
  int32_t id = 0;
  ASSERT_EQ(smldsPimAdapterAddPhonebook(1, &id, kCard.c_str(), 9), 0);
  char *text = nullptr;
  ASSERT_EQ(smldsPimAdapterGetPhonebook(1, id, &text), 0);
  EXPECT_EQ(text, kCard);
  tncMemFree(text);
  EXPECT_EQ(smldsPimAdapterDeleteContact(1, id), 0);
  // The second deletion finds the identifier gone and gives 5, which a caller can tell from a
  // general failure.
  EXPECT_EQ(smldsPimAdapterDeleteContact(1, id), 5);
  // A full store gives 7 for an addition, through the provider's own logic this time and not a
  // scripted status.
  provider.withPhone([](phonedata::Phone &p) { p.storeFull = true; });
  EXPECT_EQ(smldsPimAdapterAddPhonebook(1, &id, kCard.c_str(), 9), 7);
}

TEST_F(PimStoreTest, BatchCreateDashesTheGapsAndListsTheNewContacts) {
  const std::string a = "BEGIN:VCARD\r\nN:A\r\nEND:VCARD";
  const std::string b = "BEGIN:VCARD\r\nN:B\r\nEND:VCARD";
  const std::string c = "BEGIN:VCARD\r\nN:C\r\nEND:VCARD";
  // The gaps differ on purpose: four bytes between the first two cards, two between the next, and
  // two after the last.
  const std::string text = a + "\r\n\r\n" + b + "\r\n" + c + "\r\n";
  // The reply to a batch has the identifiers straight after the status, with no count item before
  // them as the index lists have.
  provider.script(lines("0", {"7,8,9,"}));
  int32_t list[3] = {};
  uint32_t stored = 0;
  EXPECT_EQ(smldsPimAdapterBatchCreatePhonebook(1, list, 3, &stored, text.c_str()), 0);
  // Each byte of a gap between cards becomes one dash, so CR LF CR LF turns into four dashes and
  // CR LF into two, and the text keeps its length. The line end after the last card has no card
  // behind it and stays as it is.
  EXPECT_EQ(lastRequest(), request("058" + a + "----" + b + "--" + c + "\r\n"));
  ASSERT_EQ(stored, 3u);
  EXPECT_EQ(list[0], 7);
  EXPECT_EQ(list[1], 8);
  EXPECT_EQ(list[2], 9);

  // The status is followed by words, and its first character still decides the result. A batch
  // passes 3 on, where the single operations turn it into 2, and it sets the stored number back
  // from 9 to 0.
  provider.script(lines("3 DB FULL"));
  stored = 9;
  EXPECT_EQ(smldsPimAdapterBatchCreatePhonebook(1, list, 3, &stored, text.c_str()), 3);
  EXPECT_EQ(stored, 0u);
  provider.script(lines("7"));
  EXPECT_EQ(smldsPimAdapterBatchCreatePhonebook(1, list, 3, &stored, text.c_str()), 7);
  refuseConnections();
  EXPECT_EQ(smldsPimAdapterBatchCreatePhonebook(1, list, 3, &stored, text.c_str()), 254);
}

TEST_F(PimStoreTest, BatchOfTwoWhoseReplyListsFourStoresTwo) {
  const std::string two = "BEGIN:VCARD\r\nN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:B\r\nEND:VCARD";
  // The reply names four identifiers for two cards. The list has room for two, so 7 and 8 are kept
  // and the stored number is 2, not 4.
  provider.script(lines("0", {"7,8,9,10,"}));
  std::vector<int32_t> list(2);  // on the heap, so a write past it is caught
  uint32_t stored = 0;
  EXPECT_EQ(smldsPimAdapterBatchCreatePhonebook(1, list.data(), 2, &stored, two.c_str()), 0);
  EXPECT_EQ(stored, 2u);
  EXPECT_EQ(list, (std::vector<int32_t>{7, 8}));
}

TEST_F(PimStoreTest, SyncResetClearsTheIdentifierOnlyAfterTheReset) {
  EXPECT_EQ(smldsPimAdapterPhonebookResetSyncInfo(), 0);
  // The reset command goes first and 401 without an argument, which clears the contacts
  // identifier, goes second. The calendar pair below follows the same order with 413 and 402.
  EXPECT_EQ(requests(), (std::vector<std::string>{request("4030"), request("401")}));
  provider.clearRequests();
  EXPECT_EQ(smldsPimAdapterCalendarResetSyncInfo(), 0);
  EXPECT_EQ(requests(), (std::vector<std::string>{request("4130"), request("402")}));
  provider.clearRequests();
  provider.script(lines("5"));
  // When the reset fails, its status is returned and the clearing command is not sent, so the old
  // identifier is still there after a reset that did not happen.
  EXPECT_EQ(smldsPimAdapterPhonebookResetSyncInfo(), 5);
  EXPECT_EQ(requests(), std::vector<std::string>{request("4030")});
}

TEST_F(PimStoreTest, SyncIdentifierZeroMeansNone) {
  char *text = nullptr;
  // The item 0 stands for no identifier: the call succeeds but the pointer is null, so callers
  // must test the pointer as well as the result.
  provider.script(lines("0", {"0"}));
  EXPECT_EQ(smldsPimAdapterGetSyncID(1, &text), 0);
  EXPECT_EQ(text, nullptr);
  // The request is the code 400 followed by the store number, 1 for contacts and 2 for the
  // calendar.
  EXPECT_EQ(lastRequest(), request("4001"));
  provider.script(lines("0", {"anchor-7"}));
  EXPECT_EQ(smldsPimAdapterGetSyncID(2, &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "anchor-7");
  EXPECT_EQ(lastRequest(), request("4002"));
  tncMemFree(text);
  provider.script(lines("1"));
  EXPECT_EQ(smldsPimAdapterGetSyncID(1, &text), 2);
}
