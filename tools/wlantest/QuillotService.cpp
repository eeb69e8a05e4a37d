#include "QuillotService.h"

#include <stdio.h>

#include "binder/IServiceManager.h"

namespace android {

namespace {

void say(const char *text) {
  printf("%s\n", text);
  fflush(stdout);  // the process is ended by a signal, never by exit
}

}  // namespace

QuillotService::QuillotService() {
  say("quillotservice created");
}

QuillotService::~QuillotService() {
  say("quillotservice destroyed");
}

void QuillotService::instantiate() {
  say("QuillotService::instantiate");
  sp<IServiceManager> sm = defaultServiceManager();
  if (sm == nullptr) return;
  sm->addService(String16("QuillotService"), new QuillotService());
}

}  // namespace android
