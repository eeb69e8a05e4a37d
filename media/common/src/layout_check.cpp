// Records that cross the C interface keep their field order; on the phone
// (32-bit pointers) they have exactly the sizes callers were built with.
#include <cstddef>

#include "qorvcmn/scmn_bs.h"
#include "qorvcmn/scmn_irsz.h"
#include "qorvcmn/simgp_dbuf.h"

static_assert(offsetof(ScmnBsr, cache) == 0 && offsetof(ScmnBsr, bits) == 4 &&
              offsetof(ScmnBsr, next) == 8);
static_assert(offsetof(ScmnBsr, last) == offsetof(ScmnBsr, next) + sizeof(void *));
static_assert(offsetof(ScmnBsr, start) == offsetof(ScmnBsr, last) + sizeof(void *));
static_assert(offsetof(ScmnBsr, length) == offsetof(ScmnBsr, start) + sizeof(void *));
static_assert(offsetof(ScmnBsw, current) == 0);
static_assert(offsetof(ScmnBsw, free) == sizeof(void *));
static_assert(offsetof(ScmnIrszParam, dst_pitch) == 32 && offsetof(ScmnIrszParam, dst) >= 36);
static_assert(offsetof(sthmbc_dbuf, pitch) == 32 && offsetof(sthmbc_dbuf, plane) == 64);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ScmnBsr) == 28);
static_assert(sizeof(ScmnBsw) == 24);
static_assert(sizeof(ScmnIrszParam) == 40);
static_assert(offsetof(sthmbc_dbuf, format) == 96 && sizeof(sthmbc_dbuf) == 112);
#endif
