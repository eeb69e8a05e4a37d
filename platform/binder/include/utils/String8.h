// 8-bit (UTF-8) string, mostly for turning parcel text into log text.
#ifndef HANDSET_UTILS_STRING8_H
#define HANDSET_UTILS_STRING8_H

#include <stddef.h>

#include <string>

namespace android {

class String16;

class String8 {
 public:
  String8() = default;
  explicit String8(const char *text) : mText(text ? text : "") {}
  // From UTF-16; unpaired surrogates become U+FFFD.
  explicit String8(const String16 &utf16);

  const char *string() const { return mText.c_str(); }
  size_t size() const { return mText.size(); }

  bool operator==(const String8 &o) const { return mText == o.mText; }

 private:
  std::string mText;
};

}  // namespace android

#endif
