// The messages a simulated device's socket carries, little-endian:
// request {u8 op; 3 zero bytes; u32 request; u32 length; length bytes},
// reply {i32 result (-errno on failure); u32 length; length bytes}.
// A connection starts with a reply of length 0 carrying the open's result.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <vector>

namespace handset::wire {

enum Op : uint8_t { kRead = 1, kWrite = 2, kIoctl = 3 };

// Largest payload either side accepts (an ioctl's size field holds 14 bits).
constexpr uint32_t kMaxPayload = 1u << 16;
constexpr size_t kRequestHeader = 12;
constexpr size_t kReplyHeader = 8;

void put_le32(uint8_t *p, uint32_t v);
uint32_t get_le32(const uint8_t *p);

// Whole-buffer socket transfers; false when the peer is gone.
bool send_all(int fd, const void *buf, size_t n);
bool recv_all(int fd, void *buf, size_t n);

bool send_reply(int fd, int32_t result, const uint8_t *data, uint32_t len);
// Reads one reply; its payload (at most `cap` bytes kept) goes to `out`.
bool recv_reply(int fd, int32_t *result, std::vector<uint8_t> *out);

}  // namespace handset::wire
