// Runs the task loop's messages on the caller's thread until none is left:
// transport events go to the transport, agent events to the agent, and each
// message is shown to the caller after it ran.
#pragma once

#include <functional>

#include "tnc_message.h"

void runTaskMessages(const std::function<void(const TncMessage &)> &after = {});
