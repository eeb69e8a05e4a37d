// A session's start and its messages: the workspace from the profile, the
// transport, the first message, and each message decoded and answered with
// the session state and the error classes turned into results.
#include "smlds_agent.h"
#include "smlds_agent_notify.h"
#include "smlds_build.h"
#include "smlds_db.h"
#include "smlds_file.h"
#include "smlds_handle.h"
#include "tnc_byteorder.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_system_api.h"
#include "tnc_time.h"
#include "tnc_transport.h"

namespace {

// The caller owns the returned profile. NULL means that either the memory or the file could not be
// had.
SmldsSyncInfo *readProfile(uint16_t profileIndex) {
  SmldsSyncInfo *info = static_cast<SmldsSyncInfo *>(tncMemAlloc(sizeof(SmldsSyncInfo)));
  if (info && smldsFileRead(static_cast<uint16_t>(profileIndex + SMLDS_FILE_SYNC_INFO_FIRST), -1,
                            sizeof *info, info) != TNC_SUCCESS) {
    tncMemFree(info);
    return nullptr;
  }
  return info;
}

void localTimeText(char out[TNC_TIME_TEXT_SIZE]) {
  TncGlobalTime t = {};
  tncSystemApiGetLocalTime(&t);
  t.utc = 0;
  tncTimeMakeString(&t, out);
}

// A nibble-swapped credential field of the profile in clear text.
void credential(char *out, uint32_t size, const char *field, uint32_t fieldSize) {
  // The destination size comes last here, whereas this function's own parameters start with the
  // destination.
  tncStrNibbleSwap(field, fieldSize, out, size);
}

// Passes the result through unchanged, so it can wrap a return value.
TncErrorCode logged(TncErrorCode r) {
  if (r != TNC_SUCCESS) tncLogError(r);
  return r;
}

// Prepares the encoder anew for each message. The result stays in the encoder's buffer, from where
// the callers send it.
TncErrorCode encode(SmldsGlobalWorkSpace *ws) {
  if (tncWbxmlEncoderStructInit(ws->encoder) != TNC_SUCCESS ||
      tncWbxmlEncoder(ws->encoder) != TNC_SUCCESS) {
    tncLogText("ERROR : wbxml build error");
    return SMLDS_AGENT_RESULT_BASE;
  }
  return TNC_SUCCESS;
}

// Runs the handlers set in smldsAgentInit while it reads, so the workspace may already be changed
// when an error is returned.
TncErrorCode decode(SmldsGlobalWorkSpace *ws, TncDataBuffer *buffer) {
  if (tncWbxmlDecoderStructInit(ws->decoder, buffer) != TNC_SUCCESS ||
      tncWbxmlDecoder(ws->decoder) != TNC_SUCCESS) {
    tncLogPrint("ERROR : wbxml Handle error : position = %u", ws->decoder->position);
    return SMLDS_AGENT_RESULT_BASE;
  }
  return TNC_SUCCESS;
}

void deleteAlert(void *p) {
  tncWbxmlDeleteAlert(static_cast<TncWbxmlAlert *>(p));
}
void deleteStatus(void *p) {
  tncWbxmlDeleteStatus(static_cast<TncWbxmlStatus *>(p));
}

// The first non-zero error class decides.
TncErrorCode resultOfClasses(SmldsGlobalWorkSpace *ws) {
  // Header, alert and sync classes are looked at in this order. A header class that lets the
  // session go on also returns here, without a look at the other two.
  if (ws->headerClass) {
    tncLogPrint("ERROR : Syncml Head error = %d", ws->headerClass);
    switch (ws->headerClass) {
      case 1:
        return 0x2001;
      case 2:
      case 7:
      case 8:
        return 0x2007;
      case 3:
        return 0x2008;
      case 4:
        return 0x2009;
      case 5:
        return 0x200A;
      case 6:
        return 0x200B;
      case 10:
        return 0x2010;
      case 11:
        return 0x2011;
      default:
        return TNC_SUCCESS;  // 9, 12: the session goes on
    }
  }
  if (ws->alertClass) {
    tncLogPrint("ERROR : Syncml Alert error = %d", ws->alertClass);
    // Indexed by class: 1 gives 0x2012 and 5 gives 0x2013. Entry 0 is just a filler, as class 0
    // does not get here; classes from 6 on count as success.
    static const TncErrorCode kAlert[] = {0, 0x2012, 0x2010, 0x2011, 0x2006, 0x2013};
    return ws->alertClass < 6 ? kAlert[ws->alertClass] : TNC_SUCCESS;
  }
  if (ws->syncClass) {
    tncLogPrint("ERROR : Syncml Sync error = %d", ws->syncClass);
    // Class 5 alone ends the session; other sync classes are logged and passed over.
    return ws->syncClass == 5 ? 0x2010 : TNC_SUCCESS;
  }
  return TNC_SUCCESS;
}

}  // namespace

