// The link to the sync agent: the local stream socket, the start and stop
// signals and the relay in both directions.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

// Creates, binds and listens on "/data/.pcsync_stream"; exits the process
// with status 1 when that fails.
void ql_pcsync_listen();
// Accepts and serves the agent, one connection at a time; never returns.
void ql_pcsync_thread();
// Serves one accepted connection until the link ends (the body of the
// thread's loop, after the peer checks).
void ql_pcsync_serve(int fd);
// Makes `fd` the connected agent; what the PC sends starts a new stream.
void ql_pcsync_attach(int fd);
// Sends a chunk from the PC to the agent, or starts the agent; 1/0.
int ql_send_to_pcsync(const uint8_t *data, int n);
// Ends the link from another thread: the serving thread sees the end and
// closes (ql_pcsync_close).
void ql_pcsync_end_link();
// The end of a served link: closes the socket, SIGUSR2 to the agent, the
// PC-service STOP broadcasts.
void ql_pcsync_close(int fd);
// During a session: the made-up DISCONNECT to the agent, the link ended,
// returns QL_STATE_DISCONNECT_SENT; otherwise returns `value`.
int ql_pcsync_abort(int value);

// The agent process: named `name` under /proc and run by `owner`; -1 when
// none.
pid_t ql_find_pid_by_name(const char *name, uid_t owner);
// The process name of `pid` (at most 15 characters) into `out` (16 bytes);
// false when it cannot be read.
bool ql_read_proc_name(pid_t pid, char *out);
// SIGUSR1 to the agent: -1 when no such process, else kill()'s result.
int ql_signal_pcsync_start();
void ql_signal_pcsync_stop();
