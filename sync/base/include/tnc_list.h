// TncList: singly linked list of non-NULL element pointers with one
// iteration cursor. Element disposal is chosen per call by a destructor:
// NULL frees the element with tncMemFree, TNC_LIST_KEEP keeps it, any other
// function is called with it.
#pragma once

#include <stdint.h>

#include "tnc_error.h"

typedef void (*TncListDestructor)(void *element);

#define TNC_LIST_KEEP (reinterpret_cast<TncListDestructor>(~static_cast<uintptr_t>(0)))

struct TncListNode {
  void *element;
  TncListNode *next;
};

struct TncList {
  int32_t count;
  TncListNode *head;
  TncListNode *cursor;  // node the next tncListGetNext returns
  TncListNode *tail;    // last node, where an append links
};

TncErrorCode tncListCreate(TncList **out, void *first);
TncErrorCode tncListAppend(TncList *list, void *element);
int32_t tncListGetCount(const TncList *list);
TncErrorCode tncListRewind(TncList *list);
TncErrorCode tncListGetNext(TncList *list, void **out);
TncErrorCode tncListGetFirst(const TncList *list, void **out);
TncErrorCode tncListPopFront(TncList *list, void **out);
TncErrorCode tncListDeleteFront(TncList *list, TncListDestructor destructor);
TncErrorCode tncListRemoveAt(TncList *list, void **out, uint32_t index);
TncErrorCode tncListRemove(TncList *list, void *element, TncListDestructor destructor);
TncErrorCode tncListClear(TncList *list, TncListDestructor destructor);
TncErrorCode tncListDestroy(TncList *list, TncListDestructor destructor);
