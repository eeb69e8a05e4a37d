// The data of one binder transaction. Values are stored little-endian in
// 4-byte units; reads past the end give zero values and never touch memory
// outside the data.
#ifndef HANDSET_BINDER_PARCEL_H
#define HANDSET_BINDER_PARCEL_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "utils/Errors.h"
#include "utils/String16.h"

namespace android {

class Parcel {
 public:
  Parcel() = default;

  const uint8_t *data() const { return mData.data(); }
  size_t dataSize() const { return mData.size(); }
  size_t dataPosition() const { return mPos; }
  void setDataPosition(size_t pos) const;
  status_t setData(const uint8_t *buffer, size_t len);
  void freeData();

  status_t writeInt32(int32_t val);
  status_t writeString16(const String16 &str);
  status_t writeString16(const char16_t *str, size_t len);
  // The token that names the interface a call is meant for.
  status_t writeInterfaceToken(const String16 &interface);

  status_t readInt32(int32_t *out) const;
  int32_t readInt32() const;
  // Null (and *outLen 0) for a null string or when the data is short or
  // malformed. Valid until the next string read from this parcel.
  const char16_t *readString16Inplace(size_t *outLen) const;
  String16 readString16() const;
  // Reads the token and tells whether it names `interface`.
  bool enforceInterface(const String16 &interface) const;

 private:
  void writeU32(uint32_t v);
  bool readU32(uint32_t *v) const;

  std::vector<uint8_t> mData;
  mutable size_t mPos = 0;
  // Strings are decoded byte by byte (no casts into the data) into here.
  mutable std::u16string mScratch;
};

}  // namespace android

#endif
