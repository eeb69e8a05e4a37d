// A SyncML DS session of the PC suite's server side over an OBEX session:
// the zero packet goes as a PUT with the user header "SYNCML-DS", then each
// phone message comes as a GET reply and the server's answer goes as a PUT,
// until the server's answer needs none.
#pragma once

#include <string>

#include "obex_session.h"
#include "syncml_server.h"

namespace pcsuite {

struct SyncmlFaults {
  int stopAfter = 0;  // phone messages taken before the PC stops answering (0: never)
};

struct SyncmlRun {
  int phoneMessages = 0;
  size_t phoneBytes = 0;   // the phone's messages together
  bool completed = false;  // the server's last answer went out
  bool stopped = false;    // the PC stopped as its faults said
  std::string error;
};

SyncmlRun runSyncml(obex_client::Session &session, syncml_server::SyncmlServer &server,
                    const SyncmlFaults &faults = {});

// The phone's next message (a GET), empty when none came.
obex_client::Bytes getPhoneMessage(obex_client::Session &session);
bool putServerMessage(obex_client::Session &session, const obex_client::Bytes &message,
                      bool zeroPacket);

}  // namespace pcsuite
