// The format functions bound at open by detected file type.
#ifndef STHMB_SRC_FORMAT_TABLE_H
#define STHMB_SRC_FORMAT_TABLE_H

#include "sthmb/sthmb_ctx.h"

// Fills the four functions for the type; false when the type is not served
// (Ogg, unknown, or a format whose glue is not built in).
bool sthmb_bind_format(int type, sthmb_ctx *ctx);

#endif
