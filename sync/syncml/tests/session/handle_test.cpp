// The command handlers on decoded records: the Statuses the phone answers
// with, the error classes of the server's Statuses, items received in chunks
// and the received items applied to the stand-in provider's store.
#include "session_fixture.h"
#include "smlds_build.h"
#include "smlds_db.h"
#include "smlds_handle.h"
#include "tnc_byteorder.h"
#include "tnc_char.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Records as the decoder hands them over.
TncWbxmlItem *item(const char *target, const char *source, const std::string &data = "",
                   bool moreData = false, const char *size = nullptr, const char *type = nullptr) {
  // An empty data string leaves the record without a Data element, so a test that wants an Item
  // with no Data simply omits the argument.
  TncWbxmlItem *i = smldsBuildNewItem(target, source);
  if (!data.empty()) {
    i->Data = tncWbxmlNewPcdata(data.c_str());
  }
  i->MoreData = moreData;
  // Either a size or a type is enough to create the Meta. With a size alone the type passed on is
  // null, which is how the chunks with a Size but no Type are made.
  if (size || type) {
    i->Meta = smldsBuildNewMetaType(type);
    if (size) i->Meta->Size = tncStrDup(size);
  }
  return i;
}

// Builds the list in argument order, which is the order the handlers meet the items in. The first
// item creates the list because there is none to append to yet, and an empty argument list returns
// null.
TncList *items(std::initializer_list<TncWbxmlItem *> list) {
  TncList *l = nullptr;
  for (TncWbxmlItem *i : list) l ? tncListAppend(l, i) : tncListCreate(&l, i);
  return l;
}

// A null code leaves Data null, which stands for a Status that carries no code. The strings are
// copies, so tncWbxmlDeleteStatus can free the record whatever the test passed in.
TncWbxmlStatus *status(const char *cmd, const char *code, const char *msgRef = "1",
                       const char *cmdRef = "1") {
  TncWbxmlStatus *s = static_cast<TncWbxmlStatus *>(tncMemAlloc(sizeof(TncWbxmlStatus)));
  s->Cmd = tncStrDup(cmd);
  s->Data = code ? tncStrDup(code) : nullptr;
  s->MsgRef = tncStrDup(msgRef);
  s->CmdRef = tncStrDup(cmdRef);
  return s;
}

// Calls the handlers directly on a workspace, without a transport or a decoder. The handlers leave
// their answers in the workspace's status and alert lists, which statuses() and alerts() drain,
// and received items wait in further lists until applyAll() runs them against the provider. Tests
// of Add, Replace and Delete set currentDb themselves when they skip the Sync command that would
// choose it.
class Handlers : public SessionTest {
 protected:
  Handlers() {
    // Contacts and calendar are enabled, in that order, and the two pointers taken from dbList
    // below rely on it: the head is contacts and the next element is calendar.
    ws_ = workspace({1, 1, 0, 0}, 2);
    // These are the names by which the Alert and Sync tests address the two databases, in the
    // Source of their records.
    tncStrCpy(ws_->syncInfo->db[0].remoteUri, "./Contacts");
    tncStrCpy(ws_->syncInfo->db[1].remoteUri, "./Calendar");
    tncStrCpy(ws_->sourceUri, "IMEI:000000000000000");
    smldsDBMakeSyncDBInfo(ws_->dbList);
    contacts_ = static_cast<SmldsSyncDbInfo *>(ws_->dbList->head->element);
    calendar_ = static_cast<SmldsSyncDbInfo *>(ws_->dbList->head->next->element);
    // Stands in for the MsgID that the SyncHdr handler would have stored, for the tests that start
    // without a header.
    tncStrCpy(ws_->msgRef, "1");
  }
  // The code, Cmd and CmdRef of every queued Status, and clears them.
  std::vector<std::string> statuses() {
    // Each Status becomes one string such as "Add 5 213", in queue order. Because the list is
    // emptied, a second call shows just what was queued since the first; a test that needs other
    // fields of a Status must read the list before calling this.
    std::vector<std::string> out;
    void *e = nullptr;
    while (tncListPopFront(ws_->statusList, &e) == TNC_SUCCESS && e) {
      TncWbxmlStatus *s = static_cast<TncWbxmlStatus *>(e);
      out.push_back(std::string(s->Cmd) + " " + s->CmdRef + " " + s->Data);
      tncWbxmlDeleteStatus(s);
      // The pointer has just been freed, so it is reset before the next pop; otherwise a pop that
      // wrote nothing would leave it looking like another Status.
      e = nullptr;
    }
    return out;
  }
  // Drains the queued Alerts in the same way and keeps just their codes; an Alert without Data
  // shows as an empty string.
  std::vector<std::string> alerts() {
    std::vector<std::string> out;
    void *e = nullptr;
    while (tncListPopFront(ws_->alertList, &e) == TNC_SUCCESS && e) {
      TncWbxmlAlert *a = static_cast<TncWbxmlAlert *>(e);
      out.push_back(a->Data ? a->Data : "");
      tncWbxmlDeleteAlert(a);
      e = nullptr;
    }
    return out;
  }
  // Runs one Add or Replace command; both handlers take the same record type. The record and its
  // items are deleted as soon as the handler returns, so whatever a test later finds in the
  // workspace must not depend on them.
  void add(const char *cmdId, TncList *list, bool replace = false, TncWbxmlMeta *meta = nullptr) {
    TncWbxmlAdd *a = static_cast<TncWbxmlAdd *>(tncMemAlloc(sizeof(TncWbxmlAdd)));
    a->CmdID = tncStrDup(cmdId);
    a->ItemList = list;
    a->Meta = meta;
    replace ? smldsHandleCmdReplace(ws_, a) : smldsHandleCmdAdd(ws_, a);
    tncWbxmlDeleteAdd(a);
  }
  // The items name what to delete by their Target, which holds the phone's local LUID in decimal.
  void remove(const char *cmdId, TncList *list) {
    TncWbxmlDelete *d = static_cast<TncWbxmlDelete *>(tncMemAlloc(sizeof(TncWbxmlDelete)));
    d->CmdID = tncStrDup(cmdId);
    d->ItemList = list;
    smldsHandleCmdDelete(ws_, d);
    tncWbxmlDeleteDelete(d);
  }
  // The command handlers queue whole items without touching the store. This loop does the storing
  // and calls until nothing is left, so Statuses for those items appear after it and not before.
  void applyAll() {
    while (smldsHandleApplyNextItem()) {
    }
  }
  std::string card(const std::string &name) {
    return "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name + "\r\nEND:VCARD\r\n";
  }
  SmldsGlobalWorkSpace *ws_;
  SmldsSyncDbInfo *contacts_;
  SmldsSyncDbInfo *calendar_;
};

