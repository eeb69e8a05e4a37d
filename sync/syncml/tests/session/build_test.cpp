// The command builders through the real encoder: each message is decoded
// again and its commands checked, with the phone's items in the stand-in
// provider and the map table.
#include "decode_trace.h"
#include "session_fixture.h"
#include "smlds_build.h"
#include "smlds_db.h"
#include "tnc_base64.h"
#include "tnc_md5.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_transport.h"
#include "tnc_wbxml_encoder.h"

namespace {

// Fills in the transport record without opening anything. The builders still need such a record:
// the header test shows that a message fails once it is gone.
TncErrorCode obexRecord(TncTransportInfo *info) {
  info->appType = 1;
  info->kind = 1;
  return TNC_SUCCESS;
}

// Drives the encoder without the agent. A test fills the workspace's lists and state, calls
// build() for each message and checks the decoded trace, so the state the agent would keep between
// messages is moved on here by hand.
class Builders : public SessionTest {
 protected:
  Builders() {
    tncTransportStructCreate(obexRecord);
    // Contacts is the one enabled database, which is why contacts() can take the head of the list.
    ws_ = workspace({1, 0, 0, 0}, 2);
    ws_->maxMsgSize = SMLDS_MAX_MSG_SIZE_OBEX;
    ws_->state = 1;
    tncStrCpy(ws_->sessionId, "user20240101");
    tncStrCpy(ws_->sourceUri, "IMEI:000000000000000");
    tncStrCpy(ws_->targetUri, "OBEX://:80");
    tncStrCpy(ws_->msgRef, "1");
    // Through these callbacks the encoder asks the builders for each part of a message; build()
    // relies on them being set.
    smldsBuildSetCallbacks(&ws_->encoder->callbacks);
  }
  ~Builders() override { tncTransportNetworkClose(1); }

