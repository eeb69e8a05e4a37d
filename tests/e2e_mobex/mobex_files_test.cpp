// The user file area end to end through an independent OBEX client: the
// libopenobex PC client on the USB pty, the real Quernlink and kvdmobex.
// Uploads come back byte for byte, replace an earlier file whole, and an
// upload cut short leaves the earlier file as it was and nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "mobex_client.h"
#include "mobex_system.h"

using e2e_mobex::MobexSystem;
namespace fs = std::filesystem;

namespace {

// The fixed seed gives the same bytes on every run, so a failed comparison can be repeated. The
// stream is a temporary, closed at the end of its statement, so the file is fully written before a
// client reads it.
void randomFile(const std::string &path, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, 0);
  for (char &c : s) c = static_cast<char>(rng());
  std::ofstream(path, std::ios::binary) << s;
}

// Each test drives its own phone: SetUp starts it, client() runs the PC side to its end, and
// area() and uploadsLeft() then look at the agent's files directly. A failed start ends the test
// before its body runs.
class MobexFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(phone.start()) << phone.logs(); }

  // The libopenobex client on the PC's end of the pty, until it exits.
  MobexSystem::MobexSystem::ClientRun client(const std::vector<std::string> &commands) {
    return phone.runClient(OBEX_CLIENT_PATH, commands);
  }
  size_t count(const std::string &text) const {
    std::string log = phone.agentLog();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  std::string area(const std::string &rel) const { return phone.path("/data/_HalvornBnR_/" + rel); }
  size_t uploadsLeft() const {
    // A missing directory counts as zero, because the directory iterator would throw on a path
    // that does not exist.
    std::string up = area(".mobex_upload");
    if (!fs::exists(up)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(up), fs::directory_iterator()));
  }

  MobexSystem phone;
};

