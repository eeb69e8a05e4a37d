// Buffered reading of the provider connection: one window of received bytes
// kept for the current socket, so a reply costs a few receive calls instead
// of one per byte. The bytes and their order are those of the stream.
#pragma once

#include <stdint.h>

// Forgets what was read ahead (a connection was closed or replaced).
void javakvdReaderReset();
// The text budget of the next reply (the cap of all its texts together).
void javakvdReaderStartReply(uint32_t textBudget);
// Counts one send or receive call (android_javakvd_io_calls).
void javakvdCountIoCall();
