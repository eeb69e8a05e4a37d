// Tests of the local AT commands against a system root of the test's own.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "local_cmd_table.h"
#include "ql_info.h"
#include "ql_local_cmd.h"
#include "ql_local_values.h"
#include "ql_prof.h"
#include "ql_usb_reader.h"
#include "ril_client.h"
#include "router_env.h"
#include "usb_link.h"

namespace {

using namespace std::string_literals;

// The router's record with the USB port on a packet socket pair, so each
// write to the PC is seen as one packet; the root of the answers' table.
class LocalCmd : public ::testing::Test {
 protected:
  // The reset has to come before the port and radio fields are filled in, as it works on the same
  // record. The radio's recorded requests are cleared after connecting, so a test sees only those
  // its own commands cause.
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
    near_ = fds[0];
    far_ = fds[1];
    ql_info_reset();
    ql_info.usbFd = near_;
    ql_info.usbOpen = QL_USB_OPEN;
    ril_ = OpenClient_RILD();
    ASSERT_EQ(Connect_RILD(ril_), 0);
    ril_standin_reset();
    ql_info.rilClient = ril_;
    local_cmd_root(root);
  }
  // The shared record lets go of the descriptor and the radio client before they are closed, so it
  // does not keep a descriptor number that could be reused.
  void TearDown() override {
    ql_info.usbFd = -1;
    ql_info.usbOpen = 0;
    ql_info.rilClient = nullptr;
    CloseClient_RILD(ril_);
    close(near_);
    close(far_);
  }

  // The chunk as the USB reader hands it over, and the writes it caused.
  Writes send(const std::string &chunk) {
    std::string buf = chunk + '\0';
    ql_handle_chunk(reinterpret_cast<const uint8_t *>(buf.data()), chunk.size());
    Writes w;
    // On this socket type recv cuts off whatever does not fit and loses it, hence a buffer far
    // larger than the expected answers.
    char pkt[70000];
    ssize_t n;
    // One recv returns one packet, so the list shows where each write began and ended.
    // MSG_DONTWAIT ends the loop once the queue is empty, which works because the local commands
    // write before the handler returns.
    while ((n = recv(far_, pkt, sizeof pkt, MSG_DONTWAIT)) > 0)
      w.emplace_back(pkt, static_cast<size_t>(n));
    return w;
  }

  std::vector<std::string> oem_texts() {
    std::vector<std::string> r;
    for (size_t i = 0; i < ril_standin_oem_count(); ++i) {
      char rec[256];
      size_t n = ril_standin_oem_request(i, rec, sizeof rec);
      // 0x16 0x00, big-endian length, text, zero byte.
      EXPECT_GE(n, 5u);
      EXPECT_EQ(
          static_cast<size_t>((static_cast<uint8_t>(rec[2]) << 8) | static_cast<uint8_t>(rec[3])),
          n);
      EXPECT_EQ(rec[n - 1], '\0');
      // Leaves out the four header bytes and the closing zero: a record of 56 bytes gives a text
      // of 51 characters.
      r.emplace_back(rec + 4, n - 5);
    }
    return r;
  }

  TestRoot root;
  int near_ = -1, far_ = -1;
  HRilClient ril_ = nullptr;
};

// All rows run in one fixture, so a row must not depend on a fresh router. The count is asserted
// first because the loop indexes both lists, and the state must be back at command even after a
// silent row.
TEST_F(LocalCmd, EveryCommandByteForByte) {
  for (const Row &r : kRows) {
    Writes got = send(r.sent);
    ASSERT_EQ(got.size(), r.writes.size()) << pcsuite::printable(r.sent);
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(pcsuite::printable(got[i]), pcsuite::printable(r.writes[i]))
          << pcsuite::printable(r.sent);
    EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
  }
}

