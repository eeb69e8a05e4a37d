// The data service: the agent's end of the router's local stream socket
// "/data/.pcsync_stream". It connects when a session starts, receives on its
// own thread, tells the task loop when a whole packet is buffered and sends
// the replies in paced chunks.
#pragma once

#include <stdint.h>

#include "tnc_buffer.h"

extern int g_nDataServiceSocketId;

int tncDataServiceConnect();
int tncDataServiceStart();
void *smldsDataServiceThread(void *unused);
uint32_t tncDataServiceReceive(TncDataBuffer *destination);
void tncDataServiceSend(TncDataBuffer *packet);
// Sends n bytes in paced chunks; -1 when a send failed 11 times, or when the
// socket took nothing for the send time-out (the link is then shut down, so
// the session ends as when the router goes away).
int tncDataServiceSocketSend(int socket, const uint8_t *bytes, int n);
// The send time-out: setting SYNC_SEND_TIMEOUT_MS (default 30000) after
// HANDSET_TIME_SCALE.
long tncDataServiceSendTimeoutMs();
void tncDataServiceEnd();

// One pass of the receive thread after its reads: appends the bytes to the
// receive buffer and posts adapter event 1 when a whole packet (or AT text)
// is buffered.
void tncDataServiceReceived(const uint8_t *bytes, uint32_t n);

// Puts the start of a packet the engine could not complete back in front of
// the receive buffer, so that the next bytes are judged with it.
void tncDataServiceGiveBack(const uint8_t *bytes, uint32_t n);

// The router's user whose peer credentials the agent accepts (setting
// SYNC_ROUTER_USER: a user name or a number, default 1000, the user the
// router runs as after its privilege drop).
bool tncDataServicePeerAllowed(uint32_t uid);
