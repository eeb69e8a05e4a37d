// The system porting layer: device texts, the clock, and the security calls,
// whose secrets never reach the log.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "provider_fixture.h"
#include "smlds_pim_adapter.h"
#include "tnc_mem.h"
#include "tnc_system_api.h"

namespace {

using SystemApiTest = ProviderTest;

// Copies the text and releases it in one step, so a comparison can use the result directly without
// leaking the buffer. A null text becomes "<null>", which a failed comparison shows apart from an
// empty one.
std::string take(char *text) {
  std::string s = text ? text : "<null>";
  tncMemFree(text);
  return s;
}

// Fixed clock function: 1299420309 is 15039 days of 86400 seconds plus 50709, and 50709 is 14 *
// 3600 + 5 * 60 + 9.
int64_t at20110306() {
  return 1299420309;  // 2011-03-06 14:05:09 UTC
}

}  // namespace

TEST(SystemApi, DeviceTexts) {
  EXPECT_EQ(take(tncSystemApiGetOem()), "Tarnell., Ltd.");
  EXPECT_EQ(take(tncSystemApiGetManufacturer()), "Halvorn");
  EXPECT_EQ(take(tncSystemApiGetModel()), "KM-V3106");
  EXPECT_EQ(take(tncSystemApiGetFirmwareVersion()), "1.0");
  EXPECT_EQ(take(tncSystemApiGetHardwareVersion()), "1.0");
  EXPECT_EQ(take(tncSystemApiGetSoftwareVersion()), "V3106QXKA7");
  EXPECT_EQ(take(tncSystemApiGetDeviceId()), "IMEI:000000000000000");
  EXPECT_EQ(tncSystemApiGetDaylightOffset(), 0);
  EXPECT_EQ(tncSystemApiGetNetworkConnectIndex(), 0);
}

TEST(SystemApi, LocalAndUtcTimeFromTheClock) {
  EnvGuard env;
  env.set("TZ", "UTC");
  tzset();
  tncSystemApiSetClock(at20110306);
  TncGlobalTime t;
  // A non-zero pattern in each byte means that the zeros expected below must have been written by
  // the call.
  memset(&t, 0x55, sizeof t);
  tncSystemApiGetLocalTime(&t);
  EXPECT_EQ(t.year, 2011);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.dayOfWeek, 0);
  EXPECT_EQ(t.day, 6);
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 9);
  EXPECT_EQ(t.utc, 0);
  EXPECT_EQ(t.reserved, 0);
  EXPECT_EQ(t.reserved2[1], 0);

  // POSIX zone offsets count westward, so JST-9 is nine hours ahead of UTC and 14:05 becomes
  // 23:05. The C library takes up the new value at tzset.
  env.set("TZ", "JST-9");
  tzset();
  tncSystemApiGetLocalTime(&t);
  EXPECT_EQ(t.hour, 23);
  tncSystemApiGetUtcTime(&t);
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.utc, 1);
  tncSystemApiGetLocalTime(nullptr);
  // The clock function and the C library's zone are process-wide, so both are put back for later
  // tests.
  tncSystemApiSetClock(nullptr);
  env.unset("TZ");
  tzset();
}

TEST_F(SystemApiTest, SecurityCallsSendTheirRequests) {
  uint16_t flags = 0;
  EXPECT_EQ(tncSystemApiGetPrivacyLock(&flags), 1);
  EXPECT_EQ(lastRequest(), request("0540"));
  EXPECT_EQ(flags, 3);
  int32_t key = 0;
  EXPECT_EQ(tncSystemApiGetCertKey(&key), 1);
  EXPECT_EQ(lastRequest(), request("0560"));
  EXPECT_EQ(key, 12345678);
  uint16_t answer = 9;
  EXPECT_EQ(tncSystemApPutConfirmCertKey(12345678, &answer), 1);
  // The command code 057 is followed directly by the key in decimal.
  EXPECT_EQ(lastRequest(), request("05712345678"));
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(tncSystemApPutCheckPassword("0000", &answer), 1);
  EXPECT_EQ(lastRequest(), request("0550000"));
  EXPECT_EQ(answer, 1);
  // The return value says that the exchange worked and the output holds the verdict, so a wrong
  // password still returns 1.
  EXPECT_EQ(tncSystemApPutCheckPassword("1234", &answer), 1);
  EXPECT_EQ(answer, 0);
}

