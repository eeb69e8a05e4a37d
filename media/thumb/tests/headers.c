/* Every public and internal header of the front end compiles as C. */
#include "sthmb/stags.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_codec.h"
#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_io.h"
#include "sthmb/sthmb_reader.h"
#include "sthmb/sthmb_rows.h"
#include "sthmb/sthmb_still.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"

/* Gives the C++ tests a copy of the tag check that was compiled as C. */
int headers_c_tag_ok(const void *obj, uint32_t tag) {
  return sthmb_tag_ok(obj, tag);
}
/* This size and the next two are taken by the C compiler; the C++ side compares them with its own. */
unsigned headers_c_sizeof_ops(void) {
  return (unsigned)sizeof(mfal_ops);
}
unsigned headers_c_sizeof_out(void) {
  return (unsigned)sizeof(sthmbcd_out);
}
unsigned headers_c_sizeof_frmbuf(void) {
  return (unsigned)sizeof(sthmbc_frmbuf);
}
