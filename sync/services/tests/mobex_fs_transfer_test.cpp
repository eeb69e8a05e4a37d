// Whole-file transfers of the m-obex file services: window reads with their
// offset, uploads that land whole or not at all, the Abort and Disconnect
// rows, the store's size and free space, and the request-body cap.
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mobex_fixture.h"
#include "smlds_file_adapter.h"
#include "smlds_file_path.h"
#include "smlds_mobex_internal.h"
#include "smlds_obex_services.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string pattern(size_t n, uint32_t seed) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 24);
  }
  return s;
}

class MobexFsTransfer : public MobexTest {
 protected:
  MobexFsTransfer() : area(root.path("/data/_HalvornBnR_")) {}
  std::string at(const std::string &rel) const { return area + "/" + rel; }
  size_t uploadsLeft() const {
    std::string up = at(SMLDS_FS_UPLOAD_FOLDER);
    if (!fs::exists(up)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(up), fs::directory_iterator()));
  }
  // An upload in parts: every part but the last is an early delivery.
  MobexResult upload(const char *name, const std::vector<std::string> &parts) {
    MobexResult r;
    for (size_t i = 0; i < parts.size(); ++i)
      r = putNamed("m-obex/fs/file_write", name8(name), textBytes(parts[i]),
                   i + 1 < parts.size() ? 2 : 3);
    return r;
  }
  const std::string area;
};

TEST_F(MobexFsTransfer, ReadComesInWindowsAndEndsAtOffsetZero) {
  std::string data = pattern(25000, 1);
  spit(at("big.bin"), data);
  MobexResult first = getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_NEW);
  EXPECT_EQ(first.total, 25000u);
  EXPECT_EQ(first.body.size(), 10240u);
  EXPECT_EQ(g_nFileOffset, 10240u);
  MobexResult second = getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_MORE);
  EXPECT_EQ(second.body.size(), 10240u);
  MobexResult third = getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_MORE);
  EXPECT_EQ(third.body.size(), 4520u);
  EXPECT_EQ(g_nFileOffset, 0u);
  EXPECT_EQ(first.text() + second.text() + third.text(), data);

  // A new GET starts at the first byte whatever the offset was.
  getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_NEW);
  EXPECT_EQ(getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_NEW).text(),
            data.substr(0, 10240));

  // Truncated between two windows: the GET ends short, and the next read of
  // another file starts at its first byte.
  spit(at("other.bin"), "other file");
  getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_NEW);
  fs::resize_file(at("big.bin"), 5000);
  MobexResult cut = getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_MORE);
  EXPECT_TRUE(cut.body.empty());
  EXPECT_TRUE(cut.appParams.empty());
  EXPECT_EQ(g_nFileOffset, 0u);
  EXPECT_EQ(getNamed("m-obex/fs/file_read", name8("other.bin"), MOBEX_GET_MORE).text(),
            "other file");

  MobexResult missing = getNamed("m-obex/fs/file_read", name8("none.bin"));
  EXPECT_EQ(missing.paramsText(), "ERROR3");
  EXPECT_EQ(missing.total, 0u);
  spit(at("empty"), "");
  MobexResult empty = getNamed("m-obex/fs/file_read", name8("empty"));
  EXPECT_TRUE(empty.appParams.empty());
  EXPECT_EQ(empty.total, 0u);

  // Abort and Disconnect of a read put the offset back.
  getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_NEW);
  spit(at("big.bin"), data);
  getNamed("m-obex/fs/file_read", name8("big.bin"), MOBEX_GET_NEW);
  EXPECT_NE(g_nFileOffset, 0u);
  smldsMObexHandlerAbout("m-obex/fs/file_read", nullptr);
  EXPECT_EQ(g_nFileOffset, 0u);
}

TEST_F(MobexFsTransfer, ProfileReadTakesItsNameFromTheParameters) {
  std::string data = pattern(15000, 2);
  fs::create_directories(at("profiles"));
  spit(at("profiles/p1.xml"), data);
  MobexResult first = get("m-obex/profile/read", textBytes("profiles/p1.xml"));
  EXPECT_EQ(first.status(), 0);
  EXPECT_EQ(first.total, 15000u);
  ASSERT_NE(g_szProfileReadFileName, nullptr);
  EXPECT_STREQ(g_szProfileReadFileName, "profiles/p1.xml");
  g_tMObexRequestInfo.getKind = MOBEX_GET_MORE;
  MobexResult second = get("m-obex/profile/read", textBytes("ignored"));
  g_tMObexRequestInfo = {};
  EXPECT_EQ(first.text() + second.text(), data);
  EXPECT_EQ(g_nFileOffset, 0u);
  EXPECT_EQ(g_szProfileReadFileName, nullptr);

  // Read-only files are read (the store layer's read would open them for writing).
  chmod(at("profiles/p1.xml").c_str(), 0440);
  EXPECT_EQ(get("m-obex/profile/read", textBytes("profiles/p1.xml")).status(), 0);
  smldsMObexHandlerDisconnect("m-obex/profile/read", nullptr);
  EXPECT_EQ(g_szProfileReadFileName, nullptr);
  EXPECT_EQ(g_nFileOffset, 0u);

  // A name longer than 99 bytes is cut to 99.
  std::string longName = std::string(99, 'n') + "XYZ";
  EXPECT_EQ(get("m-obex/profile/read", textBytes(longName)).status(), 4);
  spit(at(std::string(99, 'n')), "cut");
  EXPECT_EQ(get("m-obex/profile/read", textBytes(longName)).text(), "cut");
}

