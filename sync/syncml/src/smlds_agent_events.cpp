// The agent's event handler (message 0x2001) and the transport's network
// events turned into agent events.
#include "smlds_agent.h"
#include "smlds_agent_notify.h"
#include "smlds_handle.h"
#include "tnc_log.h"
#include "tnc_message.h"
#include "tnc_transport.h"

namespace {

// Parameters of the last accepted start request, kept because the later START event carries none
// of them.
SmldsAgentRunParameters g_run = {};

// A non-zero sync mode is the mark of a running session; the event and network handlers drop most
// events without it.
bool running() {
  return smldsGlobalGetSyncMode() != 0;
}

// Turns a result into an end code by taking off the base: SMLDS_AGENT_RESULT_BASE +
// SMLDS_END_NO_DATABASE ends as SMLDS_END_NO_DATABASE. Results below the base become
// SMLDS_END_FAILURE.
void endWith(TncErrorCode result) {
  smldsAgentPostEvent(SMLDS_AGENT_EVENT_END,
                      result >= SMLDS_AGENT_RESULT_BASE
                          ? static_cast<uint32_t>(result - SMLDS_AGENT_RESULT_BASE)
                          : SMLDS_END_FAILURE);
}

// Serves two situations told apart by itemsPending. At 0 a message has arrived and is decoded;
// otherwise its items have been applied and just the answer is still due.
void onData() {
  SmldsGlobalWorkSpace *ws = smldsGlobalGetWorkSpace();
  if (!ws) return;
  if (ws->itemsPending == 0) {
    TncErrorCode r = smldsAgentDecode();
    if (r != TNC_SUCCESS) {
      endWith(r);
      return;
    }
    // The answer waits until the items are applied. itemsPending stays 1, so the DATA event posted
    // after the last item skips the decoding.
    if (ws->itemsPending == 1) {
      smldsAgentPostEvent(SMLDS_AGENT_EVENT_APPLY, 0);
      return;
    }
  } else {
    // Back to 0, so that the next DATA event is taken as a new message.
    ws->itemsPending = 0;
  }
  TncErrorCode r = smldsAgentEncode();
  if (r != TNC_SUCCESS) endWith(r);
}

// Reports the end, closes the transport and lets smldsAgentSyncEnd store the results. The
// transport goes first because its sends use the buffer of the workspace's encoder, which
// smldsAgentSyncEnd deletes.
void onEnd(uint32_t code) {
  uint32_t mode = smldsGlobalGetSyncMode();
  // The upper half is 0 here and 1 in the matching notification at the start.
  smldsAgentPostSessionState(5, g_run.startType == 2 ? 1 : 0);
  // Mode 1 gives 0x10006, with the end code as the second parameter.
  smldsAgentPostSessionState(mode << 16 | 6, code);
  tncTransportNetworkClose(1);
  smldsAgentSyncEnd(code);
}

}  // namespace

const SmldsAgentRunParameters *smldsAgentRunParameters() {
  return &g_run;
}

void smldsAgentPostEvent(uint32_t event, uint32_t parameter) {
  tncMessageSend(SMLDS_MSG_AGENT_EVENT, event, parameter);
}

// Packs the request into one word, masked so that no field spills into the next: mode 1, start
// type 2 and profile 3 give 0x00030201.
void smldsAgentPostStartSync(uint32_t syncMode, uint32_t startType, uint32_t profileIndex) {
  smldsAgentPostEvent(SMLDS_AGENT_EVENT_START_REQUEST, (syncMode & 0xFFu) |
                                                           (startType & 0xFFu) << 8 |
                                                           (profileIndex & 0xFFFFu) << 16);
}

void smldsAgentPostSyncAbort() {
  smldsAgentPostEvent(SMLDS_AGENT_EVENT_END, SMLDS_END_ABORT);
}

// Sets the mode before START is posted, because CONNECTED, DATA, APPLY and END are ignored while
// it is 0.
void smldsAgentRunSync(uint16_t profileIndex, uint8_t startType, uint8_t syncMode) {
  tncLogPrint("smldsAgentRunSync nProfileIndex=%d, nSyncStartType=%d, nSyncMode=%d", profileIndex,
              startType, syncMode);
  smldsGlobalSetProgress(0);
  smldsGlobalSetSyncMode(syncMode);
  if (startType >= 1 && startType <= 4) smldsAgentPostEvent(SMLDS_AGENT_EVENT_START, 0);
}