TEST_F(MobexFiles, FiveMegabytesGoUpInPartsAndComeBackEqual) {
  std::string original = phone.path("/original.bin"), back = phone.path("/back.bin");
  randomFile(original, 5 * 1024 * 1024, 11);
  MobexSystem::ClientRun r =
      client({"text", "m-obex/fs/folder_create", "Photos", "", "put", "m-obex/fs/file_write",
              "Photos/big.bin", original, "get", "m-obex/fs/file_read", "Photos/big.bin", back});
  ASSERT_EQ(r.status, 0) << r.out << phone.logs();
  // The folder reply gives its result as the body OK, with empty parameters; rsp=20 is OBEX
  // Success without the final bit.
  EXPECT_NE(r.out.find("text rsp=20 params= bytes=2 body=OK"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("get rsp=20 params= bytes=5242880"), std::string::npos) << r.out;
  EXPECT_EQ(system(("cmp -s " + original + " " + back).c_str()), 0) << r.out;
  EXPECT_EQ(system(("cmp -s " + original + " " + area("Photos/big.bin")).c_str()), 0);
  EXPECT_EQ(uploadsLeft(), 0u);

  // Onto the same name: the new file replaces the old one whole.
  std::string smaller = phone.path("/smaller.bin");
  // 716803 bytes, far fewer than the 5242880 already stored, so writing over the old file without
  // cutting it would leave an old tail and fail the comparison.
  randomFile(smaller, 700 * 1024 + 3, 12);
  r = client({"put", "m-obex/fs/file_write", "Photos/big.bin", smaller});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(system(("cmp -s " + smaller + " " + area("Photos/big.bin")).c_str()), 0);
}

TEST_F(MobexFiles, AnUploadCutShortLeavesTheEarlierFile) {
  std::string earlier = phone.path("/earlier.bin"), upload = phone.path("/upload.bin");
  randomFile(earlier, 1024 * 1024, 21);
  randomFile(upload, 5 * 1024 * 1024, 22);
  ASSERT_EQ(client({"put", "m-obex/fs/file_write", "keep.bin", earlier}).status, 0);

  // The PC goes away at 2.5 MB and the cable with it.
  size_t ends = count("smldsMObexHandlerDisconnect");
  // The last argument stops the client after 2621440 bytes, half of the 5242880 in the file, and
  // exit status 4 marks that stop.
  MobexSystem::ClientRun cut =
      client({"put", "m-obex/fs/file_write", "keep.bin", upload, "2621440"});
  EXPECT_EQ(cut.status, 4) << cut.out;
  phone.usb().close();
  // The agent notices the lost cable in its own time, so the file checks must wait for its
  // disconnect line.
  EXPECT_TRUE(phone.waitAgentLog("smldsMObexHandlerDisconnect", ends + 1)) << phone.logs();
  EXPECT_EQ(system(("cmp -s " + earlier + " " + area("keep.bin")).c_str()), 0);
  EXPECT_EQ(uploadsLeft(), 0u) << phone.logs();
}

TEST_F(MobexFiles, AnAgentKilledInAnUploadLeavesNothingAfterTheNextStart) {
  std::string earlier = phone.path("/earlier.bin"), upload = phone.path("/upload.bin");
  randomFile(earlier, 512 * 1024, 31);
  randomFile(upload, 5 * 1024 * 1024, 32);
  ASSERT_EQ(client({"put", "m-obex/fs/file_write", "keep.bin", earlier}).status, 0);
  MobexSystem::ClientRun cut =
      client({"put", "m-obex/fs/file_write", "keep.bin", upload, "2621440"});
  EXPECT_EQ(cut.status, 4) << cut.out;
  // Wait for the parts to reach the agent, then kill it.
  EXPECT_TRUE(phone.waitAgentLog("smldsMObexHandlerPut szHeadType=m-obex/fs/file_write", 5));
  // The wait above has to come first: killed before any part arrived, the agent would leave no
  // partial file and the next count would not be 1.
  phone.killAgent();
  EXPECT_EQ(uploadsLeft(), 1u);  // what the killed agent left
  // keep.bin is still whole because the new bytes were gathered in the upload directory, apart
  // from the file they are to replace.
  EXPECT_EQ(system(("cmp -s " + earlier + " " + area("keep.bin")).c_str()), 0);
  ASSERT_TRUE(phone.startAgent()) << phone.logs();
  // A successful request shows that the restarted agent is serving before the directory is
  // counted, and the same listing is searched below for the upload directory's name.
  MobexSystem::ClientRun next = client({"gettext", "m-obex/fs/folder_listing", "/"});
  EXPECT_EQ(next.status, 0) << next.out << phone.logs();
  EXPECT_EQ(uploadsLeft(), 0u);
  EXPECT_EQ(system(("cmp -s " + earlier + " " + area("keep.bin")).c_str()), 0);
  EXPECT_EQ(next.out.find(".mobex_upload"), std::string::npos);
}

TEST_F(MobexFiles, NoPasswordOrCertKeyInTheLogs) {
  const std::string password = "pw-e2e-4c81f0";
  const int32_t key = 48213907;
  phone.provider().withPhone([&](phonedata::Phone &p) {
    p.password = password;
    p.certKey = key;
  });
  MobexSystem::ClientRun r = client({"text", "m-obex/security/auth_pass", "-", password, "gettext",
                                     "m-obex/security/certkey", "-"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Without proof that the password exchange went through, the searches below could pass just
  // because nothing was sent.
  EXPECT_NE(r.out.find("text rsp=20 params=0001"), std::string::npos) << r.out;
  std::string all = phone.logs();
  EXPECT_EQ(all.find(password), std::string::npos);
  EXPECT_EQ(all.find(std::to_string(key)), std::string::npos);
}

// The same services through the tree's own PC-suite client.
TEST_F(MobexFiles, ThePcSuiteClientListsCopiesAndReads) {
  // This client works inside a session, which the test opens and closes itself, as the fixture
  // only starts the phone.
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  pcsuite::MobexClient &pc = phone.mobex();
  pcsuite::Bytes data(30000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  EXPECT_TRUE(pc.putFile("사진.bin", data).appParams.empty());
  EXPECT_EQ(pc.twoNames("m-obex/fs/file_copy", "사진.bin", "copy.bin").body,
            pcsuite::Bytes({'O', 'K'}));
  pcsuite::MobexReply files = pc.listFolder("/", false);
  std::string text(files.body.begin(), files.body.end());
  EXPECT_NE(text.find("사진.bin,30000,111111000,"), std::string::npos) << text;
  EXPECT_NE(text.find("copy.bin,30000,111111000,"), std::string::npos) << text;
  EXPECT_EQ(pc.getFile("copy.bin").body, data);
  pcsuite::MobexReply profile = pc.profileRead("copy.bin");
  EXPECT_EQ(profile.status(), 0);
  EXPECT_EQ(profile.body, data);
  EXPECT_EQ(pc.getFile("../etc/passwd").appParams, pcsuite::Bytes({'E', 'R', 'R', 'O', 'R', '3'}));
  EXPECT_EQ(pc.privacyLock().status(), 0);
  // The test never gave this number to the provider, so the answer is status 1, not 0.
  EXPECT_EQ(pc.confirmCertKey(12345678).status(), 1);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

}  // namespace