TEST_F(SystemApiTest, FailuresGiveZeroAndLeaveTheAnswer) {
  provider.script(lines("7", {"1"}));
  uint16_t answer = 9;
  EXPECT_EQ(tncSystemApPutCheckPassword("0000", &answer), 0);
  EXPECT_EQ(answer, 9);
  provider.script(lines("1", {"3"}));
  uint16_t flags = 7;
  EXPECT_EQ(tncSystemApiGetPrivacyLock(&flags), 0);
  // This call clears its output when it fails, while the password and key calls leave theirs
  // untouched.
  EXPECT_EQ(flags, 0);
  refuseConnections();
  int32_t key = 5;
  EXPECT_EQ(tncSystemApiGetCertKey(&key), 0);
  EXPECT_EQ(key, 5);
  // The j functions keep the error code that the call above reduces to 0.
  EXPECT_EQ(jgetCertKey(&key), -2);
  EXPECT_EQ(jconfirmCertKey(1, &answer), -2);
}

TEST_F(SystemApiTest, PasswordsThatCannotBeSentAreRefusedUnsent) {
  uint16_t answer = 9;
  // 57 characters is the longest password accepted, which makes 60 with the three-digit command
  // code.
  EXPECT_EQ(tncSystemApPutCheckPassword(std::string(57, '1').c_str(), &answer), 1);
  // Removes the request just sent, so the final check covers only the refused passwords.
  provider.clearRequests();
  EXPECT_EQ(tncSystemApPutCheckPassword(std::string(58, '1').c_str(), &answer), 0);
  EXPECT_EQ(tncSystemApPutCheckPassword("12\r\n\n34", &answer), 0);
  EXPECT_EQ(tncSystemApPutCheckPassword(nullptr, &answer), 0);
  EXPECT_TRUE(requests().empty());
}

TEST_F(SystemApiTest, ALockSessionLogsNoSecret) {
  provider.withPhone([](phonedata::Phone &p) {
    p.password = "Secret-4711";
    p.certKey = 98765432;
  });
  uint16_t answer = 0;
  uint16_t flags = 0;
  int32_t key = 0;
  ASSERT_EQ(tncSystemApiGetPrivacyLock(&flags), 1);
  ASSERT_EQ(tncSystemApPutCheckPassword("Secret-4711", &answer), 1);
  ASSERT_EQ(answer, 1);
  ASSERT_EQ(tncSystemApiGetCertKey(&key), 1);
  ASSERT_EQ(tncSystemApPutConfirmCertKey(key, &answer), 1);
  std::string log = root.log();
  EXPECT_EQ(log.find("Secret"), std::string::npos) << log;
  EXPECT_EQ(log.find("4711"), std::string::npos) << log;
  EXPECT_EQ(log.find("98765432"), std::string::npos) << log;
  // The commands themselves are logged by their code.
  EXPECT_NE(log.find("[android_javakvd_cmd] 055"), std::string::npos) << log;
  // Finding the command codes shows that logging was active, so the absence checks above cannot
  // pass on an empty log.
  EXPECT_NE(log.find("[android_javakvd_cmd] 057"), std::string::npos) << log;
}

TEST_F(SystemApiTest, TimeZoneStoresTheOffsetAndGivesTheZone) {
  char *zone = jgetTimeZone(1, 0);
  EXPECT_EQ(lastRequest(), request("06310"));
  EXPECT_EQ(take(zone), "GMT+09:00");
  EXPECT_FLOAT_EQ(smldsPimAdapterGetGMToffset(), 9.0f);
  provider.script(lines("1"));
  EXPECT_EQ(jgetTimeZone(1, 1234), nullptr);
  EXPECT_EQ(lastRequest(), request("06311234"));
  // The offset is kept in the adapter beyond this test, so it is set back to zero.
  smldsPimAdapterSetGMToffset(0.0f);
}
