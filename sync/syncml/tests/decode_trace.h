// Decodes a message with handlers that write one line per call, so a test
// compares the whole sequence of handler calls and the records they saw.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tnc_wbxml_decoder.h"

using Bytes = std::vector<uint8_t>;

struct DecodeTrace {
  std::vector<std::string> calls;
  uint32_t position = 0;  // where the decoder stopped
};

TncWbxmlDecoderHandlers traceHandlers();
TncErrorCode decodeBytes(const Bytes &message, uint8_t version, DecodeTrace *trace);
// A committed fixture file of this test folder.
Bytes readFixture(const std::string &name);
std::string readFixtureText(const std::string &name);
// The header of a SyncML 1.1 message with a literal document type.
Bytes syncml11Header();
Bytes cat(std::initializer_list<Bytes> parts);
Bytes str(const std::string &s);  // the bytes of s without terminator

// Hand-made WBXML pieces.
Bytes el(uint8_t token, const std::string &value);  // string element with STR_I
Bytes open(uint8_t token);                          // start tag with content
extern const Bytes kEnd;
// SyncHdr with the four strings, Target "dev" and Source "pc".
Bytes syncHdr();
// A SyncML 1.1 message around a SyncBody holding `body`.
Bytes message(const Bytes &body);
// Meta of page 1 holding `content`.
Bytes meta(const Bytes &content);
