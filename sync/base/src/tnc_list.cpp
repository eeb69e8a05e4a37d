// TncList: singly linked list with one cursor.
#include "tnc_list.h"

#include "tnc_mem.h"

namespace {

// Keeps element pointers in a chain of nodes with a head, a tail, a count and one cursor for
// walking. Each removal goes through unlink, which repairs these fields and frees the node; the
// element is then returned to the caller or passed to dispose. There, TNC_LIST_KEEP leaves it
// alone, a null destructor frees it with tncMemFree, and another value is called with it. A walk
// starts with tncListRewind and goes on with tncListGetNext. Having one cursor, a list supports
// one walk at a time.
void dispose(void *element, TncListDestructor destructor) {
  if (destructor == TNC_LIST_KEEP) return;
  if (destructor)
    destructor(element);
  else
    tncMemFree(element);
}

TncListNode *newNode(void *element) {
  // next is not set, so the code relies on tncMemAlloc returning zeroed memory; otherwise a walk
  // would run past the tail.
  TncListNode *node = static_cast<TncListNode *>(tncMemAlloc(sizeof(TncListNode)));
  if (node) node->element = element;
  return node;
}

// Unlinks `node` (whose predecessor is `prev`, NULL for the head), keeping
// the cursor off the freed node, and frees it. Returns its element.
void *unlink(TncList *list, TncListNode *prev, TncListNode *node) {
  if (prev)
    prev->next = node->next;
  else
    list->head = node->next;
  // When the only node goes, prev is null, so the tail becomes null together with the head.
  if (list->tail == node) list->tail = prev;
  // In a list A, B, C, after A was fetched the cursor is on B. Removing B moves it to C, so the
  // walk goes on without a gap.
  if (list->cursor == node) list->cursor = node->next;
  void *element = node->element;
  tncMemFree(node);
  --list->count;
  return element;
}

}  // namespace

TncErrorCode tncListCreate(TncList **out, void *first) {
  if (!out) return TNC_ERROR_LIST_NULL;
  *out = nullptr;
  TncList *list = static_cast<TncList *>(tncMemAlloc(sizeof(TncList)));
  if (!list) return TNC_ERROR_LIST_NO_MEMORY;
  // A null first element gives an empty list, whose fields are the zeros from the allocation. If
  // the node cannot be made, the element still belongs to the caller.
  if (first) {
    list->head = newNode(first);
    if (!list->head) {
      tncMemFree(list);
      return TNC_ERROR_LIST_NO_MEMORY;
    }
    list->tail = list->head;
    list->count = 1;
  }
  *out = list;
  return TNC_SUCCESS;
}

// Null elements are refused because tncListGetNext uses null to report the end. A walk that has
// already reached the end does not see the new element until the next rewind.
TncErrorCode tncListAppend(TncList *list, void *element) {
  if (!list || !element) return TNC_ERROR_LIST_NULL;
  TncListNode *node = newNode(element);
  if (!node) return TNC_ERROR_LIST_NO_MEMORY;
  if (!list->head)
    list->head = node;
  else
    list->tail->next = node;
  list->tail = node;
  ++list->count;
  return TNC_SUCCESS;
}

int32_t tncListGetCount(const TncList *list) {
  return list ? list->count : 0;
}

TncErrorCode tncListRewind(TncList *list) {
  if (!list) return TNC_ERROR_LIST_NULL;
  list->cursor = list->head;
  return TNC_SUCCESS;
}

// The end is not an error: the call succeeds with a null element, so loops must test the pointer.
// The cursor moves on before returning, so the element just fetched can be removed during the
// walk.
TncErrorCode tncListGetNext(TncList *list, void **out) {
  if (out) *out = nullptr;
  if (!list || !out) return TNC_ERROR_LIST_NULL;
  if (list->cursor) {
    *out = list->cursor->element;
    list->cursor = list->cursor->next;
  }
  return TNC_SUCCESS;
}

TncErrorCode tncListGetFirst(const TncList *list, void **out) {
  if (out) *out = nullptr;
  if (!list || !out) return TNC_ERROR_LIST_NULL;
  if (list->head) *out = list->head->element;
  return TNC_SUCCESS;
}

// The element passes to the caller, who has to release it. An empty list gives success and null.
TncErrorCode tncListPopFront(TncList *list, void **out) {
  if (out) *out = nullptr;
  if (!list || !out) return TNC_ERROR_LIST_NULL;
  if (list->head) *out = unlink(list, nullptr, list->head);
  return TNC_SUCCESS;
}

TncErrorCode tncListDeleteFront(TncList *list, TncListDestructor destructor) {
  if (!list) return TNC_ERROR_LIST_NULL;
  if (list->head) dispose(unlink(list, nullptr, list->head), destructor);
  return TNC_SUCCESS;
}

// Counts from 0: in a list of three, index 2 takes the last element and index 3 gives
// TNC_ERROR_LIST_NOT_FOUND.
TncErrorCode tncListRemoveAt(TncList *list, void **out, uint32_t index) {
  if (out) *out = nullptr;
  if (!list || !out) return TNC_ERROR_LIST_NULL;
  TncListNode *prev = nullptr, *node = list->head;
  for (uint32_t i = 0; node && i < index; ++i) {
    prev = node;
    node = node->next;
  }
  if (!node) return TNC_ERROR_LIST_NOT_FOUND;
  *out = unlink(list, prev, node);
  return TNC_SUCCESS;
}

// Compares pointers, not contents, and removes the first match only.
TncErrorCode tncListRemove(TncList *list, void *element, TncListDestructor destructor) {
  if (!list) return TNC_ERROR_LIST_NULL;
  TncListNode *prev = nullptr;
  for (TncListNode *node = list->head; node; prev = node, node = node->next) {
    if (node->element == element) {
      dispose(unlink(list, prev, node), destructor);
      // Must leave the loop here, since the node that its next step would read has been freed.
      return TNC_SUCCESS;
    }
  }
  return TNC_ERROR_LIST_NOT_FOUND;
}

// Each element is out of the list before its destructor runs, and the head is read again every
// round.
TncErrorCode tncListClear(TncList *list, TncListDestructor destructor) {
  if (!list) return TNC_ERROR_LIST_NULL;
  while (list->head) dispose(unlink(list, nullptr, list->head), destructor);
  list->count = 0;
  list->cursor = nullptr;
  list->tail = nullptr;
  return TNC_SUCCESS;
}

// Frees the list itself as well, so the caller's pointer is invalid afterwards.
TncErrorCode tncListDestroy(TncList *list, TncListDestructor destructor) {
  if (!list) return TNC_ERROR_LIST_NULL;
  tncListClear(list, destructor);
  tncMemFree(list);
  return TNC_SUCCESS;
}
