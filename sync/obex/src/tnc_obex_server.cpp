// Request handlers of the OBEX server.
#include "tnc_obex_server.h"

#include "handset/settings.h"
#include "tnc_data_service.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_obex_be.h"
#include "tnc_str.h"

namespace {

constexpr uint32_t kUserHeaderLimit = 256;
constexpr uint32_t kPartialWriteThreshold = 10239;

struct Header {
  uint8_t id;
  const uint8_t *value;
  uint32_t length;  // value bytes
  uint32_t u32;     // value of a 4-byte header
};

Header header(const uint8_t *p) {
  Header h{p[0], nullptr, 0, 0};
  switch (p[0] & 0xC0) {
    case 0x80:
      h.value = p + 1;
      h.length = 1;
      break;
    case 0xC0:
      h.value = p + 1;
      h.length = 4;
      h.u32 = tncReadU32BE(p + 1);
      break;
    default:
      h.value = tncObexHeaderValue(p);
      h.length = tncReadU16BE(p + 1) - 3u;
      break;
  }
  return h;
}

template <typename F>
void forEachHeader(TncObexRequest *request, F f) {
  tncListRewind(request->headers);
  void *element = nullptr;
  while (tncListGetNext(request->headers, &element) == TNC_SUCCESS && element)
    f(header(static_cast<const uint8_t *>(element)));
}

void send(const uint8_t *bytes, uint32_t n) {
  TncDataBuffer *packet = nullptr;
  if (tncBufferCreate(&packet, n + 1) != TNC_SUCCESS) return;
  tncBufferAppend(packet, bytes, n);
  tncDataServiceSend(packet);
  tncBufferDelete(packet);
}

void sendCode(uint8_t code) {
  const uint8_t bytes[3] = {code, 0x00, 0x03};
  send(bytes, sizeof bytes);
}

void raise(TncObexWorkSpace *ws, uint32_t event, uint32_t parameter) {
  if (ws->eventCallback) ws->eventCallback(event, parameter);
}

// The value as a terminated text; a Type carries its own zero, which the
// copy keeps, and nothing past the value's length is ever read.
char *textCopy(const Header &h) {
  char *text = static_cast<char *>(tncMemAlloc(h.length + 1));
  if (text && h.length) tncMemCpy(text, h.value, h.length);
  return text;
}

void storeName(TncObexTarget *t, const Header &h) {
  tncMemFree(t->name);
  t->name = static_cast<uint8_t *>(tncMemAlloc(h.length + 2));
  t->nameLength = t->name ? h.length : 0;
  if (t->name && h.length) tncMemCpy(t->name, h.value, h.length);
}

void storeType(TncObexTarget *t, const Header &h) {
  tncMemFree(t->type);
  t->type = textCopy(h);
}

void storeAppParams(TncObexTarget *t, const Header &h) {
  tncBufferReset(t->appParams);
  tncBufferAppend(t->appParams, h.value, h.length);
}

bool isFileWrite(const TncObexTarget *t) {
  return t->type && tncStrICmp(t->type, "m-obex/fs/file_write") == 0;
}

// Room for a PUT body ahead of its packets, so that a large body is not
// copied into a new block for every packet (and held twice while it is):
// the rest of the announced Length at once, else as much again as is held;
// never more than the body cap and one packet. A file upload is drained
// part by part and needs none.
void reserveBody(TncObexTarget *t, uint32_t incoming) {
  TncDataBuffer *b = t->body;
  if (!b || b->borrowed || isFileWrite(t)) return;
  uint64_t used = static_cast<uint64_t>(b->write - b->start);
  if (used + incoming < b->capacity) return;
  uint64_t announced = t->totalLength > t->doneLength ? t->totalLength - t->doneLength : 0;
  uint64_t want = used + (announced > incoming ? announced : incoming);
  if (want < 2 * used) want = 2 * used;
  uint64_t limit = static_cast<uint64_t>(tncObexPutBodyMax()) + 0xFFFF;  // one packet at most
  if (want > limit) want = limit;
  if (want + 1 > b->capacity && used + incoming < want + 1)
    tncBufferGrow(b, static_cast<uint32_t>(want + 1 - b->capacity));
}

// Name, Type, Body and App-Params of a PUT, GET or ABORT; true when taken.
// Body bytes add to the received count only for a PUT.
bool storeRequestHeader(TncObexTarget *t, const Header &h, bool countBody) {
  switch (h.id) {
    case TNC_OBEX_HI_NAME:
      storeName(t, h);
      return true;
    case TNC_OBEX_HI_TYPE:
      storeType(t, h);
      return true;
    case TNC_OBEX_HI_BODY:
    case TNC_OBEX_HI_END_OF_BODY:
      if (countBody) reserveBody(t, h.length);
      tncBufferAppend(t->body, h.value, h.length);
      if (countBody) t->doneLength += h.length;
      return true;
    case TNC_OBEX_HI_APP_PARAMS:
      storeAppParams(t, h);
      return true;
    default:
      return false;
  }
}

bool startsWith(const Header &h, const char *prefix) {
  uint32_t n = tncStrLen(prefix);
  return h.length >= n && tncMemCmp(h.value, prefix, n) == 0;
}

void setMode(TncObexWorkSpace *ws, const Header &h) {
  if (startsWith(h, "SYNCML-DS"))
    ws->mode = TNC_OBEX_MODE_SYNCML;
  else if (startsWith(h, "KESTRA-LOG"))
    ws->mode = TNC_OBEX_MODE_LOG;
}

bool userHeaderTooLong(TncObexRequest *request) {
  bool tooLong = false;
  forEachHeader(request, [&](const Header &h) {
    if (h.id == TNC_OBEX_HI_USER_MODE && h.length + 3 >= kUserHeaderLimit) tooLong = true;
  });
  return tooLong;
}

}  // namespace

