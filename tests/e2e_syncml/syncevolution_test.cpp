// Interoperability with SyncEvolution, an independent SyncML server: the
// PC suite relays the phone's contacts sessions to its HTTP server. After
// each session the phone's contacts, read back over m-obex, and the
// server's files must hold the same contacts (normalised by
// contacts_equal.py with python3-vobject). SyncEvolution's session logs
// are kept under the build folder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "mobex_system.h"
#include "server_codec.h"
#include "server_digest.h"
#include "syncevolution_server.h"
#include "syncml_relay.h"
#include "syncml_server.h"

using e2e_mobex::MobexSystem;

namespace {

constexpr size_t kPhoneMaxMessage = 7168;
constexpr size_t kAuthType = 56, kNonceLength = 57, kNonce = 58;

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A small JPEG-looking picture of `n` bytes.
std::string photo(size_t n) {
  std::string p = "\xFF\xD8\xFF\xE0";
  for (size_t i = 0; p.size() + 2 < n; ++i) p += static_cast<char>((i * 131 + 7) & 0xFF);
  return p + "\xFF\xD9";
}

// Contact `i` of the server's address book, in vCard 3.0, each a little
// different: names in several scripts, notes over lines, typed numbers and
// mails, addresses, a birthday, and one picture.
std::string contact(int i, const std::string &tag = "") {
  static const char *given[] = {"Maren", "Jörg", "Chidi", "花子", "Ζωή", "Олег", "Zoë", "Amaru"};
  static const char *family[] = {"Lindqvist", "Ødegård", "Okafor",     "山田",
                                 "Παππά",     "Смирнов", "Ní Bhriain", "Quispe"};
  std::string g = given[i % 8], f = std::string(family[(i / 8) % 8]) + std::to_string(i) + tag;
  std::string c = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + f + ";" + g + ";;;\r\nFN:" + g + " " + f +
                  "\r\nTEL;TYPE=CELL:+4670" + std::to_string(1000000 + i) + "\r\n";
  if (i % 2) c += "TEL;TYPE=WORK:+4722" + std::to_string(330000 + i) + "\r\n";
  if (i % 3 == 0) c += "EMAIL;TYPE=INTERNET,HOME:p" + std::to_string(i) + "@example.org\r\n";
  if (i % 4 == 1) c += "ADR;TYPE=HOME:;;" + std::to_string(i) + " Marina Road;Lagos;;101241;NG\r\n";
  if (i % 5 == 2) c += "ORG:Fjordline AS\r\nTITLE:Pilot\r\n";
  if (i % 6 == 3) c += "NOTE:Call after 18:00\\nweekdays only\r\n";
  if (i % 7 == 4) c += "BDAY:1979-04-" + std::to_string(10 + i % 18) + "\r\n";
  if (i == 9) c += "PHOTO;ENCODING=b;TYPE=JPEG:" + syncml_server::base64(photo(1500)) + "\r\n";
  return c + "END:VCARD\r\n";
}

class SyncEvolutionInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string lacking = syncevolution::missing();
    if (!lacking.empty())
      GTEST_SKIP() << "SyncEvolution is not installed here (" << lacking
                   << "): packages syncevolution, syncevolution-http, python3-twisted, "
                      "python3-vobject, dbus";
    if (!syncml_server::haveToolCodec()) GTEST_SKIP() << "libwbxml2-utils is not installed";
    ASSERT_TRUE(se.start("TARNELL", "PRAVOK")) << se.logs();
    ASSERT_TRUE(phone.start()) << phone.logs();
    char tmpl[] = "/tmp/syncevolution_phone_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    se.keepLogs(std::string(SYNCEVOLUTION_LOG_DIR) + "/" + t->name());
    if (!dir_.empty()) system(("rm -rf '" + dir_ + "'").c_str());
  }
  // One relayed contacts session asked for with `code`; the agent's
  // `n`th session. Every message of the server must fit the phone's limit.
  pcsuite::RelayRun session(int code, size_t n,
                            std::vector<syncml_server::Node> *phoneMsgs = nullptr) {
    syncml_server::SyncmlServer alert({}, syncml_server::toolCodec());
    alert.database("./Contacts").code = code;
    obex_client::Bytes zero = alert.zeroPacket();
    auto codec = syncml_server::toolCodec();
    EXPECT_TRUE(phone.openSession()) << phone.logs();
    pcsuite::RelayRun r =
        pcsuite::relaySyncml(phone.obex(), se.url(), zero, *codec, 60000,
                             [&](const obex_client::Bytes &p, const obex_client::Bytes &s) {
                               EXPECT_LE(s.size(), kPhoneMaxMessage);
                               syncml_server::Node msg;
                               if (phoneMsgs && codec->decode(p, &msg)) phoneMsgs->push_back(msg);
                             });
    EXPECT_TRUE(phone.waitAgentLog("smldsGlobalDeleteWorkSpace", 2 * n)) << phone.agentLog();
    EXPECT_TRUE(phone.closeSession()) << phone.logs();
    return r;
  }
  // The phone's contacts over m-obex against the server's files: all the
  // compared properties, or those the phone's DevInf announces (the server
  // sends the phone no others).
  std::string compare(bool announcedOnly = true) {
    EXPECT_TRUE(phone.openSession()) << phone.logs();
    pcsuite::MobexListing contacts = phone.mobex().list("m-obex/contacts/load", [](uint16_t page) {
      return pcsuite::cat({pcsuite::u8(1), pcsuite::u16(page)});
    });
    EXPECT_TRUE(phone.closeSession()) << phone.logs();
    std::string folder = dir_ + "/phone";
    system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    for (const pcsuite::MobexItem &item : contacts.items)
      std::ofstream(folder + "/" + std::to_string(item.id) + ".vcf", std::ios::binary) << item.text;
    std::string cmd = "/usr/bin/python3 '" + std::string(CONTACTS_EQUAL) + "' " +
                      (announcedOnly ? "--props N,FN,TEL,EMAIL,NOTE '" : "'") + folder + "' '" +
                      se.contacts() + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char line[4096];
    while (p && fgets(line, sizeof line, p)) out += line;
    int rc = p ? pclose(p) : -1;
    return rc == 0 ? "" : out;
  }
  std::string profile() { return readFile(phone.path("/data/Syncml/SyncML7.dat")); }
  size_t serverItems() {
    size_t n = 0;
    for (const auto &e : std::filesystem::directory_iterator(se.contacts()))
      n += e.is_regular_file();
    return n;
  }
  syncevolution::Server se;
  MobexSystem phone{30000};
  std::string dir_;
};

