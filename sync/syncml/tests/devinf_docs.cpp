// The phone's DevInf documents as bytes, for the tests.
#include "devinf_docs.h"

#include <gtest/gtest.h>

#include "tnc_mem.h"

// Has a device information record encoded and returns the result as a vector. Both versions share
// takeDocument, which checks the block and releases it.
const TncDevinfDeviceTexts kTestDevice = {"Halvorn",    "KM-V3106", "Tarnell., Ltd.",      "1.0",
                                          "V3106QXKA7", "1.0",      "IMEI:350000000000001"};

namespace {

// After an error the output pointer is not used, and the result is empty. The block is freed here,
// once its bytes are copied.
Bytes takeDocument(TncErrorCode code, uint8_t *bytes, uint32_t length) {
  EXPECT_EQ(code, 0);
  if (code != 0) return {};
  EXPECT_EQ(bytes[length], 0);
  Bytes b(bytes, bytes + length);
  tncMemFree(bytes);
  return b;
}

}  // namespace

Bytes devinf11(TncWbxmlDevInf11 *record) {
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  TncErrorCode code = tncWbxmlEncoderDevinf(record, &bytes, &length);
  return takeDocument(code, bytes, length);
}

Bytes devinf12(TncWbxmlDevInf12 *record) {
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  TncErrorCode code = tncWbxmlEncoderDevinf12(record, &bytes, &length);
  return takeDocument(code, bytes, length);
}
