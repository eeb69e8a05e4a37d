// The router's own AT command service.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Whether a zero-terminated line begins with one of the 18 local commands
// (letter case ignored).
bool ql_local_cmd_known(const char *line);
// Answers one local command; `line` holds n bytes and a zero byte.
void ql_handle_local_at_cmd(char *line, int n);
// The answer to a command the router does not know: the line's text as
// echo, then "\r\nERROR\r\n".
void ql_answer_unknown(const uint8_t *line, size_t n);
