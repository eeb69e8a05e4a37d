// Engine log: five levels, delivered to a host callback and/or a ring buffer
// in host memory.
#ifndef HWR_KLOG_H
#define HWR_KLOG_H

#include <stdint.h>

namespace hwr {

enum { KLOG_N = 0, KLOG_E = 1, KLOG_W = 2, KLOG_I = 3, KLOG_D = 4 };

constexpr uint32_t kLogLineMax = 256;
constexpr uint32_t kLogRingMin = 256;
constexpr uint32_t kLogRingHeader = 12;

typedef void (*KLogCallback)(const char *line);

int KLogSetLevel(int level);
int KLogGetLevel();
void KLogSetCallback(KLogCallback fn);
void KLogSetBuffer(void *buffer, int size);
void KLogSetLineInfo(const char *module, int line, const char *function, int level);
void KLog(const char *format, ...);
void KLogPrintf(const char *format, ...);
int KLogCode(const char *module, int line, const char *function, int level, int code);
const char *KLogGetCodeMessage(int code);
void KLogClear();

}  // namespace hwr

// Trace and error lines name the module, function and source line.
#define KLOG_AT(module, func, level, ...)                  \
  do {                                                     \
    ::hwr::KLogSetLineInfo(module, __LINE__, func, level); \
    ::hwr::KLog(__VA_ARGS__);                              \
  } while (0)
#define KLOG_CODE(module, func, code) ::hwr::KLogCode(module, __LINE__, func, ::hwr::KLOG_E, code)

#endif
