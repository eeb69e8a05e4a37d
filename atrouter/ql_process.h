// The router process: start-up, signals, exit and the main loop.
#pragma once

// Start-up sequence; returns 1.
int ql_init();
// ql_init, then the line poll every pass; never returns.
[[noreturn]] void ql_main_loop();
void ql_privilege_drop();
void ql_exit_handler(int sig);
void ql_sigusr1_handler(int sig);
void ql_sigusr2_handler(int sig);