// Called back through tncTransportStructCreate. It takes the transport kind from the workspace, so
// the workspace must exist by then; otherwise the kind is 0.
TncErrorCode smldsAgentInitTransportInfo(TncTransportInfo *info) {
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  info->appType = 1;
  info->kind = ws && ws->syncInfo ? ws->syncInfo->transport : 0;
  info->networkCallback = smldsAgentNetworkHandler;
  // OBEX gets half the waiting time of the other kinds.
  info->timeoutTicks = info->kind == TNC_TRANSPORT_KIND_OBEX ? 600 : 1200;
  info->retryCount = 1;
  info->maxRetries = 1;
  info->skipSend = 1;
  if (tncBufferCreate(&info->sendBuffer, 1024) != TNC_SUCCESS ||
      tncBufferCreate(&info->receiveBuffer, 1024) != TNC_SUCCESS)
    return TNC_ERROR_BUFFER_NO_MEMORY;
  return TNC_SUCCESS;
}

// Prepares everything up to the transport but sends nothing: the first message waits for the
// CONNECTED event. Later steps rely on the current profile index being set here.
TncErrorCode smldsAgentInit(uint16_t profileIndex) {
  tncLogText("smldsAgentInit");
  smldsFileSetCurrentSyncInfoIndex(static_cast<uint8_t>(profileIndex));
  SmldsSyncInfo *info = readProfile(smldsFileGetCurrentSyncInfoIndex());
  if (!info) return logged(SMLDS_AGENT_RESULT_BASE);
  SmldsGlobalWorkSpace *ws = smldsGlobalCreateWorkSpace(info);
  if (!ws) return logged(SMLDS_AGENT_RESULT_BASE);
  ws->profileIndex = static_cast<uint8_t>(profileIndex);
  char *device = tncSystemApiGetDeviceId();
  // The transport decides which credentials and addresses are used: 1 takes the OBEX pair and a
  // fixed target, 2 and 3 the HTTP pair and the profile's server URL.
  switch (info->transport) {
    case 1:
      ws->maxMsgSize = SMLDS_MAX_MSG_SIZE_OBEX;
      credential(ws->userName, sizeof ws->userName, info->userName, sizeof info->userName);
      credential(ws->password, sizeof ws->password, info->password, sizeof info->password);
      tncStrCpy(ws->targetUri, "OBEX://:80");
      smldsHandleCopyField(ws->sourceUri, sizeof ws->sourceUri, device, "source URI");
      break;
    case 2:
    case 3: {
      ws->maxMsgSize = SMLDS_MAX_MSG_SIZE_HTTP;
      credential(ws->userName, sizeof ws->userName, info->httpUserName, sizeof info->httpUserName);
      credential(ws->password, sizeof ws->password, info->httpPassword, sizeof info->httpPassword);
      // One byte longer than the field and zeroed, so a URL that fills the field completely still
      // ends with a zero.
      char url[sizeof info->serverUrl + 1] = {};
      tncMemCpy(url, info->serverUrl, sizeof info->serverUrl);
      smldsHandleCopyField(ws->targetUri, sizeof ws->targetUri, url, "target URI");
      smldsHandleCopyField(ws->sourceUri, sizeof ws->sourceUri, device, "source URI");
      ws->httpFlag = 1;
      break;
    }
    default:
      break;
  }
  tncMemFree(device);
  char now[TNC_TIME_TEXT_SIZE] = {};
  localTimeText(now);
  uint32_t n = tncStrLen(ws->userName);
  tncMemCpy(ws->sessionId, ws->userName, n);
  // The time text goes directly behind the user name: with a name of 2 characters it starts at
  // sessionId[2]. The size passed is what remains after the name.
  smldsHandleCopyField(ws->sessionId + n, sizeof ws->sessionId - n, now, "session identifier");
  // Both sets are in place before the transport starts, since its events lead to encoding and
  // decoding.
  smldsBuildSetCallbacks(&ws->encoder->callbacks);
  smldsHandleSetHandlers(&ws->decoder->handlers);
  // Comes after the workspace is filled, because the callback reads the transport kind from it.
  TncErrorCode r = tncTransportStructCreate(smldsAgentInitTransportInfo);
  if (r == TNC_SUCCESS) r = tncTransportInit(1);
  return logged(r);
}