uint32_t tncObexPutBodyMax() {
  long v = handset_setting_long("SYNC_PUT_BODY_MAX", 16l << 20);
  if (v < 1) return 1;
  return static_cast<unsigned long>(v) > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

void tncObexServerRefuse(TncObexWorkSpace *workspace) {
  sendCode(TNC_OBEX_RSP_NOT_ACCEPTABLE);
  raise(workspace, TNC_OBEX_SERVER_EVENT_REFUSED, 0);
}

bool tncObexServerOnResponse(TncObexWorkSpace *workspace, TncObexRequest *request) {
  tncLogText("tncObexServerOnResponse");
  tncLogPrint("tncObexServerOnResponse nCommand = %x", request->opcode);
  bool connected = workspace->connection->state == TNC_OBEX_STATE_CONNECTED;
  bool handled = false;
  switch (request->opcode) {
    case TNC_OBEX_OP_CONNECT:
      handled = tncObexServerConnect(workspace, request);
      break;
    case TNC_OBEX_OP_DISCONNECT:
    case TNC_OBEX_AT_A:
    case TNC_OBEX_AT_TILDE:
      handled = connected && tncObexServerDisconnect(workspace, request);
      break;
    case TNC_OBEX_OP_PUT:
    case TNC_OBEX_OP_PUT_FINAL:
      handled = connected && !userHeaderTooLong(request) && tncObexServerPut(workspace, request);
      break;
    case TNC_OBEX_OP_GET:
    case TNC_OBEX_OP_GET_FINAL:
      handled = connected && tncObexServerGet(workspace, request);
      break;
    case TNC_OBEX_OP_ABORT:
    case TNC_OBEX_OP_ABORT_FINAL:
      handled = connected && tncObexServerAbort(workspace, request);
      break;
    default:
      break;
  }
  if (handled) {
    workspace->target->lastOpcode = request->opcode;
    return true;
  }
  tncLogPrint("ERROR : tncObexServerOnResponse Command = %x", request->opcode);
  tncObexServerRefuse(workspace);
  return false;
}

bool tncObexServerConnect(TncObexWorkSpace *workspace, TncObexRequest *request) {
  tncLogText("tncObexServerConnect");
  TncObexTarget *t = workspace->target;
  if (request->size < 7) return false;
  // A maximum below the OBEX minimum would leave no room for any header.
  uint16_t pcMax = tncReadU16BE(request->packet + 5);
  if (pcMax < TNC_OBEX_MIN_PACKET) pcMax = TNC_OBEX_MIN_PACKET;
  if (pcMax < t->maxPacket) t->maxPacket = pcMax;

  forEachHeader(request, [&](const Header &h) {
    if (h.id != TNC_OBEX_HI_TARGET) return;
    tncMemFree(t->targetValue);
    t->targetValue = textCopy(h);  // ends at the value's first zero byte, if any
  });

  uint32_t whoLength = tncStrLen(t->targetValue);
  uint32_t size = 7 + 5 + 3 + whoLength;
  if (size > t->maxPacket) {
    tncLogPrint("ERROR : tncObexServerConnect Target of %d bytes does not fit",
                static_cast<int>(whoLength));
    return false;
  }
  TncDataBuffer *packet = nullptr;
  if (tncBufferCreate(&packet, size + 1) != TNC_SUCCESS) return false;
  tncObexPutConnectFields(packet, TNC_OBEX_RSP_SUCCESS, 0x10, 0x00, t->maxPacket);
  tncObexPutHeaderU32(packet, TNC_OBEX_HI_CONNECTION_ID, 1);
  tncObexPutHeaderBytes(packet, TNC_OBEX_HI_WHO, static_cast<uint16_t>(whoLength + 3),
                        reinterpret_cast<const uint8_t *>(t->targetValue), whoLength);
  tncPutU16BE(static_cast<uint16_t>(tncBufferGetLength(packet)), tncBufferGetData(packet, 1));
  tncDataServiceSend(packet);
  tncBufferDelete(packet);
  workspace->connection->state = TNC_OBEX_STATE_CONNECTED;
  raise(workspace, TNC_OBEX_SERVER_EVENT_CONNECT, 0);
  return true;
}

bool tncObexServerDisconnect(TncObexWorkSpace *workspace, TncObexRequest *) {
  tncLogText("tncObexServerDisconnect");
  sendCode(TNC_OBEX_RSP_SUCCESS);
  workspace->connection->state = TNC_OBEX_STATE_DISCONNECTED;
  raise(workspace, TNC_OBEX_SERVER_EVENT_DISCONNECT, 0);
  return true;
}

bool tncObexServerAbort(TncObexWorkSpace *workspace, TncObexRequest *request) {
  tncLogText("tncObexServerAbort");
  TncObexTarget *t = workspace->target;
  forEachHeader(request, [&](const Header &h) {
    if (h.id != TNC_OBEX_HI_BODY && h.id != TNC_OBEX_HI_END_OF_BODY)
      storeRequestHeader(t, h, false);
  });
  // The request ends here, before the PC can send its next one: a GET that
  // follows at once must not be taken for more of the reply, and the ABORT's
  // event, handled later, must not clear what that GET brought.
  t->totalLength = t->doneLength = 0;
  t->unknownTotal = 0;
  t->bodyCut = 0;
  tncBufferReset(t->appParams);
  tncBufferReset(t->body);
  sendCode(TNC_OBEX_RSP_SUCCESS);
  raise(workspace, TNC_OBEX_SERVER_EVENT_ABORT, 0);
  return true;
}

bool tncObexServerPut(TncObexWorkSpace *workspace, TncObexRequest *request) {
  tncLogText("tncObexServerPut");
  TncObexTarget *t = workspace->target;
  forEachHeader(request, [&](const Header &h) {
    if (storeRequestHeader(t, h, true)) return;
    if (h.id == TNC_OBEX_HI_USER_MODE)
      setMode(workspace, h);
    else if (h.id == TNC_OBEX_HI_LENGTH)
      t->totalLength = h.u32;
  });
  bool fileWrite = isFileWrite(t);
  if (!fileWrite && (t->bodyCut || tncBufferGetLength(t->body) > tncObexPutBodyMax())) {
    // Past the cap the body is dropped; the PC is still let finish, and the
    // service answers its failure at the final packet.
    if (!t->bodyCut) tncLogPrint("ERROR : PUT body over %u bytes dropped", tncObexPutBodyMax());
    t->bodyCut = 1;
    tncBufferReset(t->body);
  }
  if (t->doneLength < t->totalLength || request->opcode == TNC_OBEX_OP_PUT) {
    sendCode(TNC_OBEX_RSP_CONTINUE);
    if (fileWrite && tncBufferGetLength(t->body) > kPartialWriteThreshold)
      raise(workspace, TNC_OBEX_SERVER_EVENT_PUT, 2);
  } else {
    t->totalLength = t->doneLength = 0;
    raise(workspace, TNC_OBEX_SERVER_EVENT_PUT, 3);
  }
  return true;
}

bool tncObexServerGet(TncObexWorkSpace *workspace, TncObexRequest *request) {
  tncLogText("tncObexServerGet");
  TncObexTarget *t = workspace->target;
  forEachHeader(request, [&](const Header &h) { storeRequestHeader(t, h, false); });
  // A reply is still being sent: one that announced its length, or one
  // without a Length (a listing's last page) that takes several packets.
  if (t->totalLength != 0 || t->doneLength != 0) {
    uint64_t held = tncBufferGetLength(t->body);
    if (held >= t->maxPacket || held + t->doneLength >= t->totalLength)
      tncObexServerResponseGet(workspace);
    else
      raise(workspace, TNC_OBEX_SERVER_EVENT_GET, 2);
  } else {
    t->doneLength = 0;
    raise(workspace, TNC_OBEX_SERVER_EVENT_GET, 1);
  }
  return true;
}
