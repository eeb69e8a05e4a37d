// The task loop's targets as the tests see them: every call is recorded, and
// a test may act inside a handler (post follow-ups, end the loop).
#pragma once

#include <stdint.h>

#include <functional>
#include <vector>

struct DispatchCall {
  uint16_t message;  // message identifier that reached the handler
  uint32_t hParam;
  uint32_t lParam;
  bool operator==(const DispatchCall &) const = default;
};

extern std::vector<DispatchCall> g_dispatchCalls;
extern std::function<void(const DispatchCall &)> g_dispatchAction;
