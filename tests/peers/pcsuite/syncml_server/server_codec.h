// How the server side turns its readable messages into WBXML and the
// phone's WBXML back into elements. The default goes through the
// independent codecs xml2wbxml and wbxml2xml (libwbxml2-utils); the
// project's own encoder and decoder are the other back end (the benchmark).
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "xml_tree.h"

namespace syncml_server {

using Bytes = std::vector<uint8_t>;

class ServerCodec {
 public:
  virtual ~ServerCodec() = default;
  // The message's WBXML; empty on failure.
  virtual Bytes encode(const Node &message) = 0;
  // The phone's message as elements; false when it could not be read.
  virtual bool decode(const Bytes &message, Node *out) = 0;
};

// xml2wbxml and wbxml2xml, run on files in a folder of their own.
std::unique_ptr<ServerCodec> toolCodec();
bool haveToolCodec();
// The project's own encoder and decoder, in process.
std::unique_ptr<ServerCodec> projectCodec();

}  // namespace syncml_server
