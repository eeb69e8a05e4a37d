// The session workspace: what it takes from the profile, the alert-code
// tables, the actions of sent commands and the release of everything it owns.
#include "session_fixture.h"
#include "tnc_byteorder.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

using Workspace = SessionTest;

// Creates eight workspaces in a row and deletes only the last, since a new one takes the place of
// the one before. The table pins how the two words combine: with a at 1, b 1 gives 0, b 0 gives 1
// and b 5 gives 3; with a at 0, b 1 gives 2 and b 0 or 7 gives 1; with a at 2, both rows give 1.
TEST_F(Workspace, TakesTheProfile) {
  struct {
    uint32_t a, b;
    int32_t mode;
  } modes[] = {{1, 1, 0}, {1, 0, 1}, {1, 5, 3}, {0, 1, 2},
               {0, 0, 1}, {0, 7, 1}, {2, 1, 1}, {2, 0, 1}};
  for (const auto &m : modes) {
    SCOPED_TRACE(testing::Message() << m.a << "," << m.b);
    SmldsSyncInfo *info = profile({1, 0, 1, 0});
    info->version = 3;
    // These profile fields hold little-endian bytes, hence tncPutLe32; the workspace keeps
    // serverType as a plain number, so 8 can be compared directly below.
    tncPutLe32(info->modeWordA, m.a);
    tncPutLe32(info->modeWordB, m.b);
    tncPutLe32(info->serverType, 8);
    SmldsGlobalWorkSpace *ws = smldsGlobalCreateWorkSpace(info);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(smldsGlobalGetWorkSpace(), ws);
    EXPECT_EQ(ws->derivedMode, m.mode);
    EXPECT_EQ(ws->version, 3);
    EXPECT_EQ(ws->headerClass, 1);
    EXPECT_EQ(ws->msgId, 1);
    EXPECT_EQ(ws->cmdId, 1);
    EXPECT_EQ(ws->serverType, 8u);
    // The workspace keeps the profile pointer itself, so the profile must not be freed here.
    EXPECT_EQ(ws->syncInfo, info);
    EXPECT_EQ((std::vector<uint32_t>(ws->dbEnable, ws->dbEnable + 4)),
              (std::vector<uint32_t>{1, 0, 1, 0}));
    EXPECT_EQ(ws->decoder->user, ws);
    EXPECT_EQ(ws->encoder->user, ws);
    EXPECT_EQ(ws->encoder->version, 3);
  }
  smldsGlobalDeleteWorkSpace();
  EXPECT_EQ(g_ptsmldsGlobalWorkSpace, nullptr);
  // Emptied first so that the warning found below can only come from the next call.
  root.clearLog();
  EXPECT_EQ(smldsGlobalGetWorkSpace(), nullptr);
  EXPECT_NE(root.log().find("WARNING : Workspace is NULL"), std::string::npos);
}

// Several received codes share a type, but each type is sent with one code: 206 is read as type 2,
// and type 2 is written as 200. The whole string has to match, so 2060, 20 and a 200 with a
// leading space give 0.
TEST_F(Workspace, AlertCodes) {
  struct {
    const char *code;
    uint8_t type;
  } received[] = {{"100", 1}, {"200", 2}, {"206", 2},  {"201", 3},  {"202", 4},  {"207", 4},
                  {"203", 5}, {"208", 5}, {"204", 6},  {"209", 6},  {"205", 7},  {"210", 7},
                  {"222", 8}, {"223", 9}, {"224", 10}, {"225", 11}, {"2060", 0}, {"20", 0},
                  {"", 0},    {"211", 0}, {" 200", 0}};
  for (const auto &r : received) EXPECT_EQ(smldsGlobalGetAlertType(r.code), r.type) << r.code;
  EXPECT_EQ(smldsGlobalGetAlertType(nullptr), 0);
  // The index is the alert type; 0 and 12 lie just outside the range 1 to 11 and have no code.
  const char *sent[] = {nullptr, "100", "200", "201", "202", "203",  "204",
                        "205",   "222", "223", "224", "225", nullptr};
  for (uint8_t type = 0; type <= 12; ++type) {
    if (sent[type])
      EXPECT_STREQ(smldsGlobalGetAlertCode(type), sent[type]);
    else
      EXPECT_EQ(smldsGlobalGetAlertCode(type), nullptr);
  }
}

TEST_F(Workspace, ActionOfAnEarlierMessageIsFound) {
  SmldsGlobalWorkSpace *ws = workspace();
  ws->cmdId = 4;  // command 3 was just built
  // The action is filed under cmdId - 1, because the counter already points at the next command: 4
  // here gives 3.
  SmldsAction *first = smldsGlobalCreateAction(ws, "Add");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->msgId, 1);
  EXPECT_EQ(first->cmdId, 3);
  EXPECT_STREQ(first->cmdName, "Add");
  ws->msgId = 2;
  ws->cmdId = 4;  // the same CmdID in another message
  SmldsAction *second = smldsGlobalCreateAction(ws, "Replace");
  // Both actions carry command id 3, so the lookup needs the message id as well to tell them
  // apart.
  EXPECT_EQ(smldsGlobalFindAction(ws, 1, 3), first);
  EXPECT_EQ(smldsGlobalFindAction(ws, 2, 3), second);
  root.clearLog();
  EXPECT_EQ(smldsGlobalFindAction(ws, 3, 3), nullptr);
  EXPECT_NE(root.log().find("ERROR : Not Found Action"), std::string::npos);
  EXPECT_EQ(smldsGlobalFindAction(nullptr, 1, 3), nullptr);
}

