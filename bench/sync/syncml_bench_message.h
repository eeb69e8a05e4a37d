// The benchmark's message: a SyncML 1.1 server-style message of about 7 KB
// with a Sync of 50 Replace items, each a vCard.
#pragma once

#include <stdint.h>

#include <vector>

std::vector<uint8_t> syncmlBenchMessage();
// Encodes the message once more from fresh records (what the benchmark times).
uint32_t syncmlBenchEncode();
// Decodes a message with handlers that only count the items.
uint32_t syncmlBenchDecode(const std::vector<uint8_t> &message);
