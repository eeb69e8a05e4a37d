// SyncML DS sessions against the PC suite's own server side: the real
// router and agent, the stand-in provider, and a server that answers each
// phone message as it comes (xml2wbxml and wbxml2xml in between). Each row
// checks the phone's messages as the server read them, the phone's store,
// the profile's bytes and the map files.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>

#include "server_session.h"

using syncml_server::Node;
using syncml_server::ServerDatabase;
using syncml_server::ServerOptions;
using syncml_server::SyncmlServer;

namespace e2e_syncml {
namespace {

// A slow sync of three items into an empty phone, then a two-way session
// after the server changed one and deleted another; the server lists its
// Replace first, the phone applies its deletes first.
TEST_F(ServerSession, SlowSyncThenTwoWayWithTheServersChanges) {
  ServerOptions o;
  o.getDevInf = true;
  o.replacesBeforeDeletes = true;
  SyncmlServer &s = makeServer(o);
  s.database("./Contacts").code = syncml_server::kSlow;
  std::string a = s.addItem("./Contacts", card("Person1"));
  std::string b = s.addItem("./Contacts", card("Person2"));
  s.addItem("./Contacts", card("Person3"));
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  ASSERT_EQ(s.phoneMessages().size(), 3u);
  const Node &first = s.phoneMessages()[0];
  EXPECT_EQ(first.textAt("SyncHdr/MsgID"), "1");
  EXPECT_EQ(commands(first, "Put").size(), 1u);
  std::vector<const Node *> alerts = commands(first, "Alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->textAt("Data"), "201");
  EXPECT_EQ(alerts[0]->textAt("Item/Meta/Anchor/Last"), "00000000T000000Z");
  EXPECT_EQ(alerts[0]->textAt("Item/Meta/MaxObjSize"), "4096");
  EXPECT_NE(first.at("SyncBody/Final"), nullptr);
  std::string next = alerts[0]->textAt("Item/Meta/Anchor/Next");
  EXPECT_EQ(next.size(), 15u);
  // The server's Get of the device information is answered with Results;
  // the phone has nothing of its own to send.
  const Node &second = s.phoneMessages()[1];
  EXPECT_EQ(commands(second, "Results").size(), 1u);
  EXPECT_EQ(statusCodes(second, "Get"), std::vector<int>{200});
  ASSERT_EQ(commands(second, "Sync").size(), 1u);
  EXPECT_EQ(commands(second, "Sync")[0]->textAt("NumberOfChanges"), "0");
  EXPECT_EQ(statusCodes(s.phoneMessages()[2], "Add"), (std::vector<int>{201, 201, 201}));
  std::vector<const Node *> maps = commands(s.phoneMessages()[2], "Map");
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->all("MapItem").size(), 3u);
  EXPECT_EQ(s.databases()[0].phoneLuid.size(), 3u);
  EXPECT_TRUE(endedWith(13)) << phone.agentLog();
  std::string p = profile();
  EXPECT_EQ(p.substr(kContactsBlock + kAnchor, 15), next);
  EXPECT_EQ(p[kContactsBlock + kSyncType], 2);
  EXPECT_EQ(p[kContactsBlock + kLastResult], 2);
  EXPECT_EQ(mapEntries(1).size(), 3u);
  ASSERT_TRUE(phone.closeSession()) << phone.logs();

  s.database("./Contacts").code = syncml_server::kTwoWay;
  s.replaceItem("./Contacts", a, card("Person1Changed"));
  s.deleteItem("./Contacts", b);
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  phone.provider().clearRequests();
  r = run(2);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(commands(s.phoneMessages()[3], "Alert")[0]->textAt("Data"), "200");
  EXPECT_NE(commands(s.phoneMessages()[3], "Alert")[0]->textAt("Item/Meta/Anchor/Last"),
            "00000000T000000Z");
  // The server's Sync as sent: the Replace first.
  std::vector<std::string> order;
  for (const Node *sync : commands(s.serverMessages()[4], "Sync"))
    for (const Node &c : sync->kids)
      if (c.name == "Replace" || c.name == "Delete") order.push_back(c.name);
  ASSERT_EQ(order, (std::vector<std::string>{"Replace", "Delete"}));
  const Node &answer = s.phoneMessages()[5];
  std::vector<std::string> answered;
  for (const Node *st : commands(answer, "Status"))
    if (st->textAt("Cmd") == "Replace" || st->textAt("Cmd") == "Delete")
      answered.push_back(st->textAt("Cmd") + " " + st->textAt("Data"));
  EXPECT_EQ(answered, (std::vector<std::string>{"Delete 200", "Replace 200"}));
  EXPECT_EQ(commandsSent({"040", "041", "042"}), (std::vector<std::string>{"042", "041"}));
  std::multiset<std::string> held;
  for (const auto &item : phone.provider().snapshot().contacts.items) held.insert(item.second);
  EXPECT_EQ(held, (std::multiset<std::string>{card("Person1Changed"), card("Person3")}));
  EXPECT_EQ(mapEntries(1).size(), 2u);
  EXPECT_TRUE(endedWith(13, 2)) << phone.agentLog();
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// Credentials: basic taken at once; md5 after the server's challenge, the
// credential checked by the server's own digest. No secret reaches the log.
TEST_F(ServerSession, CredentialsAreTakenAndNeverLogged) {
  struct Case {
    syncml_server::Auth auth;
    std::vector<int> headerCodes;
  } cases[] = {{syncml_server::Auth::Basic, {212, 200, 200}},
               {syncml_server::Auth::Md5, {401, 212, 200, 200}}};
  size_t sessions = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.auth));
    ServerOptions o;
    o.auth = c.auth;
    SyncmlServer &s = makeServer(o);
    s.database("./Contacts").code = syncml_server::kSlow;
    s.addItem("./Contacts", card("Secretive"));
    if (sessions) {
      ASSERT_TRUE(phone.openSession()) << phone.logs();
    }
    pcsuite::SyncmlRun r = run(++sessions);
    EXPECT_TRUE(r.completed) << r.error << phone.agentLog();
    EXPECT_EQ(s.headerCodes(), c.headerCodes);
    ASSERT_FALSE(s.phoneMessages().empty());
    const Node &last = s.phoneMessages()[c.headerCodes.size() == 4 ? 1 : 0];
    EXPECT_EQ(last.textAt("SyncHdr/Cred/Meta/Type"),
              c.auth == syncml_server::Auth::Basic ? "syncml:auth-basic" : "syncml:auth-md5");
    expectNoSecrets(last.textAt("SyncHdr/Cred/Data"));
    EXPECT_TRUE(phone.closeSession()) << phone.logs();
  }
}

