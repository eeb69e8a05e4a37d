// UTF-16 string as binder parcels carry it.
#ifndef HANDSET_UTILS_STRING16_H
#define HANDSET_UTILS_STRING16_H

#include <stddef.h>

#include <string>

namespace android {

class String8;

class String16 {
 public:
  String16() = default;
  // From UTF-8 text; invalid sequences become U+FFFD.
  explicit String16(const char *utf8);
  String16(const char16_t *text, size_t len);
  explicit String16(const String8 &utf8);

  const char16_t *string() const { return mText.c_str(); }
  size_t size() const { return mText.size(); }
  void setTo(const char16_t *text, size_t len) { mText.assign(text, len); }

  bool operator==(const String16 &o) const { return mText == o.mText; }
  bool operator!=(const String16 &o) const { return mText != o.mText; }

 private:
  std::u16string mText;
};

}  // namespace android

#endif
