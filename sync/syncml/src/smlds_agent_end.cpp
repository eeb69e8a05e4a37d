// The zero packet read into the profile, and the end of a session: the
// result of each database stored in the profile and the profile written back.
#include "smlds_agent.h"
#include "smlds_agent_notify.h"
#include "smlds_build.h"
#include "smlds_file.h"
#include "smlds_handle.h"
#include "smlds_update.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_message.h"
#include "tnc_system_api.h"
#include "tnc_time.h"

namespace {

void setAnchor(SmldsSyncDbBlock &block, const char *anchor) {
  smldsHandleCopyField(block.anchor, sizeof block.anchor, anchor, "anchor");
}

}  // namespace

// Runs the decoder over the packet in a short-lived workspace, with handlers for the header and
// the alert alone, then writes the profile back and drops the workspace. The packet therefore
// changes the stored profile and leaves no session open.
TncErrorCode smldsAgentHandleZeroPacket(TncDataBuffer *buffer, uint8_t profileIndex) {
  tncLogText("smldsAgentHandleZeroPacket");
  // A running session's workspace must not be replaced.
  if (smldsGlobalGetSyncMode() != 0 || g_ptsmldsGlobalWorkSpace) {
    tncLogText("ERROR : zero packet while a session runs");
    return SMLDS_AGENT_RESULT_BASE;
  }
  uint16_t id = static_cast<uint16_t>(profileIndex + SMLDS_FILE_SYNC_INFO_FIRST);
  SmldsSyncInfo *info = static_cast<SmldsSyncInfo *>(tncMemAlloc(sizeof(SmldsSyncInfo)));
  if (!info || smldsFileRead(id, -1, sizeof *info, info) != TNC_SUCCESS) {
    tncMemFree(info);
    return SMLDS_AGENT_RESULT_BASE;
  }
  SmldsGlobalWorkSpace *ws = smldsGlobalCreateWorkSpace(info);
  if (!ws) return SMLDS_AGENT_RESULT_BASE;
  ws->profileIndex = profileIndex;
  TncWbxmlDecoderHandlers &h = ws->decoder->handlers;
  // Resets the whole handler set first, so that nothing but the two handlers assigned below reacts
  // to the packet.
  h = TncWbxmlDecoderHandlers{};
  h.SyncHeader = smldsHandleCmdSyncHeader;
  h.Alert = smldsHandleCmdZeroAlert;
  TncErrorCode r = TNC_SUCCESS;
  // A null buffer takes the same path as a decoding error, and the decoder is not started on it.
  if (!buffer || tncWbxmlDecoderStructInit(ws->decoder, buffer) != TNC_SUCCESS ||
      tncWbxmlDecoder(ws->decoder) != TNC_SUCCESS) {
    tncLogPrint("ERROR : wbxml Handle error : position = %u", ws->decoder->position);
    r = SMLDS_AGENT_RESULT_BASE;
  }
  // Must come before the workspace is deleted, since the profile is reached through it.
  smldsFileWrite(id, -1, sizeof *ws->syncInfo, ws->syncInfo);
  smldsGlobalDeleteWorkSpace();
  return r;
}

// Puts one database's outcome into its block of the workspace's profile. Nothing reaches the file
// here; smldsAgentSyncEnd writes the profile after its loop.
void smldsAgentSaveSyncResult(SmldsSyncDbInfo *db, uint32_t endCode, const char *nextAnchor,
                              uint8_t state) {
  tncLogText("smldsAgentSaveSyncResult");
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  if (!ws || !ws->syncInfo || !db || db->dbType < 1 || db->dbType > SMLDS_SYNC_DB_COUNT) return;
  SmldsSyncInfo *info = ws->syncInfo;
  // dbType counts from 1, so type 1 uses db[0]; the range check above keeps the index inside the
  // array.
  SmldsSyncDbBlock &block = info->db[db->dbType - 1];
  // In state 0 the exchange has not got past the first message, so anchor, sync type and result
  // keep their old values and just the time is updated.
  if (state != 0) {
    tncLogPrint("smldsAgentSaveSyncResult : nAbortCode =%u", endCode);
    switch (endCode) {
      case SMLDS_END_ABORT:
      case SMLDS_END_PC_ABORT:
        // The emptied anchor and the slow type go together: the next session cannot build on this
        // one.
        setAnchor(block, SMLDS_EMPTY_ANCHOR);
        block.syncType = SMLDS_SYNC_SLOW;
        block.lastResult = 3;
        break;
      case SMLDS_END_COMPLETE:
        setAnchor(block, nextAnchor ? nextAnchor : "");
        // A finished slow sync is followed by a two-way one; other types stay as they are in the
        // block.
        if (db->syncType == SMLDS_SYNC_SLOW) block.syncType = SMLDS_SYNC_TWO_WAY;
        block.lastResult = 2;
        break;
      case SMLDS_END_TIMEOUT:
        // With server type 3 a timeout keeps the new anchor and continues two-way, though
        // lastResult is still 1 and not 2.
        if (ws->serverType == 3) {
          setAnchor(block, nextAnchor ? nextAnchor : "");
          block.syncType = SMLDS_SYNC_TWO_WAY;
        } else {
          setAnchor(block, SMLDS_EMPTY_ANCHOR);
          block.syncType = SMLDS_SYNC_SLOW;
        }
        block.lastResult = 1;
        break;
      default:
        setAnchor(block, SMLDS_EMPTY_ANCHOR);
        block.syncType = SMLDS_SYNC_SLOW;
        block.lastResult = 1;
        break;
    }
    // One field for the whole profile: with several databases the last one in the list decides.
    info->lastSyncType = block.syncType;
  }
  TncGlobalTime t = {};
  tncSystemApiGetLocalTime(&t);
  t.utc = 0;
  char now[TNC_TIME_TEXT_SIZE] = {};
  tncTimeMakeString(&t, now);
  smldsHandleCopyField(block.lastSyncTime, sizeof block.lastSyncTime, now, "last sync time");
}

// Stores the results, writes the profile, frees the workspace and then posts the closing
// notifications. Without a workspace it returns 1 and posts nothing.
int smldsAgentSyncEnd(uint32_t endCode) {
  tncLogText("smldsAgentSyncEnd");
  SmldsGlobalWorkSpace *ws = g_ptsmldsGlobalWorkSpace;
  if (!ws) return 1;
  smldsGlobalClearStaticVar();
  for (TncListNode *n = ws->dbList ? ws->dbList->head : nullptr; n; n = n->next) {
    SmldsSyncDbInfo *db = static_cast<SmldsSyncDbInfo *>(n->element);
    smldsAgentSaveSyncResult(db, endCode, db->nextAnchor, ws->state);
  }
  smldsUpdateSaveNotifyMapTable();
  smldsFileSetCurrentSyncInfoIndex(ws->profileIndex);
  smldsFileWrite(static_cast<uint16_t>(ws->profileIndex + SMLDS_FILE_SYNC_INFO_FIRST), -1,
                 sizeof *ws->syncInfo, ws->syncInfo);
  // Saved now because smldsAgentPostProgress would look it up in the workspace, which is gone by
  // the time of the message. Transport 2 and a complete session give 0x20019, another end code
  // 0x20001.
  uint32_t kind = ws->syncInfo ? ws->syncInfo->transport : 0;
  smldsGlobalDeleteWorkSpace();
  tncMessageSend(SMLDS_MSG_PROGRESS, kind << 16 | (endCode == SMLDS_END_COMPLETE ? 25u : 1u), 0);
  smldsAgentPostSessionState(7, 0);
  return 0;
}
