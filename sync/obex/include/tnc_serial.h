// The agent's own serial AT front end: owns the serial port, answers a few
// AT commands and, after "AT+SYNCML=MOBEXSTART", hands every further byte to
// a registered byte sink (the OBEX side). The router normally does this job;
// nothing in the agent starts this front end.
#pragma once

#include <stdint.h>

typedef void (*TncSerialSink)(const uint8_t *bytes, uint32_t n);

constexpr int TNC_SERIAL_MODE_AT = 0;
constexpr int TNC_SERIAL_MODE_OBEX = 1;
constexpr uint32_t TNC_SERIAL_LINE_MAX = 511;

// Opens and serves "/dev/ttyS2" until a read fails; 0.
int tncSerialAtService();
void tncSerialSetSink(TncSerialSink sink);
void tncSerialSetMode(int mode);
// Bytes written, or 0 when the port is not open.
uint32_t tncSerialWrite(const uint8_t *bytes, uint32_t n);
