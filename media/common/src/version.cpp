// Build stamp of the library.
#include "qorvcmn/scmn_mem.h"

namespace {
// Built once at compile time: callers on any thread may hold the pointer.
constexpr char kVersion[] = HANDSET_BUILD_DATE " " HANDSET_BUILD_TIME "\n";
}  // namespace

extern "C" const char *scmn_version(void) {
  return kVersion;
}
