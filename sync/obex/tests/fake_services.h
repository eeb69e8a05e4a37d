// The services behind the OBEX adapter as the tests see them: every call is
// recorded, and a test decides what the m-obex handlers answer.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "tnc_buffer.h"

struct ServiceCall {
  std::string what;  // "put", "get", "abort", "disconnect", "dbstart", "zero", "startsync"
  uint32_t state = 0;
  std::string type;  // "<null>" for a NULL Type
  std::vector<uint8_t> body;
  std::vector<uint8_t> appParams;
  // What the adapter told the dispatcher beside the headers.
  uint32_t getKind = 0;
  uint32_t nameLength = 0;
  int32_t bodyCut = 0;
};

struct FakeServices {
  std::vector<ServiceCall> calls;
  // Replies; defaults answer nothing.
  std::function<void(TncDataBuffer *replyBody, TncDataBuffer *replyParams)> putReply;
  std::function<uint32_t(TncDataBuffer *replyBody, TncDataBuffer *replyParams)> getReply;
  uint16_t zeroResult = 0x2001;
  void reset() { *this = FakeServices(); }
  size_t count(const std::string &what) const;
};

extern FakeServices g_services;

std::vector<uint8_t> bytesOf(const TncDataBuffer *b);
