#include "ril_client.h"

#include <string.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct Client {
  bool connected = false;
};

constexpr size_t kKept = 16;

std::mutex g_lock;
std::vector<std::string> g_requests;

}  // namespace

extern "C" HRilClient OpenClient_RILD(void) {
  return new Client;
}

extern "C" int CloseClient_RILD(HRilClient client) {
  if (!client) return RIL_CLIENT_ERR_INVAL;
  delete static_cast<Client *>(client);
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" int Connect_RILD(HRilClient client) {
  if (!client) return RIL_CLIENT_ERR_INVAL;
  static_cast<Client *>(client)->connected = true;
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" int Disconnect_RILD(HRilClient client) {
  if (!client) return RIL_CLIENT_ERR_INVAL;
  static_cast<Client *>(client)->connected = false;
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" int RegisterUnsolicitedHandler(HRilClient client, uint32_t, RilOnUnsolicited) {
  return client ? RIL_CLIENT_ERR_SUCCESS : RIL_CLIENT_ERR_INVAL;
}

extern "C" int InvokeOemRequestHookRaw(HRilClient client, const char *data, size_t len) {
  if (!client || !static_cast<Client *>(client)->connected || !data) return RIL_CLIENT_ERR_INVAL;
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_requests.size() == kKept) g_requests.erase(g_requests.begin());
  g_requests.emplace_back(data, len);
  return RIL_CLIENT_ERR_SUCCESS;
}

extern "C" size_t ril_standin_oem_count(void) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_requests.size();
}

extern "C" size_t ril_standin_oem_request(size_t index, char *out, size_t size) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (index >= g_requests.size()) return 0;
  const std::string &r = g_requests[index];
  size_t n = r.size() < size ? r.size() : size;
  if (n) memcpy(out, r.data(), n);
  return r.size();
}

extern "C" void ril_standin_reset(void) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_requests.clear();
}