TEST_F(Handlers, SyncHeaderFieldsAreCutToFit) {
  TncWbxmlSyncHdr h = {};
  // Both strings are longer than their workspace fields, 40 characters against 33 and 300 against
  // 256, so the handler has to cut each and log the original length.
  std::string msgId(40, '7'), resp(300, 'u');
  // The header lives on the stack and borrows these buffers, so it must not be handed to a
  // function that frees records.
  h.MsgID = msgId.data();
  h.RespURI = resp.data();
  TncWbxmlSource src = {const_cast<char *>("pc"), nullptr};
  h.Source = &src;
  root.clearLog();
  smldsHandleCmdSyncHeader(ws_, &h);
  EXPECT_EQ(std::string(ws_->msgRef), std::string(33, '7'));
  EXPECT_EQ(std::string(ws_->targetUri), std::string(256, 'u'));
  EXPECT_NE(root.log().find("MsgRef cut to 33 characters (length 40)"), std::string::npos);
  EXPECT_NE(root.log().find("RespURI cut to 256 characters (length 300)"), std::string::npos);
  // Read in place and not popped, so this Status is still queued when the two headers' answers are
  // counted at the end.
  TncWbxmlStatus *s = static_cast<TncWbxmlStatus *>(ws_->statusList->head->element);
  // SyncML refers to a message's header as command 0.
  EXPECT_STREQ(s->CmdRef, "0");
  EXPECT_STREQ(s->Data, "200");
  EXPECT_STREQ(static_cast<char *>(s->SourceRefList->head->element), "pc");
  EXPECT_STREQ(static_cast<char *>(s->TargetRefList->head->element), "IMEI:000000000000000");
  // A header without MsgID or Source is still answered.
  TncWbxmlSyncHdr bare = {};
  smldsHandleCmdSyncHeader(ws_, &bare);
  // The earlier MsgID is not kept: a header without one empties msgRef.
  EXPECT_STREQ(ws_->msgRef, "");
  EXPECT_EQ(statuses().size(), 2u);
}

