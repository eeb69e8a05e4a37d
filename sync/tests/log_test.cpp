// Tests of the agent's log lines and hex dumps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_support.h"
#include "tnc_log.h"

namespace {

// Routes the console to a file of the temp root for one test.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(const TempRoot &root) : path_(root.path("/console")) {
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    tncLogSetConsole(fd_);
  }
  ~ConsoleCapture() {
    // The log lets go of the descriptor before it is closed; otherwise later lines would go to a
    // closed descriptor or to another file that got the same number.
    tncLogSetConsole(-1);
    close(fd_);
  }
  std::string text() const {
    // Reads the file anew on each call, so a test can look at the console in the middle and see
    // only what has been written out by then.
    auto bytes = readFile(path_);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  std::string path_;
  int fd_;
};

}  // namespace

TEST(Log, ErrorLineNamesTheClassAndTheCodeWithinIt) {
  // The top hex digit chooses the class and the rest is printed in hex without leading zeros:
  // 0x1011 gives Common = 11 and 0x200E gives DS = e. 0x0123 has no class and is printed as 123;
  // code 0 writes no line.
  struct Case {
    TncErrorCode code;
    const char *line;
  } cases[] = {
      {0x1011, "I/KVD_MOBEX: [Syncml] ERROR : Common = 11\n"},
      {0x200E, "I/KVD_MOBEX: [Syncml] ERROR : DS = e\n"},
      {0x3001, "I/KVD_MOBEX: [Syncml] ERROR : DM = 1\n"},
      {0x4002, "I/KVD_MOBEX: [Syncml] ERROR : FOTA = 2\n"},
      {0x5003, "I/KVD_MOBEX: [Syncml] ERROR : DRM = 3\n"},
      {0x0123, "I/KVD_MOBEX: [Syncml] ERROR : 123\n"},
      {0, ""},
  };
  for (const Case &c : cases) {
    // A new root for each case starts with an empty log, so the whole log can be compared with one
    // line.
    TempRoot root;
    tncLogError(c.code);
    EXPECT_EQ(root.log(), c.line);
  }
}

TEST(Log, TextIsDataNeverAFormat) {
  TempRoot root;
  ConsoleCapture console(root);
  // Used as a format, this text would make %s and %n reach for arguments that were not passed.
  tncLogText("100%s done %n");
  EXPECT_EQ(root.log(), "I/KVD_MOBEX: 100%s done %n\n");
  std::string out = console.text();
  EXPECT_NE(out.find(":100%s done %n\r\n"), std::string::npos) << out;
}

TEST(Log, DumpOf20BytesIsTwoLinesWithTheirCharacters) {
  TempRoot root;
  ConsoleCapture console(root);
  uint8_t bytes[20];
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(0x41 + i);
  // '%' and the backslash are printable, but appear as dots in the character column, like 0x7F and
  // 0x00. Their hex values stay exact.
  bytes[1] = '%';
  bytes[2] = '\\';
  bytes[3] = 0x7F;
  bytes[19] = 0x00;
  tncLogDump("obexsend", bytes, 20);
  EXPECT_EQ(root.log(),
            "I/KVD_MOBEX: 41 25 5C 7F 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50    A...EFGHIJKLMNOP\n"
            "I/KVD_MOBEX: 51 52 53 00    QRS.\n");
  EXPECT_NE(console.text().find("obexsend length:20\r\n"), std::string::npos);
}

TEST(Log, DumpStopsAt256Bytes) {
  TempRoot root;
  uint8_t bytes[300] = {};
  // 256 bytes at 16 a line make 16 lines; the full 300 would make 19. The title may be null.
  tncLogDump(nullptr, bytes, sizeof bytes);
  std::string log = root.log();
  size_t lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, 16u);
  root.clearLog();
  // Null data writes nothing to the log, even with a title and a length.
  tncLogDump("none", nullptr, 10);
  EXPECT_EQ(root.log(), "");
}

