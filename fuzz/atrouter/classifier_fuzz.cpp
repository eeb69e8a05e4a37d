// Arbitrary USB chunks through the line classifier and the OBEX boundary
// tracker of a session.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "obex_boundary.h"
#include "ql_classifier.h"
#include "ql_info.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // No properties: a dial never waits for the data connection.
  setenv("HANDSET_PROPS", "/nonexistent/props", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > QL_LINE_BUFFER_SIZE) return 0;
  // The reader's buffer: the chunk and a terminating zero.
  std::vector<uint8_t> chunk(data, data + size);
  chunk.push_back(0);
  int state = ql_classify_line(chunk.data(), size);
  const char *text = reinterpret_cast<const char *>(chunk.data());
  bool start = ql_is_mobexstart(text);
  bool local = ql_is_local_at_cmd(text);
  if (state != QL_STATE_PCSYNC && state != QL_STATE_LOCAL && state != QL_STATE_MODEM &&
      state != QL_STATE_SHORT_LINE)
    abort();
  if (size >= 3 && state != (start ? QL_STATE_PCSYNC : local ? QL_STATE_LOCAL : QL_STATE_MODEM))
    abort();

  // The same bytes as a session stream, cut at the first byte's value: the
  // same boundary, unless a malformed head dropped the rest of its chunk.
  ObexBoundary whole, cut;
  whole.feed(data, size);
  size_t at = data[0] % size;
  cut.feed(data, at);
  cut.feed(data + at, size - at);
  if (!whole.saw_malformed() && whole.at_boundary() != cut.at_boundary()) abort();
  return 0;
}