// Builds the opening message with one alert per database, and a Put if a slow sync is due. It also
// runs for a repeat in state 0, so it first clears what the earlier attempt left behind.
TncErrorCode smldsAgentBuildFirstPacket() {
  SmldsGlobalWorkSpace *ws = smldsGlobalGetWorkSpace();
  if (!ws) return SMLDS_AGENT_RESULT_BASE;
  // A retry after a challenge is the first message again, not an answer.
  tncListClear(ws->statusList, deleteStatus);
  tncListClear(ws->alertList, deleteAlert);
  ws->itemCmdCount = 0;
  ws->suspendFlag = 0;
  ws->largeObjectInMessage = 0;
  bool slow = false;
  for (TncListNode *n = ws->dbList->head; n; n = n->next) {
    const SmldsSyncDbInfo *db = static_cast<const SmldsSyncDbInfo *>(n->element);
    // Database types above SMLDS_DB_TYPE_TASK do not cause a Put, even when their sync is slow.
    if (db->dbType <= SMLDS_DB_TYPE_TASK && db->syncType == SMLDS_SYNC_SLOW) slow = true;
  }
  if (slow) {
    // The Put of an earlier attempt is released before its pointer is replaced.
    tncWbxmlDeletePut(ws->pendingPut);
    ws->pendingPut = smldsBuildMakePut(ws);
  }
  for (TncListNode *n = ws->dbList->head; n; n = n->next) {
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
    TncWbxmlAlert *alert = smldsBuildMakeAlert(ws, db, db->syncType);
    // The list takes the alert over only on success; otherwise it is still owned here and must be
    // freed.
    if (alert && tncListAppend(ws->alertList, alert) != TNC_SUCCESS) tncWbxmlDeleteAlert(alert);
  }
  return encode(ws);
}

// Called on CONNECTED. Fills the database list first, because the message is built from that list.
TncErrorCode smldsAgentSendFirstPacket() {
  SmldsGlobalWorkSpace *ws = smldsGlobalGetWorkSpace();
  if (!ws) return logged(SMLDS_AGENT_RESULT_BASE);
  smldsDBMakeSyncDBInfo(ws->dbList);
  smldsAgentBuildFirstPacket();
  TncErrorCode r = tncTransportSend(1, tncWbxmlEncoderGetBuffer(ws->encoder));
  char now[TNC_TIME_TEXT_SIZE] = {};
  localTimeText(now);
  // Stamps the enabled databases in the workspace's profile; the file gets the time when
  // smldsAgentSyncEnd writes the profile.
  for (SmldsSyncDbBlock &block : ws->syncInfo->db)
    if (tncGetLe32(block.enabled) == 1)
      smldsHandleCopyField(block.sessionStart, sizeof block.sessionStart, now, "session start");
  return logged(r);
}

// Builds a message after the opening one. The per-message counters and flags restart at 0 before
// the encoder runs.
TncErrorCode smldsAgentBuildPacket() {
  SmldsGlobalWorkSpace *ws = smldsGlobalGetWorkSpace();
  if (!ws) return SMLDS_AGENT_RESULT_BASE;
  ws->itemCmdCount = 0;
  ws->suspendFlag = 0;
  ws->largeObjectInMessage = 0;
  TncErrorCode r = encode(ws);
  if (r != TNC_SUCCESS) return r;
  // The done flags are read after encoding, so a database finished in this message counts. One
  // unfinished database keeps the state at 1; when none is left, the next message is built in
  // state 2.
  if (ws->state == 1) {
    bool allDone = true;
    for (TncListNode *n = ws->dbList->head; n; n = n->next)
      if (!static_cast<SmldsSyncDbInfo *>(n->element)->done) allDone = false;
    if (allDone) ws->state = 2;
  }
  return TNC_SUCCESS;
}

// Chooses the message by state: 0 repeats the opening message, 1 to 3 build an ordinary one. Send
// errors become 0x2004.
TncErrorCode smldsAgentEncode() {
  tncLogText("smldsAgentEncode");
  SmldsGlobalWorkSpace *ws = smldsGlobalGetWorkSpace();
  if (!ws) return logged(SMLDS_AGENT_RESULT_BASE);
  ++ws->msgId;
  TncErrorCode r;
  switch (ws->state) {
    case 0:
      r = smldsAgentBuildFirstPacket();
      break;
    case 1:
    case 2:
      r = smldsAgentBuildPacket();
      break;
    case 3:
      r = smldsAgentBuildPacket();
      // The last message has been built. The next call finds state 4 and returns
      // SMLDS_AGENT_RESULT_COMPLETE, which the event handler turns into the end of the session.
      ws->state = 4;
      break;
    default:
      return logged(SMLDS_AGENT_RESULT_COMPLETE);
  }
  if (r != TNC_SUCCESS) return logged(r);
  if (tncTransportSend(1, tncWbxmlEncoderGetBuffer(ws->encoder)) != TNC_SUCCESS)
    return logged(0x2004);
  return TNC_SUCCESS;
}

