// The benchmark's messages, each built from records through the encoder's
// builder callbacks:
//   replaces:     a SyncML 1.1 server-style message of about 7 KB with a Sync
//                 of 50 Replace items, each a small vCard;
//   server adds:  a SyncML 1.2 server message as in a slow sync of 500-byte
//                 contacts: the header's Status and a Sync of 12 Adds, about
//                 6.8 KB (what the agent decodes in a session);
//   phone answer: the phone's answer to it: 13 Statuses and a Map of 12
//                 MapItems (what the agent encodes and the PC decodes).
#pragma once

#include <stdint.h>

#include <vector>

enum class BenchShape { kReplaces, kServerAdds, kPhoneAnswer };

std::vector<uint8_t> syncmlBenchMessage(BenchShape shape = BenchShape::kReplaces);
// Encodes the message once more from fresh records (what the benchmark times).
uint32_t syncmlBenchEncode(BenchShape shape = BenchShape::kReplaces);
// Decodes a message with handlers that only count the commands they get.
uint32_t syncmlBenchDecode(const std::vector<uint8_t> &message, uint8_t version = 2);
