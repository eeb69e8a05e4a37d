// String16 and String8 of the binder stand-in.
#include "utils/String16.h"

#include "unicode.h"
#include "utils/String8.h"

namespace android {

// Converts between UTF-8 and UTF-16 through a pair of helpers, treating a null C string as empty.
String16::String16(const char *utf8) : mText(handset_binder::utf8_to_utf16(utf8 ? utf8 : "")) {}

String16::String16(const char16_t *text, size_t len) : mText(text, len) {}

String16::String16(const String8 &utf8) : String16(utf8.string()) {}

// Passing the size keeps zero characters inside the text from ending it early.
String8::String8(const String16 &utf16)
    : mText(handset_binder::utf16_to_utf8(std::u16string_view(utf16.string(), utf16.size()))) {}

}  // namespace android
