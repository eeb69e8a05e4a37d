// pcsuite_client <device-path> [AT command... | --list-contacts]
// Stands in for the PC suite on the USB serial link: links a
// pseudo-terminal at <device-path> (under HANDSET_ROOT when that is set),
// waits for the phone to open it, sends each AT command and prints the
// reply. --list-contacts starts an m-obex session ("AT+SYNCML=MOBEXSTART",
// OBEX CONNECT), lists the phone's contacts page by page, prints them and
// disconnects.
#include <stdio.h>
#include <string.h>

#include "handset/settings.h"
#include "mobex_client.h"
#include "usb_link.h"
#include "usb_obex_link.h"

namespace {

int listContacts(pcsuite::UsbLink &link) {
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
  session.disconnect();
  bool ok = contacts.parsed && !contacts.statuses.empty() && contacts.statuses.back() == 0;
  printf("%zu contacts listed\n", contacts.items.size());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <device-path> [AT command... | --list-contacts]\n", argv[0]);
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
    if (strcmp(argv[i], "--list-contacts") == 0) return listContacts(*link);
    std::string reply = link->at(argv[i], 5000);
    printf("%s -> %s\n", argv[i], pcsuite::printable(reply).c_str());
  }
  return 0;
}