// A product code of "Not Active" is answered like a missing one, with fourteen X. The defaults
// differ by command: AT+GSN gives fifteen zeros between line ends, AT+IMEINUM only a blank for the
// same property.
TEST_F(LocalCmd, UnsetPropertiesGiveTheDefaults) {
  root.write("/props", "ril.product_code=Not Active\n");
  const std::vector<Row> rows = {
      {"AT+CGMM\r", {"AT+CGMM\r\r\nKM-V2741\r\n", kOk}},
      {"AT+GSN\r", {"AT+GSN\r\r\n000000000000000\r\n", kOk}},
      {"AT+IMEINUM\r", {"AT+IMEINUM\r\r\n+IMEINUM:  ", kOk}},
      {"AT+PRODUCTCODE\r", {"AT+PRODUCTCODE\r\r\n+PRODUCTCODE: XXXXXXXXXXXXXX", kOk}},
      {"AT+DEVCONINFO\r", {"AT+DEVCONINFO\r+DEVCONINFO: BUSY", kOk}},
      {"AT+SWVER\r", {"AT+SWVER\r\r\n+SWVER: /CSC01//", kOk}},
  };
  for (const Row &r : rows) EXPECT_EQ(send(r.sent), r.writes) << pcsuite::printable(r.sent);
}

// The default model text carries its own line ends, and they stay inside the MN field. With the
// phone version set and no product code the full record is sent, where the properties of the test
// above give BUSY.
TEST_F(LocalCmd, DefaultModelKeepsItsLineEndsInTheRecord) {
  root.write("/props", "ril.sw_ver=PH01\n");
  Writes got = send("AT+DEVCONINFO\r");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(
      got[0],
      "AT+DEVCONINFO\r+DEVCONINFO: MN(\r\nKM-V2741\r\n);VER(/CSC01/PH01/);HIDVER(/CSC01/PH01/);"
      "PRD(XXXXXXXXXXXXXX);SN();IMEI( );PN( );CON(AT,UMS);LOCK(FALSE);SDP(CACHE)\r\n#OK#\r\n");
}

TEST_F(LocalCmd, DevconinfoSendsTheStartBroadcastsFirst) {
  send("AT+DEVCONINFO\r");
  EXPECT_EQ(oem_texts(),
            (std::vector<std::string>{"broadcast -a com.intent.action.PELL_TNSERVICE_START",
                                      "broadcast -a com.intent.action.PELL_APP_START"}));
  // Without a connected radio the record is still answered.
  ql_info.rilClient = nullptr;
  EXPECT_EQ(send("AT+DEVCONINFO\r").size(), 2u);
}

// With a dot in both versions, each part becomes the model plus the four characters after the dot:
// ABC.DEF12345 gives KM-T100DEF1 and PH.0123 gives KM-T1000123. The HIDVER parts repeat those four
// characters after an underscore.
TEST_F(LocalCmd, DevconinfoWithDottedVersions) {
  root.write("/props", kProps + "ro.build.PDA=ABC.DEF12345\nril.sw_ver=PH.0123\n");
  const std::string b = "KM-T100DEF1", c = "KM-T1000123";
  Writes got = send("AT+DEVCONINFO\r");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "AT+DEVCONINFO\r+DEVCONINFO: MN(KM-T100);VER(" + b + "/" + b + "/" + c + "/" +
                        b + ");HIDVER(" + b + "_DEF1/" + b + "_DEF1/" + c + "_0123/" + b +
                        "_DEF1);PRD(KMT100XXA);SN();IMEI(350000000000017);PN(+821099990000);"
                        "CON(AT,UMS);LOCK(FALSE);SDP(CACHE)\r\n#OK#\r\n");
  // A '.' in only one of them gives the version texts.
  root.write("/props", kProps + "ro.build.PDA=ABC.DEF12345\n");
  got = send("AT+DEVCONINFO\r");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find(";VER(ABC.DEF12345/CSC01/PH01/ABC.DEF12345);HIDVER(ABC.DEF12345/"),
            std::string::npos)
      << got[0];
}

// The 16 cells of the version table: the CSC and contents files present or
// not, against the PDA and phone versions set or not.
struct VersionCase {
  bool csc, contents, pda, phone;
  const char *swver, *hidswver;
};

