// Stand-in WLAN test library: records each call and answers scripted results.
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "handset/settings.h"
#include "libquillot.h"

// Answers an exported call in two independent steps: append the call to a log file, then look its
// name up in a script file and return the number found. Both paths are settings read again at each
// call, so a test may change the script between calls, and only the error text is kept from one
// call to the next. Most exported functions just hand their name and argument to call;
// GetErrorString does both steps itself because its answer is text. A file that is unset or cannot
// be opened never makes a call fail.
#define QUILLOT_API extern "C" __attribute__((visibility("default")))

namespace {

// One write per line with O_APPEND, so lines from concurrent callers (and
// processes) never interleave.
void record(const char *name, const int *arg) {
  const char *path = handset_setting("QUILLOT_CALLS", nullptr);
  if (!path || !*path) return;
  // The longest line, SetShortGuardInterval with -2147483648, takes 35 characters and a NUL. A
  // line that did not fit would be dropped whole, since a cut one would lose its newline and join
  // the next.
  char line[64];
  int n = arg ? snprintf(line, sizeof line, "%s(%d)\n", name, *arg)
              : snprintf(line, sizeof line, "%s()\n", name);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof line) return;
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t w;
  do {
    w = write(fd, line, static_cast<size_t>(n));
  } while (w < 0 && errno == EINTR);
  close(fd);
}

// The '=' must follow the key directly, so a lookup of GetErrorString.3 skips a line for
// GetErrorString.33. An empty value is returned as an empty string, distinct from nullopt for no
// line.
std::optional<std::string> scripted(const std::string &key) {
  const char *path = handset_setting("QUILLOT_SCRIPT", nullptr);
  if (!path || !*path) return std::nullopt;
  std::ifstream in(path);
  std::string line;
  std::optional<std::string> found;
  while (std::getline(in, line)) {
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
        line[key.size()] == '=') {
      found = line.substr(key.size() + 1);  // the last line for a key holds
    }
  }
  return found;
}

// The whole value must be a number that fits an int, otherwise the default 0 is returned. "x" and
// "12 " fail on the end pointer, while 99999999999 parses as long long but exceeds INT32_MAX.
int result(const char *name) {
  std::optional<std::string> v = scripted(name);
  if (!v) return 0;
  char *end = nullptr;
  errno = 0;
  long long r = strtoll(v->c_str(), &end, 10);
  if (end == v->c_str() || *end != '\0' || errno == ERANGE || r < INT32_MIN || r > INT32_MAX) {
    return 0;
  }
  return static_cast<int>(r);
}

int call(const char *name) {
  // A null pointer marks a call without argument, so that an argument of 0 is still logged as
  // "(0)".
  record(name, nullptr);
  return result(name);
}

int call(const char *name, int arg) {
  record(name, &arg);
  return result(name);
}

}  // namespace

QUILLOT_API int OpenDUT(void) {
  return call("OpenDUT");
}
QUILLOT_API int CloseDUT(void) {
  return call("CloseDUT");
}
QUILLOT_API int SetDataRate(int rate) {
  return call("SetDataRate", rate);
}
QUILLOT_API int SetLongPreamble(int longPreamble) {
  return call("SetLongPreamble", longPreamble);
}
QUILLOT_API int SetShortGuardInterval(int shortGuard) {
  return call("SetShortGuardInterval", shortGuard);
}
QUILLOT_API int SetChannel(int channel) {
  return call("SetChannel", channel);
}
QUILLOT_API int TxGain(int power) {
  return call("TxGain", power);
}
QUILLOT_API int SetBurstInterval(int interval) {
  return call("SetBurstInterval", interval);
}
QUILLOT_API int SetPayload(int payload) {
  return call("SetPayload", payload);
}
QUILLOT_API int TxStartWoMod(void) {
  return call("TxStartWoMod");
}
QUILLOT_API int TxStartWithMod(void) {
  return call("TxStartWithMod");
}
QUILLOT_API int TxStop(void) {
  return call("TxStop");
}
QUILLOT_API int RxStart(void) {
  return call("RxStart");
}
QUILLOT_API int RxStop(void) {
  return call("RxStop");
}
QUILLOT_API int GetErrorFrame(void) {
  return call("GetErrorFrame");
}
QUILLOT_API int GetGoodFrame(void) {
  return call("GetGoodFrame");
}
QUILLOT_API int DeepSleep(void) {
  return call("DeepSleep");
}
QUILLOT_API int WakeUp(void) {
  return call("WakeUp");
}

QUILLOT_API const char *GetErrorString(int error) {
  record("GetErrorString", &error);
  // Kept per thread: the text stays valid until this thread asks again.
  static thread_local std::string text;
  char key[40];
  snprintf(key, sizeof key, "GetErrorString.%d", error);
  std::optional<std::string> v = scripted(key);
  if (!v) return nullptr;
  text = *v;
  return text.c_str();
}
