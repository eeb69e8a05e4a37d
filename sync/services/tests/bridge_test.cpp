// The bridge against the stand-in provider: connection, requests, the dead
// connection rule, time-outs and the request escapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "android_javakvd.h"
#include "javakvd_call.h"
#include "javakvd_text.h"
#include "provider_fixture.h"
#include "tnc_mem.h"

namespace {

using BridgeTest = ProviderTest;

}  // namespace

// The first item of a reply is the status and the data follows it, so two contacts give a count of
// 2: "0", then "2". The request has to reach the provider byte for byte, its closing "\r\n\n"
// included.
TEST_F(BridgeTest, ConnectsOnceAndSendsTheRequestAsItStands) {
  provider.withPhone([](phonedata::Phone &p) {
    p.contacts.add("A");
    p.contacts.add("B");
  });
  tJavaCmdResult r{};
  ASSERT_EQ(android_javakvd_cmd(71, "071\r\n\n", nullptr, 0, &r), 0);
  EXPECT_EQ(r.count, 2);
  EXPECT_STREQ(r.item[0], "0");
  EXPECT_STREQ(r.item[1], "2");
  android_javakvd_free_result(&r);
  ASSERT_EQ(android_javakvd_cmd(72, "072\r\n\n", nullptr, 0, &r), 0);
  // The identifier list ends each number with a comma, the last one too.
  EXPECT_STREQ(r.item[2], "1,2,");
  android_javakvd_free_result(&r);
  // The second command finds g_sock open and reuses it, so both requests travel over one
  // connection.
  EXPECT_EQ(provider.connections(), 1u);
  EXPECT_EQ(requests(), (std::vector<std::string>{"071\r\n\n", "072\r\n\n"}));
  // Only the second command returned three items, so this line comes from the 072 request.
  EXPECT_NE(root.log().find("[android_javakvd_cmd] result=0 par-cnt:3"), std::string::npos);
}

// A null request or a null result record is turned down before anything is sent, which the empty
// request list shows.
TEST_F(BridgeTest, NullArgumentsAreRefused) {
  tJavaCmdResult r{};
  EXPECT_EQ(android_javakvd_cmd(71, nullptr, nullptr, 0, &r), JAVAKVD_ERR_ARGUMENT);
  EXPECT_EQ(android_javakvd_cmd(71, "071\r\n\n", nullptr, 0, nullptr), JAVAKVD_ERR_ARGUMENT);
  EXPECT_TRUE(requests().empty());
}

TEST_F(BridgeTest, NoListenerGivesMinusTwoAndTriesAgainNextTime) {
  refuseConnections();
  tJavaCmdResult r{};
  EXPECT_EQ(android_javakvd_cmd(71, "071\r\n\n", nullptr, 0, &r), JAVAKVD_ERR_CONNECT);
  EXPECT_EQ(r.count, 0);
  // A failed connect leaves g_sock at -1, so the next command starts with a connect of its own and
  // no reset is needed in between.
  EXPECT_EQ(g_sock, -1);
  // The port is taken from the environment at connect time, so changing the variable is enough for
  // the same command to succeed.
  env.set("HANDSET_PORT_1108", std::to_string(provider.port()));
  EXPECT_EQ(android_javakvd_cmd(71, "071\r\n\n", nullptr, 0, &r), 0);
  EXPECT_GE(g_sock, 0);
  android_javakvd_free_result(&r);
}

