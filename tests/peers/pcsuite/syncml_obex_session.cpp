// The PC suite's side of the exchange; the server decides what to say, this
// only carries it.
#include "syncml_obex_session.h"

namespace pcsuite {

obex_client::Bytes getPhoneMessage(obex_client::Session &session) {
  obex_client::Exchange x = session.get({});
  // A reply that stops early or ends in another code counts as no message, so a partial body is
  // dropped and runSyncml sees it as empty.
  if (!x.complete || x.last.code != obex_client::kSuccess) return {};
  return x.body;
}

bool putServerMessage(obex_client::Session &session, const obex_client::Bytes &message,
                      bool zeroPacket) {
  std::vector<obex_client::Header> headers;
  if (zeroPacket)
    headers.push_back(obex_client::textHeader(obex_client::kUserMode, "SYNCML-DS", false));
  obex_client::Exchange x = session.put(headers, message);
  return x.complete && x.last.code == obex_client::kSuccess;
}

SyncmlRun runSyncml(obex_client::Session &session, syncml_server::SyncmlServer &server,
                    const SyncmlFaults &faults) {
  SyncmlRun run;
  obex_client::Bytes zero = server.zeroPacket();
  if (zero.empty() || !putServerMessage(session, zero, true)) {
    run.error = "the zero packet was not taken";
    return run;
  }
  for (;;) {
    // The count goes up only after a successful read, so the first pass announces message 1 here,
    // and afterRead gets the same 1 further down.
    if (faults.beforeGet) faults.beforeGet(run.phoneMessages + 1);
    obex_client::Bytes phone = getPhoneMessage(session);
    if (phone.empty()) {
      run.error = "no phone message";
      return run;
    }
    ++run.phoneMessages;
    run.phoneSizes.push_back(phone.size());
    syncml_server::SyncmlServer::Reply reply = server.answer(phone);
    if (reply.message.empty()) {
      run.error = server.error();
      return run;
    }
    if (faults.afterRead) faults.afterRead(run.phoneMessages);
    // With stopAfter 2 the server has already worked out its answer to message 2, but that answer
    // is dropped; error stays empty, so stopped alone tells this end.
    if (faults.stopAfter && run.phoneMessages >= faults.stopAfter) {
      run.stopped = true;
      return run;
    }
    if (!putServerMessage(session, reply.message, false)) {
      run.error = "the server's message was not taken";
      return run;
    }
    // Tested after the PUT, so completed also means that the phone took the last answer.
    if (!reply.expectAnswer) {
      run.completed = true;
      return run;
    }
  }
}

}  // namespace pcsuite
