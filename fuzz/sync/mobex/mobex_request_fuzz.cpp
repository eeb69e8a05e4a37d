// The m-obex dispatchers' request parsing: the first byte picks PUT or GET
// and a Type (or, past the table, the Type is the text that follows up to a
// zero byte), two bytes give the parameters' length, then the parameters and
// the body. The stand-in provider serves a small phone in this process,
// reset before every input, with its request record off (it would grow with
// every input and hide the handlers' own leaks). The handlers see a private
// system root.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fuzz_root.h"
#include "phonedata/provider.h"
#include "smlds_obex_services.h"
#include "tnc_buffer.h"
#include "tnc_log.h"

namespace {

const char *const kTypes[] = {
    "m-obex/contacts/create",
    "m-obex/contacts/write",
    "m-obex/contacts/delete",
    "m-obex/contacts/deleteall",
    "m-obex/contacts/batch_create",
    "m-obex/contacts/batch_delete",
    "m-obex/contacts/sync/setid",
    "m-obex/contacts/info",
    "m-obex/contacts/count",
    "m-obex/contacts/load",
    "m-obex/contacts/read",
    "m-obex/contacts/sync/getid",
    "m-obex/contacts/sync/count",
    "m-obex/contacts/sync/load",
    "m-obex/group/create",
    "m-obex/group/write",
    "m-obex/group/delete",
    "m-obex/group/info",
    "m-obex/group/count",
    "m-obex/group/load",
    "m-obex/group/read",
    "m-obex/account/count",
    "m-obex/account/load",
    "m-obex/calendar/create",
    "m-obex/calendar/write",
    "m-obex/calendar/delete",
    "m-obex/calendar/deleteall",
    "m-obex/calendar/sync/setid",
    "m-obex/calendar/info",
    "m-obex/calendar/count",
    "m-obex/calendar/load",
    "m-obex/calendar/read",
    "m-obex/calendar/sync/getid",
    "m-obex/calendar/sync/count",
    "m-obex/calendar/sync/load",
    "m-obex/system/backup/contacts/load",
    "m-obex/system/backup/contacts/group/load",
    "m-obex/sms/load",
    "m-obex/fs/file_write",
    "m-obex/sms/info",
    "m-obex/sms/count",
    "m-obex/sms/get_sent",
    "m-obex/sms/create",
    "m-obex/sms/modify",
    "m-obex/sms/delete",
    "m-obex/sms/send",
    "m-obex/sms/send_again",
    "m-obex/mms/info",
    "m-obex/mms/hdrinfo",
    "m-obex/mms/hdrlist",
    "m-obex/mms/msgread",
    "m-obex/mms/msgwrite",
    "m-obex/mms/msgsend",
    "m-obex/mms/msgdel",
    "m-obex/mms/msgchif",
    "m-obex/mms/transctrl",
    "m-obex/system/backup/ready",
    "m-obex/system/backup/finish",
    "m-obex/system/backup/cancel",
    "m-obex/system/restore/start",
    "m-obex/system/restore/ready",
    "m-obex/system/restore/contacts/ready",
    "m-obex/system/restore/contacts/group/save",
    "m-obex/system/restore/contacts/save",
    "m-obex/system/restore/contacts/finish",
    "m-obex/system/restore/finish",
    "m-obex/system/restore/cancel",
    "m-obex/system/restore/check",
};
constexpr size_t kTypeCount = sizeof kTypes / sizeof kTypes[0];

phonedata::Provider *provider() {
  static phonedata::Provider *p = [] {
    fuzz_support::fuzzRoot("mobex_request_fuzz");
    auto *made = new phonedata::Provider();
    made->recordRequests(false);
    setenv("HANDSET_PORT_1108", std::to_string(made->port()).c_str(), 1);
    setenv("HANDSET_LOG", "/dev/null", 1);
    // The file services work in a root of their own, never the host's /data.
    static char root[] = "/tmp/mobex-request-fuzz-XXXXXX";
    if (mkdtemp(root)) {
      setenv("HANDSET_ROOT", root, 1);
      atexit([] { std::filesystem::remove_all(root); });
    }
    tncLogSetConsole(-1);
    smldsMObexHandlerDBStart();
    return made;
  }();
  return p;
}

TncDataBuffer *buffer(const uint8_t *bytes, size_t n) {
  TncDataBuffer *b = nullptr;
  tncBufferCreate(&b, 64);
  if (n) tncBufferAppend(b, bytes, static_cast<uint32_t>(n));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3 || size > 70000) return 0;
  phonedata::Provider *p = provider();
  p->withPhone([](phonedata::Phone &phone) {
    phone = phonedata::Phone{};
    phonedata::seedDemo(phone);
    for (int i = 0; i < 5; ++i) phone.contacts.add(phonedata::demoCard(i + 10));
  });

  bool isGet = data[0] & 0x80;
  size_t pick = data[0] & 0x7F;
  size_t at = 1;
  std::string type;
  if (pick < kTypeCount) {
    type = kTypes[pick];
  } else {
    while (at < size && data[at]) type.push_back(static_cast<char>(data[at++]));
    if (at < size) ++at;
  }
  if (size - at < 2) return 0;
  size_t paramsLength = (data[at] << 8) | data[at + 1];
  at += 2;
  if (paramsLength > size - at) paramsLength = size - at;
  TncDataBuffer *params = buffer(data + at, paramsLength);
  TncDataBuffer *body = buffer(data + at + paramsLength, size - at - paramsLength);
  TncDataBuffer *replyBody = buffer(nullptr, 0), *replyParams = buffer(nullptr, 0);
  // A listing's next pages with the same parameters, as the PC repeats its GET.
  for (int round = 0; round < (isGet ? 3 : 1); ++round) {
    tncBufferReset(replyBody);
    tncBufferReset(replyParams);
    if (isGet) {
      uint32_t total = 0;
      smldsMObexHandlerGet(type.c_str(), nullptr, body, params, &total, replyBody, replyParams);
    } else {
      smldsMObexHandlerPut(3, type.c_str(), nullptr, body, params, replyBody, replyParams);
    }
  }
  smldsMObexHandlerDisconnect("m-obex/contacts/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/group/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/account/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/calendar/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/sms/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/mms/hdrlist", nullptr);
  smldsMObexHandlerDisconnect("m-obex/mms/msgread", nullptr);
  smldsMObexHandlerDBStart();
  tncBufferDelete(params);
  tncBufferDelete(body);
  tncBufferDelete(replyBody);
  tncBufferDelete(replyParams);
  return 0;
}
