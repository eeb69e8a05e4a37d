// The agent's window onto the handset: device-information texts, the clock,
// and the privacy-lock, PC-link cert key and password calls, which go to the
// phone-data provider.
#pragma once

#include <stdint.h>

#include "tnc_time.h"

// Device-information texts: each a new zero-filled block (tncMemFree), NULL
// when no memory could be had.
char *tncSystemApiGetOem();              // 32 bytes
char *tncSystemApiGetManufacturer();     // 64 bytes
char *tncSystemApiGetModel();            // 32 bytes
char *tncSystemApiGetFirmwareVersion();  // 32 bytes
char *tncSystemApiGetHardwareVersion();  // 32 bytes
char *tncSystemApiGetSoftwareVersion();  // 32 bytes
char *tncSystemApiGetDeviceId();         // 32 bytes: "IMEI:" and the IMEI digits
// The IMEI digits of the handset; this build has no source, so they are empty.
const char *tncSystemApiGetImei();

// The current time broken down as local time (UTC flag 0) or UTC (flag 1);
// NULL is ignored.
void tncSystemApiGetLocalTime(TncGlobalTime *time);
void tncSystemApiGetUtcTime(TncGlobalTime *time);
int32_t tncSystemApiGetDaylightOffset();  // seconds
int32_t tncSystemApiGetNetworkConnectIndex();

// Where the clock is read (seconds since 1970); NULL restores the system clock.
typedef int64_t (*TncSystemClock)();
void tncSystemApiSetClock(TncSystemClock clock);

// Security calls: 1 on success, 0 on any failure. Neither a password nor a
// cert key is ever logged.
int tncSystemApiGetPrivacyLock(uint16_t *flags);
int tncSystemApPutCheckPassword(const char *password, uint16_t *answer);
int tncSystemApiGetCertKey(int32_t *key);
int tncSystemApPutConfirmCertKey(int32_t key, uint16_t *answer);

// The provider commands behind them: 0, -1 when the status is not '0', or the
// bridge's negative result.
int jgetPrivacyLock(uint16_t *flags);
int jcheckPassword(const char *password, uint16_t *answer);
int jgetCertKey(int32_t *key);
int jconfirmCertKey(int32_t key, uint16_t *answer);
// Provider command 63: the GMT offset (stored through
// smldsPimAdapterSetGMToffset) and a new copy of the zone text, NULL on failure.
char *jgetTimeZone(int32_t value, int64_t milliseconds);
