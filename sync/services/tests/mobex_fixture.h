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
};

Bytes be8(uint8_t v);
Bytes be16(uint16_t v);
Bytes be32(uint32_t v);
Bytes join(std::initializer_list<Bytes> parts);
Bytes textBytes(const std::string &s);
uint32_t u32At(const Bytes &b, size_t at);