// The same code can mean different classes depending on the server type, the HTTP flag and whether
// a challenge came with it. For example, 401 with a challenge gives class 12 for type 8, but for
// type 3 it gives 12 with httpFlag 0 and 2 with httpFlag 1; without a challenge, type 8 gets 2. A
// Status with no code at all is classed like type 8's 500, as 1.
TEST_F(Handlers, HeaderStatusClassesAndChallenges) {
  struct {
    uint32_t serverType;
    uint32_t http;
    const char *code;
    bool chal;
    uint8_t cls;
  } rows[] = {{8, 0, "200", false, 0},  {8, 0, "212", false, 0}, {8, 0, "401", false, 2},
              {8, 0, "401", true, 12},  {3, 1, "401", true, 2},  {3, 0, "401", true, 12},
              {8, 0, "402", false, 4},  {8, 0, "407", false, 3}, {8, 0, "417", false, 5},
              {8, 0, "101", false, 6},  {8, 0, "500", false, 1}, {3, 0, "500", false, 10},
              {3, 0, "510", false, 11}, {3, 0, "513", false, 9}, {3, 0, "503", false, 6},
              {3, 0, "303", false, 7},  {3, 0, "403", false, 8}, {8, 0, nullptr, false, 1}};
  // All rows share one workspace, so each Status has to replace the class that the previous row
  // left behind.
  for (const auto &r : rows) {
    SCOPED_TRACE(testing::Message() << r.serverType << " " << (r.code ? r.code : "none"));
    ws_->serverType = r.serverType;
    ws_->httpFlag = r.http;
    // The lower-case name here and "SyncHdr" further down both reach the header branch, so the
    // match on Cmd ignores case.
    TncWbxmlStatus *s = status("synchdr", r.code);
    if (r.chal) s->Chal = smldsBuildNewMetaType("syncml:auth-basic");
    smldsHandleCmdStatus(ws_, s);
    tncWbxmlDeleteStatus(s);
    EXPECT_EQ(ws_->headerClass, r.cls);
  }
  // The basic challenges in the rows leave authType at 0; the md5 challenge below is what switches
  // it to 1.
  EXPECT_EQ(ws_->syncInfo->authType, 0);

  // md5: the decoded NextNonce goes into the profile.
  TncWbxmlStatus *s = status("SyncHdr", "401");
  s->Chal = smldsBuildNewMetaType("syncml:auth-md5");
  s->Chal->NextNonce = tncStrDup("AQID");  // 01 02 03
  smldsHandleCmdStatus(ws_, s);
  tncWbxmlDeleteStatus(s);
  EXPECT_EQ(ws_->syncInfo->authType, 1);
  EXPECT_EQ(ws_->syncInfo->nonceLength, 3);
  // Four bytes are compared although the nonce has three, to show that a zero follows it.
  EXPECT_EQ(std::vector<uint8_t>(ws_->syncInfo->nonce, ws_->syncInfo->nonce + 4),
            (std::vector<uint8_t>{1, 2, 3, 0}));
  // A nonce of 90 bytes is cut to the field's 64.
  std::string nonce90(120, 'A');  // base64 of 90 zero bytes
  s = status("SyncHdr", "401");
  s->Chal = smldsBuildNewMetaType("syncml:auth-md5");
  s->Chal->NextNonce = tncStrDup(nonce90.c_str());
  smldsHandleCmdStatus(ws_, s);
  tncWbxmlDeleteStatus(s);
  EXPECT_EQ(ws_->syncInfo->nonceLength, 64);
  EXPECT_EQ(ws_->syncInfo->text[0], 't');  // the field after the nonce is untouched
}

// A Status for a command that the phone sent is matched to the action recorded when it was sent.
// The action leads to the database and the map entry, where the change is then marked as taken by
// this profile alone.
TEST_F(Handlers, ItemStatusesClearTheMapAndCountAcceptedItems) {
  SmldsMapEntry e = {};
  e.localLuid = 30;
  e.pimDbLuid = 3;
  for (uint8_t &f : e.updateFlag) f = 1;
  put(1, 2, e);
  // An action made while the counter stands at 6 is found by CmdRef 5, so the counter must be set
  // before the action is created. It stays at 6 for the second action below.
  ws_->cmdId = 6;
  SmldsAction *a = smldsGlobalCreateAction(ws_, "Add");
  a->dbInfo = contacts_;
  a->mapIndex = 2;
  // A chunk's Status has no action: nothing changes.
  TncWbxmlStatus *chunk = status("Add", "213", "1", "9");
  smldsHandleCmdStatus(ws_, chunk);
  tncWbxmlDeleteStatus(chunk);
  EXPECT_EQ(tncListGetCount(ws_->actionList), 1);
  // The command name in capitals still completes the action recorded as "Add".
  TncWbxmlStatus *ok = status("ADD", "201", "1", "5");
  smldsHandleCmdStatus(ws_, ok);
  tncWbxmlDeleteStatus(ok);
  EXPECT_EQ(tncListGetCount(ws_->actionList), 0);
  // Slot 5 belongs to the session's profile and is cleared; slot 4 keeps its pending Add because
  // that profile's server has not seen the item.
  EXPECT_EQ(entry(1, 2).updateFlag[5], 0);
  EXPECT_EQ(entry(1, 2).updateFlag[4], 1);
  EXPECT_EQ(tncGetLe32(ws_->syncInfo->db[0].acceptedAdds), 1u);
  // 420: the database takes no more Adds.
  a = smldsGlobalCreateAction(ws_, "Add");
  a->dbInfo = contacts_;
  TncWbxmlStatus *fullStatus = status("Add", "420", "1", "5");
  smldsHandleCmdStatus(ws_, fullStatus);
  tncWbxmlDeleteStatus(fullStatus);
  // Two marks are left: the class of this item's Status, and the full mark on the database itself,
  // which is reached through the action's dbInfo.
  EXPECT_EQ(ws_->itemClass, 2);
  EXPECT_EQ(contacts_->deviceFull, 1);
}

