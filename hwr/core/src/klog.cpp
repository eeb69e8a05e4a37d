// Log lines "[L] module(line) function: text" to the host's callback and
// ring buffer.
#include "hwr/klog.h"

#include <stdarg.h>

#include "hwr/klib.h"

namespace hwr {

namespace {

// Builds log lines and delivers them to a callback, a ring buffer or both. KLogSetLineInfo first
// stores where a line comes from and its level; KLog and KLogPrintf then test that level, format
// the text and pass it to Deliver. All of this goes through the single g_info, so a KLogPrintf
// follows the level of the last line announced.
struct LogInfo {
  int level;
  KLogCallback callback;
  uint8_t *ring;
  const char *module;
  const char *function;
  int lineLevel;
  int line;
  uint32_t ringCapacity;  // kept here: the header lies in host memory
};

LogInfo g_info;

const char *const STRING_LEVEL[] = {"N", "E", "W", "I", "D"};

struct CodeEntry {
  int code;
  int index;
};
const char *const KHWR_MSG_TABLE[] = {"Null Pointer\n", "Out of memory\n", "Out of range\n",
                                      "Invalid arguments\n", "Unknown error\n"};
const CodeEntry CODE_TABLE[] = {{2, 0}, {3, 1}, {4, 2}, {6, 3}};

// Words are copied bytewise because the host's buffer need not be aligned.
uint32_t LoadWord(const uint8_t *p) {
  uint32_t v;
  KLIB_memcpy(&v, p, 4);
  return v;
}

void StoreWord(uint8_t *p, uint32_t v) {
  KLIB_memcpy(p, &v, 4);
}

void RingAppend(const char *text, uint32_t len) {
  uint8_t *area = g_info.ring + kLogRingHeader;
  uint32_t cap = g_info.ringCapacity;
  uint32_t pos = LoadWord(g_info.ring);
  // The position is kept in host memory, so it is checked against the capacity held here before
  // use.
  if (pos >= cap) pos = 0;
  while (len > 0) {
    // Writes up to the end of the area, then goes on at its start. With capacity 100, position 95
    // and 12 bytes, 5 go to the end and 7 to the front, leaving the position at 7.
    uint32_t chunk = cap - pos < len ? cap - pos : len;
    KLIB_memcpy(area + pos, text, chunk);
    text += chunk;
    len -= chunk;
    pos += chunk;
    if (pos == cap) pos = 0;
  }
  StoreWord(g_info.ring, pos);
}

bool Passes() {
  // Without a callback or a ring no formatting is done at all.
  return g_info.lineLevel <= g_info.level && (g_info.callback != nullptr || g_info.ring != nullptr);
}

void Deliver(const char *line, int len) {
  if (len <= 0) return;
  if (g_info.callback != nullptr) g_info.callback(line);
  // The length excludes the terminator, so lines follow each other in the ring without zeros
  // between them.
  if (g_info.ring != nullptr) RingAppend(line, static_cast<uint32_t>(len));
}

}  // namespace

int KLogSetLevel(int level) {
  // A level out of range is ignored, yet the function still returns the value it was given.
  if (level >= KLOG_N && level <= KLOG_D) g_info.level = level;
  return level;
}

int KLogGetLevel() {
  return g_info.level;
}

void KLogSetCallback(KLogCallback fn) {
  if (fn != nullptr) g_info.callback = fn;
}

void KLogSetBuffer(void *buffer, int size) {
  if (buffer == nullptr || size < static_cast<int>(kLogRingMin)) return;
  g_info.ring = static_cast<uint8_t *>(buffer);
  // The header takes the first kLogRingHeader bytes, and only the rest holds text.
  g_info.ringCapacity = static_cast<uint32_t>(size) - kLogRingHeader;
  // The header words are the write position, the capacity and a 1.
  StoreWord(g_info.ring, 0);
  StoreWord(g_info.ring + 4, g_info.ringCapacity);
  StoreWord(g_info.ring + 8, 1);
}

void KLogSetLineInfo(const char *module, int line, const char *function, int level) {
  // Only the pointers are kept, so both names must remain valid until the line has been logged.
  g_info.module = module;
  g_info.line = line;
  g_info.function = function;
  g_info.lineLevel = level;
}

void KLog(const char *format, ...) {
  if (!Passes()) return;
  const char *letter = g_info.lineLevel >= KLOG_N && g_info.lineLevel <= KLOG_D
                           ? STRING_LEVEL[g_info.lineLevel]
                           : "?";
  char lineFormat[2 * kLogLineMax];
  // The caller's format is inserted as plain text, so its own % fields survive for the second
  // pass, which fills them from args. A % in the module or function name would be taken for a
  // field there as well.
  KLIB_snprintf(lineFormat, sizeof lineFormat, "[%s] %s(%d) %s: %s", letter, g_info.module,
                g_info.line, g_info.function, format);
  char line[kLogLineMax];
  va_list args;
  va_start(args, format);
  int len = KLIB_vsnprintf(line, sizeof line, lineFormat, args);
  va_end(args);
  Deliver(line, len);
}

// Writes the text without a prefix, which lets a caller continue a line piece by piece.
void KLogPrintf(const char *format, ...) {
  if (!Passes()) return;
  char line[kLogLineMax];
  va_list args;
  va_start(args, format);
  int len = KLIB_vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Deliver(line, len);
}

const char *KLogGetCodeMessage(int code) {
  // The top four bits are ignored: 0x80000003 and 3 both give "Out of memory".
  int low = code & 0x0FFFFFFF;
  for (const CodeEntry &e : CODE_TABLE) {
    if (e.code == low) return KHWR_MSG_TABLE[e.index];
  }
  return KHWR_MSG_TABLE[4];
}

int KLogCode(const char *module, int line, const char *function, int level, int code) {
  KLogSetLineInfo(module, line, function, level);
  KLog(KLogGetCodeMessage(code));
  // Handing the code back lets a caller log and return an error in one statement.
  return code;
}

void KLogClear() {
  // Also drops the callback and the ring, so nothing is logged until one is set again.
  g_info = LogInfo{};
}

}  // namespace hwr
