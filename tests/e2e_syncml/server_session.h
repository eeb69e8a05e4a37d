// The fixture of the SyncML DS rows against the PC suite's own server side:
// the real router and agent under one root with the stand-in provider, the
// server answering over the USB pty through xml2wbxml and wbxml2xml, and the
// readers of what the phone keeps (profile bytes, map files, the provider's
// requests).
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mobex_system.h"
#include "syncml_obex_session.h"
#include "syncml_server.h"

namespace e2e_syncml {

// Blocks of the profile's file and fields inside a database block.
constexpr size_t kContactsBlock = 900;
constexpr size_t kAnchor = 141, kSyncType = 4, kLastResult = 5, kServerType = 792;

std::string readFile(const std::string &path);
void putLe32(std::string &bytes, size_t at, uint32_t v);
uint32_t le32(const std::string &bytes, size_t at);

// Every command of that name in the message's body, Syncs included.
std::vector<const syncml_server::Node *> commands(const syncml_server::Node &msg,
                                                  const std::string &name);
// The codes of the message's Statuses for that command, in order.
std::vector<int> statusCodes(const syncml_server::Node &msg, const std::string &cmd);
// The same over every message.
std::vector<int> statusCodes(const std::vector<syncml_server::Node> &msgs, const std::string &cmd);
size_t occurrences(const std::string &text, const std::string &what);

std::string card(const std::string &name, size_t noteBytes = 0);
// A card of exactly `bytes` bytes.
std::string cardOfSize(const std::string &name, size_t bytes);
std::string event(const std::string &summary, const char *category = nullptr);

class ServerSession : public ::testing::Test {
 protected:
  explicit ServerSession(int timeoutMs = 10000) : phone(timeoutMs) {}
  void SetUp() override;
  // What the phone holds, or how the agent is set, before it starts.
  virtual void seed() {}
  syncml_server::SyncmlServer &makeServer(syncml_server::ServerOptions options = {});
  // The session to its end on both sides; the agent's `n`th session.
  pcsuite::SyncmlRun run(size_t n = 1, pcsuite::SyncmlFaults faults = {});
  std::string profile() { return readFile(phone.path("/data/Syncml/SyncML7.dat")); }
  std::string mapFile(int type);
  // The used entries of a map file: local LUID -> PIM DB LUID.
  std::map<uint32_t, uint32_t> mapEntries(int type);
  // MAP_TABLE_CURRENT_SIZE of a database type, from file 8.
  uint32_t mapTableSize(int type);
  // What the agent keeps before it starts: MAP_TABLE_CURRENT_SIZE and the
  // map file of one database type holding these entries (local LUID, PIM DB
  // LUID); the other types have empty tables of 10.
  void seedMap(int type, const std::vector<std::pair<uint32_t, uint32_t>> &entries);
  bool endedWith(int code, size_t times = 1) {
    return phone.waitAgentLog("event = 3, lParam = " + std::to_string(code), times);
  }
  // The provider's requests of those commands ("045" + identifier, ...), in order.
  std::vector<std::string> commandsSent(std::initializer_list<const char *> wanted);
  // The texts the stand-in holds for contacts, joined.
  std::string contactTexts();
  // The agent's log holds none of the credential's secrets: the password,
  // the basic credential, the server's nonce (as sent and decoded) and
  // `sent` (the credential Data the phone sent).
  void expectNoSecrets(const std::string &sent);

  e2e_mobex::MobexSystem phone;
  std::unique_ptr<syncml_server::SyncmlServer> server;
  syncml_server::ServerOptions options;  // the server's, as made
};

}  // namespace e2e_syncml
