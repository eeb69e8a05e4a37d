// One provider command as the adapters use it: request, reply and verdict.
#include "javakvd_call.h"

#include "javakvd_text.h"

// Runs one provider command while being constructed and holds its reply until the destructor frees
// it; a non-zero return code empties the reply, so the accessors then give 0, an empty text or
// null.
JavaCall::JavaCall(uint32_t code, const std::string &arguments, const uint8_t *data,
                   uint32_t length) {
  std::string request = javakvdRequest(code, arguments);
  rc_ = android_javakvd_cmd(code, request.c_str(), data, length, &result_);
  if (rc_ != 0) result_.count = 0;
}

JavaCall::~JavaCall() {
  android_javakvd_free_result(&result_);
}

char JavaCall::status() const {
  if (rc_ != 0 || result_.count < 1 || !result_.item[0]) return 0;
  return result_.item[0][0];
}

const char *JavaCall::item(int32_t i) const {
  if (rc_ != 0 || i < 0 || i >= result_.count || !result_.item[i]) return "";
  return result_.item[i];
}

int32_t JavaCall::length(int32_t i) const {
  if (rc_ != 0 || i < 0 || i >= result_.count || !result_.item[i]) return 0;
  return result_.len[i];
}

char *JavaCall::take(int32_t i) {
  if (rc_ != 0 || i < 0 || i >= result_.count) return nullptr;
  char *text = result_.item[i];
  result_.item[i] = nullptr;
  return text;
}

// A failed or empty reply has status 0, which the tests on c1 and c2 keep from matching an unused
// pair, so it yields other.
int32_t JavaCall::verdict(int32_t other, char c1, int32_t r1, char c2, int32_t r2) const {
  char s = status();
  if (s == '0') return 0;
  if (c1 && s == c1) return r1;
  if (c2 && s == c2) return r2;
  return other;
}