TEST_F(Handlers, AlertAnswers) {
  // Alert 222 asks for the next message and needs no items. It is sent twice, the second time with
  // NoResp, and the single Status afterwards shows that NoResp suppresses the answer.
  TncWbxmlAlert next = {};
  next.CmdID = const_cast<char *>("3");
  next.Data = const_cast<char *>("222");
  smldsHandleCmdAlert(ws_, &next);
  next.NoResp = 1;
  smldsHandleCmdAlert(ws_, &next);
  EXPECT_EQ(statuses(), std::vector<std::string>{"Alert 3 200"});

  // Here the strings are allocated, because the test frees and replaces Data and ItemList between
  // calls. The handler leaves the record to its caller.
  TncWbxmlAlert slow = {};
  slow.CmdID = tncStrDup("4");
  slow.Data = tncStrDup("201");
  TncWbxmlItem *i = item("./Phonebook", "./Contacts");
  // The Meta is built by hand because item() offers no anchor. Only Next is filled in.
  i->Meta = static_cast<TncWbxmlMeta *>(tncMemAlloc(sizeof(TncWbxmlMeta)));
  i->Meta->Anchor = static_cast<TncWbxmlAnchor *>(tncMemAlloc(sizeof(TncWbxmlAnchor)));
  i->Meta->Anchor->Next = tncStrDup("20240102T000000Z");
  slow.ItemList = items({i});
  // A real earlier anchor is set first so that the reset is visible: the slow sync must replace it
  // with the zero anchor.
  tncStrCpy(contacts_->lastAnchor, "20240101T000000Z");
  smldsHandleCmdAlert(ws_, &slow);
  // Alert codes map to sync types by code - 200 + 2, so 201 gives 3.
  EXPECT_EQ(contacts_->syncType, 3);
  EXPECT_STREQ(contacts_->lastAnchor, "00000000T000000Z");
  EXPECT_EQ(contacts_->accepted, 1);
  // The Status is inspected before statuses() below frees it. It has to carry the server's Next
  // anchor back, as an extension inside the Item's Data and not as text.
  TncWbxmlStatus *s = static_cast<TncWbxmlStatus *>(ws_->statusList->head->element);
  ASSERT_NE(s->ItemList, nullptr);
  TncWbxmlItem *anchor = static_cast<TncWbxmlItem *>(s->ItemList->head->element);
  EXPECT_EQ(anchor->Data->kind, TNC_PCDATA_EXTENSION);
  EXPECT_STREQ(anchor->Data->extension->Next, "20240102T000000Z");
  EXPECT_EQ(statuses(), std::vector<std::string>{"Alert 4 200"});

  // With sync type 0 the calendar does not accept the server's Alert: the answer is 500, accepted
  // stays 0 and the database is switched off in the profile.
  calendar_->syncType = 0;
  tncWbxmlDeleteItemList(slow.ItemList);
  slow.ItemList = items({item("./Calendar", "./Calendar")});
  tncMemFree(slow.Data);
  slow.Data = tncStrDup("200");
  smldsHandleCmdAlert(ws_, &slow);
  EXPECT_EQ(calendar_->accepted, 0);
  EXPECT_EQ(tncGetLe32(ws_->syncInfo->db[1].enabled), 0u);
  tncWbxmlDeleteItemList(slow.ItemList);
  // A database the phone does not have and, further down, an Alert with no items at all both end
  // in 404.
  slow.ItemList = items({item("./Notes", "./Notes")});
  smldsHandleCmdAlert(ws_, &slow);
  tncWbxmlDeleteItemList(slow.ItemList);
  slow.ItemList = nullptr;
  smldsHandleCmdAlert(ws_, &slow);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"Alert 4 500", "Alert 4 404", "Alert 4 404"}));
  tncMemFree(slow.CmdID);
  tncMemFree(slow.Data);
}

