// Tests of the line classifier and the case-insensitive comparison.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ql_classifier.h"
#include "ql_info.h"
#include "ql_usb_reader.h"
#include "ril_client.h"
#include "router_fixture.h"
#include "usb_link.h"

namespace {

using namespace std::string_literals;

// Feeds single chunks to the router's chunk handler and checks what reaches the PC, the agent and
// the modem, which state follows and whether the agent was woken. One table drives a parameterised
// test, with each row giving the state before, the connections present and the expected result.
// Separate tests cover what one chunk cannot show: a start without an agent process, dialling with
// the data connection up or down, and the comparison function.
struct Case {
  const char *name;
  int before;
  bool agent_connected;
  bool modem_open;
  std::string chunk;
  std::string usb;    // written to the PC
  std::string agent;  // sent to the agent
  std::string modem;  // written to the modem
  int after;
  // Counted as the difference over one chunk, so signals sent earlier do not matter.
  int starts;  // SIGUSR1 sent to the agent
};

// 13 characters of command and 107 of filler make 120 bytes, well past the 98 that the local
// branch accepts.
const std::string kLong = "AT+DEVCONINFO" + std::string(107, 'x');
// 8 + 89 + 1 = 98 bytes, the longest local line that is answered; the next constant has one filler
// more and gets silence.
const std::string kLocal98 = "AT+SWVER" + std::string(89, 'x') + "\r";
const std::string kLocal99 = "AT+SWVER" + std::string(90, 'x') + "\r";
// An OBEX CONNECT packet whose length field, 0x0007, covers all seven bytes. The s suffix keeps
// the embedded zero bytes, at which a plain C string would end.
const std::string kConnect = "\x80\x00\x07\x10\x00\x20\x00"s;

// The numbers are router states: 0 command, 2 sync session, 4 modem data, 6 DISCONNECT sent. An
// empty string is a real expectation: nothing may arrive on that side.
const std::vector<Case> kCases = {
    // Short lines go to the modem as they are.
    {"single byte", 0, false, true, "A", "", "", "A", 0, 0},
    {"single zero byte", 0, false, true, "\0"s, "", "", "\0"s, 0, 0},
    {"CR LF", 0, false, true, "\r\n", "", "", "\r\n", 0, 0},
    {"letter CR", 0, false, true, "A\r", "", "", "A\r", 0, 0},
    {"LF CR", 0, false, true, "\n\r", "", "", "\n\r", 0, 0},
    {"two letters", 0, false, true, "AT", "", "", "AT", 0, 0},
    {"modem command", 0, false, true, "AT+CSQ\r", "", "", "AT+CSQ\r", 0, 0},
    {"dial, data connection down", 0, false, true, "ATDT*99#\r", "", "", "ATDT*99#\r", 0, 0},
    {"almost MOBEXSTART", 0, false, true, "AT+SYNCML=MOBEXSTAR\r", "", "", "AT+SYNCML=MOBEXSTAR\r",
     0, 0},
    // Without a modem port a modem line gets the unknown-command answer.
    {"modem command, no modem", 0, false, false, "AT+CSQ\r", "AT+CSQ\r\r\nERROR\r\n", "", "", 0, 0},
    {"single byte, no modem", 0, false, false, "A", "A\r\nERROR\r\n", "", "", 0, 0},
    // Local prefixes, any case, prefix match; answered by the router.
    {"local lower case", 0, false, true, "at+swver\r", "at+swver\r\r\n+SWVER: ///\r\nOK\r\n", "",
     "", 0, 0},
    {"local prefix only", 0, false, true, "AT+GSNXYZ\r",
     "AT+GSNXYZ\r\r\n000000000000000\r\n\r\nOK\r\n", "", "", 0, 0},
    {"ATZ", 0, false, true, "ATZ\r", "\r\nOK\r\n", "", "", 0, 0},
    {"local 98 bytes", 0, false, true, kLocal98, kLocal98 + "\r\n+SWVER: ///\r\nOK\r\n", "", "", 0,
     0},
    {"local 99 bytes", 0, false, true, kLocal99, "", "", "", 0, 0},
    {"local 120 bytes", 0, false, true, kLong, "", "", "", 0, 0},
    {"local ending in 0x03", 0, false, true, "AT+CGMM\x03", "", "", "", 0, 0},
    // Session start: the chunk itself goes nowhere, the agent is woken.
    {"MOBEXSTART", 0, false, true, "AT+SYNCML=MOBEXSTART\r", "", "", "", 2, 1},
    {"mobexstart lower case, 20 bytes", 0, false, true, "at+syncml=mobexstart", "", "", "", 2, 1},
    {"MOBEXSTART mixed case", 0, false, true, "At+SyncML=MobexStart\r\n", "", "", "", 2, 1},
    // In a session chunks go to the agent unchanged.
    {"OBEX in session", 2, true, true, kConnect, "", kConnect, "", 2, 0},
    {"MOBEXSTOP in session", 2, true, true, "AT+SYNCML=MOBEXSTOP\r", "", "AT+SYNCML=MOBEXSTOP\r",
     "", 0, 0},
    {"session, agent not connected", 2, false, true, kConnect, "", "", "", 0, 0},
    {"session start again, agent not connected", 2, false, true, "AT+SYNCML=MOBEXSTART\r", "", "",
     "", 2, 1},
    // After the made-up DISCONNECT the next chunk is dropped.
    {"dropped after disconnect", 6, false, true, "AT\r", "", "", "", 0, 0},
    // A dial-up call pins the line to the modem.
    {"data call up", 4, false, true, "+++", "", "", "+++", 4, 0},
};

class Classifier : public RouterRecord, public ::testing::WithParamInterface<Case> {};

// The agent process is registered for every row, so an expected count of 0 starts means that no
// signal was sent although there was a process to wake.
TEST_P(Classifier, BytesOnEverySide) {
  const Case &c = GetParam();
  register_agent_process();
  if (c.modem_open) attach_modem();
  if (c.agent_connected) connect_agent();
  // After writing to the modem the handler works out the state anew from dunCallState. Without
  // this line the "data call up" row would fall back to command instead of staying at 4.
  if (c.before == QL_STATE_MODEM) ql_info.dunCallState = QL_DUN_CALL_UP;
  ql_info.state = c.before;
  int starts = signals.starts();

  // The handler expects a zero byte behind the chunk, while the size passed to it leaves that byte
  // out.
  std::string buf = c.chunk + '\0';
  ql_handle_chunk(reinterpret_cast<const uint8_t *>(buf.data()), c.chunk.size());

  EXPECT_EQ(pcsuite::printable(usb.drain()), pcsuite::printable(c.usb));
  EXPECT_EQ(pcsuite::printable(agent.drain()), pcsuite::printable(c.agent));
  EXPECT_EQ(pcsuite::printable(modem.drain()), pcsuite::printable(c.modem));
  EXPECT_EQ(ql_info.state, c.after);
  EXPECT_EQ(signals.starts() - starts, c.starts);
}

// Test names may hold only letters, digits and underscores and must be unique, so "CR LF" becomes
// CR_LF. A new row needs a name that still differs from the others after this replacement.
INSTANTIATE_TEST_SUITE_P(Cases, Classifier, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           std::string n;
                           for (const char *p = i.param.name; *p; ++p)
                             n += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

// The start enters the session state even though no process can be signalled. The next line, a
// local command that would normally be answered, is therefore taken as session data: the PC gets
// nothing, and the state returns to command.
TEST_F(RouterRecord, MobexStartWithoutAgentProcessLeavesStateForOneChunk) {
  // No process entry: nobody to wake.
  int starts = signals.starts();
  std::string start = "AT+SYNCML=MOBEXSTART\r"s + '\0';
  ql_handle_chunk(reinterpret_cast<const uint8_t *>(start.data()), start.size() - 1);
  EXPECT_EQ(ql_info.state, QL_STATE_PCSYNC);
  std::string next = "AT+CGMM\r"s + '\0';
  ql_handle_chunk(reinterpret_cast<const uint8_t *>(next.data()), next.size() - 1);
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  EXPECT_EQ(usb.drain(), "");
  EXPECT_EQ(signals.starts(), starts);
}

// The property keeps saying that the data connection is active, so the dial is never released to
// the modem. The PC gets its own line back followed by ERROR, from the handler's default branch,
// which leaves the state as the classifier set it.
TEST_F(RouterRecord, DialWhileDataConnectionStaysUpTimesOut) {
  root.env().set("HANDSET_TIME_SCALE", "1000");
  root.write("/props", "gsm.defaultpdpcontext.active=true\n");
  HRilClient ril = OpenClient_RILD();
  ASSERT_EQ(Connect_RILD(ril), 0);
  // Clears the requests recorded so far, so that the count of 1 below is the dial's own broadcast.
  ril_standin_reset();
  ql_info.rilClient = ril;
  attach_modem();

  std::string dial = "ATDT*99#\r"s + '\0';
  ql_handle_chunk(reinterpret_cast<const uint8_t *>(dial.data()), dial.size() - 1);

  EXPECT_EQ(usb.drain(), "ATDT*99#\r\r\nERROR\r\n");
  EXPECT_EQ(modem.drain(), "");
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  EXPECT_EQ(ql_info.dunFlag, 2);
  ASSERT_EQ(ril_standin_oem_count(), 1u);
  char rec[128];
  size_t n = ril_standin_oem_request(0, rec, sizeof rec);
  // The length field 0x0032 is 50: four header bytes, 45 characters of text and the closing zero
  // byte.
  EXPECT_EQ(std::string(rec, n),
            "\x16\x00\x00\x32"s + "broadcast -a android.net.action.DUN_ATTEMPTED" + '\0');
  CloseClient_RILD(ril);
}

// With the connection reported down the same dial passes through, and the lower-case letters reach
// the modem unchanged: matching ignores case but does not rewrite the line.
TEST_F(RouterRecord, DialGoesToModemOnceDataConnectionIsDown) {
  root.env().set("HANDSET_TIME_SCALE", "1000");
  root.write("/props", "gsm.defaultpdpcontext.active=false\n");
  attach_modem();
  std::string dial = "atdt*99#\r"s + '\0';
  ql_handle_chunk(reinterpret_cast<const uint8_t *>(dial.data()), dial.size() - 1);
  EXPECT_EQ(modem.drain(), "atdt*99#\r");
  EXPECT_EQ(usb.drain(), "");
}

TEST(CaseInsensitiveCompare, LettersOnly) {
  EXPECT_EQ(ql_strncasecmp("AT+SyncML", "at+syncml", 9), 0);
  EXPECT_NE(ql_strncasecmp("AT+", "AT-", 3), 0);
  // '[' and '{' differ by the letter-case bit but are not letters.
  EXPECT_NE(ql_strncasecmp("[", "{", 1), 0);
  // The strings differ only in the fourth character, so a length of 3 must still report them
  // equal.
  EXPECT_EQ(ql_strncasecmp("ABCx", "abcy", 3), 0);
}

}  // namespace
