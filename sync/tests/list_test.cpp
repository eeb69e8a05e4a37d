// Tests of TncList.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "tnc_list.h"
#include "tnc_mem.h"

namespace {

// Checks the list mostly with heap integers that makeList appends in order and walk reads back.
// Ownership decides how a test ends: a null destructor frees the elements with tncMemFree,
// TNC_LIST_KEEP leaves them alone, and an element popped or removed through an out pointer is the
// test's to free. Each list has one cursor, which walk rewinds and moves, so walk would disturb a
// traversal under way. The counter is global and has to be zeroed before use.
int g_destroyed = 0;
// Frees the element as well as counting it, because a list given its own destructor leaves the
// freeing to it.
void countingDestructor(void *element) {
  ++g_destroyed;
  tncMemFree(element);
}

// Allocated with tncMemAlloc because the list and the tests release elements with tncMemFree.
int *newInt(int v) {
  int *p = static_cast<int *>(tncMemAlloc(sizeof(int)));
  *p = v;
  return p;
}

// A list of n owned ints 0..n-1.
TncList *makeList(int n) {
  TncList *list = nullptr;
  EXPECT_EQ(tncListCreate(&list, nullptr), 0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(tncListAppend(list, newInt(i)), 0);
  return list;
}

std::vector<int> walk(TncList *list) {
  std::vector<int> out;
  // Rewinding first makes the result independent of where earlier calls left the cursor.
  tncListRewind(list);
  // The end of the list is a return of 0 with a null element, so the loop has to test both the
  // code and the pointer.
  void *e = nullptr;
  while (tncListGetNext(list, &e) == 0 && e) out.push_back(*static_cast<int *>(e));
  return out;
}

}  // namespace

TEST(List, CreateEmptyOrWithOneElementWhoseCursorWaitsForRewind) {
  TncList *empty = nullptr;
  ASSERT_EQ(tncListCreate(&empty, nullptr), 0);
  EXPECT_EQ(tncListGetCount(empty), 0);
  EXPECT_EQ(empty->head, nullptr);
  tncListDestroy(empty, nullptr);

  int x = 7;
  TncList *one = nullptr;
  ASSERT_EQ(tncListCreate(&one, &x), 0);
  EXPECT_EQ(tncListGetCount(one), 1);
  // Starts non-null, so the null below must have been written by tncListGetNext.
  void *e = &x;
  EXPECT_EQ(tncListGetNext(one, &e), 0);
  EXPECT_EQ(e, nullptr);
  tncListRewind(one);
  tncListGetNext(one, &e);
  EXPECT_EQ(e, &x);
  // x lives on the stack; a null destructor would pass its address to tncMemFree.
  tncListDestroy(one, TNC_LIST_KEEP);
}

TEST(List, AppendRefusesNullAndWalkEndsWithNull) {
  TncList *list = makeList(2);
  EXPECT_EQ(tncListAppend(list, nullptr), TNC_ERROR_LIST_NULL);
  EXPECT_EQ(tncListAppend(nullptr, list), TNC_ERROR_LIST_NULL);
  EXPECT_EQ(tncListGetCount(list), 2);
  tncListRewind(list);
  void *e = nullptr;
  std::vector<void *> seen;
  // One call more than there are elements: the third one succeeds and gives null.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tncListGetNext(list, &e), 0);
    seen.push_back(e);
  }
  EXPECT_EQ(*static_cast<int *>(seen[0]), 0);
  EXPECT_EQ(*static_cast<int *>(seen[1]), 1);
  EXPECT_EQ(seen[2], nullptr);
  EXPECT_EQ(tncListGetNext(nullptr, &e), TNC_ERROR_LIST_NULL);
  EXPECT_EQ(e, nullptr);
  tncListDestroy(list, nullptr);
}