// A Sync command selects the database that the following Adds, Replaces and Deletes work on, so
// currentDb has to change with every Sync, including to null.
TEST_F(Handlers, SyncFindsItsDatabaseByPrefix) {
  TncWbxmlSync sync = {};
  sync.CmdID = tncStrDup("5");
  sync.NumberOfChanges = tncStrDup("7");
  sync.Source = static_cast<TncWbxmlSource *>(tncMemAlloc(sizeof(TncWbxmlSource)));
  // The Source carries a query after the name, so comparing whole strings would fail; "./Calendar"
  // matches as its prefix.
  sync.Source->LocURI = tncStrDup("./Calendar?filter");
  smldsHandleCmdStartSync(ws_, &sync);
  EXPECT_EQ(ws_->currentDb, calendar_);
  EXPECT_EQ(tncGetLe32(ws_->syncInfo->db[1].serverChanges), 7u);
  tncMemFree(sync.Source->LocURI);
  sync.Source->LocURI = tncStrDup("./Notes");
  smldsHandleCmdStartSync(ws_, &sync);
  // The calendar chosen by the first Sync must not stay current, or the items of the unknown
  // database would end up in it.
  EXPECT_EQ(ws_->currentDb, nullptr);
  // Items of an unknown database are dropped without Statuses.
  add("6", items({item("1", "1001", card("A"))}));
  EXPECT_EQ(tncListGetCount(ws_->addList), 0);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"Sync 5 200", "Sync 5 500"}));
  tncMemFree(sync.Source->LocURI);
  tncMemFree(sync.Source);
  tncMemFree(sync.CmdID);
  tncMemFree(sync.NumberOfChanges);
}

TEST_F(Handlers, LargeObjectsReceived) {
  ws_->currentDb = contacts_;
  // The card is 38 characters of header, 8950 of note and 13 of ending, 9001 in all. Cutting it to
  // 9000 drops the final line feed and gives three chunks of exactly 3000.
  std::string big = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Big\r\nNOTE:" + std::string(8950, 'n');
  big += "\r\nEND:VCARD\r\n";
  big.resize(9000);
  // The first chunk alone declares the total Size and the Type. Each chunk marked as having more
  // data is answered with 213 and an Alert 222 that asks the server to continue.
  add("5", items({item(nullptr, "1001", big.substr(0, 3000), true, "9000", "text/x-vcard")}));
  add("6", items({item(nullptr, "1001", big.substr(3000, 3000), true)}));
  EXPECT_EQ(statuses(), (std::vector<std::string>{"Add 5 213", "Add 6 213"}));
  EXPECT_EQ(alerts(), (std::vector<std::string>{"222", "222"}));
  // Without the more-data mark this chunk completes the object, which is queued like any whole
  // item. Its Status waits until the item is applied and then refers to this last command, 7.
  add("7", items({item(nullptr, "1001", big.substr(6000))}));
  EXPECT_TRUE(statuses().empty());
  ASSERT_EQ(tncListGetCount(ws_->addList), 1);
  SmldsSyncItemInfo *queued = static_cast<SmldsSyncItemInfo *>(ws_->addList->head->element);
  EXPECT_EQ(queued->dataLength, 9000u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(queued->data), 9000), big);
  // The byte after the data is a terminator that dataLength does not count, so the buffer must
  // hold at least 9001 bytes.
  EXPECT_EQ(queued->data[9000], 0);
  // The type came with the first chunk and has to survive until the last one.
  EXPECT_STREQ(queued->metaType, "text/x-vcard");
  applyAll();
  EXPECT_EQ(statuses(), std::vector<std::string>{"Add 7 201"});
  EXPECT_EQ(provider.snapshot().contacts.items.size(), 1u);

  // Declared sizes the phone refuses, and a chunk without Size.
  add("8", items({item(nullptr, "1002", "abc", true, "5000000")}));
  add("9", items({item(nullptr, "1002", "abc", true, "2")}));
  add("10", items({item(nullptr, "1002", "abc", true, "x1")}));
  add("11", items({item(nullptr, "1002", "abc", true)}));
  EXPECT_EQ(statuses(),
            (std::vector<std::string>{"Add 8 424", "Add 9 424", "Add 10 424", "Add 11 411"}));
  // None of the refused chunks may leave an object open, or the next item would be taken for its
  // continuation.
  EXPECT_EQ(ws_->receivingLargeObject, 0u);
  EXPECT_EQ(ws_->largeObjectBuffer, nullptr);

  // A last chunk from another Source: Alert 223, then a new item.
  add("12", items({item(nullptr, "1003", "first part", true, "100")}));
  // The answers to the opening chunk are discarded so that the checks below see just those of
  // command 13.
  statuses();
  alerts();
  add("13", items({item(nullptr, "1004", card("Other")), item(nullptr, "1005", card("Next"))}));
  EXPECT_EQ(alerts(), std::vector<std::string>{"223"});
  EXPECT_TRUE(statuses().empty());
  // Both items of the command are queued. The unfinished object of 1003 is dropped and adds
  // nothing to the list.
  EXPECT_EQ(tncListGetCount(ws_->addList), 2);
}

