// The log's own formatting against the C library's, byte for byte.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#include <string>

#include "tnc_log_format.h"

namespace {

// Formats the same arguments with tncLogFormat and with vsnprintf and compares the two texts. own
// tells whether tncLogFormat took the format; if it refused, ours stays empty and only the C
// library's text is filled. SAME expects acceptance and equal text, while ownOnly calls
// tncLogFormat alone for formats it should refuse.
struct Both {
  bool own = false;
  std::string ours, theirs;
};

Both format(size_t cap, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
Both format(size_t cap, const char *fmt, ...) {
  Both b;
  char ours[1024], theirs[1024];
  // Different fill letters keep bytes that neither side wrote from comparing equal.
  memset(ours, 'O', sizeof ours);
  memset(theirs, 'T', sizeof theirs);
  va_list ap;
  va_start(ap, fmt);
  b.own = tncLogFormat(ours, cap, fmt, ap);
  va_end(ap);
  // The first call has used up the argument list, so it is started again for the second.
  va_start(ap, fmt);
  vsnprintf(theirs, cap, fmt, ap);
  va_end(ap);
  if (b.own) b.ours.assign(ours, strlen(ours));
  b.theirs.assign(theirs, strlen(theirs));
  return b;
}

// The loop makes the macro a single statement, and the arguments' source text names the failing
// case.
#define SAME(cap, ...)                           \
  do {                                           \
    Both b = format(cap, __VA_ARGS__);           \
    EXPECT_TRUE(b.own) << #__VA_ARGS__;          \
    EXPECT_EQ(b.ours, b.theirs) << #__VA_ARGS__; \
  } while (0)

// Has no printf attribute, unlike format: the refused formats do not match the integers passed,
// and the compiler would warn.
bool ownOnly(char *out, size_t cap, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool r = tncLogFormat(out, cap, fmt, ap);
  va_end(ap);
  return r;
}

}  // namespace

TEST(LogFormat, ConversionsOfTheLogsLinesAreWrittenAsTheCLibraryWritesThem) {
  SAME(1024, "tncMessageGet msgid:%d", 4100);
  SAME(1024, "event = %d, lParam = %d", -1, INT_MIN);
  SAME(1024, "%d %i %u %x %X", INT_MAX, -7, UINT_MAX, 0xdeadbeefu, 0xabcdefu);
  SAME(1024, "nLocalLuid=%x, nPimDBLuid=%x", -1, 0);
  SAME(1024, "[%04d] [%4d] [%-4d|] [%05d] [%02X]", 7, -7, 42, -42, 0x0a);
  SAME(1024, "%ld %lu %lld %llu %lx %zu", LONG_MIN, ULONG_MAX, LLONG_MIN, ULLONG_MAX, -1L,
       static_cast<size_t>(12345));
  SAME(1024, "%zd %zd", static_cast<ssize_t>(-3), static_cast<ssize_t>(7));
  SAME(1024, "java receive data : %s", "0");
  SAME(1024, "[%s] [%8s] [%-8s|] [%2s]", "", "abc", "abc", "longer");
  SAME(1024, "100%% %c%c%-3c|%3c", 'o', 'k', 'x', 'y');
  SAME(1024, "no conversion at all");
  // volatile keeps the compiler from seeing that the pointer is null and warning about or
  // rewriting the call.
  const char *volatile absent = nullptr;
  SAME(1024, "[%s]", absent);
}

TEST(LogFormat, ALongTextIsCutWhereTheCLibraryCutsIt) {
  std::string card(1500, 'x');
  // The 1500 characters overrun each of these sizes. Size 1 leaves room for the ending zero byte
  // alone, and 1023 and 1024 would show a cut that is off by one.
  for (size_t cap : {1u, 2u, 10u, 1023u, 1024u}) {
    SAME(cap, "[android_javakvd_cmd] %s", card.c_str());
    SAME(cap, "%1000s|%d|%-30d|", "a", 123456, -5);
  }
}

TEST(LogFormat, OtherConversionsAreLeftToTheCLibrary) {
  for (const char *fmt : {"%f", "%.3s", "%p", "%+d", "% d", "%#x", "%*d", "%hd", "%n", "trailing %",
                          "%05s", "%lc", "%2000d"}) {
    char out[64] = "untouched";
    EXPECT_FALSE(ownOnly(out, sizeof out, fmt, 1, 2)) << fmt;
    // A refusal must come before the first byte is written, even for "trailing %", where plain
    // text precedes the conversion. The caller can then format the whole line another way.
    EXPECT_STREQ(out, "untouched") << fmt;
  }
}