TEST(List, RemoveAtKeepsOrder) {
  TncList *list = makeList(5);
  void *e = nullptr;
  // Positions count from 0, so position 2 holds the value 2. The element is handed over, not
  // freed.
  ASSERT_EQ(tncListRemoveAt(list, &e, 2), 0);
  EXPECT_EQ(*static_cast<int *>(e), 2);
  tncMemFree(e);
  EXPECT_EQ(walk(list), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(tncListGetCount(list), 4);
  // Four elements are left, so position 4 is just past the last; the failed call also clears the
  // out pointer.
  EXPECT_EQ(tncListRemoveAt(list, &e, 4), TNC_ERROR_LIST_NOT_FOUND);
  EXPECT_EQ(e, nullptr);
  tncListDestroy(list, nullptr);
}

TEST(List, RemovingTheElementUnderTheCursorLetsTheWalkGoOn) {
  TncList *list = makeList(4);
  tncListRewind(list);
  void *e = nullptr;
  tncListGetNext(list, &e);  // 0; the cursor is now on 1
  void *underCursor = list->cursor->element;
  // This frees the element 1 and its place in the list. The cursor must move on to 2 first, or the
  // next step would follow freed memory.
  ASSERT_EQ(tncListRemove(list, underCursor, nullptr), 0);
  std::vector<int> rest;
  while (tncListGetNext(list, &e) == 0 && e) rest.push_back(*static_cast<int *>(e));
  EXPECT_EQ(rest, (std::vector<int>{2, 3}));

  // The list is now 0, 2, 3. Deleting the head under the cursor must move the cursor to 2 as well.
  tncListRewind(list);  // the cursor on the head, then the head goes
  ASSERT_EQ(tncListDeleteFront(list, nullptr), 0);
  tncListGetNext(list, &e);
  EXPECT_EQ(*static_cast<int *>(e), 2);
  int absent = 9;
  EXPECT_EQ(tncListRemove(list, &absent, TNC_LIST_KEEP), TNC_ERROR_LIST_NOT_FOUND);
  tncListDestroy(list, nullptr);
}

TEST(List, PopFrontAndFirst) {
  TncList *list = makeList(2);
  void *e = nullptr;
  // Getting the first element leaves it in the list, so the pop below returns the same 0 and only
  // then passes it to the test.
  tncListGetFirst(list, &e);
  EXPECT_EQ(*static_cast<int *>(e), 0);
  ASSERT_EQ(tncListPopFront(list, &e), 0);
  EXPECT_EQ(*static_cast<int *>(e), 0);
  tncMemFree(e);
  ASSERT_EQ(tncListPopFront(list, &e), 0);
  tncMemFree(e);
  // Popping from an empty list is not an error: it returns 0 and the null element tells the
  // caller. Deleting the front of an empty list succeeds too.
  EXPECT_EQ(tncListPopFront(list, &e), 0);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(tncListDeleteFront(list, nullptr), 0);
  EXPECT_EQ(tncListGetCount(list), 0);
  tncListDestroy(list, nullptr);
}

TEST(List, DestructorDecidesWhoOwnsTheElements) {
  // Kept elements stay usable after the list is gone.
  int a = 1, b = 2;
  TncList *kept = nullptr;
  tncListCreate(&kept, &a);
  tncListAppend(kept, &b);
  EXPECT_EQ(tncListDestroy(kept, TNC_LIST_KEEP), 0);
  EXPECT_EQ(a + b, 3);

  g_destroyed = 0;
  TncList *owned = makeList(3);
  // Clearing destroys the elements and resets head and cursor, but the list itself stays valid and
  // still needs tncListDestroy.
  EXPECT_EQ(tncListClear(owned, countingDestructor), 0);
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(tncListGetCount(owned), 0);
  EXPECT_EQ(owned->head, nullptr);
  EXPECT_EQ(owned->cursor, nullptr);
  tncListDestroy(owned, nullptr);

  // NULL frees them with tncMemFree (the sanitizer build sees any leak).
  EXPECT_EQ(tncListDestroy(makeList(3), nullptr), 0);
  EXPECT_EQ(tncListDestroy(nullptr, nullptr), TNC_ERROR_LIST_NULL);
}

// Appends land after whatever is last now, however the list got there.
TEST(List, AppendAfterRemovalsGoesToTheEnd) {
  // Each change starts from 0, 1, 2, and 9 is appended afterwards. A remembered last element that
  // was not updated would lose the 9 or touch freed memory: with position 2 removed, 9 has to
  // follow 1.
  struct Case {
    const char *name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(TncList *);
    std::vector<int> expected;
  } cases[] = {
      {"last removed",
       [](TncList *l) {
         void *e = nullptr;
         tncListRemoveAt(l, &e, 2);
         tncMemFree(e);
       },
       {0, 1, 9}},
      {"all popped",
       [](TncList *l) {
         void *e = nullptr;
         for (int i = 0; i < 3; ++i) {
           tncListPopFront(l, &e);
           tncMemFree(e);
         }
       },
       {9}},
      {"cleared", [](TncList *l) { tncListClear(l, nullptr); }, {9}},
      {"middle removed",
       [](TncList *l) {
         void *e = nullptr;
         tncListRemoveAt(l, &e, 1);
         tncMemFree(e);
       },
       {0, 2, 9}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TncList *list = makeList(3);
    c.change(list);
    ASSERT_EQ(tncListAppend(list, newInt(9)), 0);
    EXPECT_EQ(walk(list), c.expected);
    tncListDestroy(list, nullptr);
  }
}