// Without a CSC file the second part is made from the PDA version with an X inserted, ABCDEX12345.
// If a contents file exists, SWVER adds another X at the end and HIDSWVER does not. The cell with
// both files and neither version has three parts, while the others have four.
const VersionCase kVersions[] = {
    {true, true, true, true, "ABCDE12345/CSC01/PH01/CT01", "ABCDE12345/CSC01/PH01/CT01"},
    {true, true, true, false, "ABCDE12345/CSC01//CT01", "ABCDE12345/CSC01//CT01"},
    {true, true, false, true, "/CSC01/PH01/CT01", "/CSC01/PH01/CT01"},
    {true, true, false, false, "/CSC01/CT01", "/CSC01/CT01"},
    {true, false, true, true, "ABCDE12345/CSC01/PH01/ABCDE12345",
     "ABCDE12345/CSC01/PH01/ABCDE12345"},
    {true, false, true, false, "ABCDE12345/CSC01//ABCDE12345", "ABCDE12345/CSC01//ABCDE12345"},
    {true, false, false, true, "/CSC01/PH01/", "/CSC01/PH01/"},
    {true, false, false, false, "/CSC01//", "/CSC01//"},
    {false, true, true, true, "ABCDE12345/ABCDEX12345X/PH01/CT01",
     "ABCDE12345/ABCDEX12345/PH01/CT01"},
    {false, true, true, false, "ABCDE12345/ABCDEX12345X//CT01", "ABCDE12345/ABCDEX12345//CT01"},
    {false, true, false, true, "//PH01/CT01", "//PH01/CT01"},
    {false, true, false, false, "///CT01", "///CT01"},
    {false, false, true, true, "ABCDE12345/ABCDEX12345/PH01/ABCDE12345",
     "ABCDE12345/ABCDEX12345/PH01/ABCDE12345"},
    {false, false, true, false, "ABCDE12345/ABCDEX12345//ABCDE12345",
     "ABCDE12345/ABCDEX12345//ABCDE12345"},
    {false, false, false, true, "//PH01/", "//PH01/"},
    {false, false, false, false, "///", "///"},
};

TEST_F(LocalCmd, VersionTextsInEveryCell) {
  for (const VersionCase &v : kVersions) {
    // The root is shared by all cells, so files left by the previous cell must go first; removing
    // a missing file is no error.
    std::filesystem::remove(root.path("/system/CSCVersion.txt"));
    std::filesystem::remove(root.path("/system/CONTENTS_HVN.txt"));
    if (v.csc) root.write("/system/CSCVersion.txt", "CSC01\n");
    // The second line checks that only the first one enters the version text.
    if (v.contents) root.write("/system/CONTENTS_HVN.txt", "CT01\nsecond line\n");
    root.write("/props", std::string(v.pda ? "ro.build.PDA=ABCDE12345\n" : "") +
                             (v.phone ? "ril.sw_ver=PH01\n" : ""));
    std::string sw, hid;
    ql_build_swver(sw);
    ql_build_hidswver(hid);
    // The flags printed on failure name the cell: 1011 is CSC file present, contents file absent,
    // both versions set.
    EXPECT_EQ(sw, v.swver) << v.csc << v.contents << v.pda << v.phone;
    EXPECT_EQ(hid, v.hidswver) << v.csc << v.contents << v.pda << v.phone;
  }
}

// The file's first line replaces the text for AT+HIDSWVER alone; AT+SWVER still builds its answer
// from the properties.
TEST_F(LocalCmd, ConfigureFileOverridesTheHidText) {
  root.write("/system/.configure.txt", "HID/VERSION/TEXT\nnext\n");
  EXPECT_EQ(send("AT+HIDSWVER\r"), (Writes{"AT+HIDSWVER\r\r\n+HIDSWVER: HID/VERSION/TEXT", kOk}));
  EXPECT_EQ(send("AT+SWVER\r"), (Writes{"AT+SWVER\r\r\n+SWVER: " + kVersion, kOk}));
}

TEST(PdaX, InsertsBeforeTheLastFiveCharacters) {
  EXPECT_EQ(ql_pda_x("ABCDE12345"), "ABCDEX12345");
  EXPECT_EQ(ql_pda_x("ABCDE12345").size(), 11u);
  // Six characters are the shortest input with something left before the last five; five or fewer
  // give an empty string.
  EXPECT_EQ(ql_pda_x("123456"), "1X23456");
  EXPECT_EQ(ql_pda_x("12345"), "");
  EXPECT_EQ(ql_pda_x(""), "");
}

struct BatteryCase {
  std::string content;  // "-" for no file
  const char *answer;
};

