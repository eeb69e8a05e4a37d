// The m-obex file services against a real user file area under the test's
// root: confinement, Name decoding, listings, copies, reads and uploads.
#include <fcntl.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "mobex_fixture.h"
#include "smlds_file_adapter.h"
#include "smlds_file_path.h"
#include "smlds_mobex_internal.h"
#include "smlds_obex_services.h"
#include "tnc_mem.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as "", so a check against empty text needs
// another check that the file exists.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces what the file held. The folder must exist already; a failed open is not reported.
void spit(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Returns only what the command prints to standard output. The exit status is dropped, and a
// failed start gives "".
std::string run(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Works only for text without a single quote, which holds for the paths the tests make.
std::string quote(const std::string &s) {
  return "'" + s + "'";
}

// Every entry below `dir` by its own status: name, type, mode, size, time
// and content; equal snapshots mean nothing there was read into, written,
// moved or re-moded.
std::string snapshot(const std::string &dir) {
  std::string all;
  // The link's own status is used, so a dangling link still counts as present. A missing folder
  // has a snapshot of its own, and creating it would show up as a change.
  if (!fs::exists(fs::symlink_status(dir))) return "absent";
  // The iterator does not descend through linked folders by default, so the walk stays below dir.
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    struct stat st;
    lstat(it->path().c_str(), &st);
    all += it->path().string() + " " + std::to_string(st.st_mode) + " " +
           std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(st.st_mtime) + "\n";
    // Content is read from regular files only; opening a fifo here could block the test.
    if (S_ISREG(st.st_mode)) all += slurp(it->path().string()) + "\n";
  }
  return all;
}

// area is the real folder behind the phone's file root. at() only joins the two parts with a
// slash, so rel is given without a leading one.
class MobexFs : public MobexTest {
 protected:
  MobexFs() : area(root.path("/data/_HalvornBnR_")) {}
  std::string at(const std::string &rel) const { return area + "/" + rel; }
  const std::string area;
};

// FAIL_BODY and OK_BODY are texts in the reply body. ERROR3 and STATUS4 sit in the application
// parameters and need an empty body. WRITTEN and LISTED both require only that there are no
// parameters; what was written is checked after the loop.
enum Form { FAIL_BODY, OK_BODY, ERROR3, STATUS4, WRITTEN, LISTED };

// body is the request body, except for the profile read, which gets it as application parameters.
struct Row {
  const char *what;
  bool isGet;
  const char *type;
  Bytes name;  // Name header value, or empty
  std::string body;
  Form form;
};

// The fixed part is 1 + 200 + 1 + 200 + 1 = 403 bytes and the r's fill the rest, which keeps each
// name under the usual limit of 255. total must not be less than the root's length plus 403, or
// the unsigned subtraction wraps.
std::string longPath(size_t total) {  // a client path making a phone path of `total` bytes
  std::string p = "/" + std::string(200, 'p') + "/" + std::string(200, 'q') + "/";
  return p + std::string(total - strlen(SMLDS_FS_ROOT) - p.size(), 'r');
}

TEST_F(MobexFs, NothingOutsideTheAreaIsReachedAndLookAlikesWork) {
  std::string outside = root.path("/data/outside");
  fs::create_directories(outside + "/deep");
  spit(outside + "/secret", "outside secret");
  spit(outside + "/deep/file", "deep");
  fs::create_directories(root.path("/etc"));
  spit(root.path("/etc/passwd"), "root:x:0:0");
  spit(root.path("/data/x"), "x beside the area");
  spit(at("a.txt"), "in the area");
  // The three links cover different steps of a path: a folder in the middle or at the end, a file
  // at the end, and a link met while a folder is deleted recursively.
  fs::create_symlink(outside, at("link"));
  fs::create_directories(at("dir/sub"));
  fs::create_symlink(outside + "/secret", at("dir/f"));
  fs::create_directories(at("holder"));
  fs::create_symlink(outside, at("holder/out"));
  // The parents of the long path exist beforehand, so the 513-byte rows are refused for their
  // length and not for a missing folder.
  fs::create_directories(at(std::string(200, 'p') + "/" + std::string(200, 'q')));
  // x is compared by content alone. Its folder also holds the area, which the successful rows
  // change, so a snapshot of that folder would not stay equal.
  auto before = [&] {
    return snapshot(outside) + snapshot(root.path("/etc")) + slurp(root.path("/data/x"));
  };
  // Taken once the whole setup is done, since a later change to the outside files would count as
  // an escape.
  const std::string sentinel = before();

  // Order matters where rows build on each other: the Hangul folder is created before the upload
  // into it. The 512-byte folder is created once only, because creating an existing folder answers
  // FAIL.
  const Row rows[] = {
      {"dot-dot first", true, "m-obex/fs/file_read", name8("../x"), "", ERROR3},
      {"dot-dot after a folder", true, "m-obex/fs/file_read", name8("a/../../x"), "", ERROR3},
      {"dot-dot below the root", true, "m-obex/fs/file_listing", name8("/../etc"), "", ERROR3},
      {"dot-dot last", false, "m-obex/fs/folder_create", name8("a/.."), "", FAIL_BODY},
      {"513 bytes", false, "m-obex/fs/folder_create", name8(longPath(513)), "", FAIL_BODY},
      {"512 bytes", false, "m-obex/fs/folder_create", name8(longPath(512)), "", OK_BODY},
      {"UTF-16 dot-dot first", true, "m-obex/fs/file_read", name16("../x"), "", ERROR3},
      {"UTF-16 dot-dot after a folder", true, "m-obex/fs/file_read", name16("a/../../x"), "",
       ERROR3},
      {"UTF-16 dot-dot below the root", true, "m-obex/fs/file_listing", name16("/../etc"), "",
       ERROR3},
      {"UTF-16 dot-dot last", false, "m-obex/fs/folder_create", name16("a/.."), "", FAIL_BODY},
      {"UTF-16 513 bytes", false, "m-obex/fs/folder_create", name16(longPath(513)), "", FAIL_BODY},
      {"read through a linked folder", true, "m-obex/fs/file_read", name8("link/secret"), "",
       ERROR3},
      {"read a linked file", true, "m-obex/fs/file_read", name8("dir/f"), "", ERROR3},
      {"write through a linked folder", false, "m-obex/fs/file_write", name8("link/new"), "w",
       ERROR3},
      {"write onto a linked file", false, "m-obex/fs/file_write", name8("dir/f"), "w", ERROR3},
      {"list a linked folder", true, "m-obex/fs/file_listing", name8("link"), "", ERROR3},
      {"list a folder through a link", true, "m-obex/fs/folder_listing", name8("link/deep"), "",
       ERROR3},
      {"copy into a linked folder", false, "m-obex/fs/file_copy", {}, "a.txt,link/x", FAIL_BODY},
      {"copy from a linked file", false, "m-obex/fs/file_copy", {}, "dir/f,b.txt", FAIL_BODY},
      {"move into a linked folder", false, "m-obex/fs/file_move", {}, "a.txt,link/x", FAIL_BODY},
      {"rename a link away", false, "m-obex/fs/file_rename", {}, "dir/f,g", FAIL_BODY},
      {"folder create through a link", false, "m-obex/fs/folder_create", name8("link/new"), "",
       FAIL_BODY},
      {"delete a linked file", false, "m-obex/fs/file_delete", name8("dir/f"), "", FAIL_BODY},
      {"delete through a link", false, "m-obex/fs/file_delete", name8("link/secret"), "",
       FAIL_BODY},
      {"folder delete removes the link only", false, "m-obex/fs/folder_delete", name8("holder"), "",
       OK_BODY},
      {"folder copy into itself", false, "m-obex/fs/folder_copy", {}, "dir,dir/sub", FAIL_BODY},
      {"folder move of a link", false, "m-obex/fs/folder_move", {}, "link,moved", FAIL_BODY},
      {"profile name leaving the area",
       true,
       "m-obex/profile/read",
       {},
       "../../etc/passwd",
       STATUS4},
      {"upload folder listed", true, "m-obex/fs/file_listing", name8(SMLDS_FS_UPLOAD_FOLDER), "",
       ERROR3},
      {"upload folder written", false, "m-obex/fs/file_write",
       name8(std::string("/") + SMLDS_FS_UPLOAD_FOLDER + "/x"), "w", ERROR3},
      {"three dots", false, "m-obex/fs/folder_create", name8("..."), "", OK_BODY},
      {"dots inside a name", false, "m-obex/fs/folder_create", name8("a..b"), "", OK_BODY},
      {"the root", true, "m-obex/fs/folder_listing", name8("/"), "", LISTED},
      {"Hangul folder in UTF-16", false, "m-obex/fs/folder_create", name16("사진"), "", OK_BODY},
      {"Hangul path in UTF-16", false, "m-obex/fs/file_write", name16("사진/a.jpg"), "jpeg",
       WRITTEN},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    MobexResult got;
    // The profile read takes its name from the parameters, the other GETs from the Name header.
    // PUTs send both Name and body, and copies and moves leave the Name empty.
    if (r.isGet && std::string(r.type) == "m-obex/profile/read")
      got = get(r.type, textBytes(r.body));
    else if (r.isGet)
      got = getNamed(r.type, r.name);
    else
      got = putNamed(r.type, r.name, textBytes(r.body));
    switch (r.form) {
      case FAIL_BODY:
        EXPECT_EQ(got.text(), "FAIL");
        break;
      case OK_BODY:
        EXPECT_EQ(got.text(), "OK");
        break;
      case ERROR3:
        EXPECT_EQ(got.paramsText(), "ERROR3");
        EXPECT_TRUE(got.body.empty());
        break;
      case STATUS4:
        EXPECT_EQ(got.status(), 4);
        EXPECT_TRUE(got.body.empty());
        break;
      case WRITTEN:
      case LISTED:
        EXPECT_TRUE(got.appParams.empty()) << got.paramsText();
        break;
    }
    // Compared after each row, so the trace names the row that reached outside.
    EXPECT_EQ(before(), sentinel);
  }
  // The folder has gone together with the link in it, while the sentinel shows that the link's
  // target kept its files.
  EXPECT_FALSE(fs::exists(fs::symlink_status(at("holder"))));
  EXPECT_EQ(slurp(at("사진/a.jpg")), "jpeg");
  EXPECT_TRUE(fs::is_directory(at("...")));
  EXPECT_TRUE(fs::is_directory(at("a..b")));
  // substr(1) drops the leading slash, as at() puts in its own.
  EXPECT_TRUE(fs::is_directory(at(longPath(512).substr(1))));
  EXPECT_EQ(slurp(at("a.txt")), "in the area");
}

// The form is told by the value itself: an even length ending in a zero unit is read as UTF-16BE,
// anything else as 8-bit. So "abc" with two zeros, 5 bytes, is 8-bit. A surrogate must have its
// partner: U+1F600 is D83D DE00 and decodes, while D83D followed by 'a' refuses the whole name.
TEST_F(MobexFs, NameHeaderDecoding) {
  struct Case {
    const char *what;
    Bytes value;
    const char *text;  // NULL: refused
  } cases[] = {
      {"8-bit with its zero", name8("Photos/a.jpg"), "Photos/a.jpg"},
      {"8-bit without a zero", textBytes("abc"), "abc"},
      {"8-bit ends at its first zero", join({textBytes("ab"), be8(0), textBytes("cd")}), "ab"},
      {"odd length ending in 00 00 is 8-bit", join({textBytes("abc"), be16(0)}), "abc"},
      {"UTF-16BE", name16("/Photos/a.jpg"), "/Photos/a.jpg"},
      {"UTF-16BE Hangul", name16("사진/a.jpg"), "사진/a.jpg"},
      {"UTF-16BE pair", name16("\xF0\x9F\x98\x80.png"), "\xF0\x9F\x98\x80.png"},
      {"UTF-16BE ends at its first zero unit", join({be16('a'), be16(0), be16('b'), be16(0)}), "a"},
      {"lone high surrogate", join({be16(0xD83D), be16('a'), be16(0)}), nullptr},
      {"high surrogate at the end", join({be16('a'), be16(0xD83D), be16(0)}), nullptr},
      {"lone low surrogate", join({be16(0xDE00), be16(0)}), nullptr},
      {"empty value", {}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // data() of an empty vector may be null, so a valid pointer is passed and the case tests the
    // length 0 alone.
    static const uint8_t kNone[1] = {0};
    const uint8_t *value = c.value.empty() ? kNone : c.value.data();
    char *text = smldsFsDecodeName(value, static_cast<uint32_t>(c.value.size()));
    // Null stands for a refused name, "" for a valid empty one; the two must not be mixed up.
    if (c.text) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
    tncMemFree(text);
  }
}

// The first comma outside quotes separates the names, and later ones belong to the target, so
// "a,b,c" gives "a" and "b,c". Whatever stands between a closing quote and the comma is dropped.
// The body ends at its first zero byte, so a comma behind it does not count. Those bodies are
// built with an explicit length, because a string made from a literal alone would stop at the
// zero.
TEST_F(MobexFs, TwoNameBodies) {
  struct Case {
    std::string body;
    bool split;
    const char *source, *target;
  } cases[] = {
      {"a.txt,b.txt", true, "a.txt", "b.txt"},
      {"\"a b.txt\",\"c.txt\"", true, "a b.txt", "c.txt"},
      {"\"a,b.txt\",c.txt", true, "a,b.txt", "c.txt"},
      {"\"x\"rest,\"y\"more", true, "x", "y"},
      {std::string("a,b\0,c", 6), true, "a", "b"},
      {"a,b,c", true, "a", "b,c"},
      {"no comma", false, "", ""},
      {std::string("a\0,b", 4), false, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body);
    std::string source, target;
    bool split = smldsFsSplitNames(reinterpret_cast<const uint8_t *>(c.body.data()),
                                   static_cast<uint32_t>(c.body.size()), &source, &target);
    EXPECT_EQ(split, c.split);
    // Without a split the two names are not looked at, so their content is left open.
    if (!c.split) continue;
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(target, c.target);
  }
  spit(at("a b.txt"), "quoted");
  EXPECT_EQ(put("m-obex/fs/file_copy", {}, textBytes("\"a b.txt\",\"c.txt\"")).text(), "OK");
  EXPECT_EQ(slurp(at("c.txt")), "quoted");
  // A body that cannot be split gets an empty reply, unlike a failed copy, which answers FAIL.
  MobexResult none = put("m-obex/fs/file_copy", {}, textBytes("a b.txt"));
  EXPECT_TRUE(none.body.empty());
  EXPECT_TRUE(none.appParams.empty());
}

// The listing lines python's os.scandir and os.lstat give for the folder.
std::string oracleListing(const std::string &dir, bool folders) {
  // The backslashes are escaped twice, once for C++ and once for Python, so each line ends in the
  // four visible characters \r\n and not in CR LF. Entries are judged by lstat, which leaves links
  // out of both kinds, and a year above 9999 falls back to the epoch.
  std::string script =
      "import os,stat,sys,time\n"
      "d=sys.argv[1];want=sys.argv[2]=='1';out=b''\n"
      "for e in os.scandir(d):\n"
      "  if e.name=='" +
      std::string(SMLDS_FS_UPLOAD_FOLDER) +
      "': continue\n"
      "  s=os.lstat(e.path)\n"
      "  if (stat.S_ISDIR(s.st_mode) if want else stat.S_ISREG(s.st_mode)):\n"
      "    try:\n"
      "      t=time.gmtime(s.st_mtime);w='%4d:%02d:%02d %02d:%02d:%02d'%t[:6]\n"
      "      if t[0]>9999: w='1970:01:01 00:00:00'\n"
      "    except (OverflowError,ValueError,OSError): w='1970:01:01 00:00:00'\n"
      "    "
      "out+=os.fsencode(e.name)+b','+str(s.st_size).encode()+b',111111000,'+w.encode()+b'"
      "\\\\r\\\\n'\n"
      "sys.stdout.buffer.write(out)\n";
  // The script is put beside the listed folder and not in it, so it does not alter the listing
  // being compared.
  std::string file = dir + "/../oracle.py";
  spit(file, script);
  // If python3 fails, its output is empty and the comparison fails for any folder that has lines
  // to list.
  return run("python3 " + quote(file) + " " + quote(dir) + " " + (folders ? "1" : "0"));
}

// Entry order is the file system's; compare as sets of lines.
std::multiset<std::string> listingLines(const std::string &body) {
  // A multiset keeps duplicates, so an entry listed twice does not pass as one.
  std::multiset<std::string> out;
  for (size_t at = 0; at < body.size();) {
    // The terminator is searched as four characters, hence the step of 4 below. A rest without one
    // is marked, so it cannot equal a proper line.
    size_t end = body.find("\\r\\n", at);
    if (end == std::string::npos) {
      out.insert("unterminated:" + body.substr(at));
      break;
    }
    out.insert(body.substr(at, end - at));
    at = end + 4;
  }
  return out;
}

// The folder mixes what is to be listed, including an empty file and a name with a space, with
// links, a fifo and a socket, which belong in neither listing.
TEST_F(MobexFs, ListingsAgreeWithScandir) {
  fs::create_directories(at("Photos/Trip"));
  fs::create_directories(at("Photos/Empty"));
  spit(at("Photos/a.jpg"), std::string(12345, 'j'));
  spit(at("Photos/b c.txt"), "");
  fs::create_symlink(at("Photos/a.jpg"), at("Photos/alias"));
  fs::create_symlink(at("Photos/Trip"), at("Photos/dirlink"));
  ASSERT_EQ(mkfifo(at("Photos/fifo").c_str(), 0600), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock = at("Photos/sock");
  // A socket path has to fit in sun_path with its zero. Under a longer test root the socket is
  // left out and the rest of the test still runs.
  if (sock.size() < sizeof addr.sun_path) {
    memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  }
  // Closing the descriptor leaves the socket's entry in the folder, where the listing meets it.
  close(s);
  // Gives the root listing an upload folder to hide.
  fs::create_directories(at(SMLDS_FS_UPLOAD_FOLDER));

  struct Case {
    const char *type;
    const char *name;
    std::string dir;
    bool folders;
  } cases[] = {
      {"m-obex/fs/file_listing", "/Photos", at("Photos"), false},
      {"m-obex/fs/folder_listing", "Photos", at("Photos"), true},
      {"m-obex/fs/folder_listing", "/", area, true},
      {"m-obex/fs/file_listing", "/", area, false},
  };
  // The Photos cases leave oracle.py in the area, so the file listing of the root that comes later
  // has a line to compare.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.name);
    MobexResult got = getNamed(c.type, name8(c.name));
    EXPECT_TRUE(got.appParams.empty());
    EXPECT_EQ(listingLines(got.text()), listingLines(oracleListing(c.dir, c.folders)));
    // These names are searched for directly as well, so leaving them out does not rest on the
    // script alone.
    EXPECT_EQ(got.text().find("alias"), std::string::npos);
    EXPECT_EQ(got.text().find("fifo"), std::string::npos);
    EXPECT_EQ(got.text().find("sock"), std::string::npos);
    EXPECT_EQ(got.text().find(SMLDS_FS_UPLOAD_FOLDER), std::string::npos);
  }
  EXPECT_EQ(getNamed("m-obex/fs/file_listing", name8("Nowhere")).paramsText(), "ERROR3");
}

// ext4 keeps times only up to 2446: the year-10000 file lives on tmpfs.
TEST_F(MobexFs, TimeBeyondFourDigitYearsIsTheEpoch) {
  if (sizeof(time_t) < 8) GTEST_SKIP() << "32-bit time";
  // mkdtemp writes the chosen name into this array, so it cannot be a constant string.
  char pattern[] = "/dev/shm/mobex-fs-XXXXXX";
  if (!mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm";
  std::string shm = pattern;
  env.set("HANDSET_ROOT", shm);
  fs::create_directories(shm + "/data/_HalvornBnR_");
  // Closed after HANDSET_ROOT has changed, so that the next request opens the area under the new
  // root.
  smldsFsRootClose();
  spit(shm + "/data/_HalvornBnR_/far", "future");
  ASSERT_EQ(
      system(("touch -d '10000-01-01 00:00:00' " + quote(shm + "/data/_HalvornBnR_/far")).c_str()),
      0);
  std::string got = getNamed("m-obex/fs/file_listing", name8("/")).text();
  // Closed again before the folder is removed, so the file services do not hold on to a deleted
  // root.
  smldsFsRootClose();
  fs::remove_all(shm);
  EXPECT_EQ(got, "far,6,111111000,1970:01:01 00:00:00\\r\\n");
}

TEST_F(MobexFs, CopyMoveRenameDeleteAgreeWithCp) {
  fs::create_directories(at("src/one/two"));
  fs::create_directories(at("src/empty"));
  spit(at("src/top.bin"), std::string(20000, '\x01'));
  spit(at("src/one/mid.txt"), "middle");
  // This is 24577 bytes, one more than three blocks of 8192, so a copy in blocks of that size has
  // to handle a last block of one byte.
  spit(at("src/one/two/leaf.txt"), std::string(8192 * 3 + 1, 'L'));
  // The reference copy lies outside the area, where none of the requests below reaches it.
  std::string expect = root.path("/data/expect");
  // diff -r compares names and contents and returns 0 when they agree. It ignores modes, so those
  // are checked separately with stat.
  auto diff = [&](const std::string &a, const std::string &b) {
    return system(("diff -r " + quote(a) + " " + quote(b) + " >/dev/null").c_str());
  };
  ASSERT_EQ(system(("cp -a " + quote(at("src")) + " " + quote(expect)).c_str()), 0);

  EXPECT_EQ(put("m-obex/fs/folder_copy", {}, textBytes("src,copy")).text(), "OK");
  EXPECT_EQ(diff(expect, at("copy")), 0);
  EXPECT_EQ(run("stat -c %a " + quote(at("copy/one/two/leaf.txt"))), "660\n");
  EXPECT_EQ(run("stat -c %a " + quote(at("copy/one/two"))), "770\n");
  EXPECT_EQ(run("stat -c %a " + quote(at("copy"))), "770\n");

  // Onto an existing folder: nothing copied, and a move then deletes nothing.
  fs::create_directories(at("busy"));
  spit(at("busy/mine"), "mine");
  // Taken with a file inside, so a partial copy or an overwrite in the busy folder would show.
  std::string busy = snapshot(at("busy"));
  EXPECT_EQ(put("m-obex/fs/folder_copy", {}, textBytes("src,busy")).text(), "FAIL");
  EXPECT_EQ(snapshot(at("busy")), busy);
  EXPECT_EQ(put("m-obex/fs/folder_move", {}, textBytes("src,busy")).text(), "FAIL");
  EXPECT_EQ(diff(expect, at("src")), 0);
  EXPECT_EQ(put("m-obex/fs/folder_rename", {}, textBytes("src,busy")).text(), "FAIL");
  EXPECT_EQ(diff(expect, at("src")), 0);

  EXPECT_EQ(put("m-obex/fs/folder_move", {}, textBytes("copy,moved")).text(), "OK");
  EXPECT_FALSE(fs::exists(at("copy")));
  EXPECT_EQ(diff(expect, at("moved")), 0);
  EXPECT_EQ(put("m-obex/fs/folder_rename", {}, textBytes("moved,renamed")).text(), "OK");
  EXPECT_EQ(diff(expect, at("renamed")), 0);

  // The steps share their files and must stay in this order: top.copy is created, refused a second
  // time, renamed to top.renamed, and then moved into the folder left by the renames above.
  struct Step {
    const char *type;
    std::string body;
    const char *answer;
  } steps[] = {
      {"m-obex/fs/file_copy", "src/top.bin,top.copy", "OK"},
      {"m-obex/fs/file_copy", "src/top.bin,top.copy", "FAIL"},  // exists
      {"m-obex/fs/file_copy", "src/missing,x", "FAIL"},
      {"m-obex/fs/file_rename", "top.copy,top.renamed", "OK"},
      {"m-obex/fs/file_rename", "src/one/mid.txt,top.renamed", "FAIL"},  // exists
      {"m-obex/fs/file_move", "top.renamed,renamed/top.moved", "OK"},
      {"m-obex/fs/file_move", "nothing,here", "FAIL"},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.body);
    EXPECT_EQ(put(s.type, {}, textBytes(s.body)).text(), s.answer);
  }
  // A plain rename() would replace an existing file without an error. These 20000 bytes show that
  // the refused rename of mid.txt did not overwrite the target.
  EXPECT_EQ(slurp(at("renamed/top.moved")), std::string(20000, '\x01'));
  EXPECT_EQ(run("stat -c %a " + quote(at("renamed/top.moved"))), "660\n");

  EXPECT_EQ(putNamed("m-obex/fs/file_delete", name8("renamed/top.moved")).text(), "OK");
  EXPECT_EQ(putNamed("m-obex/fs/file_delete", name8("renamed/top.moved")).text(), "FAIL");
  // File delete refuses a folder, and the folder delete below then removes it with everything in
  // it.
  EXPECT_EQ(putNamed("m-obex/fs/file_delete", name8("renamed")).text(), "FAIL");  // a folder
  // The client sees FAIL for a missing file and for a folder alike; only the adapter's own result
  // tells that the file was not found.
  EXPECT_EQ(smldsMultimediaFileAdapterFileDelete("renamed/top.moved"), SMLDS_PIM_NOT_FOUND);
  EXPECT_EQ(putNamed("m-obex/fs/folder_delete", name8("renamed")).text(), "OK");
  EXPECT_FALSE(fs::exists(at("renamed")));
  EXPECT_EQ(smldsMultimediaFileAdapterFolderDelete("renamed"), SMLDS_PIM_NOT_FOUND);
  // The root itself cannot be deleted, and the folder created next depends on it still being
  // there.
  EXPECT_EQ(putNamed("m-obex/fs/folder_delete", name8("/")).text(), "FAIL");
  EXPECT_EQ(putNamed("m-obex/fs/folder_create", name8("made")).text(), "OK");
  EXPECT_EQ(putNamed("m-obex/fs/folder_create", name8("made")).text(), "FAIL");
  EXPECT_EQ(smldsMultimediaFileAdapterFolderCreate("made"), SMLDS_PIM_EXIST);
  // made is empty, and a plain rename() of a folder onto an empty one succeeds, so this answer
  // needs a check of the target by itself.
  EXPECT_EQ(smldsMultimediaFileAdapterFolderRename("src", "made"), SMLDS_PIM_EXIST);
  EXPECT_EQ(run("stat -c %a " + quote(at("made"))), "770\n");
}

}  // namespace
