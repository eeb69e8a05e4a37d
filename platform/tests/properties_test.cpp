// Tests of the system properties stand-in.
#include "cutils/properties.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "env_guard.h"

namespace {

// Runs the property calls against a temporary file of each test's own, which the code under test
// finds through HANDSET_PROPS. SetUp creates the file empty and sets the variable before the test
// body runs. write replaces the whole contents, get looks up one key, and contents returns the raw
// text, so a test can check both the parsed answer and what property_set left on disk.
class PropsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/handset_propsXXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = tmpl;
    env_.set("HANDSET_PROPS", path_);
  }
  void TearDown() override { unlink(path_.c_str()); }
  void write(const std::string &s) { std::ofstream(path_) << s; }
  std::string contents() {
    std::ifstream f(path_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string get(const char *key, const char *def = nullptr) {
    char v[PROP_VALUE_MAX];
    int n = property_get(key, v, def);
    EXPECT_EQ(n, static_cast<int>(strlen(v)));
    return v;
  }
  EnvGuard env_;
  std::string path_;
};

TEST_F(PropsTest, ReadsNameValueLines) {
  // The carriage return after the IMEI must not become part of the value, and of the two
  // ril.sw_ver lines the later one, B, must win.
  write("ro.product.model=HX-100\nril.IMEI=3520990017614823\r\nempty=\nril.sw_ver=A\nril.sw_ver=B\n");
  EXPECT_EQ(get("ro.product.model"), "HX-100");
  EXPECT_EQ(get("ril.IMEI"), "3520990017614823");
  EXPECT_EQ(get("empty", "dflt"), "");
  EXPECT_EQ(get("ril.sw_ver"), "B");
  EXPECT_EQ(get("ro.product"), "");  // a prefix is not a key
  EXPECT_EQ(get("missing", "dflt"), "dflt");
  EXPECT_EQ(get("missing"), "");
}

TEST_F(PropsTest, LongValuesAreCut) {
  write("k=" + std::string(200, 'v') + "\n");
  EXPECT_EQ(get("k"), std::string(PROP_VALUE_MAX - 1, 'v'));
}

TEST_F(PropsTest, SetReplacesOrAppends) {
  write("a=1\nb=2\n");
  EXPECT_EQ(property_set("b", "3"), 0);
  EXPECT_EQ(property_set("c", "4"), 0);
  EXPECT_EQ(contents(), "a=1\nb=3\nc=4\n");
  EXPECT_EQ(get("b"), "3");
}

TEST_F(PropsTest, SetRejectsWhatWouldBreakTheFile) {
  EXPECT_EQ(property_set("a=b", "1"), -1);
  EXPECT_EQ(property_set("a", "1\nb=2"), -1);
  EXPECT_EQ(property_set("", "1"), -1);
  // A value of PROP_VALUE_MAX characters leaves no room for the NUL. Setting it is refused,
  // whereas reading an overlong line cuts it.
  EXPECT_EQ(property_set("a", std::string(PROP_VALUE_MAX, 'x').c_str()), -1);
  EXPECT_EQ(contents(), "");
}

TEST_F(PropsTest, WithoutAFileOnlyDefaults) {
  env_.unset("HANDSET_PROPS");
  EXPECT_EQ(get("ro.build.PDA", "none"), "none");
  EXPECT_EQ(property_set("x", "1"), -1);
}

}  // namespace
