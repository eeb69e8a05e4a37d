// The detection corpus against ffprobe and file(1) run now, where they are
// installed: the recorded oracle texts still hold.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "thumb_test.h"

namespace {

std::string run(const std::string &cmd) {
  std::array<char, 512> buf{};
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  while (fgets(buf.data(), buf.size(), p.get()) != nullptr) out += buf.data();
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool have(const char *tool) {
  return !run(std::string("command -v ") + tool).empty();
}

TEST(DetectOracles, RecordedTextsMatchTheToolsNow) {
  if (!have("ffprobe") || !have("file")) GTEST_SKIP() << "ffprobe or file(1) not installed";
  std::ifstream in(thumb_test::fixture("detect.txt"));
  std::string line;
  int seen = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, ffprobe, file_text;
    std::getline(fields, name, '\t');
    std::getline(fields, ffprobe, '\t');
    std::getline(fields, file_text);
    std::string path = thumb_test::fixture("detect/" + name);
    std::string fmt =
        run("ffprobe -v error -show_entries format=format_name -of "
            "default=nw=1:nk=1 '" +
            path + "' 2>/dev/null");
    if (fmt.empty()) fmt = "-";
    EXPECT_EQ(fmt, ffprobe) << name;
    // file(1) versions word details differently; its first words name the kind.
    std::string now = run("file -b '" + path + "'");
    EXPECT_EQ(now.substr(0, 12), file_text.substr(0, 12)) << name;
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
