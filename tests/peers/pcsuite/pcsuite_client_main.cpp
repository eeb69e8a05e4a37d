// pcsuite_client <device-path> [AT command... | --list-contacts |
//                                --put FILE NAME | --get NAME FILE | --ls FOLDER]
// Stands in for the PC suite on the USB serial link: links a
// pseudo-terminal at <device-path> (under HANDSET_ROOT when that is set),
// waits for the phone to open it, sends each AT command and prints the
// reply. The other forms start an m-obex session ("AT+SYNCML=MOBEXSTART",
// OBEX CONNECT), do one thing and disconnect: --list-contacts lists the
// phone's contacts page by page; --put uploads FILE as NAME into the
// phone's user file area, --get reads NAME from it into FILE, --ls prints
// the sub-folders and files of FOLDER ("/" for the root).
#include <stdio.h>
#include <string.h>

#include "handset/settings.h"
#include "mobex_client.h"
#include "usb_link.h"
#include "usb_obex_link.h"

namespace {

// Runs `work` inside an m-obex session; its result, or 1 when no session came.
int inSession(pcsuite::UsbLink &link, int (*work)(pcsuite::MobexClient &, char **), char **args) {
  std::string started = link.at("AT+SYNCML=MOBEXSTART", 10000);
  if (started.find("OK") == std::string::npos) {
    fprintf(stderr, "no m-obex session: %s\n", pcsuite::printable(started).c_str());
    return 1;
  }
  pcsuite::UsbObexLink obex(link, 10000);
  obex_client::Session session(obex);
  if (session.connect(0x2000).code != obex_client::kSuccess) {
    fprintf(stderr, "OBEX CONNECT refused\n");
    return 1;
  }
  pcsuite::MobexClient mobex(session);
  int rc = work(mobex, args);
  session.disconnect();
  return rc;
}

int putFile(pcsuite::MobexClient &mobex, char **args) {
  FILE *f = fopen(args[0], "rb");
  if (!f) {
    perror(args[0]);
    return 1;
  }
  pcsuite::Bytes data;
  uint8_t block[8192];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) data.insert(data.end(), block, block + n);
  fclose(f);
  pcsuite::MobexReply r = mobex.putFile(args[1], data);
  std::string params(r.appParams.begin(), r.appParams.end());
  printf("%zu bytes put as %s: %s\n", data.size(), args[1],
         params.empty() ? "done" : params.c_str());
  return r.complete && params.empty() ? 0 : 1;
}

int getFile(pcsuite::MobexClient &mobex, char **args) {
  pcsuite::MobexReply r = mobex.getFile(args[0]);
  std::string params(r.appParams.begin(), r.appParams.end());
  if (!r.complete || !params.empty()) {
    fprintf(stderr, "%s: %s\n", args[0], params.c_str());
    return 1;
  }
  FILE *f = fopen(args[1], "wb");
  if (!f || fwrite(r.body.data(), 1, r.body.size(), f) != r.body.size()) {
    perror(args[1]);
    if (f) fclose(f);
    return 1;
  }
  fclose(f);
  printf("%zu bytes of %s written to %s\n", r.body.size(), args[0], args[1]);
  return 0;
}

int listFolder(pcsuite::MobexClient &mobex, char **args) {
  int rc = 0;
  for (bool folders : {true, false}) {
    pcsuite::MobexReply r = mobex.listFolder(args[0], folders);
    std::string params(r.appParams.begin(), r.appParams.end());
    if (!params.empty()) {
      fprintf(stderr, "%s: %s\n", args[0], params.c_str());
      rc = 1;
      continue;
    }
    std::string text(r.body.begin(), r.body.end());
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\\r\\n", at);
      if (end == std::string::npos) end = text.size();
      printf("%s %s\n", folders ? "folder" : "file  ", text.substr(at, end - at).c_str());
      at = end + 4;
    }
  }
  return rc;
}

int listContacts(pcsuite::MobexClient &mobex, char **) {
  pcsuite::MobexListing contacts = mobex.list("m-obex/contacts/load", [](uint16_t page) {
    return pcsuite::cat({pcsuite::u8(1), pcsuite::u16(page)});
  });
  for (size_t i = 0; i < contacts.statuses.size(); ++i)
    printf("page %zu: %zu contacts, %zu bytes, status %d\n", i + 1, contacts.pageItems[i],
           contacts.pageBytes[i], contacts.statuses[i]);
  for (const pcsuite::MobexItem &item : contacts.items) {
    printf("-- contact %u (%zu bytes)\n", item.id, item.text.size());
    printf("%s\n", item.text.c_str());
  }
  bool ok = contacts.parsed && !contacts.statuses.empty() && contacts.statuses.back() == 0;
  printf("%zu contacts listed\n", contacts.items.size());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr,
            "usage: %s <device-path> [AT command... | --list-contacts | --put FILE NAME |"
            " --get NAME FILE | --ls FOLDER]\n",
            argv[0]);
    return 2;
  }
  auto link = pcsuite::UsbLink::create(handset::path(argv[1]));
  if (!link) {
    perror("pseudo-terminal");
    return 1;
  }
  if (!link->wait_port_open(30000) || !link->wait_raw(30000)) {
    fprintf(stderr, "the phone did not open %s\n", link->device_path().c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--list-contacts") == 0) return inSession(*link, listContacts, argv + i);
    if (strcmp(argv[i], "--put") == 0 && i + 2 < argc)
      return inSession(*link, putFile, argv + i + 1);
    if (strcmp(argv[i], "--get") == 0 && i + 2 < argc)
      return inSession(*link, getFile, argv + i + 1);
    if (strcmp(argv[i], "--ls") == 0 && i + 1 < argc)
      return inSession(*link, listFolder, argv + i + 1);
    std::string reply = link->at(argv[i], 5000);
    printf("%s -> %s\n", argv[i], pcsuite::printable(reply).c_str());
  }
  return 0;
}
