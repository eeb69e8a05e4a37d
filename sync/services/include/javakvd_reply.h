// Collecting one provider reply from a connection into a reply record, by
// the reply form of the command code.
#pragma once

#include <stdint.h>

#include "android_javakvd.h"

// Reads the status line and what follows it. Returns 0, a negative
// JAVAKVD_ERR_* when the reply broke off (the record keeps what was read),
// or 1 when the lines form filled the record without seeing the reply's end.
int32_t javakvdCollectReply(int sock, uint32_t code, tJavaCmdResult *result);
