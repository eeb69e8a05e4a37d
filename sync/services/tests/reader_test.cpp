// Reply pieces and reply forms read from a connection that holds a fixed
// reply and then ends.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "android_javakvd.h"
#include "env_guard.h"
#include "javakvd_reader.h"
#include "javakvd_reply.h"
#include "tnc_mem.h"

namespace {

// One end holds `bytes` followed by the end of the stream.
class Stream {
 public:
  // The whole reply is written before anything reads it, so it has to fit in the socket's buffer
  // or the write would block. Shutting down the writing side makes the reader see the end of the
  // stream right after the bytes.
  explicit Stream(const std::string &bytes) {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    shutdown(fds_[1], SHUT_WR);
    // The reader keeps bytes it has read ahead between calls. Resetting it stops the rest of one
    // case from appearing at the start of the next. The allowance for the reply's text is then set
    // to 1 MiB.
    javakvdReaderReset();
    javakvdReaderStartReply(1u << 20);
  }
  ~Stream() {
    javakvdReaderReset();
    close(fds_[0]);
    close(fds_[1]);
  }
  int fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

using Reader = char *(*)(int, uint32_t *, int32_t *);

// One piece read with `reader`, its status into *status when given.
std::string piece(Reader reader, int fd, int32_t *status = nullptr) {
  uint32_t length = 0;
  // No reader is expected to give -99, so a status left unset shows up in the callers that compare
  // it.
  int32_t st = -99;
  char *text = reader(fd, &length, &st);
  if (status) *status = st;
  EXPECT_NE(text, nullptr);
  if (!text) return "<null>";
  // The copy uses the reported length, not the terminating zero, so a wrong length shows up in the
  // comparison.
  std::string s(text, length);
  tncMemFree(text);
  return s;
}

// Brackets and explicit lengths keep empty items visible: an empty line between 12 and x appears
// as [].
std::string items(const tJavaCmdResult &r) {
  std::string out;
  for (int32_t i = 0; i < r.count; ++i) out += "[" + std::string(r.item[i], r.len[i]) + "]";
  return out;
}

}  // namespace

TEST(ProviderReader, DelimitedTextsEndAtTheirMarks) {
  // Reading one more line after each piece shows that the reader took its end mark and nothing
  // beyond it. An empty rest means that the stream was used up.
  struct Case {
    const char *what;
    Reader reader;
    std::string stream;
    std::string first;
    std::string rest;  // what the next line read finds
  } cases[] = {
      {"line keeps its carriage return", android_javakvd_recv_line, "0\r\nnext\n", "0\r", "next"},
      {"line up to the end of the stream", android_javakvd_recv_line, "partial", "partial", ""},
      {"body ends at LF . LF", android_javakvd_recv_body, "a\nb\n.\nnext\n", "a\nb", "next"},
      {"body keeps LF . and another byte", android_javakvd_recv_body, "a\n.x\n.\n", "a\n.x", ""},
      {"LF LF . LF ends the body after the first LF", android_javakvd_recv_body, "a\n\n.\nz\n",
       "a\n", "z"},
      {"body without its mark ends with the stream, the held bytes dropped",
       android_javakvd_recv_body, "abc\n.", "abc", ""},
      {"item ends at CR CR LF", android_javakvd_recv_item, "x\r\ny\r\r\nnext\n", "x\r\ny", "next"},
      {"item keeps CR LF alone", android_javakvd_recv_item, "a\r\nb\r\r\n", "a\r\nb", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Stream s(c.stream);
    int32_t status = -99;
    EXPECT_EQ(piece(c.reader, s.fd(), &status), c.first);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(piece(android_javakvd_recv_line, s.fd()), c.rest);
  }
}

TEST(ProviderReader, EndedStreamGivesEmptyLinesAndNoBody) {
  Stream s("");
  // A line read at the end of the stream gives an empty text, not null, and does so again when
  // repeated. Body and item readers give null instead, with status 0, so the end is not reported
  // as an error.
  EXPECT_EQ(piece(android_javakvd_recv_line, s.fd()), "");
  EXPECT_EQ(piece(android_javakvd_recv_line, s.fd()), "");
  uint32_t length = 0;
  int32_t status = -99;
  EXPECT_EQ(android_javakvd_recv_body(s.fd(), &length, &status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(android_javakvd_recv_item(s.fd(), &length, &status), nullptr);
}

TEST(ProviderReader, RawBlockTakesWhatWasReadAheadFirst) {
  std::string block(100000, '\0');
  // Since 7 is odd, the pattern runs through all 256 byte values, zero and LF among them. A reader
  // that treated the block as text would stop early or lose bytes.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
  Stream s("5\n" + block + "tail\n");
  int32_t status = 0;
  // Reading this line may already pull part of the block into the reader. The raw read has to hand
  // out those bytes first and then go on with the socket.
  EXPECT_EQ(piece(android_javakvd_recv_line, s.fd()), "5");
  uint32_t received = 0;
  char *raw = android_javakvd_recv_raw(s.fd(), 100000, &received, &status);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(received, 100000u);
  EXPECT_EQ(std::string(raw, received), block);
  // A zero follows the block in the buffer and is not counted in the received length.
  EXPECT_EQ(raw[received], '\0');
  tncMemFree(raw);
  EXPECT_EQ(piece(android_javakvd_recv_line, s.fd()), "tail");
}

TEST(ProviderReader, ReplyFormsByCommandCode) {
  // The command code decides how the reply is read. Code 71 takes lines up to a lone dot, 70 and
  // 90 a body, 131 and 132 up to four items, and 33 a counted block whose first line is the number
  // of bytes. For 33, 5 and ABCDE give both items, while 0 leaves XYZ unread. Missing or shortened
  // parts still give result 0, so callers must check the item count and lengths themselves.
  struct Case {
    const char *what;
    uint32_t code;
    std::string stream;
    int32_t result;
    std::string items;
  } cases[] = {
      {"lines until a lone dot", 71, "0\n12\n\nx\n.\nafter\n", 0, "[0][12][][x]"},
      {"a first line of a dot stores no status", 71, ".\n", 0, ""},
      {"body", 70, "0\nBEGIN:VCARD\r\nEND:VCARD\n.\n", 0, "[0][BEGIN:VCARD\r\nEND:VCARD]"},
      {"body whatever the status", 90, "5\n\n.\n", 0, "[5][]"},
      {"SMS: four items", 132, "0\na\r\r\nb\r\r\nc\r\r\nd\r\r\n", 0, "[0][a][b][c][d]"},
      {"SMS items missing", 131, "0\na\r\r\n", 0, "[0][a]"},
      {"body missing", 70, "5\n", 0, "[5]"},
      {"counted block", 33, "5\nABCDE", 0, "[5][ABCDE]"},
      {"counted with status 0 reads no block", 33, "0\nXYZ", 0, "[0]"},
      {"a negative count is refused", 33, "-5\nABCDE", 0, "[-5]"},
      {"counted block cut short", 33, "8\nABC", 0, "[8][ABC]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Stream s(c.stream);
    tJavaCmdResult r{};
    EXPECT_EQ(javakvdCollectReply(s.fd(), c.code, &r), c.result);
    EXPECT_EQ(items(r), c.items);
    android_javakvd_free_result(&r);
  }
}

TEST(ProviderReader, RepliesOverTheirCapsFail) {
  EnvGuard env;
  // The cap is lowered to 1000 bytes so that a block of 1001 is just over it.
  env.set("HANDSET_SYNC_PROVIDER_BLOCK_MAX", "1000");
  struct Case {
    const char *what;
    uint32_t code;
    std::string stream;
    uint32_t textBudget;
  } cases[] = {
      {"counted block over its cap", 33, "1001\n" + std::string(1001, 'a'), 1u << 20},
      {"counted length beyond 32 bits", 33, "99999999999\nabc", 1u << 20},
      {"body over the text cap", 70, "0\n" + std::string(300, 'b') + "\n.\n", 100},
      {"line without end over the text cap", 71, "0\n" + std::string(300, 'c'), 100},
      {"many lines over the text cap together", 71,
       "0\n" + std::string(60, 'd') + "\n" + std::string(60, 'e') + "\n.\n", 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Stream s(c.stream);
    // This replaces the 1 MiB allowance set by Stream with the one of the case. It covers the
    // reply as a whole: two lines of 60 fit in 100 one by one, but not together.
    javakvdReaderStartReply(c.textBudget);
    tJavaCmdResult r{};
    EXPECT_EQ(javakvdCollectReply(s.fd(), c.code, &r), JAVAKVD_ERR_TOO_LONG);
    // The result is released after a failure too, since items such as the status line may have
    // been stored before the cap was reached.
    android_javakvd_free_result(&r);
  }
}

TEST(ProviderReader, FiveHundredItemsWithoutAnEndAreReported) {
  std::string many;
  // There are 600 lines and no closing dot, more than the result can hold. Collecting stops at
  // JAVACALL_RESULT_MAX items and returns 1, which differs from the error for too much text.
  for (int i = 0; i < 600; ++i) many += "7\n";
  Stream s(many);
  tJavaCmdResult r{};
  EXPECT_EQ(javakvdCollectReply(s.fd(), 72, &r), 1);
  EXPECT_EQ(r.count, JAVACALL_RESULT_MAX);
  android_javakvd_free_result(&r);
  // Releasing the result also sets its count back to 0, so a later loop over it finds no items.
  EXPECT_EQ(r.count, 0);
}
