// SyncML DS sessions against the PC suite's own server side: the real
// router and agent, the stand-in provider, and a server that answers each
// phone message as it comes (xml2wbxml and wbxml2xml in between). Each row
// checks the phone's messages as the server read them, the phone's store,
// the profile's bytes and the map files.
#include "syncml_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "mobex_system.h"
#include "server_digest.h"
#include "syncml_obex_session.h"

using e2e_mobex::MobexSystem;
using syncml_server::Node;
using syncml_server::ServerDatabase;
using syncml_server::ServerOptions;
using syncml_server::SyncmlServer;

namespace {

constexpr size_t kContactsBlock = 900, kCalendarBlock = 1112;
constexpr size_t kAnchor = 141, kSyncType = 4, kLastResult = 5, kServerType = 792;

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putLe32(std::string &bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

uint32_t le32(const std::string &bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// Every command of that name in the message's body, Syncs included.
std::vector<const Node *> commands(const Node &msg, const std::string &name) {
  std::vector<const Node *> out;
  const Node *body = msg.child("SyncBody");
  if (!body) return out;
  for (const Node &k : body->kids) {
    if (k.name == name) out.push_back(&k);
    if (k.name == "Sync")
      for (const Node &c : k.kids)
        if (c.name == name) out.push_back(&c);
  }
  return out;
}

std::vector<int> statusCodes(const Node &msg, const std::string &cmd) {
  std::vector<int> codes;
  for (const Node *s : commands(msg, "Status"))
    if (s->textAt("Cmd") == cmd) codes.push_back(atoi(s->textAt("Data").c_str()));
  return codes;
}

std::string card(const std::string &name, size_t noteBytes = 0) {
  std::string c = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name + ";Test\r\nTEL;CELL:+4912345\r\n";
  if (noteBytes) c += "NOTE:" + std::string(noteBytes, 'n') + "\r\n";
  return c + "END:VCARD\r\n";
}

std::string event(const std::string &summary, const char *category = nullptr) {
  std::string e = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:" + summary +
                  "\r\nDTSTART:20270105T090000\r\nDTEND:20270105T100000\r\n";
  if (category) e += std::string("CATEGORIES:") + category + "\r\n";
  return e + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

class ServerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!syncml_server::haveToolCodec())
      GTEST_SKIP() << "xml2wbxml and wbxml2xml (libwbxml2-utils) are not installed";
    seed();
    ASSERT_TRUE(phone.start()) << phone.logs();
    ASSERT_TRUE(phone.openSession()) << phone.logs();
  }
  virtual void seed() {}
  SyncmlServer &makeServer(ServerOptions options = {}) {
    options.user = "TARNELL";
    options.password = "PRAVOK";
    server = std::make_unique<SyncmlServer>(options, syncml_server::toolCodec());
    return *server;
  }
  // The session to its end on both sides; the agent's `n`th session.
  pcsuite::SyncmlRun run(size_t n = 1, pcsuite::SyncmlFaults faults = {}) {
    pcsuite::SyncmlRun r = pcsuite::runSyncml(phone.obex(), *server, faults);
    EXPECT_TRUE(phone.waitAgentLog("smldsGlobalDeleteWorkSpace", 2 * n)) << phone.agentLog();
    return r;
  }
  std::string profile() { return readFile(phone.path("/data/Syncml/SyncML7.dat")); }
  std::string mapFile(int type) {
    return readFile(phone.path("/data/Syncml/SyncMLmap" + std::to_string(type) + ".dat"));
  }
  // The used entries of a map file: local LUID -> PIM DB LUID.
  std::map<uint32_t, uint32_t> mapEntries(int type) {
    std::string m = mapFile(type);
    std::map<uint32_t, uint32_t> out;
    for (size_t at = 0; at + 48 <= m.size(); at += 48)
      if (le32(m, at)) out[le32(m, at)] = le32(m, at + 4);
    return out;
  }
  // What the agent keeps before it starts: MAP_TABLE_CURRENT_SIZE and the
  // map file of one database type holding these entries (local LUID, PIM DB
  // LUID); the other types have empty tables of 10.
  void seedMap(int type, const std::vector<std::pair<uint32_t, uint32_t>> &entries) {
    std::filesystem::create_directories(phone.path("/data/Syncml"));
    uint32_t n = static_cast<uint32_t>(entries.size()), last = 1;
    std::string sizes(32, '\0'), map(n * 48, '\0');
    for (uint32_t i = 0; i < n; ++i) {
      putLe32(map, i * 48, entries[i].first);
      putLe32(map, i * 48 + 4, entries[i].second);
      last = std::max(last, entries[i].first & 0x0FFFFFFFu);
    }
    for (int db = 1; db <= 4; ++db) {
      putLe32(sizes, (db - 1) * 8, db == type && n > 10 ? n : 10);
      putLe32(sizes, (db - 1) * 8 + 4, db == type ? last : 1);
    }
    std::ofstream(phone.path("/data/Syncml/SyncML8.dat"), std::ios::binary) << sizes;
    std::ofstream(phone.path("/data/Syncml/SyncMLmap" + std::to_string(type) + ".dat"),
                  std::ios::binary)
        << map;
  }
  bool endedWith(int code, size_t times = 1) {
    return phone.waitAgentLog("event = 3, lParam = " + std::to_string(code), times);
  }
  // The provider's requests of that command ("045" + identifier, ...), in order.
  std::vector<std::string> commandsSent(std::initializer_list<const char *> wanted) {
    std::vector<std::string> out;
    for (const std::string &r : phone.provider().requests())
      for (const char *c : wanted)
        if (r.rfind(c, 0) == 0) out.push_back(c);
    return out;
  }
  MobexSystem phone;
  std::unique_ptr<SyncmlServer> server;
};

TEST_F(ServerSession, SlowSyncThenTwoWayWithTheServersChanges) {
  ServerOptions o;
  o.getDevInf = true;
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
  std::string next = alerts[0]->textAt("Item/Meta/Anchor/Next");
  EXPECT_EQ(next.size(), 15u);
  // The server's Get of the device information is answered with Results.
  std::vector<const Node *> results = commands(s.phoneMessages()[1], "Results");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(statusCodes(s.phoneMessages()[1], "Get"), std::vector<int>{200});
  EXPECT_EQ(statusCodes(s.phoneMessages()[2], "Add"), (std::vector<int>{201, 201, 201}));
  std::vector<const Node *> maps = commands(s.phoneMessages()[2], "Map");
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->all("MapItem").size(), 3u);
  EXPECT_EQ(s.databases()[0].phoneLuid.size(), 3u);
  EXPECT_TRUE(phone.waitAgentLog("smldsAgentSaveSyncResult : nAbortCode =13"));
  std::string p = profile();
  EXPECT_EQ(p.substr(kContactsBlock + kAnchor, 15), next);
  EXPECT_EQ(p[kContactsBlock + kSyncType], 2);
  EXPECT_EQ(p[kContactsBlock + kLastResult], 2);
  EXPECT_EQ(mapEntries(1).size(), 3u);
  ASSERT_TRUE(phone.closeSession()) << phone.logs();

