// UTF-8 <-> UTF-16 conversion behind String8 and String16.
#pragma once

#include <string>
#include <string_view>

namespace handset_binder {

std::u16string utf8_to_utf16(std::string_view in);
std::string utf16_to_utf8(std::u16string_view in);

}  // namespace handset_binder
