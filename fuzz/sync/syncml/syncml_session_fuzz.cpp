// Input: server messages, each a 16-bit big-endian length and its bytes. The
// first is the zero packet; the session then starts over an HTTP-kind
// transport without network (the fuzzer is the wire) and every further
// message is received, decoded, its items applied and the answer built.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fuzz_root.h"
#include "phonedata/provider.h"
#include "smlds_agent.h"
#include "smlds_file.h"
#include "smlds_update.h"
#include "task_pump.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_timer.h"
#include "tnc_transport.h"

namespace {

// Plays the server's side of a sync session: the first message is handed over as the zero packet
// and starts the sync, and later ones are put in the transport's receive buffer and announced by
// an event. Messages are pumped after each step, before the next piece of input is used. Provider,
// queue and timer setup happen once per process, while files, map tables and the phone's contents
// are reset for each input. No tick thread is started, so the timers are ticked by hand at the
// end.
int manualTicks(pthread_t *) {
  return 0;
}

phonedata::Provider *g_provider = nullptr;

void setUp() {
  fuzz_support::fuzzRoot("syncml_session_fuzz");
  setenv("HANDSET_LOG", "/dev/null", 1);
  tncLogSetConsole(-1);
  g_provider = new phonedata::Provider();
  g_provider->recordRequests(false);
  setenv("HANDSET_PORT_1108", std::to_string(g_provider->port()).c_str(), 1);
  std::filesystem::create_directories(fuzz_support::fuzzRoot("syncml_session_fuzz") +
                                      "/data/Syncml");
  tncMessageQueueInit();
  tncTimerMutexInit();
  tncTimerSetThreadStarter(manualTicks);
}

TncDataBuffer *bufferOf(const uint8_t *p, size_t n) {
  TncDataBuffer *b = nullptr;
  tncBufferCreate(&b, 64);
  tncBufferAppend(b, p, static_cast<uint32_t>(n));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = (setUp(), true);
  (void)ready;
  smldsFileReset();
  smldsUpdateForgetMapTables();
  g_provider->withPhone([](phonedata::Phone &p) {
    p = phonedata::Phone();
    p.contacts.add("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Seed;One\r\nEND:VCARD\r\n");
    return 0;
  });
  size_t at = 0;
  // A lone trailing byte cannot hold a length and is ignored; at most 15 messages follow the zero
  // packet.
  for (int index = 0; at + 2 <= size && index < 16; ++index) {
    size_t n = static_cast<size_t>(data[at]) << 8 | data[at + 1];
    at += 2;
    // A length beyond the input is cut to what is left: bytes 01 02 ask for 258, but with 40
    // remaining the message gets 40.
    if (n > size - at) n = size - at;
    const uint8_t *message = data + at;
    at += n;
    if (index == 0) {
      TncDataBuffer *b = bufferOf(message, n);
      TncErrorCode r = smldsAgentHandleZeroPacket(b, 5);
      tncBufferDelete(b);
      if (r != TNC_SUCCESS) break;
      SmldsSyncInfo info;
      // The record is read, changed and written back so that its other fields survive, and this
      // comes before the sync start is posted.
      smldsFileRead(7, -1, sizeof info, &info);
      info.transport = 3;
      smldsFileWrite(7, -1, sizeof info, &info);
      smldsAgentPostStartSync(3, 2, 5);
      runTaskMessages();
      tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 1, 5);
      runTaskMessages();
      continue;
    }
    TncTransportInfo *info = tncTransportCount() ? tncTransportGetTransportInfo(1) : nullptr;
    if (!info) break;  // the session ended
    // The previous answer is dropped here, as nothing else takes it off the send buffer.
    tncBufferReset(info->sendBuffer);
    tncBufferAppend(info->receiveBuffer, message, static_cast<uint32_t>(n));
    tncMessageSend(TNC_MSG_TRANSPORT_EVENT, 1, 7);
    runTaskMessages();
  }
  if (smldsGlobalGetSyncMode() != 0) {
    smldsAgentPostSyncAbort();
    runTaskMessages();
  }
  if (tncTransportCount()) tncTransportNetworkClose(1);
  smldsGlobalSetSyncMode(0);
  while (tncTimerTick()) {
  }
  return 0;
}
