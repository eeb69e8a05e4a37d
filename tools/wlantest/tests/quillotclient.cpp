// Test client of the WLAN test service: calls getVal for each pair of
// arguments and prints each reply on a line of its own.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "IQuillotService.h"
#include "binder/IServiceManager.h"
#include "utils/String8.h"

using namespace android;

namespace {

bool parse(const char *text, int32_t *out) {
  char *end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  // Base 0 takes decimal, hex and octal: "0x10" is 16 and "010" is 8.
  long long v = strtoll(text, &end, 0);
  // Refuses text without digits, text with a tail such as "12x", and values that would not fit in
  // 32 bits.
  if (end == text || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

int usage() {
  fprintf(stderr, "usage: quillotclient <cmdId> <data> [<cmdId> <data> ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<int32_t> args;
  for (int i = 1; i < argc; ++i) {
    int32_t v;
    // Arguments are parsed before the first call, so a bad one at the end means that no command
    // runs.
    if (!parse(argv[i], &v)) return usage();
    args.push_back(v);
  }
  if (args.empty() || args.size() % 2 != 0) return usage();
  sp<IServiceManager> sm = defaultServiceManager();
  sp<IQuillotService> service =
      sm == nullptr ? nullptr
                    : IQuillotService::asInterface(sm->getService(String16("QuillotService")));
  if (service == nullptr) {
    fprintf(stderr, "quillotclient: no QuillotService\n");
    return 1;
  }
  for (size_t i = 0; i < args.size(); i += 2) {
    String16 reply;
    // A failed call gives an empty text, which prints as an empty line and does not change the
    // exit status.
    service->getVal(args[i], args[i + 1], reply);
    printf("%s\n", String8(reply).string());
  }
  return 0;
}
