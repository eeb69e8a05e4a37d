// The PC suite as a bridge between the phone and an HTTP SyncML server: the
// zero packet goes to the phone, each phone message is POSTed to the
// server (to its last RespURI, else the base URL) and the server's answer
// is PUT back to the phone (a RespURI that is not an http URL gives its
// query to the base URL), until the server's message is Final with only
// Statuses and a SyncHdr status of 200 or 212, or refuses a credential the
// phone sent after its first message (the phone then ends the session).
#pragma once

#include <functional>
#include <string>

#include "obex_session.h"
#include "server_codec.h"

namespace pcsuite {

struct RelayRun {
  int exchanges = 0;
  bool completed = false;
  std::vector<int> headerCodes;  // the server's SyncHdr status of each answer
  std::string error;
};

// `seen` gets each phone message and the server's answer to it.
RelayRun relaySyncml(
    obex_client::Session &session, const std::string &url, const obex_client::Bytes &zeroPacket,
    syncml_server::ServerCodec &codec, int timeoutMs,
    const std::function<void(const obex_client::Bytes &, const obex_client::Bytes &)> &seen =
        nullptr);

}  // namespace pcsuite
