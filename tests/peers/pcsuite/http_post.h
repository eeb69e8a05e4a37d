// One HTTP/1.1 POST to a SyncML server on the PC's side ("http://host:port/path"):
// the PC suite's relay between the phone and a server of its own choice.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace pcsuite {

struct HttpReply {
  int status = 0;  // 0: no reply
  std::string contentType;
  std::vector<uint8_t> body;
};

HttpReply httpPost(const std::string &url, const std::string &contentType,
                   const std::vector<uint8_t> &body, int timeoutMs);

}  // namespace pcsuite
