// Bytes a client may send to a service socket: the frame is read as the pool
// reads it and the transaction run on the WLAN test service.
#include <stdint.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QuillotService.h"
#include "binder/Parcel.h"
#include "transport.h"

using namespace android;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("HANDSET_LOG", "/dev/null", 1);
  unsetenv("HANDSET_QUILLOT_CALLS");
  unsetenv("HANDSET_QUILLOT_SCRIPT");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 32 * 1024) return 0;  // stays within one socket buffer
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  if (size && write(sv[0], data, size) != static_cast<ssize_t>(size)) {
    close(sv[0]);
    close(sv[1]);
    return 0;
  }
  shutdown(sv[0], SHUT_WR);
  static sp<QuillotService> service = new QuillotService;
  uint32_t code = 0, flags = 0;
  Parcel request;
  if (handset_binder::recv_request(sv[1], &code, &flags, &request)) {
    Parcel reply;
    service->transact(code, request, &reply, flags);
    reply.readString16();
  }
  close(sv[0]);
  close(sv[1]);
  return 0;
}
