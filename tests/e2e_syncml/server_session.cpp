// The fixture of the rows against the PC suite's server side and the
// readers of the phone's files.
#include "server_session.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "server_digest.h"

using syncml_server::Node;

namespace e2e_syncml {

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stores the low byte first, as the phone's files do: 40 becomes 28 00 00 00 in hex. It overwrites
// in place and never grows the string, so the caller sizes it to at least `at` + 4 bytes.
void putLe32(std::string &bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// The inverse of putLe32, built from the highest byte down. The cast to uint8_t keeps a byte above
// 0x7F from being sign-extended into the bits already gathered. The four bytes from `at` must
// exist; callers check the length.
uint32_t le32(const std::string &bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// The pointers lead into `msg`, which must outlive them and stay unchanged. Document order is
// kept: a Sync's direct children come where the Sync stands among the body's commands. A message
// with no SyncBody gives an empty list.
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

// Data that is not a number counts as code 0, since atoi reads it.
std::vector<int> statusCodes(const Node &msg, const std::string &cmd) {
  std::vector<int> codes;
  for (const Node *s : commands(msg, "Status"))
    if (s->textAt("Cmd") == cmd) codes.push_back(atoi(s->textAt("Data").c_str()));
  return codes;
}

std::vector<int> statusCodes(const std::vector<Node> &msgs, const std::string &cmd) {
  std::vector<int> codes;
  for (const Node &m : msgs)
    for (int code : statusCodes(m, cmd)) codes.push_back(code);
  return codes;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa". `what` must not be empty.
size_t occurrences(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string card(const std::string &name, size_t noteBytes) {
  std::string c = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name + ";Test\r\nTEL;CELL:+4912345\r\n";
  if (noteBytes) c += "NOTE:" + std::string(noteBytes, 'n') + "\r\n";
  return c + "END:VCARD\r\n";
}

// The fixed text takes 53 bytes plus the name, and the note fills the rest: a five-letter name and
// 100 bytes give 42 times 'x'. `bytes` must be at least the fixed part, as the subtraction is
// unsigned.
std::string cardOfSize(const std::string &name, size_t bytes) {
  std::string head = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name + ";Card\r\nNOTE:";
  std::string tail = "\r\nEND:VCARD\r\n";
  return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

std::string event(const std::string &summary, const char *category) {
  std::string e = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:" + summary +
                  "\r\nDTSTART:20270105T090000\r\nDTEND:20270105T100000\r\n";
  if (category) e += std::string("CATEGORIES:") + category + "\r\n";
  return e + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

void ServerSession::SetUp() {
  if (!syncml_server::haveToolCodec())
    GTEST_SKIP() << "xml2wbxml and wbxml2xml (libwbxml2-utils) are not installed";
  // Comes before the start because derived fixtures set environment variables here for the agent
  // to inherit, or write the files it reads.
  seed();
  ASSERT_TRUE(phone.start()) << phone.logs();
  ASSERT_TRUE(phone.openSession()) << phone.logs();
}

// User and password are overwritten whatever the caller passed. The copy in `options` is what
// expectNoSecrets later searches for. A second call destroys the first server, and references to
// it end there.
syncml_server::SyncmlServer &ServerSession::makeServer(syncml_server::ServerOptions o) {
  o.user = "TARNELL";
  o.password = "PRAVOK";
  options = o;
  server = std::make_unique<syncml_server::SyncmlServer>(o, syncml_server::toolCodec());
  return *server;
}

// Needs makeServer first. `n` counts sessions in the current agent's log, not in the test: the
// second session of one agent waits for 4 lines, while the first after a restart passes 1 again.
pcsuite::SyncmlRun ServerSession::run(size_t n, pcsuite::SyncmlFaults faults) {
  pcsuite::SyncmlRun r = pcsuite::runSyncml(phone.obex(), *server, faults);
  // Each zero packet and each session release their workspace once, after
  // the profile was written.
  EXPECT_TRUE(phone.waitAgentLog("smldsGlobalDeleteWorkSpace", 2 * n)) << phone.agentLog();
  return r;
}

std::string ServerSession::mapFile(int type) {
  return readFile(phone.path("/data/Syncml/SyncMLmap" + std::to_string(type) + ".dat"));
}

// Entries are 48 bytes, with the local LUID at offset 0 and the PIM DB LUID at 4. A zero local
// LUID marks an unused entry and is skipped, as is an incomplete one at the end. If a local LUID
// occurs twice, the later entry wins.
std::map<uint32_t, uint32_t> ServerSession::mapEntries(int type) {
  std::string m = mapFile(type);
  std::map<uint32_t, uint32_t> out;
  for (size_t at = 0; at + 48 <= m.size(); at += 48)
    if (le32(m, at)) out[le32(m, at)] = le32(m, at + 4);
  return out;
}

// Each type has 8 bytes, counted from type 1, so type 3 starts at offset 16. A missing or short
// file gives 0.
uint32_t ServerSession::mapTableSize(int type) {
  std::string sizes = readFile(phone.path("/data/Syncml/SyncML8.dat"));
  size_t at = static_cast<size_t>(type - 1) * 8;
  return sizes.size() >= at + 4 ? le32(sizes, at) : 0;
}

// Call it from seed(), before the agent starts. Bytes that are not set below stay zero in both
// files.
void ServerSession::seedMap(int type, const std::vector<std::pair<uint32_t, uint32_t>> &entries) {
  std::filesystem::create_directories(phone.path("/data/Syncml"));
  uint32_t n = static_cast<uint32_t>(entries.size()), last = 1;
  std::string sizes(32, '\0'), map(n * 48, '\0');
  for (uint32_t i = 0; i < n; ++i) {
    putLe32(map, i * 48, entries[i].first);
    putLe32(map, i * 48 + 4, entries[i].second);
    // The top four bits are left out of the highest LUID: 0x10000005 counts as 5. With no entries
    // it stays 1.
    last = std::max(last, entries[i].first & 0x0FFFFFFFu);
  }
  for (int db = 1; db <= 4; ++db) {
    // The size is never below the default of 10: 4 entries give 10, 12 entries give 12.
    putLe32(sizes, (db - 1) * 8, db == type && n > 10 ? n : 10);
    putLe32(sizes, (db - 1) * 8 + 4, db == type ? last : 1);
  }
  std::ofstream(phone.path("/data/Syncml/SyncML8.dat"), std::ios::binary) << sizes;
  std::ofstream(phone.path("/data/Syncml/SyncMLmap" + std::to_string(type) + ".dat"),
                std::ios::binary)
      << map;
}

// Matches by prefix and returns the wanted prefix, not the whole request, so a test can compare
// plain lists. A request that fits two of the prefixes is listed twice.
std::vector<std::string> ServerSession::commandsSent(std::initializer_list<const char *> wanted) {
  std::vector<std::string> out;
  for (const std::string &r : phone.provider().requests())
    for (const char *c : wanted)
      if (r.rfind(c, 0) == 0) out.push_back(c);
  return out;
}

std::string ServerSession::contactTexts() {
  std::string all;
  for (const auto &item : phone.provider().snapshot().contacts.items) all += item.second;
  return all;
}

void ServerSession::expectNoSecrets(const std::string &sent) {
  std::string log = phone.agentLog();
  // An empty string is found in every log, so an empty `sent` would fail below with a misleading
  // message.
  ASSERT_FALSE(sent.empty());
  for (const std::string &secret :
       {options.password, syncml_server::base64(options.user + ":" + options.password),
        options.nonce, syncml_server::unbase64(options.nonce), sent})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace e2e_syncml
