// Status codes of the binder stand-in: 0 is success, negative values are
// errno-style failures.
#ifndef HANDSET_UTILS_ERRORS_H
#define HANDSET_UTILS_ERRORS_H

#include <errno.h>
#include <stdint.h>

namespace android {

typedef int32_t status_t;

enum {
  OK = 0,
  NO_ERROR = 0,
  NO_MEMORY = -ENOMEM,
  BAD_VALUE = -EINVAL,
  NAME_NOT_FOUND = -ENOENT,
  NOT_ENOUGH_DATA = -ENODATA,
  TIMED_OUT = -ETIMEDOUT,
  DEAD_OBJECT = -EPIPE,
  UNKNOWN_TRANSACTION = -EBADMSG,
  FAILED_TRANSACTION = -EMSGSIZE,
};

}  // namespace android

#endif
