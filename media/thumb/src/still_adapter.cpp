/*
 * Creates, checks and frees the handle shared by the picture adapters: create stores the tag and
 * the handle's own address, and delete ignores a handle that fails the tag check and clears both
 * before freeing.
 */
#include "still_adapter.h"

#include "mem.h"
#include "sthmb/sthmb_tag.h"

void *sthmb_still_adapter_create(uint32_t tag, int mode, int *err) {
  auto *a = static_cast<sthmb_still_adapter *>(sthmb_calloc(sizeof(sthmb_still_adapter)));
  if (a == nullptr) {
    if (err != nullptr) *err = STHMB_ERR_MEMORY;
    return nullptr;
  }
  a->tag = tag;
  a->self = a;
  a->mode = mode;
  if (err != nullptr) *err = 0;
  return a;
}

bool sthmb_still_adapter_ok(const void *handle, uint32_t tag) {
  return sthmb_tag_ok(handle, tag);
}

void sthmb_still_adapter_delete(void *handle, uint32_t tag) {
  if (!sthmb_tag_ok(handle, tag)) return;
  auto *a = static_cast<sthmb_still_adapter *>(handle);
  a->tag = 0;
  a->self = nullptr;
  sthmb_free(a);
}
