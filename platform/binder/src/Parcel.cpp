// Parcel of the binder stand-in: the data of one transaction, read and written.
#include "binder/Parcel.h"

#include <string.h>

#include <limits>

namespace android {

namespace {

// Stores values in a byte vector with one position shared by reads and writes, so a parcel just
// written must be rewound before it is read. A string is its length, its characters and a zero,
// rounded up here to whole units: 2 characters take 6 bytes, stored as 8. The position is mutable,
// so even const reads move it.
constexpr size_t pad4(size_t n) {
  return (n + 3) & ~static_cast<size_t>(3);
}

}  // namespace

void Parcel::setDataPosition(size_t pos) const {
  // Accepts positions past the end: reads there fail, and a write moves back to the end first.
  mPos = pos;
}

status_t Parcel::setData(const uint8_t *buffer, size_t len) {
  if (len && !buffer) return BAD_VALUE;
  mData.assign(buffer, buffer + len);
  mPos = 0;
  return NO_ERROR;
}

void Parcel::freeData() {
  mData.clear();
  mPos = 0;
}

void Parcel::writeU32(uint32_t v) {
  // Writes land at the position, like reads; the data grows as needed.
  if (mPos > mData.size()) mPos = mData.size();
  // Grows only for the missing bytes, so a write in the middle overwrites what is there and keeps
  // the rest.
  if (mPos + 4 > mData.size()) mData.resize(mPos + 4);
  for (int i = 0; i < 4; ++i) mData[mPos + i] = static_cast<uint8_t>(v >> (8 * i));
  mPos += 4;
}

bool Parcel::readU32(uint32_t *v) const {
  // The first test keeps the subtraction from wrapping. A failed read leaves the position
  // unchanged.
  if (mPos > mData.size() || mData.size() - mPos < 4) return false;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) r |= static_cast<uint32_t>(mData[mPos + i]) << (8 * i);
  mPos += 4;
  *v = r;
  return true;
}

status_t Parcel::writeInt32(int32_t val) {
  writeU32(static_cast<uint32_t>(val));
  return NO_ERROR;
}

status_t Parcel::writeString16(const String16 &str) {
  return writeString16(str.string(), str.size());
}

status_t Parcel::writeString16(const char16_t *str, size_t len) {
  if (!str) {
    writeU32(0xFFFFFFFFu);  // null string
    return NO_ERROR;
  }
  // Keeps the padded byte count within a signed 32-bit value and the length clear of the null
  // mark.
  if (len > static_cast<size_t>(std::numeric_limits<int32_t>::max()) / 2 - 2) return BAD_VALUE;
  writeU32(static_cast<uint32_t>(len));
  // Characters, a terminating zero, then padding to a 4-byte unit.
  size_t bytes = pad4((len + 1) * 2);
  if (mPos > mData.size()) mPos = mData.size();
  if (mPos + bytes > mData.size()) mData.resize(mPos + bytes);
  uint8_t *p = mData.data() + mPos;
  memset(p, 0, bytes);
  for (size_t i = 0; i < len; ++i) {
    p[2 * i] = static_cast<uint8_t>(str[i]);
    p[2 * i + 1] = static_cast<uint8_t>(str[i] >> 8);
  }
  mPos += bytes;
  return NO_ERROR;
}

status_t Parcel::writeInterfaceToken(const String16 &interface) {
  return writeString16(interface);
}

status_t Parcel::readInt32(int32_t *out) const {
  uint32_t v = 0;
  if (!readU32(&v)) {
    *out = 0;
    return NOT_ENOUGH_DATA;
  }
  *out = static_cast<int32_t>(v);
  return NO_ERROR;
}

int32_t Parcel::readInt32() const {
  int32_t v = 0;
  readInt32(&v);
  return v;
}

// With 8 bytes left after the length, the limit is 4: length 3 fits with its terminator, length 4
// does not. A refused string puts the position back at its length, whereas a null string leaves it
// behind the mark.
const char16_t *Parcel::readString16Inplace(size_t *outLen) const {
  *outLen = 0;
  size_t start = mPos;
  uint32_t len = 0;
  if (!readU32(&len)) return nullptr;
  if (len == 0xFFFFFFFFu) return nullptr;
  size_t avail = mData.size() - mPos;
  // The length comes from the peer: it must fit, terminator included.
  if (len >= avail / 2) {
    mPos = start;
    return nullptr;
  }
  const uint8_t *p = mData.data() + mPos;
  if (p[2 * len] != 0 || p[2 * len + 1] != 0) {
    mPos = start;
    return nullptr;
  }
  // The data is little-endian bytes: decode into scratch rather than cast.
  mScratch.resize(len);
  for (uint32_t i = 0; i < len; ++i) {
    mScratch[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  }
  size_t bytes = pad4((static_cast<size_t>(len) + 1) * 2);
  // The final padding may be absent: with 6 bytes left, a string of 2 moves by 6, not 8.
  mPos += bytes <= avail ? bytes : avail;
  *outLen = len;
  return mScratch.c_str();
}

String16 Parcel::readString16() const {
  size_t len = 0;
  const char16_t *s = readString16Inplace(&len);
  return s ? String16(s, len) : String16();
}

bool Parcel::enforceInterface(const String16 &interface) const {
  size_t len = 0;
  const char16_t *s = readString16Inplace(&len);
  // A null token fails even against an empty name. On a match the position is at the first
  // argument.
  return s && len == interface.size() &&
         std::u16string_view(s, len) == std::u16string_view(interface.string(), len);
}

}  // namespace android
