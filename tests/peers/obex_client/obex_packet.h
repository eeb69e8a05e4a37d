// OBEX packets as the PC builds and reads them: request builders and a
// response parser, byte for byte, with no knowledge of the phone.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace obex_client {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kName = 0x01;
constexpr uint8_t kType = 0x42;
constexpr uint8_t kTarget = 0x46;
constexpr uint8_t kBody = 0x48;
constexpr uint8_t kEndOfBody = 0x49;
constexpr uint8_t kWho = 0x4A;
constexpr uint8_t kAppParams = 0x4C;
constexpr uint8_t kAuthChallenge = 0x4D;
constexpr uint8_t kAuthResponse = 0x4E;
constexpr uint8_t kUserMode = 0x70;
constexpr uint8_t kLength = 0xC3;
constexpr uint8_t kConnectionId = 0xCB;

constexpr uint8_t kConnect = 0x80;
constexpr uint8_t kDisconnect = 0x81;
constexpr uint8_t kPut = 0x02;
constexpr uint8_t kPutFinal = 0x82;
constexpr uint8_t kGet = 0x03;
constexpr uint8_t kGetFinal = 0x83;
constexpr uint8_t kAbort = 0xFF;

constexpr uint8_t kContinue = 0x90;
constexpr uint8_t kSuccess = 0xA0;
constexpr uint8_t kNotAcceptable = 0xC6;

struct Header {
  uint8_t id = 0;
  Bytes value;          // the value bytes; for 1- and 4-byte headers their bytes
  uint32_t number = 0;  // value of a 1- or 4-byte header
  std::string text() const { return std::string(value.begin(), value.end()); }
};

// Builds one packet: opcode, length (filled by build), optional CONNECT
// fields, headers in the order added.
class PacketBuilder {
 public:
  explicit PacketBuilder(uint8_t opcode);
  PacketBuilder &connectFields(uint8_t version, uint8_t flags, uint16_t maxPacket);
  PacketBuilder &bytes(uint8_t id, const Bytes &value);
  PacketBuilder &text(uint8_t id, const std::string &value, bool terminate);
  PacketBuilder &u32(uint8_t id, uint32_t value);
  PacketBuilder &u8(uint8_t id, uint8_t value);
  size_t size() const { return packet_.size(); }
  Bytes build() const;

 private:
  Bytes packet_;
};

Bytes connectRequest(uint16_t maxPacket, const Bytes &target = {});
Bytes disconnectRequest();
Bytes abortRequest(const std::string &type = "");
// A Name header's value: the UTF-8 text as UTF-16 big-endian (pairs for
// characters beyond U+FFFF) with its terminating zero pair.
Bytes unicodeName(const std::string &utf8);
Bytes be32(uint32_t value);

struct Response {
  bool valid = false;  // the declared length matches the bytes
  uint8_t code = 0;
  uint16_t length = 0;
  // CONNECT responses only.
  uint8_t version = 0;
  uint8_t flags = 0;
  uint16_t maxPacket = 0;
  std::vector<Header> headers;
  const Header *find(uint8_t id) const;
  Bytes body() const;  // Body and End-of-Body values in order
};

Response parseResponse(const Bytes &packet, bool connect = false);

}  // namespace obex_client
