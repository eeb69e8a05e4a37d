// The stand-in modem from a command line: modem_peer ROOT [RADIO_SOCKET].
// It prints "ready" once its ports and radio socket are there, then takes
// one command per line on standard input until "quit" or end of input:
//   unsolicited TEXT    "\r\nTEXT\r\n" to the router (e.g. RING, +CREG: 1)
//   away | back         the modem goes away / comes back with new ports
//   event ID INT...     an unsolicited radio event with those int values
//   loopback on|off     a data call's bytes come back
//   refuse N            the next N radio connections are refused
#include <stdio.h>
#include <stdlib.h>

#include <iostream>
#include <sstream>
#include <string>

#include "modem_peer.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s ROOT [RADIO_SOCKET]\n", argv[0]);
    return 2;
  }
  modempeer::Options o;
  o.root = argv[1];
  if (argc > 2) o.radio_socket = argv[2];
  auto modem = modempeer::Modem::create(o);
  if (!modem) {
    fprintf(stderr, "modem_peer: cannot make the ports under %s\n", argv[1]);
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    bool ok = true;
    if (cmd == "quit") break;
    if (cmd == "unsolicited") {
      std::string text;
      std::getline(in >> std::ws, text);
      ok = modem->send_unsolicited(text);
    } else if (cmd == "away") {
      modem->go_away();
    } else if (cmd == "back") {
      ok = modem->come_back();
    } else if (cmd == "event") {
      uint32_t id = 0;
      in >> id;
      std::string payload;
      int32_t v;
      while (in >> v)
        for (int i = 0; i < 4; ++i)
          payload.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
      ok = modem->send_event(id, payload);
    } else if (cmd == "loopback") {
      std::string on;
      in >> on;
      modem->set_loopback(on == "on");
    } else if (cmd == "refuse") {
      int n = 0;
      in >> n;
      modem->refuse_connects(n);
    } else if (!cmd.empty()) {
      ok = false;
    }
    printf("%s\n", ok ? "ok" : "failed");
    fflush(stdout);
  }
  return 0;
}
