// The C interface as a C caller sees it.
#include <gtest/gtest.h>

extern "C" int qorvcmn_c_smoke(void);

TEST(CInterface, UsableFromC) {
  EXPECT_EQ(qorvcmn_c_smoke(), 0);
}
