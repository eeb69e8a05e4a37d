// The current OBEX workspace and its target record.
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_obex_buffers.h"
#include "tnc_obex_engine.h"

namespace {

// Keeps the one current workspace, which tncObexEngineInit replaces and tncObexEngineGetWorkSpace
// hands out; it is null before the first init and after a free. A workspace owns its connection
// with the receive buffer and, for the server type, a target with three buffers, and deleting it
// frees them all. Init moves g_session on, so code that noted the number earlier can tell that its
// session has been replaced.
TncObexWorkSpace *g_workspace = nullptr;
uint32_t g_session = 0;  // tncObexEngineSession

void deleteWorkSpace(TncObexWorkSpace *ws) {
  if (!ws) return;
  if (ws->connection) {
    tncObexDeleteBuffer(ws->connection->receive);
    tncMemFree(ws->connection);
  }
  if (ws->target) tncObexEngineDeleteTarget(ws->target);
  tncMemFree(ws);
}

}  // namespace

TncObexTarget *tncObexEngineCreateTarget() {
  tncLogText("tncObexEngineCreateTarget");
  TncObexTarget *t = static_cast<TncObexTarget *>(tncMemAlloc(sizeof(TncObexTarget)));
  if (!t) return nullptr;
  t->maxPacket = TNC_OBEX_MAX_PACKET;
  t->appParams = tncObexNewBuffer(512);
  t->body = tncObexNewBuffer(1024);
  t->syncReceive = tncObexNewBuffer(1024);
  if (!t->appParams || !t->body || !t->syncReceive) {
    // The delete also runs on a half-built target, so pointers not set yet must be null: this
    // needs zeroed memory from tncMemAlloc.
    tncObexEngineDeleteTarget(t);
    return nullptr;
  }
  return t;
}

void tncObexEngineDeleteTarget(TncObexTarget *target) {
  tncLogText("tncObexEngineDeleteTarget");
  if (!target) return;
  tncMemFree(target->targetValue);
  tncMemFree(target->type);
  tncMemFree(target->name);
  tncObexDeleteBuffer(target->appParams);
  tncObexDeleteBuffer(target->body);
  tncObexDeleteBuffer(target->syncReceive);
  tncMemFree(target);
}

TncObexWorkSpace *tncObexEngineCreateWorkSpace(uint32_t type) {
  tncLogText("tncObexEngineCreateWorkSpace");
  TncObexWorkSpace *ws = static_cast<TncObexWorkSpace *>(tncMemAlloc(sizeof(TncObexWorkSpace)));
  if (!ws) return nullptr;
  ws->type = type;
  ws->eventCallback = tncObexEngineEventHandler;
  ws->connection = static_cast<TncObexConnection *>(tncMemAlloc(sizeof(TncObexConnection)));
  bool ok = ws->connection != nullptr;
  if (ok) {
    ws->connection->state = TNC_OBEX_STATE_IDLE;
    ws->connection->receive = tncObexNewBuffer(1024);
    ok = ws->connection->receive != nullptr;
  }
  if (ok && type == TNC_OBEX_WORKSPACE_SERVER) {
    ws->target = tncObexEngineCreateTarget();
    ok = ws->target != nullptr;
  }
  if (!ok) {
    deleteWorkSpace(ws);
    return nullptr;
  }
  return ws;
}

bool tncObexEngineInit(uint32_t type) {
  tncLogText("tncObexEngineInit");
  // A connected session is not replaced: the init fails, and neither the workspace nor the session
  // number changes.
  if (g_workspace && g_workspace->connection &&
      g_workspace->connection->state == TNC_OBEX_STATE_CONNECTED)
    return false;
  tncObexEngineFreeWorkSpace();
  g_workspace = tncObexEngineCreateWorkSpace(type);
  // Zero is skipped on wrap-around, so it means that no init got this far yet. The number moves on
  // even when the creation failed.
  if (++g_session == 0) g_session = 1;
  return g_workspace != nullptr;
}

uint32_t tncObexEngineSession() {
  return g_session;
}

void tncObexEngineFreeWorkSpace() {
  tncLogText("tncObexEngineFreeWorkSpace");
  deleteWorkSpace(g_workspace);
  // Cleared so that a second free, or the one inside the next init, finds nothing to delete.
  g_workspace = nullptr;
}

TncObexWorkSpace *tncObexEngineGetWorkSpace() {
  tncLogText("tncObexEngineGetWorkSpace");
  return g_workspace;
}