TEST_F(MobexFsTransfer, UploadsLandWholeOrNotAtAll) {
  std::string a = pattern(15000, 3), b = pattern(12000, 4), c = pattern(3000, 5);
  MobexResult done = upload("up.bin", {a, b, c});
  EXPECT_TRUE(done.appParams.empty());
  EXPECT_EQ(slurp(at("up.bin")), a + b + c);
  EXPECT_EQ(fileMode(at("up.bin")), 0660u);
  EXPECT_EQ(uploadsLeft(), 0u);

  // Onto an existing name: the earlier file stays whole until the last part.
  spit(at("keep.txt"), "the earlier file, longer than the new one");
  putNamed("m-obex/fs/file_write", name8("keep.txt"), textBytes(a), 2);
  EXPECT_EQ(slurp(at("keep.txt")), "the earlier file, longer than the new one");
  putNamed("m-obex/fs/file_write", name8("keep.txt"), textBytes("new"), 3);
  EXPECT_EQ(slurp(at("keep.txt")), a + "new");

  // A part that fails ends the upload: the rest is dropped, the final part
  // answers ERROR3, and the earlier file is as it was.
  env.set("HANDSET_SYNC_UPLOAD_MAX", "20000");
  spit(at("old.txt"), "old");
  MobexResult over = upload("old.txt", {a, a, c});
  EXPECT_EQ(over.paramsText(), "ERROR3");
  EXPECT_EQ(slurp(at("old.txt")), "old");
  EXPECT_EQ(uploadsLeft(), 0u);
  MobexResult overNew = upload("new.txt", {a, a});
  EXPECT_EQ(overNew.paramsText(), "ERROR3");
  EXPECT_FALSE(fs::exists(at("new.txt")));
  env.unset("HANDSET_SYNC_UPLOAD_MAX");

  // Too little room left on the file system.
  env.set("HANDSET_SYNC_UPLOAD_RESERVE_KB", "4000000000000");
  EXPECT_EQ(upload("room.txt", {"x"}).paramsText(), "ERROR3");
  EXPECT_FALSE(fs::exists(at("room.txt")));
  env.unset("HANDSET_SYNC_UPLOAD_RESERVE_KB");

  // A target that is a folder, or whose folder is missing.
  fs::create_directories(at("afolder"));
  EXPECT_EQ(upload("afolder", {"x"}).paramsText(), "ERROR3");
  EXPECT_EQ(upload("missing/x.txt", {"x"}).paramsText(), "ERROR3");
  EXPECT_EQ(uploadsLeft(), 0u);

  // An empty file.
  EXPECT_TRUE(upload("zero", {""}).appParams.empty());
  EXPECT_TRUE(fs::exists(at("zero")));
  EXPECT_EQ(fs::file_size(at("zero")), 0u);
}

TEST_F(MobexFsTransfer, AbortAndDisconnectRows) {
  std::string a = pattern(12000, 6);
  struct Row {
    const char *what;
    bool complete;    // the final part was sent
    bool disconnect;  // else ABORT
    bool earlier;     // a file of that name existed
    bool expectNew;   // the upload's bytes are the file afterwards
  } rows[] = {
      {"complete, then DISCONNECT", true, true, false, true},
      {"complete onto an earlier file, then DISCONNECT", true, true, true, true},
      {"partial, then DISCONNECT", false, true, false, false},
      {"partial onto an earlier file, then DISCONNECT", false, true, true, false},
      {"complete, then ABORT", true, false, false, true},
      {"partial onto an earlier file, then ABORT", false, false, true, false},
  };
  int n = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    std::string name = "row" + std::to_string(n++);
    if (r.earlier) spit(at(name), "earlier");
    putNamed("m-obex/fs/file_write", name8(name), textBytes(a), 2);
    if (r.complete) putNamed("m-obex/fs/file_write", name8(name), textBytes("end"), 3);
    std::string stored = name + std::string(2, '\0');
    if (r.disconnect)
      smldsMObexHandlerDisconnect("m-obex/fs/file_write", stored.c_str());
    else
      smldsMObexHandlerAbout("m-obex/fs/file_write", stored.c_str());
    if (r.expectNew)
      EXPECT_EQ(slurp(at(name)), a + "end");
    else if (r.earlier)
      EXPECT_EQ(slurp(at(name)), "earlier");
    else
      EXPECT_FALSE(fs::exists(at(name)));
    EXPECT_EQ(uploadsLeft(), 0u);
    EXPECT_EQ(g_bMObexUploadInProgress, 0);
  }
  // Another operation in the middle of an upload ends it.
  putNamed("m-obex/fs/file_write", name8("cut.bin"), textBytes(a), 2);
  EXPECT_EQ(uploadsLeft(), 1u);
  getNamed("m-obex/fs/info", {});
  EXPECT_EQ(uploadsLeft(), 0u);
  putNamed("m-obex/fs/file_write", name8("cut.bin"), textBytes("tail"), 3);
  EXPECT_EQ(slurp(at("cut.bin")), "tail");
}

