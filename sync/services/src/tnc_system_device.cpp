// The porting layer's device texts and clock.
#include <stdio.h>
#include <time.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_system_api.h"

namespace {

// Supplies the device's identity texts and the current time. Apart from the IMEI, texts come back
// in new heap blocks that the caller frees, or null when allocation fails. Both time calls read
// the shared g_clock, which tncSystemApiSetClock can replace.
constexpr uint32_t kTextBlock = 32;
constexpr uint32_t kManufacturerBlock = 64;
constexpr uint32_t kImeiDigits = 15;

// Copies at most size - 1 characters, so a 32-byte block takes 31.
char *text(const char *value, uint32_t size) {
  char *block = static_cast<char *>(tncMemAlloc(size));
  if (block) tncStrNCpy(block, value, size - 1);
  return block;
}

int64_t systemClock() {
  return static_cast<int64_t>(time(nullptr));
}

// Never null, because tncSystemApiSetClock puts systemClock in place of a null; breakDown calls it
// unchecked.
TncSystemClock g_clock = systemClock;

// The clock's time broken down as local time or as UTC.
void breakDown(TncGlobalTime *out, bool utc) {
  if (!out) return;
  time_t now = static_cast<time_t>(g_clock());
  struct tm tm {};
  if (utc)
    gmtime_r(&now, &tm);
  else
    localtime_r(&now, &tm);
  // Fields not filled below read as zero.
  tncMemClear(out, sizeof *out);
  // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->dayOfWeek = tm.tm_wday;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->utc = utc ? 1 : 0;
}

}  // namespace

char *tncSystemApiGetOem() {
  return text("Tarnell., Ltd.", kTextBlock);
}
char *tncSystemApiGetManufacturer() {
  return text("Halvorn", kManufacturerBlock);
}
char *tncSystemApiGetModel() {
  return text("KM-V3106", kTextBlock);
}
char *tncSystemApiGetFirmwareVersion() {
  return text("1.0", kTextBlock);
}
char *tncSystemApiGetHardwareVersion() {
  return text("1.0", kTextBlock);
}
char *tncSystemApiGetSoftwareVersion() {
  return text("V3106QXKA7", kTextBlock);
}

const char *tncSystemApiGetImei() {
  return "";
}

char *tncSystemApiGetDeviceId() {
  char *block = static_cast<char *>(tncMemAlloc(kTextBlock));
  if (!block) return nullptr;
  const char *imei = tncSystemApiGetImei();
  char digits[kImeiDigits + 1];
  // Without an IMEI the id still has its full length, filled with "0" characters.
  if (imei && *imei)
    tncStrNCpy(digits, imei, kImeiDigits);
  else
    tncMemSet(digits, '0', kImeiDigits);
  digits[kImeiDigits] = '\0';
  // Five characters of prefix, 15 digits and the terminator make 21 bytes, within the 32 of the
  // block.
  snprintf(block, kTextBlock, "IMEI:%s", digits);
  return block;
}

void tncSystemApiSetClock(TncSystemClock clock) {
  g_clock = clock ? clock : systemClock;
}

void tncSystemApiGetLocalTime(TncGlobalTime *out) {
  breakDown(out, false);
}

void tncSystemApiGetUtcTime(TncGlobalTime *out) {
  breakDown(out, true);
}

int32_t tncSystemApiGetDaylightOffset() {
  return 0;
}

int32_t tncSystemApiGetNetworkConnectIndex() {
  tncLogText("tncSystemApiGetNetworkConnectIndex");
  return 0;
}
