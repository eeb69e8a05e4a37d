/*
 * Builds OBEX requests and takes responses apart, with integers in big-endian order. A builder
 * starts with an opcode and two blank length bytes, appends headers in call order, and learns its
 * length only when built. The parser checks the declared length, reads the CONNECT fields if asked
 * to, then walks the headers, and marks a response valid only when that walk ends exactly at the
 * last byte.
 */
#include "obex_packet.h"

namespace obex_client {

namespace {
void put16(Bytes &b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
uint16_t get16(const Bytes &b, size_t at) {
  return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}
uint32_t get32(const Bytes &b, size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}
}  // namespace

Bytes be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

PacketBuilder::PacketBuilder(uint8_t opcode) : packet_{opcode, 0, 0} {}

PacketBuilder &PacketBuilder::connectFields(uint8_t version, uint8_t flags, uint16_t maxPacket) {
  packet_.push_back(version);
  packet_.push_back(flags);
  packet_.push_back(static_cast<uint8_t>(maxPacket >> 8));
  packet_.push_back(static_cast<uint8_t>(maxPacket));
  return *this;
}

PacketBuilder &PacketBuilder::bytes(uint8_t id, const Bytes &value) {
  size_t at = packet_.size();
  packet_.resize(at + 3);
  packet_[at] = id;
  // The length counts the id and its own two bytes, so a 4-byte value is sent with length 7. A
  // value must stay within 65532 bytes for the sum to fit 16 bits.
  put16(packet_, at + 1, static_cast<uint16_t>(value.size() + 3));
  packet_.insert(packet_.end(), value.begin(), value.end());
  return *this;
}

PacketBuilder &PacketBuilder::text(uint8_t id, const std::string &value, bool terminate) {
  Bytes b(value.begin(), value.end());
  if (terminate) b.push_back(0);
  return bytes(id, b);
}

PacketBuilder &PacketBuilder::u32(uint8_t id, uint32_t value) {
  packet_.push_back(id);
  Bytes v = be32(value);
  packet_.insert(packet_.end(), v.begin(), v.end());
  return *this;
}

PacketBuilder &PacketBuilder::u8(uint8_t id, uint8_t value) {
  packet_.push_back(id);
  packet_.push_back(value);
  return *this;
}

Bytes PacketBuilder::build() const {
  // The length goes into a copy, so more headers can be added and the packet built again.
  Bytes b = packet_;
  put16(b, 1, static_cast<uint16_t>(b.size()));
  return b;
}

Bytes connectRequest(uint16_t maxPacket, const Bytes &target) {
  PacketBuilder p(kConnect);
  p.connectFields(0x10, 0x00, maxPacket);
  if (!target.empty()) p.bytes(kTarget, target);
  return p.build();
}

Bytes disconnectRequest() {
  return PacketBuilder(kDisconnect).build();
}

Bytes abortRequest(const std::string &type) {
  PacketBuilder p(kAbort);
  if (!type.empty()) p.text(kType, type, true);
  return p.build();
}

Bytes unicodeName(const std::string &utf8) {
  Bytes b;
  auto unit = [&b](uint32_t u) {
    b.push_back(static_cast<uint8_t>(u >> 8));
    b.push_back(static_cast<uint8_t>(u));
  };
  for (size_t i = 0; i < utf8.size();) {
    uint8_t c = static_cast<uint8_t>(utf8[i++]);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Masks off the lead byte's length bits: for C3 A9, more is 1, C3 & 1F gives 3, and the next
    // byte makes it E9.
    uint32_t cp = more ? c & (0x3Fu >> more) : c;
    for (; more > 0 && i < utf8.size(); --more) cp = (cp << 6) | (utf8[i++] & 0x3F);
    if (cp >= 0x10000) {
      // U+1F600 leaves F600 here, which splits into the pair D83D DE00.
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  unit(0);
  return b;
}

// The first match wins. The pointer refers into headers, so it lasts only while that vector is
// unchanged.
const Header *Response::find(uint8_t id) const {
  for (const Header &h : headers)
    if (h.id == id) return &h;
  return nullptr;
}

Bytes Response::body() const {
  Bytes b;
  for (const Header &h : headers)
    if (h.id == kBody || h.id == kEndOfBody) b.insert(b.end(), h.value.begin(), h.value.end());
  return b;
}

Response parseResponse(const Bytes &packet, bool connect) {
  Response r;
  // This and the later early returns leave valid false but keep whatever was already read, such as
  // the code.
  if (packet.size() < 3) return r;
  r.code = packet[0];
  r.length = get16(packet, 1);
  if (r.length != packet.size()) return r;
  size_t at = 3;
  if (connect) {
    if (packet.size() < 7) return r;
    r.version = packet[3];
    r.flags = packet[4];
    r.maxPacket = get16(packet, 5);
    at = 7;
  }
  while (at < packet.size()) {
    Header h;
    h.id = packet[at];
    size_t size;
    // The id's top two bits choose the layout: one value byte, four value bytes, or a 16-bit
    // length before the value.
    switch (h.id & 0xC0) {
      case 0x80:
        size = 2;
        break;
      case 0xC0:
        size = 5;
        break;
      default:
        if (at + 3 > packet.size()) return r;
        size = get16(packet, at + 1);
        // A length below 3 cannot cover its own prefix, and zero would keep the loop from
        // advancing.
        if (size < 3) return r;
        break;
    }
    if (at + size > packet.size()) return r;
    size_t valueAt = (h.id & 0xC0) >= 0x80 ? at + 1 : at + 3;
    h.value.assign(packet.begin() + static_cast<long>(valueAt),
                   packet.begin() + static_cast<long>(at + size));
    if (size == 2) h.number = packet[at + 1];
    if (size == 5) h.number = get32(packet, at + 1);
    r.headers.push_back(h);
    at += size;
  }
  r.valid = true;
  return r;
}

}  // namespace obex_client