TEST_F(SyncEvolutionInterop, SlowTwoWayAndRefreshesLeaveBothSidesEqual) {
  for (int i = 1; i <= 50; ++i) se.writeItem("c" + std::to_string(i) + ".vcf", contact(i));
  // The first session: the server finds no anchors and makes it slow.
  pcsuite::RelayRun r = session(syncml_server::kTwoWay, 1);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(phone.provider().snapshot().contacts.items.size(), 50u);
  EXPECT_EQ(compare(), "");

  // Changes on the server: two added, two changed, two deleted.
  se.writeItem("c51.vcf", contact(51));
  se.writeItem("c52.vcf", contact(52));
  se.writeItem("c3.vcf", contact(3, "x"));
  se.writeItem("c9.vcf", contact(9, "x"));
  unlink((se.contacts() + "/c4.vcf").c_str());
  unlink((se.contacts() + "/c5.vcf").c_str());
  r = session(syncml_server::kTwoWay, 2);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(phone.provider().snapshot().contacts.items.size(), 50u);
  EXPECT_EQ(compare(), "");

  // Refresh from the server after a contact vanished from the phone.
  phone.provider().withPhone(
      [](phonedata::Phone &p) { p.contacts.remove(p.contacts.items.begin()->first); });
  r = session(syncml_server::kRefreshFromServer, 3);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(compare(), "");

  // Refresh from the phone after one vanished from the server.
  unlink((se.contacts() + "/c10.vcf").c_str());
  r = session(syncml_server::kRefreshFromClient, 4);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(serverItems(), 50u);
  EXPECT_EQ(compare(false), "");
}

TEST_F(SyncEvolutionInterop, BasicThenMd5StaleNonceAndAWrongPassword) {
  for (int i = 1; i <= 3; ++i) se.writeItem("c" + std::to_string(i) + ".vcf", contact(i));
  std::vector<syncml_server::Node> msgs;
  // Basic first; the server hands out an md5 nonce for next time.
  pcsuite::RelayRun r = session(syncml_server::kTwoWay, 1, &msgs);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  ASSERT_FALSE(r.headerCodes.empty());
  EXPECT_EQ(r.headerCodes[0], 212);
  EXPECT_EQ(msgs[0].textAt("SyncHdr/Cred/Meta/Type"), "syncml:auth-basic");
  std::string p = profile();
  EXPECT_EQ(p[kAuthType], 1);
  EXPECT_GT(static_cast<uint8_t>(p[kNonceLength]), 0);
  EXPECT_EQ(compare(), "");

  // md5 with that nonce.
  msgs.clear();
  r = session(syncml_server::kTwoWay, 2, &msgs);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  EXPECT_EQ(r.headerCodes[0], 212);
  EXPECT_EQ(msgs[0].textAt("SyncHdr/Cred/Meta/Type"), "syncml:auth-md5");

  // A stale nonce: 401 with a challenge, the retry with the new one.
  p = profile();
  p[kNonceLength] = 8;
  p.replace(kNonce, 8, "stalenon");
  std::ofstream(phone.path("/data/Syncml/SyncML7.dat"), std::ios::binary) << p;
  msgs.clear();
  r = session(syncml_server::kTwoWay, 3, &msgs);
  ASSERT_TRUE(r.completed) << r.error << phone.agentLog();
  ASSERT_GE(r.headerCodes.size(), 2u);
  EXPECT_EQ(r.headerCodes[0], 401);
  EXPECT_EQ(r.headerCodes[1], 212);
  EXPECT_EQ(msgs[1].textAt("SyncHdr/MsgID"), "2");
  EXPECT_EQ(compare(), "");

  // A wrong password: refused, and neither side changes.
  ASSERT_TRUE(se.setPassword("NOTTHEONE"));
  se.writeItem("c4.vcf", contact(4));
  std::string before = profile();
  size_t phoneBefore = phone.provider().snapshot().contacts.items.size();
  r = session(syncml_server::kTwoWay, 4);
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(phone.waitAgentLog("event = 3, lParam = 6")) << phone.agentLog();
  EXPECT_EQ(phone.provider().snapshot().contacts.items.size(), phoneBefore);
  EXPECT_EQ(serverItems(), 4u);
  // The stored anchor, sync type and last result stay (only the times move).
  std::string after = profile();
  EXPECT_EQ(after.substr(900 + 141, 18), before.substr(900 + 141, 18));
  EXPECT_EQ(after.substr(900 + 4, 2), before.substr(900 + 4, 2));
  std::string log = phone.agentLog();
  EXPECT_EQ(log.find("PRAVOK"), std::string::npos);
}

}  // namespace
