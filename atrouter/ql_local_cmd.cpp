#include "ql_local_cmd.h"

#include <string.h>

#include <string>

#include "ql_modem.h"

void ql_answer_unknown(const uint8_t *line, size_t n) {
  std::string reply(reinterpret_cast<const char *>(line),
                    strnlen(reinterpret_cast<const char *>(line), n));
  reply += "\r\nERROR\r\n";
  ql_write_usb(reinterpret_cast<const uint8_t *>(reply.data()), reply.size());
}

// The device-information commands are not served yet: each gets the answer
// for an unknown command.
void ql_handle_local_at_cmd(char *line, int n) {
  if (n < 2) return;
  ql_answer_unknown(reinterpret_cast<const uint8_t *>(line), static_cast<size_t>(n));
}