  // The contacts database of the session with its counts from the map.
  SmldsSyncDbInfo *contacts() {
    // The records must exist before the counts can be filled in. The counts are taken from the map
    // at this moment, so tests call mapCards() and change map entries first. The list keeps
    // ownership of the returned record.
    smldsDBMakeSyncDBInfo(ws_->dbList);
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(ws_->dbList->head->element);
    smldsUpdateSyncInit(db, 5);
    return db;
  }
  // Stored cards mapped for profile 5 as Adds.
  void mapCards(int n, size_t size) {
    for (int i = 0; i < n; ++i) {
      std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Card" + std::to_string(i) + "\r\nNOTE:";
      // The 13 is the length of the closing lines added below. For card 0 and size 60 the text so
      // far has 40 characters, so 7 x's are added and 40 + 7 + 13 = 60. A size too small for this
      // still gets one x, and the card is then longer than asked.
      card += std::string(size > card.size() + 13 ? size - card.size() - 13 : 1, 'x');
      card += "\r\nEND:VCARD\r\n";
      cards_.push_back(card);
      // The store assigns the id, so the card has to be added before the map can be told about it.
      // Numbering restarts at 0 in every call, while cards_ keeps growing across calls.
      int32_t id = provider.withPhone([&](phonedata::Phone &p) { return p.contacts.add(card); });
      smldsUpdateNotifyPimAddItem(1, static_cast<uint32_t>(id), 0);
    }
  }
  // One message: its bytes and the decoder's view of it.
  std::vector<std::string> build(Bytes *bytes = nullptr) {
    ++messages_;
    // The first message uses the workspace as the test prepared it. Later ones need the next MsgID
    // and cleared per-message fields, or the item count and flags of the previous message would
    // carry over.
    if (messages_ > 1) {
      ++ws_->msgId;
      ws_->itemCmdCount = 0;
      ws_->suspendFlag = 0;
      ws_->largeObjectInMessage = 0;
    }
    EXPECT_EQ(tncWbxmlEncoderStructInit(ws_->encoder), 0);
    EXPECT_EQ(tncWbxmlEncoder(ws_->encoder), 0);
    TncDataBuffer *out = tncWbxmlEncoderGetBuffer(ws_->encoder);
    Bytes b(tncBufferGetData(out, 0), tncBufferGetData(out, 0) + tncBufferGetLength(out));
    // Checked for every message any test builds, so the size limit is covered even where a test
    // looks at other things.
    EXPECT_LE(b.size(), SMLDS_MAX_MSG_SIZE_OBEX);
    if (bytes) *bytes = b;
    DecodeTrace trace;
    EXPECT_EQ(decodeBytes(b, ws_->version, &trace), 0);
    return trace.calls;
  }
  static size_t count(const std::vector<std::string> &calls, const std::string &prefix) {
    size_t n = 0;
    for (const std::string &c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  static std::string find(const std::vector<std::string> &calls, const std::string &prefix) {
    for (const std::string &c : calls)
      if (c.rfind(prefix, 0) == 0) return c;
    return "";
  }
  SmldsGlobalWorkSpace *ws_;
  std::vector<std::string> cards_;
  int messages_ = 0;
};

// The text of an item command's Data in the decoder's trace.
std::string dataOf(const std::string &call) {
  size_t at = call.find(")=");
  if (at == std::string::npos) return "";
  // The data runs up to the last closing pair of braces, so braces inside the data itself do not
  // cut it short.
  std::string raw = call.substr(at + 2, call.rfind("}}") - at - 2);
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // The trace writes some bytes as a backslash, x and two hex digits: \x0D becomes the single
    // character 13. Skipping 3 here plus the loop's own step passes all four characters.
    if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(raw.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += raw[i];
    }
  }
  return out;
}

size_t dataLength(const std::string &call) {
  size_t open = call.find("Data0(");
  // The number follows the 6 characters of "Data0(" and stoul stops at the bracket, so
  // "Data0(7000)" gives 7000. A call without such data counts as 0.
  return open == std::string::npos ? 0 : std::stoul(call.substr(open + 6));
}

TEST_F(Builders, FirstMessageCarriesStatusPutAlertAndSync) {
  mapCards(2, 60);
  SmldsSyncDbInfo *db = contacts();
  db->freeId = 0xFFFF;  // both counts 0xFFFF: no Mem
  // A command takes its CmdID when its record is made, not when it is written. The Alert made here
  // gets 1, the Status 2 and the Put 3, although the message carries Status and Put ahead of the
  // Alert. Sync and the Adds are numbered during encoding, from 4 on.
  tncListAppend(ws_->alertList, smldsBuildMakeAlert(ws_, db, SMLDS_SYNC_SLOW));
  tncListAppend(ws_->statusList, smldsBuildMakeStatus(ws_, "0", "SyncHdr", "200"));
  ws_->pendingPut = smldsBuildMakePut(ws_);
  std::vector<std::string> calls = build();
  ASSERT_GE(calls.size(), 8u);
  EXPECT_EQ(calls[0].rfind("SyncHdr{VerDTD=1.2 VerProto=SyncML/1.2 SessionID=user20240101 MsgID=1 "
                           "Target{LocURI=OBEX://:80} Source{LocURI=IMEI:000000000000000}",
                           0),
            0u)
      << calls[0];
  EXPECT_NE(calls[0].find("Meta{MaxMsgSize=7168}"), std::string::npos);
  EXPECT_EQ(calls[2], "Status{CmdID=2 MsgRef=1 CmdRef=0 Cmd=SyncHdr Data=200}");
  EXPECT_NE(calls[3].find("Put{CmdID=3 Meta{Type=application/vnd.syncml-devinf+wbxml} "
                          "Item{Source{LocURI=./devinf12} Data1("),
            std::string::npos);
  std::string alert = find(calls, "Alert");
  EXPECT_EQ(alert,
            "Alert{CmdID=1 Data=201 Item{Target{LocURI=./Contacts} Source{LocURI=./Phonebook} "
            "Meta{MaxObjSize=4096 Anchor{Last=00000000T000000Z Next=" +
                std::string(db->nextAnchor) + "}}}}");
  EXPECT_EQ(strlen(db->nextAnchor), 15u);
  EXPECT_EQ(find(calls, "StartSync{"),
            "StartSync{CmdID=4 Target{LocURI=./Contacts} "
            "Source{LocURI=./Phonebook} NumberOfChanges=2}");
  EXPECT_EQ(count(calls, "Add{"), 2u);
  EXPECT_EQ(dataOf(find(calls, "Add{CmdID=5")), cards_[0]);
  EXPECT_EQ(calls.back(), "EndSyncml Final");
  // Both sent Adds are now in the action list. The counter checked next is stored as little-endian
  // bytes, so its first byte alone shows the 2.
  EXPECT_EQ(tncListGetCount(ws_->actionList), 2);
  EXPECT_EQ(ws_->syncInfo->db[0].sentChanges[0], 2);
}

TEST_F(Builders, AlertShapesByType) {
  SmldsSyncDbInfo db = {};
  // The record merely borrows these literals, so nothing may free them.
  db.remoteUri = const_cast<char *>("Contacts");
  db.localUri = const_cast<char *>("./Phonebook");
  db.freeMem = 0xFFFF;
  // One count other than 0xFFFF is enough for Mem to appear, and both values are then sent. The
  // first test sets both to 0xFFFF and gets no Mem.
  db.freeId = 12;
  tncStrCpy(db.lastAnchor, "20240101T000000");
  // The rows differ in what they carry: type 3 sends the zero anchor although a last anchor is
  // known, type 8 has no Meta, type 10 names the session's addresses instead of the database, and
  // type 11 keeps just the anchors.
  struct {
    uint8_t type;
    const char *expected;  // with NEXT for the new anchor
  } rows[] = {
      {2,
       "Alert{CmdID=# Data=200 Item{Target{LocURI=Contacts} Source{LocURI=./Phonebook} "
       "Meta{MaxObjSize=4096 Mem{FreeMem=65535 FreeID=12} Anchor{Last=20240101T000000 "
       "Next=NEXT}}}}"},
      {3,
       "Alert{CmdID=# Data=201 Item{Target{LocURI=Contacts} Source{LocURI=./Phonebook} "
       "Meta{MaxObjSize=4096 Mem{FreeMem=65535 FreeID=12} Anchor{Last=00000000T000000Z "
       "Next=NEXT}}}}"},
      {8, "Alert{CmdID=# Data=222 Item{Target{LocURI=Contacts} Source{LocURI=./Phonebook}}}"},
      {10,
       "Alert{CmdID=# Data=224 Item{Target{LocURI=OBEX://:80} "
       "Source{LocURI=IMEI:000000000000000}}}"},
      {11,
       "Alert{CmdID=# Data=225 Item{Target{LocURI=Contacts} Source{LocURI=./Phonebook} "
       "Meta{Anchor{Last=20240101T000000 Next=NEXT}}}}"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.type);
    tncListAppend(ws_->alertList, smldsBuildMakeAlert(ws_, &db, r.type));
    ws_->state = 0;
    std::vector<std::string> calls = build();
    std::string want = r.expected;
    // The Alert took the last id handed out, and cmdId already points one past it.
    want.replace(want.find('#'), 1, std::to_string(ws_->cmdId - 1));
    if (want.find("NEXT") != std::string::npos) want.replace(want.find("NEXT"), 4, db.nextAnchor);
    EXPECT_EQ(find(calls, "Alert"), want);
    // build() clears this flag after the Alert was made, so the 1 for type 10 must have been set
    // while the message was encoded.
    EXPECT_EQ(ws_->suspendFlag, r.type == 10 ? 1u : 0u);
  }
  db.remoteUri = nullptr;
  db.localUri = nullptr;
}

TEST_F(Builders, SixtySmallAddsTakeTwoMessages) {
  mapCards(60, 60);
  contacts();
  std::vector<std::string> first = build();
  EXPECT_NE(find(first, "StartSync{").find("NumberOfChanges=60"), std::string::npos);
  EXPECT_EQ(count(first, "Add{"), 50u);
  EXPECT_EQ(first.back(), "EndSyncml");
  std::vector<std::string> second = build();
  // The count is of what is left, 60 - 50 = 10, not the total of the session. The Adds continue in
  // order with card 50.
  EXPECT_NE(find(second, "StartSync{").find("NumberOfChanges=10"), std::string::npos);
  std::vector<std::string> adds;
  for (const std::string &c : second)
    if (c.rfind("Add{", 0) == 0) adds.push_back(dataOf(c));
  EXPECT_EQ(adds, std::vector<std::string>(cards_.begin() + 50, cards_.end()));
  EXPECT_EQ(second.back(), "EndSyncml Final");
  EXPECT_EQ(tncListGetCount(ws_->actionList), 60);
}

TEST_F(Builders, LargeItemGoesInChunksFillingTheirMessages) {
  mapCards(1, 10000);
  ASSERT_EQ(cards_[0].size(), 10000u);
  contacts();
  tncListAppend(ws_->statusList, smldsBuildMakeStatus(ws_, "0", "SyncHdr", "200"));
  Bytes bytes;
  std::vector<std::string> first = build(&bytes);
  std::string chunk1 = find(first, "Add{");
  EXPECT_NE(chunk1.find("Meta{Type=text/x-vcard Size=10000}"), std::string::npos) << chunk1;
  EXPECT_NE(chunk1.find("MoreData"), std::string::npos);
  // The first chunk takes the room that is left: with a limit of 7168 bytes the message must be
  // longer than 7068.
  EXPECT_GT(bytes.size(), SMLDS_MAX_MSG_SIZE_OBEX - 100);
  // An unfinished item is not yet an action. It enters the list with its last chunk, as the count
  // of 1 below shows.
  EXPECT_EQ(tncListGetCount(ws_->actionList), 0);
  EXPECT_EQ(first.back(), "EndSyncml");
  // These take up room in the second message, so the remaining chunk is fitted in after other
  // commands.
  for (int i = 0; i < 3; ++i)
    tncListAppend(ws_->statusList, smldsBuildMakeStatus(ws_, "5", "Add", "213"));
  std::vector<std::string> second = build();
  std::string chunk2 = find(second, "Add{");
  EXPECT_EQ(chunk2.find("MoreData"), std::string::npos);
  EXPECT_EQ(dataLength(chunk1) + dataLength(chunk2), 10000u);
  EXPECT_EQ(dataOf(chunk1) + dataOf(chunk2), cards_[0]);
  EXPECT_EQ(tncListGetCount(ws_->actionList), 1);
  EXPECT_EQ(second.back(), "EndSyncml Final");
  EXPECT_EQ(ws_->sendObject, nullptr);
}

TEST_F(Builders, ItemWithoutRoomWaitsForTheNextMessage) {
  // Seven cards of 900 bytes take 6300 of the 7168, so the 2000-byte card does not fit. The
  // 100-byte card behind it is not sent ahead of it, and the large card, which fits whole into an
  // empty message, is not split.
  mapCards(7, 900);
  mapCards(1, 2000);
  mapCards(1, 100);
  contacts();
  std::vector<std::string> first = build();
  EXPECT_EQ(count(first, "Add{"), 7u);
  EXPECT_EQ(first.back(), "EndSyncml");
  std::vector<std::string> second = build();
  ASSERT_EQ(count(second, "Add{"), 2u);
  EXPECT_EQ(dataOf(find(second, "Add{")), cards_[7]);
}

TEST_F(Builders, DeletesReplacesAndAFullDevice) {
  mapCards(2, 80);
  // Slot 5 holds no item any more, just the id 77 that profile 5 still has to report as deleted.
  SmldsMapEntry gone = {};
  gone.deletedLuid[5] = 77;
  put(1, 5, gone);
  SmldsMapEntry changed = entry(1, 1);
  // The flag is kept per profile, and 2 marks a pending Replace. Card 0 keeps the flag of its Add.
  for (uint8_t &f : changed.updateFlag) f = 2;
  put(1, 1, changed);
  SmldsMapEntry lost = {};
  lost.localLuid = 40;
  lost.pimDbLuid = 999;  // the store no longer has it
  for (uint8_t &f : lost.updateFlag) f = 2;
  put(1, 6, lost);
  SmldsSyncDbInfo *db = contacts();
  // Set after contacts() has filled the record. A full device gets no Adds, so the 3 changes
  // announced are one Delete and two Replaces. The lost item is counted too, although it then
  // drops out because its text can't be read.
  db->deviceFull = 1;
  root.clearLog();
  std::vector<std::string> calls = build();
  EXPECT_NE(find(calls, "StartSync{").find("NumberOfChanges=3"), std::string::npos);
  EXPECT_EQ(find(calls, "Delete"), "Delete{CmdID=2 Item{Source{LocURI=77}}}")
      << find(calls, "Delete");
  EXPECT_EQ(count(calls, "Add{"), 0u);
  ASSERT_EQ(count(calls, "Replace{"), 1u);
  EXPECT_EQ(dataOf(find(calls, "Replace{")), cards_[1]);
  EXPECT_NE(root.log().find("ERROR : Get Item Error. LUID = 40"), std::string::npos);
  // The failed read also clears the map entry, so the item is not tried again.
  EXPECT_EQ(entry(1, 6).localLuid, 0u);
  EXPECT_EQ(calls.back(), "EndSyncml Final");
}

TEST_F(Builders, DatabaseWithoutChangesIsDoneAtOnce) {
  SmldsSyncDbInfo *db = contacts();
  std::vector<std::string> calls = build();
  EXPECT_NE(find(calls, "StartSync{").find("NumberOfChanges=0"), std::string::npos);
  EXPECT_EQ(db->done, 1);
  EXPECT_EQ(calls.back(), "EndSyncml Final");
}

TEST_F(Builders, FinalRuleByState) {
  contacts();
  // In state 2 the phone's Final waits for the server's own Final, while in state 3 it is sent
  // either way. Neither state opens a Sync.
  ws_->state = 2;
  ws_->serverFinal = 0;
  std::vector<std::string> calls = build();
  EXPECT_EQ(calls.back(), "EndSyncml");
  EXPECT_EQ(find(calls, "StartSync{"), "");
  ws_->serverFinal = 1;
  EXPECT_EQ(build().back(), "EndSyncml Final");
  ws_->state = 3;
  ws_->serverFinal = 0;
  EXPECT_EQ(build().back(), "EndSyncml Final");
}

TEST_F(Builders, HeaderCredentials) {
  contacts();
  ws_->state = 3;
  ws_->syncInfo->authType = 2;
  EXPECT_NE(build()[0].find("Cred{Meta{Type=syncml:auth-MAC Format=b64}}"), std::string::npos);
  ws_->syncInfo->authType = 1;
  ws_->syncInfo->nonceLength = 200;  // more than the nonce field holds
  tncStrCpy(ws_->userName, "pc");
  tncStrCpy(ws_->password, "secret");
  std::string header = build()[0];
  EXPECT_NE(header.find("Source{LocURI=IMEI:000000000000000 LocName=pc}"), std::string::npos);
  EXPECT_NE(header.find("Meta{Type=syncml:auth-md5 Format=b64}"), std::string::npos);
  // A type the builder does not know yields a header without credentials rather than a failed
  // message.
  ws_->syncInfo->authType = 7;
  EXPECT_EQ(build()[0].find("Cred"), std::string::npos);
  ws_->syncInfo->authType = 0;
  ws_->headerClass = 0;  // the server accepted the header
  EXPECT_EQ(build()[0].find("Cred"), std::string::npos);
  // Without the transport the header is missing and the message fails.
  tncTransportNetworkClose(1);
  // Either call may report the failure; the combined value is nonzero as soon as one of them does.
  EXPECT_NE(tncWbxmlEncoderStructInit(ws_->encoder) | tncWbxmlEncoder(ws_->encoder), 0);
}

TEST_F(Builders, MapsCollectTheItemsOfADatabase) {
  SmldsSyncDbInfo *db = contacts();
  ws_->state = 2;
  ws_->serverFinal = 1;
  smldsBuildMakeMapItem(ws_, db, "12", "1001");
  // The second item joins the Map begun by the first, so the list holds one record. The phone's id
  // 12 becomes the Source and the server's 1001 the Target.
  smldsBuildMakeMapItem(ws_, db, "13", "1002");
  EXPECT_EQ(tncListGetCount(ws_->mapList), 1);
  std::vector<std::string> calls = build();
  EXPECT_EQ(find(calls, "Map"),
            "Map{CmdID=1 Target{LocURI=./Contacts} Source{LocURI=./Phonebook} "
            "MapItem{Target{LocURI=1001} Source{LocURI=12}} MapItem{Target{LocURI=1002} "
            "Source{LocURI=13}}}")
      << find(calls, "Map");
  // The Map has gone out with the message, so the database must no longer point to it; a later
  // item has to begin a new one.
  EXPECT_EQ(db->pendingMap, nullptr);
}

TEST(BuildHelpers, PopLowestRef) {
  TncList *list = nullptr;
  tncListCreate(&list, nullptr);
  // References compare as numbers, so 7 comes before 12 although text order would say otherwise.
  // "x" and "999999999" are not taken and stay in the list.
  for (const char *ref : {"12", "3", "x", "999999999", "3", "7"}) {
    TncWbxmlStatus *s = static_cast<TncWbxmlStatus *>(tncMemAlloc(sizeof(TncWbxmlStatus)));
    s->CmdRef = tncStrDup(ref);
    tncListAppend(list, s);
  }
  TncWbxmlStatus *first = static_cast<TncWbxmlStatus *>(list->head->next->element);
  std::vector<std::string> popped;
  // The loop ends on null although two records remain. A popped record belongs to the caller, who
  // copies its reference before deleting it.
  while (TncWbxmlStatus *s = smldsBuildPopLowestRef(list)) {
    if (popped.empty()) {
      EXPECT_EQ(s, first);  // the first of two equal values
    }
    popped.push_back(s->CmdRef);
    tncWbxmlDeleteStatus(s);
  }
  EXPECT_EQ(popped, (std::vector<std::string>{"3", "3", "7", "12"}));
  EXPECT_EQ(tncListGetCount(list), 2);
  tncListDestroy(list, [](void *p) { tncWbxmlDeleteStatus(static_cast<TncWbxmlStatus *>(p)); });
  EXPECT_EQ(smldsBuildPopLowestRef(nullptr), nullptr);
}

TEST(BuildHelpers, EmailCtCap) {
  TncWbxmlCtCap12 cap = {};
  // Slot 0 is taken beforehand to show that the builder appends after existing properties. Nine
  // more follow, which puts emailitem at index 9.
  tncWbxmlDevinfSetText(cap.Property[0].PropName, sizeof cap.Property[0].PropName, "BEGIN");
  smldsBuildMakeEmailCtCap(&cap);
  std::vector<std::string> names;
  for (const TncWbxmlProperty12 &p : cap.Property)
    if (p.PropName[0]) names.push_back(std::string(p.PropName) + ":" + p.DataType);
  EXPECT_EQ(names,
            (std::vector<std::string>{"BEGIN:", "read:bool", "forwarded:bool", "replied:bool",
                                      "received:datetime", "create:datetime", "modified:datetime",
                                      "deleted:bool", "flagged:bool", "emailitem:bin"}));
  TncWbxmlProperty12 &item = cap.Property[9];
  ASSERT_EQ(tncListGetCount(item.PropParamList), 2);
  TncWbxmlPropParam12 *enc = static_cast<TncWbxmlPropParam12 *>(item.PropParamList->head->element);
  EXPECT_STREQ(enc->ParamName, "enc");
  EXPECT_EQ(tncListGetCount(enc->ValEnumList), 2);
  EXPECT_STREQ(static_cast<char *>(enc->ValEnumList->head->next->element), "quoted-printable");
  TncWbxmlPropParam12 *tt =
      static_cast<TncWbxmlPropParam12 *>(item.PropParamList->head->next->element);
  EXPECT_STREQ(tt->ParamName, "texttype");
  EXPECT_STREQ(static_cast<char *>(tt->ValEnumList->head->element), "text/plain");
  // The record itself is on the stack; this releases the lists hanging from its properties.
  tncWbxmlDeleteDevinfCtCap12(&cap);
}

}  // namespace