TEST_F(BridgeTest, RawBlockFollowsTheRequestOnTheSameConnection) {
  const uint8_t mms[] = {0x8C, 0x80, 0x00, 0x0D, 0x0A};
  tJavaCmdResult r{};
  ASSERT_EQ(android_javakvd_cmd(JAVAKVD_CMD_MMS_WRITE, "034inbox5\r\n\n", mms, sizeof mms, &r), 0);
  // The block holds a zero byte, so the expected string is built with its length of 5; built from
  // the literal alone it would end after two bytes.
  EXPECT_EQ(lastRequest(), std::string("034inbox5\r\n\n") + std::string("\x8C\x80\x00\r\n", 5));
  // Collected in the counted form: "01" then the new identifier's one byte.
  ASSERT_EQ(r.count, 2);
  EXPECT_STREQ(r.item[0], "01");
  EXPECT_STREQ(r.item[1], "1");
  EXPECT_EQ(provider.snapshot().mms.at(1).bytes, std::string("\x8C\x80\x00\r\n", 5));
  android_javakvd_free_result(&r);
}

TEST_F(BridgeTest, DeadConnectionReconnectsOnceAndResends) {
  // The provider answers the status line and goes away, twice: the record
  // fills with empty items, the bridge reconnects and resends once, then
  // keeps what the resend gave.
  phonedata::Faults cut;
  // With no request limit set, the fault hits the first request and the resend alike.
  cut.cutAfterStatus = true;
  provider.setFaults(cut);
  tJavaCmdResult r{};
  ASSERT_EQ(android_javakvd_cmd(72, "072\r\n\n", nullptr, 0, &r), 0);
  // The call still returns 0 here. A caller recognises the broken reply by the full count and the
  // empty items behind the status.
  EXPECT_EQ(r.count, JAVACALL_RESULT_MAX);
  EXPECT_STREQ(r.item[0], "0");
  EXPECT_STREQ(r.item[1], "");
  EXPECT_STREQ(r.item[499], "");
  android_javakvd_free_result(&r);
  EXPECT_EQ(requests(), (std::vector<std::string>{"072\r\n\n", "072\r\n\n"}));
  // One connection for the first try and one for the resend; a third would mean that the bridge
  // kept on trying.
  EXPECT_EQ(provider.connections(), 2u);
  std::string log = root.log();
  EXPECT_NE(log.find("[android_javakvd_connect]  Reconnect !!!"), std::string::npos);
  EXPECT_NE(log.find("[android_javakvd_connect]  JAVACALL_RESULT_MAX !!!"), std::string::npos);
}

TEST_F(BridgeTest, ResendOnAFreshConnectionGivesTheWholeReply) {
  provider.withPhone([](phonedata::Phone &p) { p.contacts.add("A"); });
  phonedata::Faults cut;
  cut.cutAfterStatus = true;
  // The fault covers the first request only, so the resend meets a healthy provider and its reply
  // replaces the cut one.
  cut.requests = 1;
  provider.setFaults(cut);
  tJavaCmdResult r{};
  ASSERT_EQ(android_javakvd_cmd(71, "071\r\n\n", nullptr, 0, &r), 0);
  EXPECT_EQ(r.count, 2);
  EXPECT_STREQ(r.item[1], "1");
  android_javakvd_free_result(&r);
  EXPECT_EQ(provider.connections(), 2u);
  EXPECT_EQ(g_bReconnect, 0);
}

TEST_F(BridgeTest, SilentProviderFailsWithinTheTimeOutAndIsReconnected) {
  env.set("HANDSET_SYNC_PROVIDER_TIMEOUT_MS", "200");
  // Closing after the variable is set makes the next request open a connection under the new
  // time-out.
  android_javakvd_close();
  phonedata::Faults silent;
  silent.noReply = true;
  provider.setFaults(silent);
  tJavaCmdResult r{};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(android_javakvd_cmd(71, "071\r\n\n", nullptr, 0, &r), JAVAKVD_ERR_TIMEOUT);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(r.count, 0);
  // A time-out is not retried within the call. It only sets g_bReconnect, and the next command
  // opens the second connection and clears the flag.
  EXPECT_EQ(g_bReconnect, 1);

  provider.setFaults(phonedata::Faults{});
  ASSERT_EQ(android_javakvd_cmd(71, "071\r\n\n", nullptr, 0, &r), 0);
  EXPECT_STREQ(r.item[0], "0");
  android_javakvd_free_result(&r);
  EXPECT_EQ(provider.connections(), 2u);
  EXPECT_EQ(g_bReconnect, 0);
}