TEST_F(MobexFsTransfer, StoreStartEmptiesTheUploadFolder) {
  fs::create_directories(at(std::string(SMLDS_FS_UPLOAD_FOLDER) + "/left/deeper"));
  spit(at(std::string(SMLDS_FS_UPLOAD_FOLDER) + "/up-1-1"), "killed agent");
  std::string outside = root.path("/data/outside");
  fs::create_directories(outside);
  spit(outside + "/keep", "keep");
  fs::create_symlink(outside, at(std::string(SMLDS_FS_UPLOAD_FOLDER) + "/link"));
  smldsMObexHandlerDBStart();
  EXPECT_EQ(uploadsLeft(), 0u);
  EXPECT_EQ(slurp(outside + "/keep"), "keep");
  EXPECT_EQ(smldsPhoneFileAdapterFileDBStart(), SMLDS_PIM_FAIL);  // already open
}

// Python's os.statvfs of the folder: total or free bytes, in whole KB.
uint64_t statvfsField(const std::string &path, bool total) {
  std::string command =
      "python3 -c 'import os,sys; s=os.statvfs(sys.argv[1]); "
      "print((s.f_blocks if sys.argv[2]==\"1\" else s.f_bfree)*s.f_frsize//1024*1024)' '" +
      path + "' " + (total ? "1" : "0");
  FILE *p = popen(command.c_str(), "r");
  if (!p) return 0;
  unsigned long long v = 0;
  if (fscanf(p, "%llu", &v) != 1) v = 0;
  pclose(p);
  return v;
}

TEST_F(MobexFsTransfer, InfoAndFreeSpaceAgreeWithStatvfs) {
  fs::create_directories(root.path("/sdcard"));
  MobexResult info = getNamed("m-obex/fs/info", {});
  std::string expect = std::to_string(statvfsField(area, true)) + ",255, (),,1,0,200,255, (),";
  EXPECT_EQ(info.text(), expect);
  // Free space moves while other tests run: within 64 MiB.
  auto near = [](const std::string &got, uint64_t want) {
    uint64_t g = std::stoull(got);
    return (g > want ? g - want : want - g) < (64u << 20);
  };
  MobexResult phone = getNamed("m-obex/fs/mem_size", name8("PHONE"));
  EXPECT_TRUE(near(phone.text(), statvfsField(area, false))) << phone.text();
  MobexResult card = getNamed("m-obex/fs/mem_size", name8("MMC card"));
  EXPECT_TRUE(near(card.text(), statvfsField(root.path("/sdcard"), false))) << card.text();
  MobexResult lower = getNamed("m-obex/fs/mem_size", name8("phone"));
  EXPECT_EQ(lower.paramsText(), "ERROR3");
  EXPECT_TRUE(lower.body.empty());
  MobexResult lock = get("m-obex/fs/privacy_lock");
  EXPECT_EQ(lock.body, Bytes({'N', 'O', 0, 0}));
  EXPECT_EQ(lock.status(), 0);
}

TEST_F(MobexFsTransfer, BodyTooLargeToKeepAnswersTheFailureForm) {
  spit(at("a.txt"), "a");
  struct Row {
    const char *type;
    const char *body;
    const char *replyBody;
    int status;
  } rows[] = {
      {"m-obex/fs/file_copy", "a.txt,b.txt", "FAIL", -1},
      {"m-obex/security/auth_pass", "0000", "", 1},
      {"m-obex/contacts/create", "", "", 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.type);
    g_tMObexRequestInfo.bodyCut = 1;
    MobexResult got = put(r.type, {}, textBytes(r.body));
    g_tMObexRequestInfo = {};
    EXPECT_EQ(got.text(), r.replyBody);
    EXPECT_EQ(got.status(), r.status);
  }
  EXPECT_FALSE(fs::exists(at("b.txt")));
  EXPECT_TRUE(requests().empty());
}

}  // namespace
