#include "ril_client.h"

#include <gtest/gtest.h>

#include <string>

TEST(RilStandin, OemRequestsNeedAConnectedClientAndAreKept) {
  ril_standin_reset();
  EXPECT_EQ(InvokeOemRequestHookRaw(nullptr, "x", 1), RIL_CLIENT_ERR_INVAL);
  HRilClient c = OpenClient_RILD();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(InvokeOemRequestHookRaw(c, "x", 1), RIL_CLIENT_ERR_INVAL);
  ASSERT_EQ(Connect_RILD(c), RIL_CLIENT_ERR_SUCCESS);
  const char req[] = {0x16, 0x00, 0x00, 0x06, 'a', 0x00};
  EXPECT_EQ(InvokeOemRequestHookRaw(c, req, sizeof req), RIL_CLIENT_ERR_SUCCESS);
  ASSERT_EQ(ril_standin_oem_count(), 1u);
  char out[16];
  ASSERT_EQ(ril_standin_oem_request(0, out, sizeof out), sizeof req);
  EXPECT_EQ(std::string(out, sizeof req), std::string(req, sizeof req));
  EXPECT_EQ(Disconnect_RILD(c), RIL_CLIENT_ERR_SUCCESS);
  EXPECT_EQ(CloseClient_RILD(c), RIL_CLIENT_ERR_SUCCESS);
}
