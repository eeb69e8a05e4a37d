// m-obex requests straight into the dispatchers, against the stand-in
// provider: request buffers in, reply body and status word out.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "provider_fixture.h"

using Bytes = std::vector<uint8_t>;

struct MobexResult {
  Bytes appParams;
  Bytes body;
  uint32_t total = 0;
  int status() const { return appParams.size() == 2 ? (appParams[0] << 8) | appParams[1] : -1; }
  std::string text() const { return std::string(body.begin(), body.end()); }
  std::string paramsText() const { return std::string(appParams.begin(), appParams.end()); }
};

class MobexTest : public ProviderTest {
 protected:
  MobexTest();
  ~MobexTest() override;
  MobexResult get(const char *type, const Bytes &params = {}, const Bytes &body = {});
  MobexResult put(const char *type, const Bytes &params = {}, const Bytes &body = {},
                  uint32_t state = 3);
  // With a Name header's value as the OBEX server stores it (the value, then
  // two zero bytes); `kind` 1 a GET for a new reply, 2 more of it.
  MobexResult getNamed(const char *type, const Bytes &name, uint32_t kind = 1,
                       const Bytes &params = {});
  MobexResult putNamed(const char *type, const Bytes &name, const Bytes &body = {},
                       uint32_t state = 3);
};

// A Name value: the text and its zero byte, or UTF-16BE with a zero unit.
Bytes name8(const std::string &text);
Bytes name16(const std::string &utf8);

Bytes be8(uint8_t v);
Bytes be16(uint16_t v);
Bytes be32(uint32_t v);
Bytes join(std::initializer_list<Bytes> parts);
Bytes textBytes(const std::string &s);
uint32_t u32At(const Bytes &b, size_t at);