// The newline matters: "3\n" is level 0, but a bare "3" is level 3 at 3800 mV, the same as "45\n".
// Content that is no number, an empty file and a missing file all give level 3 at 4199 mV, and so
// do 15, 17 and 19.
TEST_F(LocalCmd, BatteryTable) {
  const BatteryCase cases[] = {
      {"100\n", "6 VOLT=4210"}, {"3\n", "0 VOLT=3600"},  {"0\n", "0 VOLT=3600"},
      {"5\n", "1 VOLT=3640"},   {"9\n", "1 VOLT=3640"},  {"10\n", "1 VOLT=3640"},
      {"14\n", "1 VOLT=3640"},  {"15\n", "3 VOLT=4199"}, {"17\n", "3 VOLT=4199"},
      {"19\n", "3 VOLT=4199"},  {"1", "2 VOLT=3700"},    {"25\n", "2 VOLT=3700"},
      {"12345", "2 VOLT=3700"}, {"3", "3 VOLT=3800"},    {"45\n", "3 VOLT=3800"},
      {"57\n", "4 VOLT=3900"},  {"6", "4 VOLT=3900"},    {"75\n", "5 VOLT=4020"},
      {"8", "5 VOLT=4020"},     {"95\n", "6 VOLT=4150"}, {"9", "6 VOLT=4150"},
      {"x5\n", "3 VOLT=4199"},  {"a\n", "3 VOLT=4199"},  {"1x\n", "3 VOLT=4199"},
      {"", "3 VOLT=4199"},      {"-", "3 VOLT=4199"},
  };
  for (const BatteryCase &c : cases) {
    std::filesystem::remove(root.path("/sys/class/power_supply/battery/capacity"));
    if (c.content != "-") root.write("/sys/class/power_supply/battery/capacity", c.content);
    std::string out;
    ql_at_batgetlevel(out);
    EXPECT_EQ(out, std::string("\r\nBATGETLEVEL=") + c.answer + "mV\r\n")
        << pcsuite::printable(c.content);
  }
}

// The first command announces the size, and each CONTINUE then sends up to 128 bytes: 128 + 128 +
// 44 = 300. Once the end is reached, further ones keep answering OK.
TEST_F(LocalCmd, ProfileDocumentInPieces) {
  const std::string doc = device_document();
  EXPECT_EQ(send("AT+PROF=\"Device\"\r"),
            (Writes{"AT+PROF=\"Device\"\r+PROF:3GNORMAL,300,#OK#\r\n", kOk}));
  EXPECT_STREQ(gDevFileInfo.name, "Device");
  EXPECT_STREQ(gDevFileInfo.path, "/system/etc/pell/Device.xml");
  // The stored length counts the quotes: six letters and two quotes make 8, although the name is
  // kept without them.
  EXPECT_EQ(gDevFileInfo.nameLen, 8u);
  const std::string c = "AT+PROF=CONTINUE\r";
  EXPECT_EQ(send(c), (Writes{c + "+PROF:128," + doc.substr(0, 128) + "#OK#\r\n", kOk}));
  EXPECT_EQ(send(c), (Writes{c + "+PROF:128," + doc.substr(128, 128) + "#OK#\r\n", kOk}));
  EXPECT_EQ(send(c), (Writes{c + "+PROF:44," + doc.substr(256) + "#OK#\r\n", kOk}));
  EXPECT_EQ(send(c), (Writes{c + "+PROF:OK\r\n", kOk}));
  EXPECT_EQ(send(c), (Writes{c + "+PROF:OK\r\n", kOk}));
  // No file stays open once the document has been sent.
  EXPECT_EQ(gDevFileInfo.file, nullptr);
}

// The file shrinks after 300 bytes were announced, so the piece must carry the count really read,
// 5. Once the file is removed, even a finished transfer answers with the error instead of OK.
TEST_F(LocalCmd, ShrunkDocumentSendsWhatIsRead) {
  send("AT+PROF=\"Device\"\r");
  root.write("/system/etc/pell/Device.xml", "short");
  const std::string c = "AT+PROF=continue\r";
  EXPECT_EQ(send(c), (Writes{c + "+PROF:5,short#OK#\r\n", kOk}));
  EXPECT_EQ(send(c), (Writes{c + "+PROF:OK\r\n", kOk}));
  std::filesystem::remove(root.path("/system/etc/pell/Device.xml"));
  EXPECT_EQ(send(c), (Writes{c + "+CME ERROR:2000\r\n", kOk}));
}