// The md5 credential as python's hashlib and base64 compute it:
// b64(md5(b64(md5(user ":" password)) ":" nonce)), the nonce as sent in base64.
std::string pythonMd5Credential(const std::string &user, const std::string &password,
                                const std::string &nonceB64) {
  std::string cmd =
      "python3 -c 'import base64,hashlib,sys; a=base64.b64encode(hashlib.md5(sys.argv[1].encode())"
      ".digest()); print(base64.b64encode(hashlib.md5(a+b\":\"+base64.b64decode(sys.argv[2]))"
      ".digest()).decode())' " +
      user + ":" + password + " " + nonceB64;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char line[128] = {};
  if (!fgets(line, sizeof line, p)) line[0] = 0;
  pclose(p);
  std::string out = line;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Two element trees alike: names, namespaces, texts and children in order;
// the texts of CmdIDs (the phone's counter runs on through the session) and
// of Next anchors (the local time when the Alert is built) may differ.
bool sameTree(const Node &a, const Node &b) {
  if (a.name != b.name || a.ns != b.ns || a.kids.size() != b.kids.size()) return false;
  if (a.text != b.text && a.name != "CmdID" && a.name != "Next") return false;
  for (size_t i = 0; i < a.kids.size(); ++i)
    if (!sameTree(a.kids[i], b.kids[i])) return false;
  return true;
}

// The server challenges MsgID 1 with md5 and refuses the retried message
// too: the retry repeats the first message with the md5 credential, the
// second 401 ends the session before any header was accepted.
TEST_F(ServerSession, Md5ChallengeRetriedOnceThenASecond401Ends) {
  ServerOptions o;
  o.auth = syncml_server::Auth::Md5;
  o.refuseLogins = 1;
  SyncmlServer &s = makeServer(o);
  s.database("./Contacts").code = syncml_server::kSlow;
  s.addItem("./Contacts", card("Refused"));
  std::string before = profile();
  ASSERT_EQ(before.size(), 1748u);
  pcsuite::SyncmlRun r = run();
  EXPECT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(s.headerCodes(), (std::vector<int>{401, 401}));
  ASSERT_EQ(s.phoneMessages().size(), 2u);
  const Node &first = s.phoneMessages()[0], &retry = s.phoneMessages()[1];
  EXPECT_EQ(first.textAt("SyncHdr/MsgID"), "1");
  EXPECT_EQ(first.textAt("SyncHdr/Cred/Meta/Type"), "syncml:auth-basic");
  EXPECT_EQ(retry.textAt("SyncHdr/MsgID"), "2");
  EXPECT_EQ(retry.textAt("SyncHdr/Cred/Meta/Type"), "syncml:auth-md5");
  // The same DevInf Put and Alerts again.
  ASSERT_NE(first.child("SyncBody"), nullptr);
  ASSERT_NE(retry.child("SyncBody"), nullptr);
  EXPECT_EQ(commands(retry, "Put").size(), 1u);
  EXPECT_EQ(commands(retry, "Alert").size(), 1u);
  EXPECT_TRUE(sameTree(*first.child("SyncBody"), *retry.child("SyncBody")));
  std::string cred = retry.textAt("SyncHdr/Cred/Data");
  std::string expected = pythonMd5Credential("TARNELL", "PRAVOK", o.nonce);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(cred, expected);
  EXPECT_TRUE(endedWith(6)) << phone.agentLog();
  std::string after = profile();
  for (size_t at :
       {kContactsBlock + kAnchor, kContactsBlock + kSyncType, kContactsBlock + kLastResult})
    EXPECT_EQ(after.substr(at, at == kContactsBlock + kAnchor ? 16 : 1),
              before.substr(at, at == kContactsBlock + kAnchor ? 16 : 1))
        << at;
  EXPECT_TRUE(phone.provider().snapshot().contacts.items.empty());
  expectNoSecrets(cred);
  EXPECT_EQ(phone.agentLog().find(first.textAt("SyncHdr/Cred/Data")), std::string::npos);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// The server's answer to the phone's Sync package (state 2, no Map waiting)
// holds only its SyncHdr and Final: the phone sends nothing more and ends
// the session as completed.
TEST_F(ServerSession, FinalWithOnlyItsHeaderAfterThePhonesSyncEndsTheSession) {
  ServerOptions o;
  o.headerOnlyAnswerTo = 2;
  SyncmlServer &s = makeServer(o);
  s.database("./Contacts").code = syncml_server::kSlow;
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  ASSERT_EQ(s.phoneMessages().size(), 2u);
  const Node &sync = s.phoneMessages()[1];
  EXPECT_EQ(commands(sync, "Sync").size(), 1u);
  EXPECT_NE(sync.at("SyncBody/Final"), nullptr);
  ASSERT_EQ(s.serverMessages().size(), 2u);
  ASSERT_NE(s.serverMessages()[1].child("SyncBody"), nullptr);
  EXPECT_EQ(s.serverMessages()[1].child("SyncBody")->kids.size(), 1u);
  EXPECT_TRUE(endedWith(13)) << phone.agentLog();
  EXPECT_EQ(occurrences(phone.agentLog(), "tncTransportSend Send Size="), 2u);
  std::string p = profile();
  std::string next = commands(s.phoneMessages()[0], "Alert")[0]->textAt("Item/Meta/Anchor/Next");
  EXPECT_EQ(p.substr(kContactsBlock + kAnchor, 15), next);
  EXPECT_EQ(p[kContactsBlock + kSyncType], 2);
  EXPECT_EQ(p[kContactsBlock + kLastResult], 2);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// No next message from the server: the phone gives up 6 s after its own
// message (the step timer's ticks are not scaled); what it keeps depends on
// the profile's server type.
class ServerTimeOut : public ServerSession, public ::testing::WithParamInterface<int> {
 protected:
  ServerTimeOut() : ServerSession(120000) {}  // a backstop well past the phone's 6 s
};

TEST_P(ServerTimeOut, StoredAnchorAndTypeFollowTheServerType) {
  int type = GetParam();
  std::string p = profile();
  ASSERT_EQ(p.size(), 1748u);
  putLe32(p, kServerType, static_cast<uint32_t>(type));
  std::ofstream(phone.path("/data/Syncml/SyncML7.dat"), std::ios::binary) << p;
  SyncmlServer &s = makeServer();
  s.database("./Contacts").code = syncml_server::kSlow;
  pcsuite::SyncmlFaults stop;
  stop.stopAfter = 2;  // the phone's answer to the first server message stays unanswered
  pcsuite::SyncmlRun r = pcsuite::runSyncml(phone.obex(), s, stop);
  auto taken = std::chrono::steady_clock::now();
  EXPECT_TRUE(r.stopped) << r.error;
  ASSERT_TRUE(endedWith(19)) << phone.agentLog();
  auto waited = std::chrono::steady_clock::now() - taken;
  // The phone's timer started when it handed its message over, just before
  // the PC took it.
  EXPECT_GE(waited, std::chrono::milliseconds(5500));
  ASSERT_TRUE(phone.waitAgentLog("smldsGlobalDeleteWorkSpace", 2)) << phone.agentLog();
  std::string next = commands(s.phoneMessages()[0], "Alert")[0]->textAt("Item/Meta/Anchor/Next");
  p = profile();
  EXPECT_EQ(le32(p, kServerType), static_cast<uint32_t>(type));
  if (type == 3) {
    EXPECT_EQ(p.substr(kContactsBlock + kAnchor, 15), next);
    EXPECT_EQ(p[kContactsBlock + kSyncType], 2);
  } else {
    EXPECT_EQ(p.substr(kContactsBlock + kAnchor, 16), "00000000T000000Z");
    EXPECT_EQ(p[kContactsBlock + kSyncType], 3);
  }
  EXPECT_EQ(p[kContactsBlock + kLastResult], 1);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

INSTANTIATE_TEST_SUITE_P(ServerTypes, ServerTimeOut, ::testing::Values(8, 3));

// Fields longer than the phone keeps them are cut, logged by name, and the
// session goes on.
TEST_F(ServerSession, OverLongFieldsAreCutAndTheSessionGoesOn) {
  ServerOptions o;
  o.longFields = true;
  SyncmlServer &s = makeServer(o);
  s.database("./Contacts").code = syncml_server::kSlow;
  s.addItem("./Contacts", card("Cut"));
  pcsuite::SyncmlRun r = run();
  ASSERT_GE(s.phoneMessages().size(), 2u) << r.error << phone.agentLog();
  // The phone's Status for that header names it by the cut MsgID.
  const Node &second = s.phoneMessages()[1];
  std::vector<const Node *> st = commands(second, "Status");
  ASSERT_FALSE(st.empty());
  std::string msgRef = st[0]->textAt("MsgRef");
  EXPECT_LT(msgRef.size(), 40u);
  EXPECT_EQ(msgRef, std::string(msgRef.size(), '9'));
  // The RespURI became the target, cut to 256 characters.
  EXPECT_EQ(second.textAt("SyncHdr/Target/LocURI"), "OBEX://" + std::string(249, 'r'));
  // The Get without Target finds nothing.
  EXPECT_EQ(statusCodes(second, "Get"), std::vector<int>{404});
  std::string log = phone.agentLog();
  for (const char *field : {"MsgRef", "RespURI", "Meta Type", "CmdID"})
    EXPECT_NE(log.find(std::string("WARNING : ") + field + " cut to"), std::string::npos) << field;
  EXPECT_NE(log.find("WARNING : NextNonce cut to 64 bytes (length 90)"), std::string::npos);
  EXPECT_TRUE(r.completed) << r.error;
  EXPECT_EQ(phone.provider().snapshot().contacts.items.size(), 1u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// A 9,000-byte card from the server in chunks of 3,000 bytes, with the
// faults a server can make. A chunk the phone refuses ends the item on the
// server's side too.
TEST_F(ServerSession, ChunkedItemsAndTheirFaults) {
  const std::string big = cardOfSize("Big", 9000);
  struct Case {
    const char *name;
    void (*fault)(ServerOptions &);
    std::vector<int> codes;  // the phone's statuses for the chunks
    size_t alerts223;
    std::string held;  // what the phone then holds
  } cases[] = {
      {"whole", [](ServerOptions &) {}, {213, 213, 201}, 0, big},
      {"Size above the cap", [](ServerOptions &o) { o.chunkSizeDelta = 5 << 20; }, {424}, 0, ""},
      {"no Size", [](ServerOptions &o) { o.chunkWithoutSize = true; }, {411}, 0, ""},
      // The stray chunk is an item of its own.
      {"last chunk from another Source",
       [](ServerOptions &o) { o.lastChunkOtherSource = true; },
       {213, 213, 201},
       1,
       big.substr(6000)},
  };
  size_t sessions = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ServerOptions o;
    o.chunkBytes = 3000;
    c.fault(o);
    SyncmlServer &s = makeServer(o);
    s.database("./Contacts").code = syncml_server::kRefreshFromServer;
    s.addItem("./Contacts", big);
    if (sessions) {
      ASSERT_TRUE(phone.openSession()) << phone.logs();
    }
    // Nothing is stored while the phone is still answering chunks with 213.
    pcsuite::SyncmlFaults f;
    f.afterRead = [&](int) {
      std::vector<int> sent = statusCodes(s.phoneMessages().back(), "Add");
      if (!sent.empty() && sent.back() == 213) {
        EXPECT_TRUE(phone.provider().snapshot().contacts.items.empty());
      }
    };
    pcsuite::SyncmlRun r = run(++sessions, f);
    EXPECT_TRUE(r.completed) << r.error;
    if (c.codes.front() == 213) {
      // The Size went out with the first chunk only.
      std::vector<std::string> sizes;
      for (const Node &m : s.serverMessages())
        for (const Node *add : commands(m, "Add")) sizes.push_back(add->textAt("Meta/Size"));
      EXPECT_EQ(sizes, (std::vector<std::string>{"9000", "", ""}));
    }
    EXPECT_EQ(statusCodes(s.phoneMessages(), "Add"), c.codes) << phone.agentLog();
    size_t alerts223 = 0;
    for (const Node &m : s.phoneMessages())
      for (const Node *a : commands(m, "Alert")) alerts223 += a->textAt("Data") == "223";
    EXPECT_EQ(alerts223, c.alerts223);
    std::vector<std::string> held;
    for (const auto &item : phone.provider().snapshot().contacts.items) held.push_back(item.second);
    EXPECT_EQ(held, c.held.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.held});
    EXPECT_EQ(mapEntries(1).size(), held.size());
    EXPECT_TRUE(phone.closeSession()) << phone.logs();
  }
}

// The server's zero packet names no database of the profile: the phone
// disables all four, sends a first message without Alerts and ends.
TEST_F(ServerSession, ZeroPacketNamingNoDatabaseOfTheProfile) {
  SyncmlServer &s = makeServer();
  s.database("./Unknown").code = syncml_server::kTwoWay;
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  ASSERT_EQ(s.phoneMessages().size(), 1u);
  EXPECT_TRUE(commands(s.phoneMessages()[0], "Alert").empty());
  std::string p = profile();
  for (size_t block : {900u, 1112u, 1324u, 1536u}) EXPECT_EQ(p[block], 0) << block;
  EXPECT_TRUE(endedWith(5)) << phone.agentLog();
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// The PC ends the OBEX session after the server's first answer, before the
// phone's next message was answered.
TEST_F(ServerSession, DisconnectAfterTheFirstAnswerResetsTheAnchors) {
  SyncmlServer &s = makeServer();
  s.database("./Contacts").code = syncml_server::kSlow;
  s.addItem("./Contacts", card("Never"));
  pcsuite::SyncmlFaults stop;
  stop.stopAfter = 2;
  pcsuite::SyncmlRun r = pcsuite::runSyncml(phone.obex(), s, stop);
  ASSERT_TRUE(r.stopped) << r.error << phone.agentLog();
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
  ASSERT_TRUE(phone.waitAgentLog("smldsGlobalDeleteWorkSpace", 2)) << phone.agentLog();
  EXPECT_TRUE(endedWith(2)) << phone.agentLog();
  std::string p = profile();
  EXPECT_EQ(p.substr(kContactsBlock + kAnchor, 16), "00000000T000000Z");
  EXPECT_EQ(p[kContactsBlock + kSyncType], 3);
  EXPECT_TRUE(phone.provider().snapshot().contacts.items.empty());
}

// A refresh from the server after a slow sync of five items, the server
// holding three of them by then: the phone holds exactly those three.
TEST_F(ServerSession, RefreshFromTheServerLeavesExactlyItsItems) {
  SyncmlServer &s = makeServer();
  ServerDatabase &db = s.database("./Contacts");
  db.code = syncml_server::kSlow;
  std::vector<std::string> luids;
  for (int i = 1; i <= 5; ++i)
    luids.push_back(s.addItem("./Contacts", card("Five" + std::to_string(i))));
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  ASSERT_EQ(phone.provider().snapshot().contacts.items.size(), 5u);
  ASSERT_EQ(mapEntries(1).size(), 5u);
  ASSERT_TRUE(phone.closeSession()) << phone.logs();

  s.deleteItem("./Contacts", luids[0]);
  s.deleteItem("./Contacts", luids[3]);
  s.database("./Contacts").code = syncml_server::kRefreshFromServer;
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  r = run(2);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  std::multiset<std::string> held, wanted;
  for (const auto &item : phone.provider().snapshot().contacts.items) held.insert(item.second);
  for (const auto &item : s.database("./Contacts").items) wanted.insert(item.second);
  EXPECT_EQ(wanted.size(), 3u);
  EXPECT_EQ(held, wanted);
  EXPECT_EQ(mapEntries(1).size(), 3u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// Contacts stored and mapped before the agent starts: MAP_TABLE_CURRENT_SIZE
// and the contacts' map file as the agent keeps them.
class MappedSession : public ServerSession {
 protected:
  void seed() override {
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    phone.provider().withPhone([&](phonedata::Phone &p) {
      for (uint32_t i = 0; i < cards.size(); ++i)
        entries.push_back({i + 2, static_cast<uint32_t>(p.contacts.add(cards[i]))});
    });
    seedMap(1, entries);
  }
  // The data of every Add the phone sent in these messages.
  std::multiset<std::string> addedData(std::initializer_list<size_t> messages) {
    std::multiset<std::string> out;
    for (size_t m : messages)
      for (const Node *a : commands(server->phoneMessages()[m], "Add"))
        out.insert(a->textAt("Item/Data"));
    return out;
  }
  std::vector<std::string> cards;
};

// Sixty contacts of about 60 bytes.
class SixtyMapped : public MappedSession {
 protected:
  SixtyMapped() {
    for (int i = 0; i < 60; ++i) {
      std::string name = "Card" + std::to_string(100 + i);
      cards.push_back("BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name + "\r\nFN:" + name +
                      "\r\nEND:VCARD\r\n");
    }
  }
};

TEST_F(SixtyMapped, SlowSyncSendsThemInTwoMessages) {
  SyncmlServer &s = makeServer();
  s.database("./Contacts").code = syncml_server::kSlow;
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  ASSERT_GE(s.phoneMessages().size(), 3u);
  struct {
    size_t message;
    const char *changes;
    size_t adds;
    bool final;
  } rows[] = {{1, "60", 50, false}, {2, "10", 10, true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.message);
    const Node &m = s.phoneMessages()[row.message];
    std::vector<const Node *> syncs = commands(m, "Sync");
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0]->textAt("NumberOfChanges"), row.changes);
    EXPECT_EQ(commands(m, "Add").size(), row.adds);
    EXPECT_EQ(m.at("SyncBody/Final") != nullptr, row.final);
  }
  // Each stored card went out once, as the store holds it.
  std::multiset<std::string> stored;
  for (const auto &item : phone.provider().snapshot().contacts.items) stored.insert(item.second);
  EXPECT_EQ(addedData({1, 2}), stored);
  EXPECT_EQ(s.database("./Contacts").phoneLuid.size(), 60u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// The PC's OBEX packets are at most 0x1000 bytes and the phone's message is
// longer: its reply comes whole in several packets, both when the GET comes
// at once and when it comes after the phone handed the reply to its
// transport.
TEST_F(SixtyMapped, PhoneMessageLongerThanThePcPacketArrivesWhole) {
  ASSERT_TRUE(phone.closeSession()) << phone.logs();
  size_t sessions = 0;
  for (bool afterReady : {false, true}) {
    SCOPED_TRACE(afterReady);
    ASSERT_TRUE(phone.openSession(0x1000)) << phone.logs();
    SyncmlServer &s = makeServer();
    s.database("./Contacts").code = syncml_server::kSlow;
    pcsuite::SyncmlFaults f;
    const std::string sent = "tncTransportSend Send Size=";
    size_t sends = 0;
    {
      std::string log = phone.agentLog();
      for (size_t at = log.find(sent); at != std::string::npos; at = log.find(sent, at + 1))
        ++sends;
    }
    if (afterReady) f.beforeGet = [&](int n) { EXPECT_TRUE(phone.waitAgentLog(sent, sends + n)); };
    pcsuite::SyncmlRun r = run(++sessions, f);
    ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
    ASSERT_GE(r.phoneSizes.size(), 3u);
    EXPECT_GT(r.phoneSizes[1], 0x1000u);
    EXPECT_EQ(commands(s.phoneMessages()[1], "Add").size(), 50u);
    EXPECT_EQ(commands(s.phoneMessages()[2], "Add").size(), 10u);
    EXPECT_TRUE(phone.closeSession()) << phone.logs();
  }
}

// One contact of 10,000 bytes.
class LargeMapped : public MappedSession {
 protected:
  LargeMapped() {
    std::string head = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Large;Card\r\nNOTE:";
    std::string tail = "\r\nEND:VCARD\r\n";
    cards.push_back(head + std::string(10000 - head.size() - tail.size(), 'x') + tail);
  }
};

// The card goes in chunks that fill their messages; the server's 213 for
// the first chunk changes nothing on the phone, which sends the rest next.
TEST_F(LargeMapped, ItGoesInChunksFillingTheirMessages) {
  SyncmlServer &s = makeServer();
  s.database("./Contacts").code = syncml_server::kSlow;
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  ASSERT_GE(s.phoneMessages().size(), 3u);
  const Node &first = s.phoneMessages()[1], &last = s.phoneMessages()[2];
  std::vector<const Node *> a = commands(first, "Add"), b = commands(last, "Add");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_GT(r.phoneSizes[1], 7068u);
  std::string size = a[0]->textAt("Meta/Size");
  if (size.empty()) size = a[0]->textAt("Item/Meta/Size");
  EXPECT_EQ(size, "10000");
  EXPECT_NE(a[0]->at("Item/MoreData"), nullptr);
  EXPECT_EQ(first.at("SyncBody/Final"), nullptr);
  EXPECT_EQ(b[0]->at("Item/MoreData"), nullptr);
  EXPECT_NE(last.at("SyncBody/Final"), nullptr);
  EXPECT_EQ(a[0]->textAt("Item/Data") + b[0]->textAt("Item/Data"), cards[0]);
  // The server stored the card once, whole, after the last chunk.
  const ServerDatabase &db = s.database("./Contacts");
  ASSERT_EQ(db.items.size(), 1u);
  EXPECT_EQ(db.items.begin()->second, cards[0]);
  phonedata::Phone ph = phone.provider().snapshot();
  ASSERT_EQ(ph.contacts.items.size(), 1u);
  EXPECT_EQ(ph.contacts.items.begin()->second, cards[0]);
  EXPECT_EQ(mapEntries(1).size(), 1u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// Calendar Replaces: an event the server added is deleted and added again
// (the phone keeps one map entry with the new store identifier); an entry
// of addition type 2 whose event is still PERSONAL is replaced in place.
class CalendarSession : public ServerSession {
 protected:
  void seed() override {
    phone.provider().withPhone([&](phonedata::Phone &p) {
      personalId = static_cast<uint32_t>(p.events.add(event("Own", "PERSONAL")));
    });
    seedMap(2, {{0xF0000002u, personalId}});
  }
  uint32_t personalId = 0;
};

TEST_F(CalendarSession, ReplacesFollowTheEventsCategory) {
  SyncmlServer &s = makeServer();
  ServerDatabase &db = s.database("./Schedule");
  db.code = syncml_server::kTwoWay;
  std::string added = s.addItem("./Schedule", event("Planning"));
  db.items["7001"] = event("Own", "PERSONAL");
  db.phoneLuid["7001"] = std::to_string(static_cast<int32_t>(0xF0000002u));
  pcsuite::SyncmlRun r = run();
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  std::map<uint32_t, uint32_t> before = mapEntries(2);
  ASSERT_EQ(before.size(), 2u);
  ASSERT_TRUE(phone.closeSession()) << phone.logs();

  s.replaceItem("./Schedule", added, event("Planning moved"));
  s.replaceItem("./Schedule", "7001", event("Own changed", "PERSONAL"));
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  phone.provider().clearRequests();
  r = run(2);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  std::vector<int> replaced;
  for (const Node &m : s.phoneMessages()) {
    for (int code : statusCodes(m, "Replace")) replaced.push_back(code);
  }
  EXPECT_EQ(replaced, (std::vector<int>{200, 200}));
  // Delete and add for the server's event, replace in place for the PERSONAL one.
  EXPECT_EQ(commandsSent({"043", "044", "045"}), (std::vector<std::string>{"045", "043", "044"}));
  std::map<uint32_t, uint32_t> after = mapEntries(2);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0xF0000002u], personalId);
  phonedata::Phone ph = phone.provider().snapshot();
  EXPECT_EQ(ph.events.items.size(), 2u);
  for (const auto &[local, pim] : after) {
    ASSERT_TRUE(ph.events.items.count(static_cast<int32_t>(pim))) << local;
    const std::string &text = ph.events.items.at(static_cast<int32_t>(pim));
    EXPECT_NE(text.find(local == 0xF0000002u ? "Own changed" : "Planning moved"), std::string::npos)
        << text;
  }
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

}  // namespace
}  // namespace e2e_syncml
