// Decodes a message with handlers that write one line per call.
#include "decode_trace.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "record_text.h"
#include "tnc_buffer.h"

namespace {

// Runs one encoded message through the decoder and collects a text line per handler call. The user
// pointer given to the decoder is the DecodeTrace itself, which calls() casts back, so the
// handlers need no state of their own. decodeBytes installs the handlers, feeds the bytes and
// copies out the stop position. The remaining functions build input by hand: el, open and kEnd
// give single elements, cat joins them, and syncHdr, meta and message wrap them into larger parts.
std::vector<std::string> &calls(void *user) {
  return static_cast<DecodeTrace *>(user)->calls;
}

}  // namespace

TncWbxmlDecoderHandlers traceHandlers() {
  // Value-initialised, so a handler that is not assigned below stays null. Each one returns 0, so
  // the trace itself does not stop a run.
  TncWbxmlDecoderHandlers h{};
  h.StartSyncml = [](void *u) {
    calls(u).push_back("StartSyncml");
    return 0;
  };
  h.EndSyncml = [](void *u, int32_t f) {
    calls(u).push_back(f ? "EndSyncml Final" : "EndSyncml");
    return 0;
  };
  // recordText begins with the record's name, so the prefix turns "Atomic{CmdID=1}" into
  // "StartAtomic{CmdID=1}". Sync and Sequence work the same way.
  h.StartAtomic = [](void *u, TncWbxmlAtomic *c) {
    calls(u).push_back("Start" + recordText(c));
    return 0;
  };
  h.EndAtomic = [](void *u) {
    calls(u).push_back("EndAtomic");
    return 0;
  };
  h.StartSync = [](void *u, TncWbxmlSync *c) {
    calls(u).push_back("Start" + recordText(c));
    return 0;
  };
  h.EndSync = [](void *u) {
    calls(u).push_back("EndSync");
    return 0;
  };
  h.StartSequence = [](void *u, TncWbxmlSequence *c) {
    calls(u).push_back("Start" + recordText(c));
    return 0;
  };
  h.EndSequence = [](void *u) {
    calls(u).push_back("EndSequence");
    return 0;
  };
  h.SyncHeader = [](void *u, TncWbxmlSyncHdr *c) {
    calls(u).push_back(recordText(c));
    return 0;
  };
  h.Alert = [](void *u, TncWbxmlAlert *c) {
    calls(u).push_back(recordText(c));
    return 0;
  };
  h.Status = [](void *u, TncWbxmlStatus *c) {
    calls(u).push_back(recordText(c));
    return 0;
  };
  h.Add = [](void *u, TncWbxmlAdd *c) {
    calls(u).push_back(recordText("Add", c));
    return 0;
  };
  h.Delete = [](void *u, TncWbxmlDelete *c) {
    calls(u).push_back(recordText(c));
    return 0;
  };
  h.Replace = [](void *u, TncWbxmlReplace *c) {
    calls(u).push_back(recordText("Replace", c));
    return 0;
  };
  h.Get = [](void *u, TncWbxmlGet *c) {
    calls(u).push_back(recordText("Get", c));
    return 0;
  };
  h.Put = [](void *u, TncWbxmlPut *c) {
    calls(u).push_back(recordText("Put", c));
    return 0;
  };
  h.Map = [](void *u, TncWbxmlMap *c) {
    calls(u).push_back(recordText(c));
    return 0;
  };
  h.Results = [](void *u, TncWbxmlResults *c) {
    calls(u).push_back(recordText(c));
    return 0;
  };
  h.Copy = [](void *u, TncWbxmlCopy *c) {
    calls(u).push_back(recordText("Copy", c));
    return 0;
  };
  h.Exec = [](void *u, TncWbxmlExec *c) {
    calls(u).push_back(recordText(c));
    return 0;
  };
  h.Move = [](void *u, TncWbxmlMove *c) {
    calls(u).push_back(recordText("Move", c));
    return 0;
  };
  h.Search = [](void *u, TncWbxmlSearch *c) {
    calls(u).push_back(recordText(c));
    return 0;
  };
  return h;
}

// The trace must not be null, because its position is written after the run. If the create call
// fails, the trace is left as it was.
TncErrorCode decodeBytes(const Bytes &message, uint8_t version, DecodeTrace *trace) {
  TncWbxmlDecoder *d = nullptr;
  TncErrorCode code = tncWbxmlDecoderStructCreate(&d, trace, version);
  if (code != 0) return code;
  d->handlers = traceHandlers();
  TncDataBuffer *in = nullptr;
  tncBufferCreate(&in, 16);
  tncBufferAppend(in, message.data(), static_cast<uint32_t>(message.size()));
  code = tncWbxmlDecoderStructInit(d, in);
  if (code == 0) code = tncWbxmlDecoder(d);
  // Read before the decoder is deleted, and also after a failed init or run, so a test can see
  // where a refused message stopped.
  trace->position = d->position;
  tncBufferDelete(in);
  tncWbxmlDecoderStructDelete(d);
  return code;
}

// A file that cannot be opened gives an empty vector, not an error, so callers have to check for
// that.
Bytes readFixture(const std::string &name) {
  std::ifstream f(std::string(SYNCML_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string readFixtureText(const std::string &name) {
  Bytes b = readFixture(name);
  return std::string(b.begin(), b.end());
}

// A NUL that the message needs must be joined on as its own part, as in cat({str("xx"), {0}}).
Bytes str(const std::string &s) {
  return Bytes(s.begin(), s.end());
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// 0x1D is 29, the length of the document type text in the string table. The text has no NUL here,
// so changing it means changing this length.
Bytes syncml11Header() {
  return cat({{0x02, 0x00, 0x00, 0x6A, 0x1D}, str("-//SYNCML//DTD SyncML 1.1//EN")});
}

#include "tnc_wbxml_tokens.h"

// Set up at run time, so initialisers of globals in other source files must not rely on it.
const Bytes kEnd{0x01};

// el(0x07, "b64") gives 47 03 62 36 34 00 01: the tag with its content bit 0x40, STR_I, the text,
// its NUL and the END. That is the value's size plus 4.
Bytes el(uint8_t token, const std::string &value) {
  Bytes b;
  b.reserve(value.size() + 4);
  b.push_back(static_cast<uint8_t>(token | 0x40));
  b.push_back(0x03);
  b.insert(b.end(), value.begin(), value.end());
  b.push_back(0x00);
  b.push_back(0x01);
  return b;
}

// Needs a matching kEnd. A tag without the 0x40 bit is a complete empty element and takes no END.
Bytes open(uint8_t token) {
  return {static_cast<uint8_t>(token | 0x40)};
}

Bytes syncHdr() {
  return cat({open(SML_SYNCHDR), el(SML_VERDTD, "1.1"), el(SML_VERPROTO, "SyncML/1.1"),
              el(SML_SESSIONID, "1"), el(SML_MSGID, "1"), open(SML_TARGET), el(SML_LOCURI, "dev"),
              kEnd, open(SML_SOURCE), el(SML_LOCURI, "pc"), kEnd, kEnd});
}

// Adds no Final; a body that wants one brings it. The two ENDs close SyncBody and SyncML, and
// tests that cut the message count on them being its last two bytes.
Bytes message(const Bytes &body) {
  return cat({syncml11Header(), open(SML_SYNCML), syncHdr(), open(SML_SYNCBODY), body, kEnd, kEnd});
}

// The switch back to page 0 comes before the END, so that the tags following the Meta are read as
// SyncML tags again.
Bytes meta(const Bytes &content) {
  return cat({open(SML_META), {0x00, 0x01}, content, {0x00, 0x00}, kEnd});
}