TEST(Log, ConsoleLinesOfABurstGoOutTogetherInOrderAtItsEnd) {
  TempRoot root;
  ConsoleCapture console(root);
  tncLogText("before");
  {
    // Bursts nest: the end of the inner one writes nothing out, and the lines wait for the end of
    // the outer one.
    TncLogBurst outer;
    tncLogText("first");
    {
      TncLogBurst inner;
      tncLogPrint("second %d", 2);
    }
    EXPECT_EQ(console.text().find("first"), std::string::npos);  // held by the outer one
    // More than the hold keeps: the older lines go out on their own.
    for (int i = 0; i < 1000; ++i) tncLogPrint("filler %04d of the burst", i);
  }
  std::string text = console.text();
  size_t before = text.find("before"), first = text.find("first"), second = text.find("second 2"),
         last = text.find("filler 0999");
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(before, first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, last);
  // Searching on from the last match shows that the final line was not written twice, once when
  // the hold overflowed and once at the end.
  EXPECT_EQ(text.find("filler 0999", last + 1), std::string::npos);
}

// A console on the null device writes nothing, yet every line keeps its
// number: the next console that keeps lines shows them counted.
TEST(Log, LinesOfANullConsoleAreCountedNotWritten) {
  TempRoot root;
  auto lineNumber = [](const std::string &text) {
    // The number stands before the first colon; stoi skips the spaces that align it.
    return std::stoi(text.substr(0, text.find(':')));
  };
  int first = 0;
  {
    ConsoleCapture console(root);
    tncLogText("first");
    // Read before the next capture opens, because that one truncates the same file.
    first = lineNumber(console.text());
  }
  int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  tncLogSetConsole(null);
  tncLogText("text");
  tncLogPrint("formatted %d", 2);
  tncLogConsole("console only %d", 3);
  tncLogSetConsole(-1);
  close(null);
  ConsoleCapture console(root);
  tncLogText("next");
  // The three lines sent to the null device take first + 1 to first + 3, so this one is first + 4.
  EXPECT_EQ(lineNumber(console.text()), first + 4);
  // The line from tncLogConsole is missing here because it goes to the console only, though it
  // used up a number.
  EXPECT_EQ(root.log(),
            "I/KVD_MOBEX: first\nI/KVD_MOBEX: text\nI/KVD_MOBEX: formatted 2\n"
            "I/KVD_MOBEX: next\n");
}

TEST(Log, LongTextIsCutWhereTheEntryAndTheConsoleLineEnd) {
  struct Case {
    size_t length;
    bool consoleWhole;  // "\r\n" still fits in the console line
  } cases[] = {{1023, true}, {1024, true}, {1090, true}, {1500, false}};
  for (const Case &c : cases) {
    TempRoot root;
    ConsoleCapture console(root);
    std::string text;
    // A repeating alphabet shows a cut or shift that a single repeated letter would hide.
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    tncLogText(text.c_str());
    // An entry holds 1023 characters of text, not counting the prefix: a text of 1024 loses its
    // last character here but stays whole on the console.
    EXPECT_EQ(root.log(), "I/KVD_MOBEX: " + text.substr(0, 1023) + "\n") << c.length;
    std::string out = console.text();
    size_t colon = out.find(':');
    ASSERT_NE(colon, std::string::npos);
    EXPECT_GE(colon, 4u);  // the line number is right-aligned in four places at least
    std::string body = out.substr(colon + 1);
    if (c.consoleWhole) {
      EXPECT_EQ(body, text + "\r\n") << c.length;
    } else {
      // The console line ends at 1099 characters, number and colon included. With the colon at
      // position 4, 1099 - 4 - 1 = 1094 characters of text remain and the line ending is cut off
      // as well.
      EXPECT_EQ(out.size(), 1099u);
      EXPECT_EQ(body, text.substr(0, 1099 - colon - 1));
    }
  }
}
