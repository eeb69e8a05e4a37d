// A SyncML DS session of the PC suite's server side over an OBEX session:
// the zero packet goes as a PUT with the user header "SYNCML-DS", then each
// phone message comes as a GET reply and the server's answer goes as a PUT,
// until the server's answer needs none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "obex_session.h"
#include "syncml_server.h"

namespace pcsuite {

struct SyncmlFaults {
  int stopAfter = 0;  // phone messages taken before the PC stops answering (0: never)
  // Called before the GET of the phone's nth message (from 1): the PC may
  // wait there until the phone's reply is ready.
  std::function<void(int n)> beforeGet;
  // Called once the server has read the phone's nth message, before its
  // answer goes out: nothing of the server's is in flight to the phone.
  std::function<void(int n)> afterRead;
};

struct SyncmlRun {
  int phoneMessages = 0;
  std::vector<size_t> phoneSizes;  // the size of each phone message
  bool completed = false;          // the server's last answer went out
  bool stopped = false;            // the PC stopped as its faults said
  std::string error;
};

SyncmlRun runSyncml(obex_client::Session &session, syncml_server::SyncmlServer &server,
                    const SyncmlFaults &faults = {});

// The phone's next message (a GET), empty when none came.
obex_client::Bytes getPhoneMessage(obex_client::Session &session);
bool putServerMessage(obex_client::Session &session, const obex_client::Bytes &message,
                      bool zeroPacket);

}  // namespace pcsuite
