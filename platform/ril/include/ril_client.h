// Client side of the radio interface layer, as the USB router uses it.
// This build has no radio: the client opens and connects, but no
// unsolicited event ever arrives and OEM requests go nowhere. The last OEM
// requests are kept so that callers can check what they asked for.
#ifndef HANDSET_RIL_CLIENT_H
#define HANDSET_RIL_CLIENT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *HRilClient;
typedef int (*RilOnUnsolicited)(HRilClient client, const void *data, size_t datalen);

#define RIL_CLIENT_ERR_SUCCESS 0
#define RIL_CLIENT_ERR_INVAL (-1)

HRilClient OpenClient_RILD(void);
int CloseClient_RILD(HRilClient client);
int Connect_RILD(HRilClient client);
int Disconnect_RILD(HRilClient client);
int RegisterUnsolicitedHandler(HRilClient client, uint32_t id, RilOnUnsolicited handler);
int InvokeOemRequestHookRaw(HRilClient client, const char *data, size_t len);

// Test view of the stand-in: the OEM requests made so far (oldest first,
// at most 16 kept) and a reset.
size_t ril_standin_oem_count(void);
size_t ril_standin_oem_request(size_t index, char *out, size_t size);
void ril_standin_reset(void);

#ifdef __cplusplus
}
#endif

#endif
