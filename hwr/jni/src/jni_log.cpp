// The engine's log sink on the phone: each line goes to the Android log.
#include "jni_log.h"

#include <android/log.h>

namespace hwr {

void KHWRLog(const char *line) {
  if (line == nullptr) return;
  // The line is data: it may hold any character, "%" included.
  __android_log_print(ANDROID_LOG_INFO, "KHWR", "%s", line);
}

}  // namespace hwr
