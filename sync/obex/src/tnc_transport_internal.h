// What the transport's step and event code shares with its record list.
#pragma once

#include <stdint.h>

#include "tnc_transport_info.h"

TncTransportInfo *tncTransportFind(uint8_t appType);
void tncTransportRemove(TncTransportInfo *info);
void tncTransportStartTimer(TncTransportInfo *info);
void tncTransportStopTimer(TncTransportInfo *info);