// Steps a session through posted events: START_REQUEST stores the parameters, RUN sets the mode,
// START builds the workspace and transport, CONNECTED sends the first message, DATA and APPLY
// alternate, and END closes.
void smldsAgentSyncHandler(uint32_t event, uint32_t parameter) {
  tncLogText("smldsAgentSyncHandler");
  tncLogPrint("event = %u, lParam = %u", event, parameter);
  switch (event) {
    case SMLDS_AGENT_EVENT_START: {
      // Written out because smldsAgentInit has not yet created the workspace from which
      // smldsAgentPostProgress takes the upper half.
      if (g_run.syncMode == 1) tncMessageSend(SMLDS_MSG_PROGRESS, 0x20002, 0);
      TncErrorCode r = smldsAgentInit(g_run.profileIndex);
      if (r != TNC_SUCCESS)
        smldsAgentPostEvent(SMLDS_AGENT_EVENT_END, SMLDS_END_FAILURE);
      else
        smldsAgentPostSessionState(5, 0x10000u | (g_run.startType == 2 ? 1 : 0));
      break;
    }
    case SMLDS_AGENT_EVENT_CONNECTED:
      if (!running()) break;
      // Changes the stored profile, not the workspace's copy. If the session breaks off before
      // smldsAgentSyncEnd writes its results, the file still asks for a slow sync.
      smldsAgentSetAllSyncType(SMLDS_SYNC_SLOW);
      if (smldsAgentSendFirstPacket() != TNC_SUCCESS)
        smldsAgentPostEvent(SMLDS_AGENT_EVENT_END, SMLDS_END_FAILURE);
      if (g_run.syncMode != 3) smldsAgentPostProgress(3);
      break;
    case SMLDS_AGENT_EVENT_DATA:
      if (running()) onData();
      break;
    case SMLDS_AGENT_EVENT_END:
      if (running()) onEnd(parameter);
      break;
    case SMLDS_AGENT_EVENT_APPLY:
      if (!running()) break;
      // One item per event, so other messages, such as an abort, can be handled in between. When
      // no more is left, DATA leads to the answer.
      smldsAgentPostEvent(
          smldsHandleApplyNextItem() ? SMLDS_AGENT_EVENT_APPLY : SMLDS_AGENT_EVENT_DATA, 0);
      break;
    case SMLDS_AGENT_EVENT_START_REQUEST:
      // A request during a session is dropped before it can overwrite g_run.
      if (running()) break;
      g_run.syncMode = static_cast<uint8_t>(parameter & 0xFFu);
      g_run.startType = static_cast<uint8_t>(parameter >> 8 & 0xFFu);
      g_run.profileIndex = static_cast<uint16_t>(parameter >> 16);
      smldsAgentPostEvent(SMLDS_AGENT_EVENT_RUN, parameter);
      break;
    case SMLDS_AGENT_EVENT_RUN:
      if (parameter != 0)
        smldsAgentRunSync(static_cast<uint16_t>(parameter >> 16),
                          static_cast<uint8_t>(parameter >> 8 & 0xFFu),
                          static_cast<uint8_t>(parameter & 0xFFu));
      break;
    default:
      break;
  }
}

// The transport's callback, set in smldsAgentInitTransportInfo. It mostly posts agent events,
// which leaves the session work to smldsAgentSyncHandler.
void smldsAgentNetworkHandler(TncTransportInfo *info, uint32_t networkEvent) {
  tncLogText("smldsAgentNetworkHandler");
  tncLogPrint("nNetworkEvent = %u", networkEvent);
  if (!running()) {
    tncLogText("Error : no sync");
    return;
  }
  switch (networkEvent) {
    case TNC_TRANSPORT_EVENT_FAILED: {
      // Connect, send and receive errors keep their own end code; other errors share
      // SMLDS_END_FAILURE.
      uint32_t code = info->errorCode == TNC_ERROR_TRANSPORT_CONNECT   ? SMLDS_END_CONNECT
                      : info->errorCode == TNC_ERROR_TRANSPORT_SEND    ? SMLDS_END_SEND
                      : info->errorCode == TNC_ERROR_TRANSPORT_RECEIVE ? SMLDS_END_RECEIVE
                                                                       : SMLDS_END_FAILURE;
      smldsAgentPostEvent(SMLDS_AGENT_EVENT_END, code);
      break;
    }
    case TNC_TRANSPORT_EVENT_TIMEOUT:
      smldsAgentPostEvent(SMLDS_AGENT_EVENT_END, SMLDS_END_TIMEOUT);
      break;
    case TNC_TRANSPORT_EVENT_CONNECTED:
      smldsAgentPostEvent(SMLDS_AGENT_EVENT_CONNECTED, 0);
      break;
    case TNC_TRANSPORT_EVENT_RECEIVED:
      smldsAgentPostEvent(SMLDS_AGENT_EVENT_DATA, 0);
      break;
    case TNC_TRANSPORT_EVENT_CLOSED: {
      tncLogPrint("ptTransportInfo->bIsHeadReceive = %d", info->headReceived);
      SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
      // The connection closed before a reply head came in, so the message still in the encoder's
      // buffer is sent again. After a received head the close needs no action.
      if (info->headReceived == 0 && ws &&
          tncTransportSend(1, tncWbxmlEncoderGetBuffer(ws->encoder)) != TNC_SUCCESS)
        smldsAgentPostEvent(SMLDS_AGENT_EVENT_END, SMLDS_END_SEND);
      break;
    }
    case TNC_TRANSPORT_EVENT_ABORT:
      smldsAgentPostEvent(SMLDS_AGENT_EVENT_END, SMLDS_END_PC_ABORT);
      break;
    case TNC_TRANSPORT_EVENT_DISCONNECT:
      smldsAgentPostEvent(SMLDS_AGENT_EVENT_END, SMLDS_END_DISCONNECT);
      break;
    default:
      break;
  }
}