TEST_F(LocalCmd, RefusedProfileNames) {
  // A directory with a matching name: it exists, yet it must not be offered as a document.
  std::filesystem::create_directories(root.path("/system/etc/pell/Dir.xml"));
  // This file exists one level above the profile directory, so refusing "../x" cannot be explained
  // by a missing file.
  root.write("/system/etc/x.xml", "outside");
  const std::string fifty(50, 'n');
  root.write("/system/etc/pell/" + std::string(47, 'n') + ".xml", "47");
  // The length limit counts the quotes: 48 letters and two quotes are 50 characters, one too many,
  // while the 47-letter name below comes to exactly 49.
  const std::vector<std::string> refused = {
      "\"..\"",  "\"a/b\"",           "\"\"",
      "\"",      "\"../x\"",          "\"Missing\"",
      "\"Dir\"", "\"" + fifty + "\"", "\"" + std::string(48, 'n') + "\""};
  for (const std::string &p : refused) {
    std::string line = "AT+PROF=" + p + "\r";
    EXPECT_EQ(send(line), (Writes{line + "+CME ERROR:2000\r\n", kOk})) << p;
    // A refused name leaves nothing to continue.
    EXPECT_EQ(send("AT+PROF=CONTINUE\r"), (Writes{"AT+PROF=CONTINUE\r+CME ERROR:2000\r\n", kOk}));
  }
  // The longest name that fits the 49-character word.
  std::string line = "AT+PROF=\"" + std::string(47, 'n') + "\"\r";
  EXPECT_EQ(send(line), (Writes{line + "+PROF:3GNORMAL,2,#OK#\r\n", kOk}));
  // CONTINUE with 42 more letters is 50 characters, again one over the limit, and must not
  // continue the document opened just above.
  line = "AT+PROF=CONTINUE" + std::string(42, 'X') + "\r";
  EXPECT_EQ(send(line), (Writes{line + "+CME ERROR:2000\r\n", kOk}));
}

// The count includes the two dot entries and the descriptor opendir itself uses. They are the same
// on each call, so only differences between two results mean anything.
size_t open_descriptors() {
  size_t n = 0;
  DIR *d = opendir("/proc/self/fd");
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

TEST_F(LocalCmd, ContinuesKeepNoDescriptor) {
  send("AT+PROF=\"Device\"\r");
  // Taken after a first command, so that descriptors opened once and kept do not count as growth.
  size_t before = open_descriptors();
  for (int i = 0; i < 10000; ++i) {
    // Restarting on every fourth pass takes the loop through each stage: two full pieces, the
    // 44-byte rest and the OK after the end.
    if (i % 4 == 0) send("AT+PROF=\"Device\"\r");
    send("AT+PROF=CONTINUE\r");
  }
  EXPECT_EQ(open_descriptors(), before);
}

// These commands send neither an echo nor an OK. The record grows with each command, so the second
// expectation repeats the lines of the first.
TEST_F(LocalCmd, ServiceRebootsAreRecordedAndAnswerNothing) {
  EXPECT_EQ(send("AT+RVU?\r"), Writes{});
  EXPECT_EQ(root.read("/system.record"), "write /sys/power/state on\nreboot download\n");
  EXPECT_EQ(send("at+fotastart\r"), Writes{});
  EXPECT_EQ(root.read("/system.record"),
            "write /sys/power/state on\nreboot download\nreboot arm11_fota\n");
}

// At 120 bytes the line is dropped before the command runs, which is why not even the start
// broadcasts of AT+DEVCONINFO go out.
TEST_F(LocalCmd, LongLocalLinesGetNoAnswer) {
  EXPECT_EQ(send("AT+DEVCONINFO" + std::string(107, 'x')), Writes{});
  EXPECT_EQ(ril_standin_oem_count(), 0u);
  EXPECT_EQ(ql_info.state, QL_STATE_COMMAND);
}

}  // namespace
