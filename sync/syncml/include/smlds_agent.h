// The SyncML DS agent: the agent events of message 0x2001, the transport's
// network events mapped onto them, the zero packet, the start of a session,
// the sequence of its messages and its end with what is stored in the profile.
#pragma once

#include <stdint.h>

#include "smlds_global.h"
#include "tnc_buffer.h"
#include "tnc_error.h"
#include "tnc_transport_info.h"

// Agent events (hParam of SMLDS_MSG_AGENT_EVENT).
constexpr uint32_t SMLDS_AGENT_EVENT_START = 0;
constexpr uint32_t SMLDS_AGENT_EVENT_CONNECTED = 1;
constexpr uint32_t SMLDS_AGENT_EVENT_DATA = 2;
constexpr uint32_t SMLDS_AGENT_EVENT_END = 3;
constexpr uint32_t SMLDS_AGENT_EVENT_APPLY = 4;
constexpr uint32_t SMLDS_AGENT_EVENT_START_REQUEST = 5;
constexpr uint32_t SMLDS_AGENT_EVENT_RUN = 6;

// Result codes: 0x2001 plus the session's end code.
constexpr TncErrorCode SMLDS_AGENT_RESULT_BASE = 0x2001;
constexpr TncErrorCode SMLDS_AGENT_RESULT_COMPLETE = 0x200E;

// End codes.
constexpr uint32_t SMLDS_END_FAILURE = 0;
constexpr uint32_t SMLDS_END_CONNECT = 1;
constexpr uint32_t SMLDS_END_DISCONNECT = 2;
constexpr uint32_t SMLDS_END_SEND = 3;
constexpr uint32_t SMLDS_END_RECEIVE = 4;
constexpr uint32_t SMLDS_END_NO_DATABASE = 5;
constexpr uint32_t SMLDS_END_AUTH = 6;
constexpr uint32_t SMLDS_END_ABORT = 11;
constexpr uint32_t SMLDS_END_PC_ABORT = 12;
constexpr uint32_t SMLDS_END_COMPLETE = 13;
constexpr uint32_t SMLDS_END_TIMEOUT = 19;

struct SmldsAgentRunParameters {
  uint16_t profileIndex;
  uint8_t syncMode;
  uint8_t startType;
};

void smldsAgentSyncHandler(uint32_t event, uint32_t parameter);
void smldsAgentPostStartSync(uint32_t syncMode, uint32_t startType, uint32_t profileIndex);
void smldsAgentPostSyncAbort();
void smldsAgentPostEvent(uint32_t event, uint32_t parameter);
TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *buffer, uint8_t profileIndex);
void smldsAgentRunSync(uint16_t profileIndex, uint8_t startType, uint8_t syncMode);
TncErrorCode smldsAgentInit(uint16_t profileIndex);
TncErrorCode smldsAgentInitTransportInfo(TncTransportInfo *info);
void smldsAgentNetworkHandler(TncTransportInfo *info, uint32_t networkEvent);
TncErrorCode smldsAgentSendFirstPacket();
TncErrorCode smldsAgentBuildFirstPacket();
TncErrorCode smldsAgentBuildPacket();
TncErrorCode smldsAgentEncode();
TncErrorCode smldsAgentDecode();
TncErrorCode smldsAgentHandleFirstPacket(TncDataBuffer *buffer);
TncErrorCode smldsAgentHandlePacket(TncDataBuffer *buffer);
void smldsAgentSetAllSyncType(uint8_t syncType);
void smldsAgentSaveSyncResult(SmldsSyncDbInfo *db, uint32_t endCode, const char *nextAnchor,
                              uint8_t state);
int smldsAgentSyncEnd(uint32_t endCode);
// The pending run parameters (for the tests).
const SmldsAgentRunParameters *smldsAgentRunParameters();