TEST_F(Handlers, ChunkAndWholeItemInOneCommand) {
  ws_->currentDb = contacts_;
  // The first item opens a large object and the second one is complete and comes from another
  // Source, so the open object has to be given up in the middle of a single command.
  add("5", items({item(nullptr, "1001", "part", true, "100"), item(nullptr, "1002", card("B"))}));
  EXPECT_EQ(statuses(), std::vector<std::string>{"Add 5 213"});
  // The whole item does not continue the open object: Alert 223, then it is queued.
  EXPECT_EQ(alerts(), (std::vector<std::string>{"222", "223"}));
  EXPECT_EQ(tncListGetCount(ws_->addList), 1);
}

// The commands arrive as Add, Replace, Delete but are applied as Delete, Replace, Add. Within each
// kind the items keep their order.
TEST_F(Handlers, ReceivedItemsAppliedDeletesFirst) {
  ws_->currentDb = contacts_;
  // Three stored contacts cover the cases: one to be replaced, one to be deleted, and one that the
  // store loses while its map entry remains.
  int32_t kept = 0, gone = 0, vanished = 0;
  provider.withPhone([&](phonedata::Phone &p) {
    kept = p.contacts.add(card("Kept"));
    gone = p.contacts.add(card("Gone"));
    vanished = p.contacts.add(card("Vanished"));
    return 0;
  });
  // Links a local LUID to a store identifier at a chosen index, with no changes pending for any
  // profile.
  auto mapped = [&](int32_t index, uint32_t local, int32_t pim) {
    SmldsMapEntry e = {};
    e.localLuid = local;
    e.pimDbLuid = static_cast<uint32_t>(pim);
    put(1, index, e);
  };
  mapped(0, 11, kept);
  mapped(1, 12, gone);
  mapped(2, 13, vanished);
  provider.withPhone([&](phonedata::Phone &p) { return p.contacts.remove(vanished); });
  add("5", items({item(nullptr, "1001", card("New"))}));
  add("6",
      items({item("11", "2001", card("Changed")), item("13", "2003", card("Back")),
             item("99", "2099", card("Unknown"))}),
      true);
  remove("7", items({item("12", nullptr), item("98", nullptr)}));
  // This is a flag and not a count: one Add, three Replaces and two Deletes are waiting.
  EXPECT_EQ(ws_->itemsPending, 1u);
  applyAll();
  // Local 12 is deleted and 98 has no entry, so 200 and 211. Local 11 is replaced with 200, 13 is
  // mapped but gone from the store and is added again with 201, and 99 is unknown and gets 404.
  // The Add comes last.
  EXPECT_EQ(statuses(), (std::vector<std::string>{"Delete 7 200", "Delete 7 211", "Replace 6 200",
                                                  "Replace 6 201", "Replace 6 404", "Add 5 201"}));
  phonedata::Phone phone = provider.snapshot();
  EXPECT_NE(phone.contacts.items.at(kept).find("Changed"), std::string::npos);
  EXPECT_EQ(phone.contacts.items.count(gone), 0u);
  EXPECT_EQ(phone.contacts.items.size(), 3u);  // Kept, Back, New; Unknown not added
  // The re-added item keeps its one entry with the new store identifier.
  int32_t back = smldsUpdateFindMapIndexByLocalLuid(1, 13);
  ASSERT_EQ(back, 2);
  EXPECT_NE(entry(1, back).pimDbLuid, static_cast<uint32_t>(vanished));
  EXPECT_EQ(phone.contacts.items.count(static_cast<int32_t>(entry(1, back).pimDbLuid)), 1u);
  EXPECT_EQ(smldsUpdateFindMapIndexByLocalLuid(1, 12), -1);
  // The added item: a map entry for profiles 0-4, a MapItem with both LUIDs.
  ASSERT_EQ(tncListGetCount(ws_->mapList), 1);
  TncWbxmlMap *map = static_cast<TncWbxmlMap *>(ws_->mapList->head->element);
  TncWbxmlMapItem *mi = static_cast<TncWbxmlMapItem *>(map->MapItemList->head->element);
  // Target is the server's identifier and Source the phone's local LUID in decimal, which is why
  // the entry can be looked up from it.
  EXPECT_STREQ(mi->Target->LocURI, "1001");
  int32_t added =
      smldsUpdateFindMapIndexByLocalLuid(1, static_cast<uint32_t>(tncAtoi(mi->Source->LocURI)));
  ASSERT_GE(added, 0);
  // The item is a pending Add for the other profiles but not for profile 5, whose server sent it
  // and must not get it back.
  EXPECT_EQ(entry(1, added).updateFlag[0], 1);
  EXPECT_EQ(entry(1, added).updateFlag[5], 0);
  EXPECT_EQ(tncGetLe32(ws_->syncInfo->db[0].addedCount), 1u);
  // The re-added item counts as a replacement, giving two. The Delete of the unknown item 98 is
  // not counted, which leaves one.
  EXPECT_EQ(tncGetLe32(ws_->syncInfo->db[0].replacedCount), 2u);
  EXPECT_EQ(tncGetLe32(ws_->syncInfo->db[0].deletedCount), 1u);
}

