// Tests of RefBase and sp<> reference counting.
#include "utils/RefBase.h"

#include <gtest/gtest.h>

#include <utility>

using android::RefBase;
using android::sp;

namespace {

// Observes object lifetimes through a counter that the destructor raises, so the tests can tell
// exactly when the last sp<> let go. The counter belongs to the test and must outlive the object.
class Counted : public virtual RefBase {
 public:
  explicit Counted(int *deaths) : mDeaths(deaths) {}

 protected:
  ~Counted() override { ++*mDeaths; }

 private:
  int *mDeaths;
};

class Derived : public Counted {
 public:
  using Counted::Counted;
};

TEST(RefBase, LastStrongReferenceDeletes) {
  int deaths = 0;
  {
    sp<Counted> a = new Counted(&deaths);
    EXPECT_EQ(a->getStrongCount(), 1);
    {
      sp<Counted> b = a;
      EXPECT_EQ(a->getStrongCount(), 2);
    }
    // A move hands the reference over: `a` becomes null and the count stays at 1.
    sp<Counted> c = std::move(a);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(c->getStrongCount(), 1);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(RefBase, ConversionsShareOneCount) {
  int deaths = 0;
  sp<Derived> d = new Derived(&deaths);
  sp<Counted> base = d;
  sp<RefBase> root = base;
  // One count for three pointer types; dropping `d` and `base` leaves `root` as the sole owner.
  EXPECT_EQ(d->getStrongCount(), 3);
  d.clear();
  base = nullptr;
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(root == root);
  root = sp<RefBase>();
  EXPECT_EQ(deaths, 1);
}

TEST(RefBase, AssignmentReleasesTheOldObject) {
  int first = 0, second = 0;
  sp<Counted> p = new Counted(&first);
  // The old object dies during the assignment, as `p` held its only reference.
  p = new Counted(&second);
  EXPECT_EQ(first, 1);
  sp<Counted> q = p;
  p = q;  // same object: nothing dies
  EXPECT_EQ(second, 0);
  p.clear();
  q.clear();
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(p == nullptr);
  EXPECT_FALSE(static_cast<bool>(p));
}

}  // namespace
