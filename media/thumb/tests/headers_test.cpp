// Record layouts that cross the C interface, as C and C++ see them.
#include <gtest/gtest.h>

#include "sthmb/sthmb_codec.h"
#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_still.h"
#include "sthmb/sthmb_tag.h"

extern "C" {
// Repeated by hand from the C file. C linkage does not check the types, so both places must change
// together.
int headers_c_tag_ok(const void *obj, uint32_t tag);
unsigned headers_c_sizeof_ops(void);
unsigned headers_c_sizeof_out(void);
unsigned headers_c_sizeof_frmbuf(void);
}

static_assert(sizeof(sthmbcd_info) == 16);
static_assert(sizeof(sthmbcd_out) == 28);
// Six pointers and 24 bytes more: 72 bytes with 8-byte pointers, 48 with 4-byte ones.
static_assert(sizeof(sthmbc_frmbuf) == 6 * sizeof(void *) + 24);
static_assert(sizeof(sgifd_info) == 71 * 4);

TEST(Headers, CAndCppAgreeOnLayouts) {
  EXPECT_EQ(headers_c_sizeof_ops(), sizeof(mfal_ops));
  EXPECT_EQ(headers_c_sizeof_out(), sizeof(sthmbcd_out));
  EXPECT_EQ(headers_c_sizeof_frmbuf(), sizeof(sthmbc_frmbuf));
}

// The object is refused zeroed, accepted once tagged with its own address, then refused for
// another tag. A plain copy fails because its self pointer still names the original.
TEST(Headers, TagNeedsTagAndSelfPointer) {
  sthmb_taghdr obj{};
  EXPECT_FALSE(headers_c_tag_ok(nullptr, STHMB_TAG_THMB));
  EXPECT_FALSE(headers_c_tag_ok(&obj, STHMB_TAG_THMB));
  sthmb_tag_set(&obj, STHMB_TAG_THMB, &obj);
  EXPECT_TRUE(headers_c_tag_ok(&obj, STHMB_TAG_THMB));
  EXPECT_FALSE(headers_c_tag_ok(&obj, STHMB_TAG_JPTD));
  sthmb_taghdr copy = obj;  // same tag, self pointer of another object
  EXPECT_FALSE(headers_c_tag_ok(&copy, STHMB_TAG_THMB));
  EXPECT_EQ(STHMB_TAG('T', 'H', 'M', 'B'), STHMB_TAG_THMB);
}

TEST(Headers, InitCountKeepsOtherUsers) {
  sthmb_initref ref{};
  // A release at zero has to be ignored. Were the count to reach -1, two holds and one release
  // would bring it to 0 and the remaining user would lose its hold.
  sthmb_initref_down(&ref);
  EXPECT_FALSE(sthmb_initref_held(&ref));
  sthmb_initref_up(&ref);
  sthmb_initref_up(&ref);
  sthmb_initref_down(&ref);
  EXPECT_TRUE(sthmb_initref_held(&ref));
  sthmb_initref_down(&ref);
  EXPECT_FALSE(sthmb_initref_held(&ref));
}