// Run under LeakSanitizer in the asan stage: everything queued is released.
TEST_F(Workspace, DeleteReleasesEverythingQueued) {
  SmldsGlobalWorkSpace *ws = workspace({1, 1, 1, 1});
  for (TncList *queue : {ws->addList, ws->replaceList, ws->deleteList}) {
    SmldsSyncItemInfo *item = static_cast<SmldsSyncItemInfo *>(tncMemAlloc(sizeof *item));
    // The 12 bytes are the 11 characters and the closing NUL. The strings are heap copies because
    // the workspace releases them.
    item->data = static_cast<uint8_t *>(tncMemDup("BEGIN:VCARD", 12));
    item->sourceUri = tncStrDup("1001");
    item->sourceParent = tncStrDup("7");
    tncListAppend(queue, item);
  }
  SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(tncMemAlloc(sizeof *db));
  db->localUri = tncStrDup("./Phonebook");
  db->remoteUri = tncStrDup("Contacts");
  db->mimeType = tncStrDup("text/x-vcard");
  db->mimeType2 = tncStrDup("text/x-vcard");
  tncListAppend(ws->dbList, db);
  smldsGlobalCreateAction(ws, "Add");
  TncWbxmlAlert *alert = static_cast<TncWbxmlAlert *>(tncMemAlloc(sizeof(TncWbxmlAlert)));
  alert->Data = tncStrDup("201");
  tncListAppend(ws->alertList, alert);
  TncWbxmlStatus *status = static_cast<TncWbxmlStatus *>(tncMemAlloc(sizeof(TncWbxmlStatus)));
  status->Data = tncStrDup("200");
  tncListAppend(ws->statusList, status);
  TncWbxmlMap *map = static_cast<TncWbxmlMap *>(tncMemAlloc(sizeof(TncWbxmlMap)));
  map->CmdID = tncStrDup("5");
  tncListAppend(ws->mapList, map);
  // The same map is reachable from mapList and from the database entry, so the release must free
  // it through just one of them.
  db->pendingMap = map;
  ws->pendingResults = static_cast<TncWbxmlResults *>(tncMemAlloc(sizeof(TncWbxmlResults)));
  ws->pendingPut = static_cast<TncWbxmlPut *>(tncMemAlloc(sizeof(TncWbxmlPut)));
  ws->largeObjectSource = tncStrDup("1002");
  ws->largeObjectType = tncStrDup("text/x-vcard");
  tncBufferCreate(&ws->largeObjectBuffer, 100);
  ws->sendObject = static_cast<uint8_t *>(tncMemAlloc(100));
  // Neither call takes a workspace; both fill lists of the current one, and the asserts below make
  // sure that the leak check has something to find there.
  smldsUpdateSaveNotifyList(0, 1, 3, 0);
  smldsUpdateSaveUpdateList(1, 1, 4, 0);
  ASSERT_NE(ws->notifyList, nullptr);
  ASSERT_NE(ws->updateReceiveList, nullptr);
  // A new workspace replaces the old one with all it holds.
  SmldsGlobalWorkSpace *next = workspace();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(tncListGetCount(next->addList), 0);
  smldsGlobalDeleteWorkSpace();
  EXPECT_EQ(g_ptsmldsGlobalWorkSpace, nullptr);
}

TEST_F(Workspace, StaticState) {
  smldsGlobalSetHttpMode(1);  // no workspace: nothing
  EXPECT_EQ(smldsGlobalIsHttpMode(), 0u);
  // Sync mode and progress do not need a workspace, unlike the HTTP mode above, so they can be set
  // before one exists.
  smldsGlobalSetSyncMode(3);
  smldsGlobalSetProgress(9);
  EXPECT_EQ(smldsGlobalGetSyncMode(), 3);
  EXPECT_EQ(smldsGlobalGetProgress(), 9);
  SmldsGlobalWorkSpace *ws = workspace({0, 0, 0, 0});
  smldsGlobalSetHttpMode(1);
  EXPECT_EQ(smldsGlobalIsHttpMode(), 1u);
  SmldsSyncInfo *info = profile({1, 1, 0, 1});
  smldsGlobalSetDbEnable(info);
  // The flags were copied out of the profile, so it can go before they are read back.
  tncMemFree(info);
  EXPECT_EQ(smldsGlobalGetPhonebookEnable(), 1u);
  EXPECT_EQ(smldsGlobalGetCalendarEnable(), 1u);
  EXPECT_EQ(smldsGlobalGetTaskEnable(), 0u);
  EXPECT_EQ(smldsGlobalGetMemoEnable(), 1u);
  smldsGlobalSetTaskEnable(1);
  EXPECT_EQ(ws->dbEnable[2], 1u);
  // Clears the HTTP mode and the enable flags inside the live workspace too; ws itself stays valid
  // and is read below.
  smldsGlobalClearStaticVar();
  EXPECT_EQ(smldsGlobalGetSyncMode(), 0);
  EXPECT_EQ(smldsGlobalIsHttpMode(), 0u);
  EXPECT_EQ((std::vector<uint32_t>(ws->dbEnable, ws->dbEnable + 4)),
            (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(smldsGlobalGetStaticVar(), &g_tsmldsGlobalStaticVar);
}

}  // namespace