TEST_F(BridgeTest, SlowProviderWithinTheTimeOutIsWaitedFor) {
  env.set("HANDSET_SYNC_PROVIDER_TIMEOUT_MS", "5000");
  android_javakvd_close();
  phonedata::Faults slow;
  // A delay of 100 ms is far below the 5000 ms limit, so the call has to wait and must not mark
  // the connection for renewal.
  slow.delayMs = 100;
  provider.setFaults(slow);
  JavaCall call(71, "");
  EXPECT_TRUE(call.ok());
  EXPECT_EQ(g_bReconnect, 0);
}

TEST_F(BridgeTest, ReplyOverItsCapFailsAndIsReconnected) {
  env.set("HANDSET_SYNC_PROVIDER_TEXT_MAX", "1000");
  // The card of 5000 characters exceeds the cap of 1000. The reply is dropped whole, with a count
  // of 0, and the connection is marked because the rest of the reply may still be on it.
  provider.withPhone([](phonedata::Phone &p) { p.contacts.add(std::string(5000, 'x')); });
  tJavaCmdResult r{};
  EXPECT_EQ(android_javakvd_cmd(70, "0701\r\n\n", nullptr, 0, &r), JAVAKVD_ERR_TOO_LONG);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(g_bReconnect, 1);
}

TEST_F(BridgeTest, ClosingEndsTheConnectionAndTheNextRequestConnectsAgain) {
  // The unnamed object is gone at the end of the statement, but the connection it opened stays
  // until the close below.
  JavaCall(71, "");
  android_javakvd_close();
  EXPECT_EQ(g_sock, -1);
  JavaCall call(71, "");
  EXPECT_TRUE(call.ok());
  EXPECT_EQ(provider.connections(), 2u);
}

TEST_F(BridgeTest, ConnectionClosedByTheDataServiceLeavesNothingBehind) {
  // Bytes after the reply's end are read ahead with it...
  provider.script("0\n1\n.\n9\n");
  JavaCall(71, "");
  // ...and the data service closes the connection as it ends a session.
  close(g_sock);
  g_sock = -1;
  provider.script(lines("0", {"5"}));
  JavaCall call(71, "");
  // A leftover "9" would have been taken as the start of this reply and would have shifted its
  // items.
  EXPECT_STREQ(call.item(1), "5");
  EXPECT_EQ(provider.connections(), 2u);
}

TEST_F(BridgeTest, SmsTextIsEscapedAndTheFieldsRunTogether) {
  char *to = smldsSmsAdapterEscapeText("1,2");
  char *body = smldsSmsAdapterEscapeText("a\nb");
  JavaCall call(27, std::string("5") + to + body);
  // JavaCall puts the three-digit command in front and "\r\n\n" behind. The comma became byte 1
  // and the line feed byte 2. The literal is split because a hex escape would otherwise swallow
  // the "2a" and the "b" that follow.
  EXPECT_EQ(lastRequest(), std::string("0275"
                                       "1\x01"
                                       "2a\x02"
                                       "b\r\n\n"));
  char *back = smldsSmsAdapterUnescapeText(body);
  EXPECT_STREQ(back, "a\nb");
  tncMemFree(to);
  tncMemFree(body);
  tncMemFree(back);
}

TEST_F(BridgeTest, RequestsAndRepliesAreLogged) {
  provider.withPhone([](phonedata::Phone &p) { p.contacts.add("A"); });
  JavaCall call(71, "");
  std::string log = root.log();
  EXPECT_NE(log.find("[android_javakvd_cmd] 071\r\n\n"), std::string::npos);
  // The reply is logged item by item; this is the count for the one contact.
  EXPECT_NE(log.find("java receive data : 1"), std::string::npos);
}
