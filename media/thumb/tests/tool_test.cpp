// The command-line tool over the shipped libsthmb.so (what the library exports
// is checked by check_exports.cmake).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "thumb_test.h"

namespace {

struct Result {
  int status;
  std::string out;
};

// Runs the command through the shell with stderr merged into the output, so messages from both
// streams can be searched. A status of -1 means that the command could not be started or did not
// exit normally. Arguments are not quoted, so paths must not contain spaces.
Result run(const std::string &cmd) {
  std::array<char, 512> buf{};
  Result r{-1, ""};
  FILE *p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  while (fgets(buf.data(), buf.size(), p) != nullptr) r.out += buf.data();
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string tool(const std::string &args) {
  return std::string(THUMB_TOOL) + " " + args;
}

TEST(Tool, PrintsDetailsAndRefusesWhatItCannotServe) {
  Result png = run(tool(thumb_test::fixture("detect/anim.apng") + " 16x16 rgb888 0x4 /dev/null"));
  EXPECT_NE(png.out.find("file type 503"), std::string::npos) << png.out;
  EXPECT_NE(png.out.find("picture 0: type 503, 24x16, animated"), std::string::npos) << png.out;
  Result ogg = run(tool(thumb_test::fixture("detect/vorbis.ogg") + " 16x16 rgb888 0 /dev/null"));
  EXPECT_EQ(ogg.status, 1);
  EXPECT_NE(ogg.out.find("open failed: -5 (file type 2005)"), std::string::npos) << ogg.out;
  // Format and size are checked before the input is opened, so the file "a" need not exist to get
  // status 2.
  EXPECT_EQ(run(tool("a 16x16 nv12 0 b")).status, 2);
  EXPECT_EQ(run(tool("a 0x16 rgb888 0 b")).status, 2);
}

}  // namespace
