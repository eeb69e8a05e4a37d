// Client side of the radio interface layer, as the USB router uses it.
// Two forms:
// - With the setting RIL_SOCKET (HANDSET_RIL_SOCKET) naming a fixed path, a
//   local socket under HANDSET_ROOT where a stand-in radio listens:
//   Connect_RILD connects to it (and fails while nobody listens), OEM
//   requests go over it, and its unsolicited events reach the registered
//   handlers on the client's own callback thread (ril_wire.h).
// - Without it, no radio: the client connects at once and no event arrives
//   unless a test fires one (ril_standin_fire).
// Both forms keep the last OEM requests so that callers can check them.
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
#define RIL_CLIENT_ERR_CONNECT (-2)

HRilClient OpenClient_RILD(void);
int CloseClient_RILD(HRilClient client);
int Connect_RILD(HRilClient client);
int Disconnect_RILD(HRilClient client);
// A null handler unregisters the event.
int RegisterUnsolicitedHandler(HRilClient client, uint32_t id, RilOnUnsolicited handler);
int InvokeOemRequestHookRaw(HRilClient client, const char *data, size_t len);

// Test view of the stand-in: the OEM requests made so far (oldest first,
// at most 16 kept), a reset, and an unsolicited event delivered to the
// handler registered for `id` on the caller's thread (the handler's result,
// or RIL_CLIENT_ERR_INVAL when none is registered).
size_t ril_standin_oem_count(void);
size_t ril_standin_oem_request(size_t index, char *out, size_t size);
void ril_standin_reset(void);
int ril_standin_fire(HRilClient client, uint32_t id, const void *data, size_t len);

#ifdef __cplusplus
}
#endif

#endif
