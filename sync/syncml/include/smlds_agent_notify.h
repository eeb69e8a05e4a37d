// The agent's progress (0x2004) and session-state (0x2005) notifications:
// posted for a receiver the system does not have; the task loop discards them.
#pragma once

#include <stdint.h>

constexpr uint16_t SMLDS_MSG_PROGRESS = 0x2004;
constexpr uint16_t SMLDS_MSG_SESSION_STATE = 0x2005;

// 0x2004 with the profile's transport kind in bits 16-23 and `step` below.
void smldsAgentPostProgress(uint32_t step);
void smldsAgentPostSessionState(uint32_t hParam, uint32_t lParam);
