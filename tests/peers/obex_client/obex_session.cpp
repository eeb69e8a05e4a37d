/*
 * Runs OBEX operations in lockstep over the link: each request packet is sent, then one response
 * is awaited before the next. CONNECT sets the packet limit that PUT later cuts its body to, so it
 * belongs first. PUT and GET go on only while the phone answers Continue, and they gather the raw
 * responses and the last parsed one in an Exchange.
 */
#include "obex_session.h"

namespace obex_client {

namespace {
void add(PacketBuilder &p, const Header &h) {
  if ((h.id & 0xC0) == 0xC0)
    p.u32(h.id, h.number);
  else if ((h.id & 0xC0) == 0x80)
    p.u8(h.id, static_cast<uint8_t>(h.number));
  else
    p.bytes(h.id, h.value);
}
// Must agree with what add writes, because put subtracts these sizes from the packet limit.
size_t headerSize(const Header &h) {
  if ((h.id & 0xC0) == 0xC0) return 5;
  if ((h.id & 0xC0) == 0x80) return 2;
  return h.value.size() + 3;
}
}  // namespace

Header textHeader(uint8_t id, const std::string &text, bool terminate) {
  Header h;
  h.id = id;
  h.value.assign(text.begin(), text.end());
  if (terminate) h.value.push_back(0);
  return h;
}

Header bytesHeader(uint8_t id, const Bytes &value) {
  Header h;
  h.id = id;
  h.value = value;
  return h;
}

Header u32Header(uint8_t id, uint32_t value) {
  Header h;
  h.id = id;
  h.number = value;
  h.value = be32(value);
  return h;
}

Response Session::request(const Bytes &packet, bool connect) {
  link_.send(packet);
  return parseResponse(link_.receive(), connect);
}

Response Session::connect(uint16_t maxPacket, const Bytes &target) {
  Response r = request(connectRequest(maxPacket, target), true);
  // A refused or unreadable CONNECT leaves the previous limit in force, 255 at the start.
  if (r.valid && r.code == kSuccess) maxPacket_ = r.maxPacket;
  return r;
}

Response Session::disconnect() {
  return request(disconnectRequest());
}

Exchange Session::put(const std::vector<Header> &headers, const Bytes &body) {
  Exchange x;
  size_t sent = 0;
  bool first = true;
  for (;;) {
    PacketBuilder p(kPut);
    size_t used = 3;
    if (first) {
      for (const Header &h : headers) {
        add(p, h);
        used += headerSize(h);
      }
    }
    first = false;
    // The second 3 is the body header's own prefix. With a limit of 255 and no other headers, room
    // is 249, so 600 bytes go out as 249, 249 and 102.
    size_t room = maxPacket_ > used + 3 ? maxPacket_ - used - 3 : 0;
    size_t n = body.size() - sent < room ? body.size() - sent : room;
    bool last = sent + n == body.size();
    Bytes chunk(body.begin() + static_cast<long>(sent), body.begin() + static_cast<long>(sent + n));
    p.bytes(last ? kEndOfBody : kBody, chunk);
    sent += n;
    Bytes packet = p.build();
    // Whether the packet is final is known only after the body is cut, so the opcode is patched
    // here.
    if (last) packet[0] = kPutFinal;
    link_.send(packet);
    Bytes response = link_.receive();
    x.responses.push_back(response);
    x.last = parseResponse(response);
    // A refusal partway ends the PUT with complete still false; an error code answering the final
    // packet counts as complete.
    if (!x.last.valid || x.last.code != kContinue || last) {
      x.complete = last && x.last.valid && x.last.code != kContinue;
      return x;
    }
  }
}

Exchange Session::get(const std::vector<Header> &headers, size_t maxRounds) {
  Exchange x;
  PacketBuilder p(kGetFinal);
  for (const Header &h : headers) add(p, h);
  Bytes packet = p.build();
  for (size_t round = 0; round < maxRounds; ++round) {
    link_.send(packet);
    Bytes response = link_.receive();
    x.responses.push_back(response);
    x.last = parseResponse(response);
    if (!x.last.valid) return x;
    Bytes b = x.last.body();
    x.body.insert(x.body.end(), b.begin(), b.end());
    if (x.last.code != kContinue) {
      x.complete = true;
      return x;
    }
    // Follow-up GETs carry no headers. Running out of rounds returns the partial body with
    // complete false.
    packet = PacketBuilder(kGetFinal).build();
  }
  return x;
}

}  // namespace obex_client
