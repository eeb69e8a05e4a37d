// An OBEX client session over a link that carries whole packets: CONNECT,
// multi-packet PUT and GET, ABORT and DISCONNECT as the PC runs them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "obex_packet.h"

namespace obex_client {

class Link {
 public:
  virtual ~Link() = default;
  virtual void send(const Bytes &packet) = 0;
  // The next whole response packet; empty when none arrived in time.
  virtual Bytes receive() = 0;
};

struct Exchange {
  std::vector<Bytes> responses;  // every response packet, in order
  Response last;                 // the last one, parsed
  Bytes body;                    // GET: the reply body reassembled
  bool complete = false;         // the operation ended with a final response
};

class Session {
 public:
  explicit Session(Link &link) : link_(link) {}
  // Sends CONNECT; on success the phone's maximum becomes this session's.
  Response connect(uint16_t maxPacket, const Bytes &target = {});
  // PUT of `body` in as many packets as the negotiated size needs, the
  // first carrying `headers` (Type, Length, App-Params, ...) before Body.
  Exchange put(const std::vector<Header> &headers, const Bytes &body);
  // GET: the request headers go in the first packet; then GETs follow while
  // the phone answers Continue, at most `maxRounds` times.
  Exchange get(const std::vector<Header> &headers, size_t maxRounds = 100000);
  Response disconnect();
  Response request(const Bytes &packet, bool connect = false);
  uint16_t maxPacket() const { return maxPacket_; }

 private:
  Link &link_;
  uint16_t maxPacket_ = 255;
};

Header textHeader(uint8_t id, const std::string &text, bool terminate = true);
Header bytesHeader(uint8_t id, const Bytes &value);
Header u32Header(uint8_t id, uint32_t value);

}  // namespace obex_client
