// Line classifier: which path a chunk from the PC takes in command mode.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Compares n bytes, ASCII letter case ignored; 0 when equal.
int ql_strncasecmp(const char *a, const char *b, uint32_t n);

// `line` is a zero-terminated text.
bool ql_is_mobexstart(const char *line);
bool ql_is_local_at_cmd(const char *line);
// 1 when a dial-up dial ("ATDT...") timed out waiting for the phone's own
// data connection to go down; blocks the caller for that wait.
int ql_check_dun_dial(const char *line);

// The state for a chunk that arrives in command mode: the short-line rule
// for one and two bytes, then the prefixes. `chunk` holds n bytes followed
// by a zero byte. Returns QL_STATE_COMMAND only for a timed-out dial.
int ql_classify_line(const uint8_t *chunk, size_t n);