  // The server changed one item and deleted another since.
  s.database("./Contacts").code = syncml_server::kTwoWay;
  s.replaceItem("./Contacts", a, card("Person1Changed"));
  s.deleteItem("./Contacts", b);
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  r = run(2);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(commands(s.phoneMessages()[3], "Alert")[0]->textAt("Data"), "200");
  const Node &answer = s.phoneMessages()[5];
  EXPECT_EQ(statusCodes(answer, "Delete"), std::vector<int>{200});
  EXPECT_EQ(statusCodes(answer, "Replace"), std::vector<int>{200});
  std::string all;
  phonedata::Phone ph = phone.provider().snapshot();
  for (const auto &item : ph.contacts.items) all += item.second;
  EXPECT_EQ(ph.contacts.items.size(), 2u);
  EXPECT_NE(all.find("N:Person1Changed;"), std::string::npos);
  EXPECT_EQ(all.find("N:Person2;"), std::string::npos);
  EXPECT_NE(all.find("N:Person3;"), std::string::npos);
  EXPECT_EQ(mapEntries(1).size(), 2u);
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
    std::string log = phone.agentLog();
    for (const std::string &secret :
         {std::string("PRAVOK"), syncml_server::base64("TARNELL:PRAVOK"), o.nonce,
          syncml_server::unbase64(o.nonce), last.textAt("SyncHdr/Cred/Data")})
      EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_TRUE(phone.closeSession()) << phone.logs();
  }
}

// No next message from the server: the phone gives up after 6 s; what it
// keeps depends on the profile's server type.
class ServerTimeOut : public ServerSession, public ::testing::WithParamInterface<int> {};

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
  pcsuite::SyncmlRun r = run(1, stop);
  EXPECT_TRUE(r.stopped) << r.error;
  EXPECT_TRUE(endedWith(19)) << phone.agentLog();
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

// Large items from the server in chunks, with the faults a server can make.
// A chunk the phone refuses ends the item on the server's side too.
TEST_F(ServerSession, ChunkedItemsAndTheirFaults) {
  struct Case {
    const char *name;
    void (*fault)(ServerOptions &);
    int firstCode, lastCode;  // the phone's statuses for the first and the last chunk
    bool storedWhole;
  } cases[] = {
      {"whole", [](ServerOptions &) {}, 213, 201, true},
      {"Size above the cap", [](ServerOptions &o) { o.chunkSizeDelta = 5 << 20; }, 424, 424, false},
      {"no Size", [](ServerOptions &o) { o.chunkWithoutSize = true; }, 411, 411, false},
      {"last chunk from another Source", [](ServerOptions &o) { o.lastChunkOtherSource = true; },
       213, 201, false},
  };
  size_t sessions = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ServerOptions o;
    c.fault(o);
    SyncmlServer &s = makeServer(o);
    s.database("./Contacts").code = syncml_server::kRefreshFromServer;
    const std::string big = card("Big", 9000);
    s.addItem("./Contacts", big);
    if (sessions) {
      ASSERT_TRUE(phone.openSession()) << phone.logs();
    }
    pcsuite::SyncmlRun r = run(++sessions);
    EXPECT_TRUE(r.completed) << r.error;
    std::vector<int> codes;
    size_t notContinued = 0;
    for (const Node &m : s.phoneMessages()) {
      for (int code : statusCodes(m, "Add")) codes.push_back(code);
      for (const Node *a : commands(m, "Alert")) notContinued += a->textAt("Data") == "223";
    }
    ASSERT_FALSE(codes.empty()) << phone.agentLog();
    EXPECT_EQ(codes.front(), c.firstCode);
    EXPECT_EQ(codes.back(), c.lastCode);
    phonedata::Phone ph = phone.provider().snapshot();
    bool whole = false;
    for (const auto &item : ph.contacts.items) whole = whole || item.second == big;
    EXPECT_EQ(whole, c.storedWhole);
    EXPECT_EQ(notContinued, o.lastChunkOtherSource ? 1u : 0u);
    // A refused object leaves nothing; a stray last chunk is an item of its own.
    EXPECT_EQ(ph.contacts.items.size(), c.lastCode == 201 ? 1u : 0u);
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