// Reads the reply to the opening message and, unless the header was challenged, reduces the list
// to the accepted databases and moves to state 1.
TncErrorCode smldsAgentHandleFirstPacket(TncDataBuffer *buffer) {
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  smldsGlobalSetDbEnable(ws->syncInfo);
  // Cleared before decoding, so that an acceptance from an earlier attempt does not count.
  for (TncListNode *n = ws->dbList->head; n; n = n->next)
    static_cast<SmldsSyncDbInfo *>(n->element)->accepted = 0;
  TncErrorCode r = decode(ws, buffer);
  if (r != TNC_SUCCESS) return r;
  // The databases the server took part in stay; a challenged header keeps
  // them all for the first message again.
  if (ws->headerClass == 0) {
    for (TncListNode *n = ws->dbList->head; n;) {
      SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
      // Moves on before the removal below, which takes the current node out of the list.
      n = n->next;
      if (db->accepted) continue;
      // Needs dbType, so it has to come before the entry is deleted.
      smldsDBEnd(db->dbType);
      tncListRemove(ws->dbList, db, smldsGlobalDeleteSyncDbInfo);
    }
  }
  if (tncListGetCount(ws->dbList) > 0 || ws->headerClass != 0) {
    // After a header error the state stays 0, and smldsAgentEncode then sends the opening message
    // again if the session goes on.
    if (ws->headerClass == 0) ws->state = 1;
  } else if (ws->alertClass != 5) {
    // Not used for alert class 5, which smldsAgentDecode turns into its own result, 0x2013.
    return SMLDS_AGENT_RESULT_BASE + SMLDS_END_NO_DATABASE;
  }
  return TNC_SUCCESS;
}

TncErrorCode smldsAgentHandlePacket(TncDataBuffer *buffer) {
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  // Drops the references left from the previous message before new ones can be set; nothing is
  // freed here.
  for (TncListNode *n = ws->dbList->head; n; n = n->next)
    static_cast<SmldsSyncDbInfo *>(n->element)->pendingMap = nullptr;
  return decode(ws, buffer);
}

// Receives one message, decodes it according to the state and turns the error classes into a
// result. A success can still mean that the opening message must be repeated.
TncErrorCode smldsAgentDecode() {
  tncLogText("smldsAgentDecode");
  SmldsGlobalWorkSpace *ws = smldsGlobalGetWorkSpace();
  if (!ws) return logged(SMLDS_AGENT_RESULT_BASE);
  TncDataBuffer *buffer = nullptr;
  if (tncBufferCreate(&buffer, 1024) != TNC_SUCCESS) return logged(0x2005);
  if (tncTransportReceive(1, buffer) != TNC_SUCCESS) {
    tncBufferDelete(buffer);
    return logged(0x2005);
  }
  // Remembered now, because smldsAgentHandleFirstPacket may move the state to 1 before the test
  // below.
  bool first = ws->state == 0;
  TncErrorCode r = first ? smldsAgentHandleFirstPacket(buffer) : smldsAgentHandlePacket(buffer);
  tncBufferDelete(buffer);
  if (r != TNC_SUCCESS) return logged(r);
  // smldsAgentEncode raises msgId with each repeat. Class 12 normally lets the session go on, but
  // above 1 it becomes class 2 and ends as 0x2007, which stops endless repeats.
  if (first && ws->headerClass == 12 && ws->msgId > 1) ws->headerClass = 2;
  // Reported without ending the session, and reset so that it is not reported again for the next
  // message.
  if (ws->itemClass == 2) {
    smldsAgentPostSessionState(static_cast<uint32_t>(smldsGlobalGetSyncMode()) << 16 | 8, 0);
    ws->itemClass = 0;
  }
  return logged(resultOfClasses(ws));
}

// Works on its own copy read from the file and writes it back, so the profile held by a workspace
// keeps its sync types. If the profile cannot be read, nothing changes.
void smldsAgentSetAllSyncType(uint8_t syncType) {
  uint16_t index = smldsFileGetCurrentSyncInfoIndex();
  SmldsSyncInfo *info = readProfile(index);
  if (!info) return;
  for (SmldsSyncDbBlock &block : info->db)
    if (tncGetLe32(block.enabled) == 1) block.syncType = syncType;
  smldsFileWrite(static_cast<uint16_t>(index + SMLDS_FILE_SYNC_INFO_FIRST), -1, sizeof *info, info);
  tncMemFree(info);
}
