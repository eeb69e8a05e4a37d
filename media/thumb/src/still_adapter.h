// The shared body of the four still-image adapters.
#ifndef STHMB_SRC_STILL_ADAPTER_H
#define STHMB_SRC_STILL_ADAPTER_H

#include "sthmb/sthmb_still.h"

// Adapter handle: tag, self pointer, the mode given at create (not used).
struct sthmb_still_adapter {
  uint32_t tag;
  sthmb_still_adapter *self;
  int32_t mode;
};

void *sthmb_still_adapter_create(uint32_t tag, int mode, int *err);
void sthmb_still_adapter_delete(void *handle, uint32_t tag);
bool sthmb_still_adapter_ok(const void *handle, uint32_t tag);

#endif
