// One provider command as the adapters use it: the request is sent, the reply
// kept for the caller's reading and released with the call.
#pragma once

#include <stdint.h>

#include <string>

#include "android_javakvd.h"

class JavaCall {
 public:
  // Sends "%03d" code, `arguments`, CR LF LF.
  JavaCall(uint32_t code, const std::string &arguments, const uint8_t *data = nullptr,
           uint32_t length = 0);
  ~JavaCall();
  JavaCall(const JavaCall &) = delete;
  JavaCall &operator=(const JavaCall &) = delete;

  // The bridge's result (0, or a negative JAVAKVD_ERR_*).
  int rc() const { return rc_; }
  bool failed() const { return rc_ != 0; }
  // First character of the status line; 0 when there is none.
  char status() const;
  bool ok() const { return rc_ == 0 && status() == '0'; }
  int32_t count() const { return result_.count; }
  // Item i, or "" when the reply lacks it (a missing item reads as 0).
  const char *item(int32_t i) const;
  int32_t length(int32_t i) const;
  // Takes item i out of the record (NULL when missing); the caller frees it.
  char *take(int32_t i);
  // The status line's first character mapped by the usual table: '0' 0, and
  // each given pair; anything else `other`.
  int32_t verdict(int32_t other, char c1 = 0, int32_t r1 = 0, char c2 = 0, int32_t r2 = 0) const;

 private:
  tJavaCmdResult result_;
  int rc_;
};