TEST_F(Handlers, DeleteOfAnItemTheStoreLostFreesItsEntry) {
  ws_->currentDb = contacts_;
  SmldsMapEntry e = {};
  e.localLuid = 21;
  // No contact with this identifier was put in the store, so the Delete finds an entry but nothing
  // behind it.
  e.pimDbLuid = 555;
  put(1, 0, e);
  remove("4", items({item("21", nullptr)}));
  applyAll();
  EXPECT_EQ(statuses(), std::vector<std::string>{"Delete 4 211"});
  // Freeing the entry matters even though the answer is 211: a mapped item that no longer exists
  // would keep its place in the table.
  EXPECT_EQ(entry(1, 0).localLuid, 0u);
}

TEST_F(Handlers, AddAtTheTableCapIsRefusedAndNotStored) {
  env.set("HANDSET_SYNC_MAP_TABLE_MAX", "5");
  // Forgetting the tables after the variable is set makes them load again under the new cap.
  smldsUpdateForgetMapTables();
  ws_->currentDb = contacts_;
  // Six Adds with CmdIDs 10 to 15 meet a table of five entries, so the last one, 15, finds no
  // place.
  for (int i = 0; i < 6; ++i)
    add(std::to_string(10 + i).c_str(),
        items({item(nullptr, std::to_string(100 + i).c_str(), card("C" + std::to_string(i)))}));
  applyAll();
  std::vector<std::string> codes = statuses();
  ASSERT_EQ(codes.size(), 6u);
  EXPECT_EQ(codes.back(), "Add 15 510");
  // The refused item must not remain in the store, where it would have no map entry and could not
  // be tracked.
  EXPECT_EQ(provider.snapshot().contacts.items.size(), 5u);
  SmldsMapTableRange range;
  smldsUpdateGetMapTableRange(&range, 1);
  EXPECT_EQ(range.size, 5);
}

// The upper bits of a calendar item's local LUID tell how its Replace is carried out. LUID 8 has
// none of them set and is replaced by a delete and an add; 0xF0000009 carries the mask of addition
// type 2 and is replaced in place.
TEST_F(Handlers, CalendarReplaceOfAServerAddedEventDeletesAndAdds) {
  ws_->currentDb = calendar_;
  const std::string event =
      "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Plan\r\n"
      "DTSTART:20240105T090000Z\r\nCATEGORIES:PERSONAL\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  int32_t id = provider.withPhone([&](phonedata::Phone &p) { return p.events.add(event); });
  SmldsMapEntry e = {};
  e.localLuid = 8;
  e.pimDbLuid = static_cast<uint32_t>(id);
  put(2, 0, e);
  SmldsMapEntry own = {};
  own.localLuid = 0xF0000009u;
  own.pimDbLuid = static_cast<uint32_t>(
      provider.withPhone([&](phonedata::Phone &p) { return p.events.add(event); }));
  put(2, 1, own);
  // Clears the requests so far, so that the list below holds just those made while the Replaces
  // are applied.
  provider.clearRequests();
  add("5", items({item("8", "3001", event)}), true);
  // The Target holds the LUID as a signed decimal, so 0xF0000009 is sent as -268435447 and has to
  // be read back to the same 32 bits.
  add("6", items({item(std::to_string(static_cast<int32_t>(0xF0000009u)).c_str(), "3002", event)}),
      true);
  applyAll();
  std::vector<std::string> codes;
  for (const std::string &r : requests()) codes.push_back(r.substr(0, 3));
  // The first Replace makes two requests and the second one makes one.
  EXPECT_EQ(codes, (std::vector<std::string>{"045", "043", "044"}));
  EXPECT_EQ(statuses(), (std::vector<std::string>{"Replace 5 200", "Replace 6 200"}));
  // The store identifier is new after the delete and add, while the local LUID that the server
  // knows stays 8.
  EXPECT_NE(entry(2, 0).pimDbLuid, static_cast<uint32_t>(id));
  EXPECT_EQ(entry(2, 0).localLuid, 8u);
  SmldsMapTableRange range;
  smldsUpdateGetMapTableRange(&range, 2);
  int used = 0;
  for (int32_t i = 0; i < range.size; ++i) used += entry(2, i).localLuid != 0;
  // The re-added event takes over its old entry; a third used entry would mean that it had been
  // mapped twice.
  EXPECT_EQ(used, 2);
}

