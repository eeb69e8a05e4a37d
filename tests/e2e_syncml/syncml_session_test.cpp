// A slow sync from the PC suite's side through the real daemons: the zero
// packet and each server message go as OBEX PUT bodies, each phone message
// comes back as a GET reply and is read with wbxml2xml; the stand-in store,
// the profile's bytes and the map file are checked after the session.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "mobex_system.h"

using namespace obex_client;
using e2e_mobex::MobexSystem;

namespace {

// A file that can't be opened gives empty bytes, so a misspelt fixture name shows up later, as a
// failed exchange.
Bytes fixture(const std::string &name) {
  std::ifstream in(std::string(SYNCML_SESSION_FIXTURES) + "/" + name + ".wbxml", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shell's "command -v" exits with 0 only when the tool is found, and SetUp skips the test
// otherwise.
bool haveWbxml2xml() {
  return system("command -v wbxml2xml >/dev/null 2>&1") == 0;
}

// The phone's message as XML, through the independent decoder.
std::string toXml(const Bytes &message, const std::string &dir) {
  // Each call overwrites the same two files, so only the latest message stays on disk.
  std::string in = dir + "/phone.wbxml", out = dir + "/phone.xml";
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the decoder opens it.
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char *>(message.data()),
             static_cast<std::streamsize>(message.size()));
  std::string cmd = "wbxml2xml -o " + out + " " + in + " >/dev/null 2>&1";
  // A failed decode gives the same empty string as a failed GET, so a caller's check for empty
  // covers both.
  if (system(cmd.c_str()) != 0) return "";
  std::ifstream x(out);
  return std::string(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>());
}

// The search resumes one character after each match, so overlapping matches count too.
size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Returns the text after the first `a` up to the next `b`, or an empty string if `a` is absent.
// Without a `b`, the length becomes huge and substr cuts it to the rest of the text.
std::string between(const std::string &text, const std::string &a, const std::string &b) {
  size_t i = text.find(a);
  if (i == std::string::npos) return "";
  i += a.size();
  return text.substr(i, text.find(b, i) - i);
}

// Each test drives one phone with alternating put() and get() calls: a server message goes in,
// then the phone's answer comes out as XML. The checks after a session read the log, the files and
// the contact store, so they wait on sessionEnded() where they depend on what the agent writes at
// its end.
class SyncmlSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp before anything is started; the test body doesn't run, but TearDown
    // still does.
    if (!haveWbxml2xml()) GTEST_SKIP() << "wbxml2xml (libwbxml2-utils) is not installed";
    // This must come before start(): SyncmlCapped sets an environment variable here, and a process
    // gets its environment when it is launched.
    seed();
    ASSERT_TRUE(phone.start()) << phone.logs();
    ASSERT_TRUE(phone.openSession()) << phone.logs();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable array.
    char tmpl[] = "/tmp/e2e_syncml_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    // `dir_` is still empty when SetUp ended early, and then there is nothing to delete.
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }
  void slowSyncOfThree();
  // The agent ended its `n`th session of this test and wrote the profile: each
  // zero packet and each session release their workspace once, after the write.
  bool sessionEnded(size_t n = 1) {
    // The log runs on over all sessions of a test, so `n` is a running total: the first session is
    // over at 2 lines, the second at 4.
    return phone.waitAgentLog("smldsGlobalDeleteWorkSpace", 2 * n);
  }
  // What the phone holds before the agent starts.
  virtual void seed() {}
  // True only if the exchange ran to its end and its last response was a success.
  bool put(const Bytes &message, bool zero = false) {
    std::vector<Header> headers;
    // Only the zero packet carries this header; the server messages that follow go without it.
    if (zero) headers.push_back(textHeader(kUserMode, "SYNCML-DS", false));
    Exchange x = phone.obex().put(headers, message);
    return x.complete && x.last.code == kSuccess;
  }
  // An empty string stands for an unfinished exchange, a refusal or a body that did not decode.
  std::string get() {
    Exchange x = phone.obex().get({});
    if (!x.complete || x.last.code != kSuccess) return "";
    return toXml(x.body, dir_);
  }
  std::string profileBytes() {
    std::ifstream in(phone.path("/data/Syncml/SyncML7.dat"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  MobexSystem phone;
  std::string dir_;
};

// The full path of a first sync: zero packet, the phone's opening message, acceptance, the phone's
// empty change list, three adds with their results, and the closing header.
TEST_F(SyncmlSession, SlowSyncOfThreeContactsIntoAnEmptyPhone) {
  ASSERT_TRUE(put(fixture("zero_contacts_slow"), true)) << phone.logs();
  std::string first = get();
  ASSERT_FALSE(first.empty()) << phone.logs();
  EXPECT_NE(first.find("<MsgID>1</MsgID>"), std::string::npos) << first;
  EXPECT_NE(first.find("<Put>"), std::string::npos);
  // In this message 201 is the alert code for a slow sync; in the third message the same number is
  // the status of an added item.
  EXPECT_NE(first.find("<Data>201</Data>"), std::string::npos);
  // The all-zero anchor says that no earlier sync is on record.
  EXPECT_NE(first.find("<Last>00000000T000000Z</Last>"), std::string::npos);
  // The pattern starts at the bracket so that attributes in the opening tag don't matter; "<Final"
  // below is left open for a similar reason.
  EXPECT_NE(first.find(">4096</MaxObjSize>"), std::string::npos);
  EXPECT_NE(first.find("<Final"), std::string::npos);
  std::string next = between(first, "<Next>", "</Next>");
  // 15 characters is the length of 00000000T000000Z without its Z.
  EXPECT_EQ(next.size(), 15u);

  ASSERT_TRUE(put(fixture("s1_accept"))) << phone.logs();
  std::string second = get();
  EXPECT_NE(second.find("<MsgID>2</MsgID>"), std::string::npos) << second;
  EXPECT_NE(second.find("<NumberOfChanges>0</NumberOfChanges>"), std::string::npos);

  ASSERT_TRUE(put(fixture("s2_three_adds"))) << phone.logs();
  std::string third = get();
  // Each of the three adds has its own status, while a single Map carries all three id pairs.
  EXPECT_EQ(count(third, "<Data>201</Data>"), 3u) << third;
  EXPECT_EQ(count(third, "<Map>"), 1u);
  EXPECT_EQ(count(third, "<MapItem>"), 3u);
  EXPECT_EQ(phone.provider().snapshot().contacts.items.size(), 3u);

  // The server's last message holds only its header: nothing more to send.
  ASSERT_TRUE(put(fixture("s3_header_only"))) << phone.logs();
  ASSERT_TRUE(sessionEnded()) << phone.agentLog();
  EXPECT_NE(phone.agentLog().find("smldsAgentSaveSyncResult : nAbortCode =13"), std::string::npos);
  std::string profile = profileBytes();
  // The size is asserted first because the checks below index straight into the bytes.
  ASSERT_EQ(profile.size(), 1748u);
  // The anchor that the phone announced as Next now stands in the profile, at offset 900 + 141 =
  // 1041.
  EXPECT_EQ(profile.substr(900 + 141, 15), next);
  // This byte is 2 after a completed session; the time-out test finds 3 in the same place.
  EXPECT_EQ(static_cast<uint8_t>(profile[900 + 4]), 2);
  EXPECT_EQ(static_cast<uint8_t>(profile[900 + 5]), 2);
  std::ifstream map(phone.path("/data/Syncml/SyncMLmap1.dat"), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string entries((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
  ASSERT_GE(entries.size(), 3u * 48);
  size_t used = 0;
  // The file is read as 48-byte entries, and one counts as used when its first four bytes are not
  // all zero. Unused entries may follow, so the size is only checked to be at least 3 * 48 = 144.
  for (size_t at = 0; at + 48 <= entries.size(); at += 48)
    used += entries.compare(at, 4, std::string(4, '\0')) != 0;
  EXPECT_EQ(used, 3u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// The md5 credential the server expects: b64(md5(b64(md5(user:password)) ":" nonce)),
// computed by python's hashlib and base64.
std::string md5Credential(const std::string &user, const std::string &password,
                          const std::string &nonce) {
  // The arguments reach the shell unquoted, so user, password and nonce must be free of spaces and
  // shell characters.
  std::string cmd =
      "python3 -c 'import base64,hashlib,sys; a=base64.b64encode(hashlib.md5(sys.argv[1].encode())"
      ".digest()); print(base64.b64encode(hashlib.md5(a+b\":\"+sys.argv[2].encode()).digest())"
      ".decode())' " +
      user + ":" + password + " " + nonce;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char line[128] = {};
  // Without any output the result is empty, which the caller asserts against before it compares.
  if (!fgets(line, sizeof line, p)) line[0] = 0;
  pclose(p);
  std::string out = line;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The phone first offers basic authentication, is asked for md5, and sends its opening content
// again as message 2 with the new credential. The second challenge ends the session instead of
// starting a third try.
TEST_F(SyncmlSession, Md5ChallengeRepeatsTheFirstMessageThenASecond401Ends) {
  ASSERT_TRUE(put(fixture("zero_contacts_slow"), true)) << phone.logs();
  std::string first = get();
  ASSERT_NE(first.find("syncml:auth-basic"), std::string::npos) << first;
  // Taken before the challenge, so that the anchor bytes can be compared once the session has
  // failed.
  std::string before = profileBytes();
  ASSERT_TRUE(put(fixture("s1_md5_challenge"))) << phone.logs();
  std::string retry = get();
  EXPECT_NE(retry.find("<MsgID>2</MsgID>"), std::string::npos) << retry;
  EXPECT_NE(retry.find("syncml:auth-md5"), std::string::npos);
  EXPECT_NE(retry.find("<Put>"), std::string::npos);
  // wbxml2xml shows the DevInf inside the Put in SyncML's code page, so its
  // CTTypes read as Alert elements with text; the phone's Alerts hold elements.
  EXPECT_EQ(count(retry, "<Alert>\n"), 1u) << retry;
  // The outer cut isolates the credential first, because other elements of the message have Data
  // of their own.
  std::string cred = between(between(retry, "<Cred>", "</Cred>"), "<Data>", "</Data>");
  std::string expected = md5Credential("TARNELL", "PRAVOK", "nonce1");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(cred, expected);
  ASSERT_TRUE(put(fixture("s2_md5_challenge"))) << phone.logs();
  ASSERT_TRUE(sessionEnded()) << phone.agentLog();
  EXPECT_NE(phone.agentLog().find("event = 3, lParam = 6"), std::string::npos);
  std::string after = profileBytes();
  EXPECT_EQ(after.substr(900 + 141, 17), before.substr(900 + 141, 17));  // no header was accepted
  // Neither the password, a credential nor the nonce stands in the log.
  std::string log = phone.agentLog();
  for (const std::string &secret : {std::string("PRAVOK"), expected, std::string("nonce1"),
                                    std::string("bm9uY2Ux"), std::string("VEFSTkVMTDpQUkFWT0s=")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// The slow sync of the three contacts of s2_three_adds, to its end.
void SyncmlSession::slowSyncOfThree() {
  // The OBEX session is left open, so callers close it themselves before they start the next sync.
  // A failed ASSERT here leaves this helper, not the calling test.
  ASSERT_TRUE(put(fixture("zero_contacts_slow"), true)) << phone.logs();
  ASSERT_FALSE(get().empty()) << phone.logs();
  ASSERT_TRUE(put(fixture("s1_accept"))) << phone.logs();
  ASSERT_FALSE(get().empty()) << phone.logs();
  ASSERT_TRUE(put(fixture("s2_three_adds"))) << phone.logs();
  ASSERT_FALSE(get().empty()) << phone.logs();
  ASSERT_TRUE(put(fixture("s3_header_only"))) << phone.logs();
  ASSERT_TRUE(sessionEnded()) << phone.agentLog();
}

TEST_F(SyncmlSession, TwoWayAfterTheSlowSyncAppliesDeletesBeforeReplaces) {
  slowSyncOfThree();
  ASSERT_TRUE(phone.closeSession()) << phone.logs();
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  ASSERT_TRUE(put(fixture("zero_contacts_two_way"), true)) << phone.logs();
  std::string first = get();
  EXPECT_NE(first.find("<Data>200</Data>"), std::string::npos) << first;
  // The slow sync saved an anchor, so Last is no longer all zeros.
  EXPECT_EQ(first.find("<Last>00000000T000000Z</Last>"), std::string::npos);
  ASSERT_TRUE(put(fixture("s1_accept_two_way"))) << phone.logs();
  EXPECT_NE(get().find("<NumberOfChanges>0</NumberOfChanges>"), std::string::npos);
  ASSERT_TRUE(put(fixture("s2_replace_delete"))) << phone.logs();
  std::string answer = get();
  // The statuses stand in the order of execution, so their positions in the text show which
  // command ran first.
  size_t del = answer.find("<Cmd>Delete</Cmd>"), rep = answer.find("<Cmd>Replace</Cmd>");
  ASSERT_NE(del, std::string::npos) << answer;
  ASSERT_NE(rep, std::string::npos);
  EXPECT_LT(del, rep);
  EXPECT_EQ(count(answer, "<Data>200</Data>"), 4u);  // SyncHdr, Sync, Delete, Replace
  phonedata::Phone p = phone.provider().snapshot();
  // Three contacts less the deleted one leave two; the cards are joined below so that one search
  // covers them all.
  ASSERT_EQ(p.contacts.items.size(), 2u);
  std::string all;
  for (const auto &item : p.contacts.items) all += item.second;
  EXPECT_NE(all.find("Changed"), std::string::npos);
  EXPECT_EQ(all.find("Person2"), std::string::npos);
  EXPECT_NE(all.find("Person3"), std::string::npos);
  ASSERT_TRUE(put(fixture("s3_header_only"))) << phone.logs();
  // The agent ran on between the two OBEX sessions, so both counts include the slow sync.
  EXPECT_TRUE(sessionEnded(2)) << phone.agentLog();
  EXPECT_TRUE(phone.waitAgentLog("nAbortCode =13", 2));
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

TEST_F(SyncmlSession, ChunkedItemFromTheServerIsStoredWhole) {
  ASSERT_TRUE(put(fixture("zero_contacts_slow"), true)) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s1_accept"))) << phone.logs();
  ASSERT_FALSE(get().empty());
  // Neither of the first two pieces completes the item: each is answered with 213, chunk accepted
  // and buffered, and 222, a request for the next message, and the store stays empty.
  for (const char *chunk : {"s2_chunk1", "s3_chunk2"}) {
    ASSERT_TRUE(put(fixture(chunk))) << phone.logs();
    std::string answer = get();
    EXPECT_NE(answer.find("<Data>213</Data>"), std::string::npos) << chunk << answer;
    EXPECT_NE(answer.find("<Data>222</Data>"), std::string::npos) << chunk;
    EXPECT_TRUE(phone.provider().snapshot().contacts.items.empty());
  }
  ASSERT_TRUE(put(fixture("s4_chunk3"))) << phone.logs();
  std::string last = get();
  EXPECT_NE(last.find("<Data>201</Data>"), std::string::npos) << last;
  phonedata::Phone p = phone.provider().snapshot();
  ASSERT_EQ(p.contacts.items.size(), 1u);
  const std::string &card = p.contacts.items.begin()->second;
  EXPECT_NE(card.find("N:Big;Card"), std::string::npos);
  // The exact size and the unbroken run of 8900 letters show that nothing was lost, repeated or
  // inserted where the pieces join.
  EXPECT_EQ(card.size(), 9000u);
  EXPECT_NE(card.find(std::string(8900, 'n')), std::string::npos);
  EXPECT_NE(card.find("END:VCARD"), std::string::npos);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

TEST_F(SyncmlSession, NoNextMessageEndsWithATimeOut) {
  ASSERT_TRUE(put(fixture("zero_contacts_slow"), true)) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s1_accept"))) << phone.logs();
  ASSERT_FALSE(get().empty());
  // The phone waits 6 s for the server's next message.
  ASSERT_TRUE(sessionEnded()) << phone.agentLog();
  // A completed session logs 13 here instead.
  EXPECT_NE(phone.agentLog().find("nAbortCode =19"), std::string::npos);
  std::string profile = profileBytes();
  // The new anchor is not saved after a time-out, so the stored one is still all zeros.
  EXPECT_EQ(profile.substr(900 + 141, 16), "00000000T000000Z");
  EXPECT_EQ(static_cast<uint8_t>(profile[900 + 4]), 3);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

TEST_F(SyncmlSession, FortyAddsGrowTheMapTableAndOutliveARestart) {
  ASSERT_TRUE(put(fixture("zero_contacts_slow"), true)) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s1_accept"))) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s2_forty_adds"))) << phone.logs();
  std::string answer = get();
  EXPECT_EQ(count(answer, "<Data>201</Data>"), 40u) << answer;
  EXPECT_EQ(count(answer, "<MapItem>"), 40u);
  ASSERT_TRUE(put(fixture("s3_header_only"))) << phone.logs();
  // The wait guarantees that the profile is written before the size file is read and the agent is
  // killed.
  ASSERT_TRUE(sessionEnded()) << phone.agentLog();
  std::ifstream in(phone.path("/data/Syncml/SyncML8.dat"), std::ios::binary);
  std::string sizes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(sizes.size(), 32u);
  EXPECT_EQ(static_cast<uint8_t>(sizes[0]), 40);  // 10, then 20, then 40 entries
  ASSERT_TRUE(phone.closeSession()) << phone.logs();

  // Killing the agent drops its memory, so the two-way sync below depends on the map table it left
  // on disk.
  phone.killAgent();
  ASSERT_TRUE(phone.startAgent()) << phone.logs();
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  ASSERT_TRUE(put(fixture("zero_contacts_two_way"), true)) << phone.logs();
  ASSERT_FALSE(get().empty()) << phone.logs();
  ASSERT_TRUE(put(fixture("s1_accept_two_way"))) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s2_replace40_delete11"))) << phone.logs();
  answer = get();
  EXPECT_NE(answer.find("<Cmd>Delete</Cmd>"), std::string::npos) << answer;
  EXPECT_EQ(count(answer, "<Data>200</Data>"), 4u);
  phonedata::Phone p = phone.provider().snapshot();
  // 40 contacts less the one deleted.
  EXPECT_EQ(p.contacts.items.size(), 39u);
  std::string all;
  for (const auto &item : p.contacts.items) all += item.second;
  EXPECT_NE(all.find("N:Many40;Changed"), std::string::npos);
  // The semicolon closes the name, so a longer number could not match by accident.
  EXPECT_EQ(all.find("N:Many11;"), std::string::npos);
  EXPECT_NE(all.find("N:Many12;"), std::string::npos);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// A map table capped at five entries.
class SyncmlCapped : public SyncmlSession {
 protected:
  // Runs from the base SetUp, before the phone starts. TearDown removes the variable again, or
  // later tests in this process would inherit the cap.
  void seed() override { setenv("HANDSET_SYNC_MAP_TABLE_MAX", "5", 1); }
  void TearDown() override {
    unsetenv("HANDSET_SYNC_MAP_TABLE_MAX");
    SyncmlSession::TearDown();
  }
};

TEST_F(SyncmlCapped, SixthAddAtTheCapIsRefusedAndNotStored) {
  ASSERT_TRUE(put(fixture("zero_contacts_slow"), true)) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s1_accept"))) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s2_six_adds"))) << phone.logs();
  std::string answer = get();
  // With five entries allowed, five of the six adds get 201 and one gets 510. The store also holds
  // five, so the refused contact left nothing behind.
  EXPECT_EQ(count(answer, "<Data>201</Data>"), 5u) << answer;
  EXPECT_EQ(count(answer, "<Data>510</Data>"), 1u);
  EXPECT_EQ(phone.provider().snapshot().contacts.items.size(), 5u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

TEST_F(SyncmlSession, ReplaceOfAVanishedItemAddsItAgainInItsOneEntry) {
  slowSyncOfThree();
  ASSERT_TRUE(phone.closeSession()) << phone.logs();
  // The contact is removed directly in the store, without a sync, so the agent's map still has an
  // entry for it.
  phone.provider().withPhone([](phonedata::Phone &p) {
    for (auto it = p.contacts.items.begin(); it != p.contacts.items.end(); ++it)
      if (it->second.find("Person1") != std::string::npos) {
        p.contacts.remove(it->first);
        // The loop must stop here, as the iterator's element has just been removed.
        break;
      }
  });
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  ASSERT_TRUE(put(fixture("zero_contacts_two_way"), true)) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s1_accept_two_way"))) << phone.logs();
  ASSERT_FALSE(get().empty());
  ASSERT_TRUE(put(fixture("s2_replace_missing"))) << phone.logs();
  std::string answer = get();
  // The 201 is for the contact added again; 404 and 211 are SyncML's "not found" and "item not
  // deleted".
  EXPECT_EQ(count(answer, "<Data>201</Data>"), 1u) << answer;
  EXPECT_EQ(count(answer, "<Data>404</Data>"), 1u);
  EXPECT_EQ(count(answer, "<Data>211</Data>"), 1u);
  phonedata::Phone p = phone.provider().snapshot();
  EXPECT_EQ(p.contacts.items.size(), 3u);
  std::string all;
  for (const auto &item : p.contacts.items) all += item.second;
  EXPECT_NE(all.find("N:Person1;Back"), std::string::npos);
  EXPECT_EQ(all.find("Nobody"), std::string::npos);
  ASSERT_TRUE(put(fixture("s3_header_only"))) << phone.logs();
  ASSERT_TRUE(sessionEnded(2)) << phone.agentLog();
  std::ifstream map(phone.path("/data/Syncml/SyncMLmap1.dat"), std::ios::binary);
  std::string entries((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
  size_t used = 0;
  for (size_t at = 0; at + 48 <= entries.size(); at += 48)
    used += entries.compare(at, 4, std::string(4, '\0')) != 0;
  // Still three, not four: the contact that came back took over its old entry.
  EXPECT_EQ(used, 3u);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

}  // namespace
