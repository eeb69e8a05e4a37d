// Memory exhaustion in the H.263 and MPEG-4 decoders: each allocation of a
// create and decode failed in turn. Create reports -2 with nothing left
// allocated; a decode reports -2 (-6 inside an H.263 unit), and the handle
// decodes the next access unit. The allocator is wrapped at link time;
// LeakSanitizer checks that nothing leaks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "h263_test_util.h"
#include "mpeg4_test_util.h"

namespace {

int g_count = 0;     // allocations since the counter was reset
int g_fail_at = -1;  // the allocation that fails (-1: none)

bool fail_now() {
  return g_count++ == g_fail_at;
}

}  // namespace

extern "C" {
void *__real_malloc(size_t n);
void *__real_calloc(size_t n, size_t m);
void *__wrap_malloc(size_t n) {
  return fail_now() ? nullptr : __real_malloc(n);
}
void *__wrap_calloc(size_t n, size_t m) {
  return fail_now() ? nullptr : __real_calloc(n, m);
}
}

namespace {

struct Decoder {
  const char *fixture;
  bool mpeg4;
  int unit_error;  // what a failure inside decode gives
};

int decode_with(const Decoder &d, void *h, const std::vector<uint8_t> &es) {
  return d.mpeg4 ? mpeg4_decode(h, es) : h263_decode(h, es);
}

TEST(VideoAlloc, EachAllocationFailedInTurn) {
  const Decoder cases[] = {{"h263p_aic_gob.263", false, -6},
                           {"flv_wide.263", false, -6},
                           {"mpeg4_dp.m4v", true, -2},
                           {"mpeg4_acpred.m4v", true, -2}};
  for (const Decoder &d : cases) {
    SCOPED_TRACE(d.fixture);
    std::vector<uint8_t> es = d.mpeg4 ? mpeg4_fixture(d.fixture) : h263_fixture(d.fixture);
    ASSERT_FALSE(es.empty());
    auto create = [&](int *err) {
      return d.mpeg4 ? smp4vtd_create(0, err) : s263td_create(0, err);
    };
    auto destroy = [&](void *h) { d.mpeg4 ? smp4vtd_delete(h) : s263td_delete(h); };
    g_fail_at = -1;
    g_count = 0;
    void *h = create(nullptr);
    ASSERT_EQ(decode_with(d, h, es), 0);
    destroy(h);
    int total = g_count;
    ASSERT_GT(total, 2);
    for (int k = 0; k < total; ++k) {
      g_count = 0;
      g_fail_at = k;
      int err = 0;
      h = create(&err);
      if (h == nullptr) {
        EXPECT_EQ(err, -2) << "allocation " << k;
        continue;
      }
      EXPECT_EQ(decode_with(d, h, es), d.unit_error) << "allocation " << k;
      g_fail_at = -1;
      EXPECT_EQ(decode_with(d, h, es), 0) << "after allocation " << k;
      destroy(h);
    }
    g_fail_at = -1;
  }
}

}  // namespace
