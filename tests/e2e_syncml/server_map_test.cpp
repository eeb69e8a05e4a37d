// SyncML DS rows about the phone's map tables against the PC suite's own
// server side: a table that grows past its default and outlives a restart
// of the agent, a table at its cap, and the server's Replaces and Deletes of
// items the phone no longer has or never had.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "server_session.h"

using syncml_server::Node;
using syncml_server::ServerDatabase;
using syncml_server::SyncmlServer;

namespace e2e_syncml {
namespace {

TEST_F(ServerSession, FortyAddsGrowTheTableAndOutliveARestart) {
  SyncmlServer &s = makeServer();
  s.database("./Contacts").code = syncml_server::kSlow;
  std::vector<std::string> luids;
  for (int i = 1; i <= 40; ++i)
    luids.push_back(s.addItem("./Contacts", card("Many" + std::to_string(i))));
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(statusCodes(s.phoneMessages(), "Add"), std::vector<int>(40, 201));
  size_t mapped = 0;
  for (const Node &m : s.phoneMessages())
    for (const Node *map : commands(m, "Map")) mapped += map->all("MapItem").size();
  EXPECT_EQ(mapped, 40u);
  EXPECT_EQ(s.database("./Contacts").phoneLuid.size(), 40u);
  EXPECT_TRUE(endedWith(13)) << phone.agentLog();
  EXPECT_EQ(mapTableSize(1), 40u);  // 10, then 20, then 40 entries
  EXPECT_EQ(mapEntries(1).size(), 40u);
  EXPECT_GE(mapFile(1).size(), 40u * 48);
  ASSERT_TRUE(phone.closeSession()) << phone.logs();

  // A new agent reads the grown table back.
  phone.killAgent();
  ASSERT_TRUE(phone.startAgent()) << phone.logs();
  s.database("./Contacts").code = syncml_server::kTwoWay;
  s.replaceItem("./Contacts", luids[39], card("Many40Changed"));
  s.deleteItem("./Contacts", luids[10]);
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  r = run(1);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(statusCodes(s.phoneMessages(), "Replace"), std::vector<int>{200});
  EXPECT_EQ(statusCodes(s.phoneMessages(), "Delete"), std::vector<int>{200});
  EXPECT_TRUE(endedWith(13)) << phone.agentLog();
  phonedata::Phone p = phone.provider().snapshot();
  EXPECT_EQ(p.contacts.items.size(), 39u);
  std::string all = contactTexts();
  EXPECT_NE(all.find("N:Many40Changed;"), std::string::npos);
  EXPECT_EQ(all.find("N:Many11;"), std::string::npos);
  EXPECT_NE(all.find("N:Many12;"), std::string::npos);
  EXPECT_EQ(mapEntries(1).size(), 39u);
  EXPECT_EQ(mapTableSize(1), 40u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// A map table capped at five entries.
class CappedTable : public ServerSession {
 protected:
  void seed() override { setenv("HANDSET_SYNC_MAP_TABLE_MAX", "5", 1); }
  void TearDown() override {
    unsetenv("HANDSET_SYNC_MAP_TABLE_MAX");
    ServerSession::TearDown();
  }
};

TEST_F(CappedTable, SixthAddIsRefusedAndNotStored) {
  SyncmlServer &s = makeServer();
  s.database("./Contacts").code = syncml_server::kSlow;
  for (int i = 1; i <= 6; ++i) s.addItem("./Contacts", card("Capped" + std::to_string(i)));
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(statusCodes(s.phoneMessages(), "Add"),
            (std::vector<int>{201, 201, 201, 201, 201, 510}));
  phonedata::Phone p = phone.provider().snapshot();
  EXPECT_EQ(p.contacts.items.size(), 5u);
  EXPECT_EQ(contactTexts().find("N:Capped6;"), std::string::npos);
  EXPECT_EQ(s.database("./Contacts").phoneLuid.size(), 5u);
  EXPECT_EQ(mapEntries(1).size(), 5u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// After a slow sync of three, the phone's own store lost one of them; the
// server replaces it, replaces an item under a LUID the phone never gave
// and deletes another such LUID.
TEST_F(ServerSession, ReplacesAndDeletesOfItemsThePhoneLacks) {
  SyncmlServer &s = makeServer();
  s.database("./Contacts").code = syncml_server::kSlow;
  std::string gone = s.addItem("./Contacts", card("Person1"));
  s.addItem("./Contacts", card("Person2"));
  s.addItem("./Contacts", card("Person3"));
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  std::map<uint32_t, uint32_t> before = mapEntries(1);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_TRUE(phone.closeSession()) << phone.logs();
  phone.provider().withPhone([](phonedata::Phone &p) {
    for (auto it = p.contacts.items.begin(); it != p.contacts.items.end(); ++it)
      if (it->second.find("N:Person1;") != std::string::npos) {
        p.contacts.remove(it->first);
        break;
      }
  });

  ServerDatabase &db = s.database("./Contacts");
  db.code = syncml_server::kTwoWay;
  s.replaceItem("./Contacts", gone, card("Person1Back"));
  // Items the server believes the phone holds under LUIDs it never gave.
  db.items["9001"] = card("Nobody");
  db.phoneLuid["9001"] = "99";
  db.changed.insert("9001");
  db.deleted.insert("98");
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  phone.provider().clearRequests();
  r = run(2);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  std::vector<std::string> answered;
  for (const Node &m : s.phoneMessages())
    for (const Node *st : commands(m, "Status"))
      if (st->textAt("Cmd") == "Replace" || st->textAt("Cmd") == "Delete")
        answered.push_back(st->textAt("Cmd") + " " + st->textAt("TargetRef") + " " +
                           st->textAt("Data"));
  std::string person1 = db.phoneLuid[gone];
  std::multiset<std::string> codes(answered.begin(), answered.end());
  EXPECT_EQ(codes, (std::multiset<std::string>{"Replace " + person1 + " 201", "Replace 99 404",
                                               "Delete 98 211"}))
      << phone.agentLog();
  phonedata::Phone p = phone.provider().snapshot();
  EXPECT_EQ(p.contacts.items.size(), 3u);
  std::string all = contactTexts();
  EXPECT_NE(all.find("N:Person1Back;"), std::string::npos);
  EXPECT_EQ(all.find("N:Nobody;"), std::string::npos);
  // The one entry of the lost item now holds the store's new identifier.
  std::map<uint32_t, uint32_t> after = mapEntries(1);
  ASSERT_EQ(after.size(), 3u);
  uint32_t local = static_cast<uint32_t>(std::stoul(person1));
  ASSERT_TRUE(after.count(local));
  EXPECT_NE(after[local], before[local]);
  ASSERT_TRUE(p.contacts.items.count(static_cast<int32_t>(after[local])));
  EXPECT_NE(p.contacts.items.at(static_cast<int32_t>(after[local])).find("N:Person1Back;"),
            std::string::npos);
  EXPECT_TRUE(endedWith(13, 2)) << phone.agentLog();
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

}  // namespace
}  // namespace e2e_syncml