TEST_F(Handlers, GetOfTheDevInf) {
  TncWbxmlGet get = {};
  get.CmdID = tncStrDup("3");
  get.ItemList = items({item("./devinf12", nullptr)});
  smldsHandleCmdGet(ws_, &get);
  ASSERT_NE(ws_->pendingResults, nullptr);
  // Results are held back in the workspace and keep the CmdID of the Get that they answer.
  EXPECT_STREQ(ws_->pendingResults->CmdRef, "3");
  tncWbxmlDeleteItemList(get.ItemList);
  get.ItemList = items({item("./devinf11", nullptr)});
  smldsHandleCmdGet(ws_, &get);
  tncWbxmlDeleteItemList(get.ItemList);
  get.ItemList = items({item(nullptr, nullptr)});
  smldsHandleCmdGet(ws_, &get);
  tncWbxmlDeleteItemList(get.ItemList);
  get.ItemList = nullptr;
  smldsHandleCmdGet(ws_, &get);
  // The first Get is answered with 200, and the three after it leave two 404 Statuses between
  // them.
  EXPECT_EQ(statuses(), (std::vector<std::string>{"Get 3 200", "Get 3 404", "Get 3 404"}));
  tncMemFree(get.CmdID);
}

// The Alerts of a packet that comes before the sync proper set up the profile: they decide which
// databases take part and with which sync type.
TEST_F(Handlers, ZeroPacketAlertsNameTheDatabases) {
  TncWbxmlAlert alert = {};
  alert.CmdID = tncStrDup("1");
  alert.Data = tncStrDup("205");
  alert.ItemList = items(
      {item("./Phonebook", "./Contacts"), item("./X", "./Unknown"), item(nullptr, "./Calendar")});
  smldsHandleCmdZeroAlert(ws_, &alert);
  EXPECT_EQ(tncGetLe32(ws_->syncInfo->db[0].enabled), 1u);
  // This comes to 7, the type whose preparation deletes every mapped item in the store.
  EXPECT_EQ(ws_->syncInfo->db[0].syncType, 205 - 200 + 2);
  // The fixture had enabled the calendar, so the handler has switched it off.
  EXPECT_EQ(tncGetLe32(ws_->syncInfo->db[1].enabled), 0u);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"Alert 1 200", "Alert 1 404"}));
  tncWbxmlDeleteItemList(alert.ItemList);
  tncMemFree(alert.CmdID);
  tncMemFree(alert.Data);
}

TEST_F(Handlers, EndOfAFinalMessageInStateTwo) {
  ws_->state = 2;
  ws_->headerClass = 0;
  // A message answered with nothing but the header's Status leads to state 4. Once a command's
  // Status is waiting as well, the same final message leads to state 3.
  smldsHandleQueueStatus(ws_, "0", "SyncHdr", "200", nullptr, nullptr, 0);
  smldsHandleCmdEndSyncml(ws_, 1);
  EXPECT_EQ(ws_->state, 4);
  ws_->state = 2;
  smldsHandleQueueStatus(ws_, "3", "Add", "201", nullptr, nullptr, 0);
  smldsHandleCmdEndSyncml(ws_, 1);
  EXPECT_EQ(ws_->state, 3);
  ws_->state = 2;
  // Without the final mark the server has more to send, so the state stays as it was.
  smldsHandleCmdEndSyncml(ws_, 0);
  EXPECT_EQ(ws_->state, 2);
  EXPECT_EQ(ws_->serverFinal, 0u);
}

TEST_F(Handlers, LongMetaTypeAndCmdIdAreCutToTheirFields) {
  ws_->currentDb = contacts_;
  // The lengths exceed both fields: 100 characters are cut to 67 for the type and 30 to 19 for the
  // command identifier. Each cut is logged with the original length.
  std::string type(100, 't'), cmdId(30, '9');
  root.clearLog();
  add(cmdId.c_str(), items({item(nullptr, "1001", card("Long"), false, nullptr, type.c_str())}));
  ASSERT_EQ(tncListGetCount(ws_->addList), 1);
  SmldsSyncItemInfo *queued = static_cast<SmldsSyncItemInfo *>(ws_->addList->head->element);
  EXPECT_EQ(std::string(queued->metaType), std::string(67, 't'));
  EXPECT_EQ(std::string(queued->cmdId), std::string(19, '9'));
  EXPECT_NE(root.log().find("Meta Type cut to 67 characters (length 100)"), std::string::npos);
  EXPECT_NE(root.log().find("CmdID cut to 19 characters (length 30)"), std::string::npos);
  // An Item without Data is an empty, terminated item.
  add("7", items({item(nullptr, "1002")}));
  SmldsSyncItemInfo *empty = static_cast<SmldsSyncItemInfo *>(ws_->addList->head->next->element);
  // The length is 0 but the data pointer is still valid and points at a terminator, so code that
  // reads the data as a string needs no special case.
  EXPECT_EQ(empty->dataLength, 0u);
  ASSERT_NE(empty->data, nullptr);
  EXPECT_EQ(empty->data[0], 0);
}

}  // namespace
