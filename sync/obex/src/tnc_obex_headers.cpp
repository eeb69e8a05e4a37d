// Header writers and the header size rule of the OBEX wire format: the two
// top bits of an identifier give the size (00 text and 01 bytes carry a
// 16-bit length of the whole header, 10 one byte, 11 four bytes).
#include "tnc_log.h"
#include "tnc_obex_be.h"
#include "tnc_obex_engine.h"

uint32_t tncObexHeaderSize(const uint8_t *header, uint32_t available) {
  if (available == 0) return 0;
  uint32_t size;
  switch (header[0] & 0xC0) {
    case 0x80:
      size = 2;
      break;
    case 0xC0:
      size = 5;
      break;
    default:
      if (available < 3) return 0;
      size = tncReadU16BE(header + 1);
      if (size < 3) return 0;
      break;
  }
  return size <= available ? size : 0;
}

void tncObexPutHeaderU32(TncDataBuffer *buffer, uint8_t id, uint32_t value) {
  uint8_t bytes[5] = {id};
  tncPutU32BE(value, bytes + 1);
  tncBufferAppend(buffer, bytes, sizeof bytes);
}

void tncObexPutHeaderBytes(TncDataBuffer *buffer, uint8_t id, uint16_t length, const uint8_t *data,
                           uint32_t n) {
  tncLogPrint("nDataSize:%d", static_cast<int>(n));
  uint8_t head[3] = {id};
  tncPutU16BE(length, head + 1);
  tncBufferAppend(buffer, head, sizeof head);
  if (n) tncBufferAppend(buffer, data, n);
}

void tncObexPutConnectFields(TncDataBuffer *buffer, uint8_t code, uint8_t version, uint8_t flags,
                             uint16_t maxPacket) {
  uint8_t bytes[7] = {code, 0, 0, version, flags};
  tncPutU16BE(maxPacket, bytes + 5);
  tncBufferAppend(buffer, bytes, sizeof bytes);
}
