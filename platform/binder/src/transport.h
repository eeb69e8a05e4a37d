// How transactions travel between processes in this stand-in: a stream
// socket per published object, one connection per transaction.
//   request: u32 magic "HBTX", u32 code, u32 flags, u32 length, data
//   reply:   u32 magic "HBRX", i32 status, u32 zero, u32 length, data
// All fields little-endian; a length above kMaxTransaction is refused.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "binder/Parcel.h"

namespace handset_binder {

constexpr size_t kMaxTransaction = 1024 * 1024;
constexpr uint32_t kRequestMagic = 0x58544248;  // "HBTX"
constexpr uint32_t kReplyMagic = 0x58524248;    // "HBRX"

// Fits `path` into a socket address; false when it is too long.
bool socket_path_fits(const std::string &path);
// A connected socket, or -1.
int connect_socket(const std::string &path);
// A listening socket bound at `path`, replacing whatever was there in one
// step; -1 on failure.
int listen_socket(const std::string &path);

bool send_request(int fd, uint32_t code, uint32_t flags, const android::Parcel &data);
bool recv_request(int fd, uint32_t *code, uint32_t *flags, android::Parcel *data);
bool send_reply(int fd, android::status_t status, const android::Parcel &reply);
bool recv_reply(int fd, android::status_t *status, android::Parcel *reply);

}  // namespace handset_binder
