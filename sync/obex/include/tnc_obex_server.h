// The OBEX server: answers the requests the engine has parsed and builds the
// PUT and GET responses from the reply data the services put in.
#pragma once

#include "tnc_obex_engine.h"

bool tncObexServerOnResponse(TncObexWorkSpace *workspace, TncObexRequest *request);
bool tncObexServerConnect(TncObexWorkSpace *workspace, TncObexRequest *request);
bool tncObexServerDisconnect(TncObexWorkSpace *workspace, TncObexRequest *request);
bool tncObexServerPut(TncObexWorkSpace *workspace, TncObexRequest *request);
bool tncObexServerGet(TncObexWorkSpace *workspace, TncObexRequest *request);
bool tncObexServerAbort(TncObexWorkSpace *workspace, TncObexRequest *request);
void tncObexServerResponsePut(TncObexWorkSpace *workspace);
void tncObexServerResponseGet(TncObexWorkSpace *workspace);
// Sends 0xC6 0x00 0x03 and raises the refusal event.
void tncObexServerRefuse(TncObexWorkSpace *workspace);
