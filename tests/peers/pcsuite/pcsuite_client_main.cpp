// pcsuite_client <device-path> [AT command...]
// Stands in for the PC suite on the USB serial link: links a
// pseudo-terminal at <device-path> (under HANDSET_ROOT when that is set),
// waits for the phone to open it, sends each AT command and prints the
// reply.
#include <stdio.h>

#include "handset/settings.h"
#include "usb_link.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <device-path> [AT command...]\n", argv[0]);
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
    std::string reply = link->at(argv[i], 5000);
    printf("%s -> %s\n", argv[i], pcsuite::printable(reply).c_str());
  }
  return 0;
}
