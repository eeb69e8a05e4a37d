// The router process: start-up, signal handlers, threads and the main loop.
#include "ql_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <thread>

#include "handset/settings.h"
#include "ql_info.h"
#include "ql_modem.h"
#include "ql_pcsync.h"
#include "ql_system.h"
#include "ql_usb_port.h"

namespace {

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// The radio thread ends once connected: it is made detached, so no
// finished thread waits to be joined.
void start_ril_thread() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t t;
  if (pthread_create(
          &t, &attr,
          [](void *) -> void * {
            ql_ril_thread();
            return nullptr;
          },
          nullptr) != 0)
    perror("radio thread: ");
  pthread_attr_destroy(&attr);
}

void close_if_open(std::atomic<int> &fd) {
  int v = fd.exchange(-1);
  if (v >= 0) close(v);
}

}  // namespace

void ql_sigusr1_handler(int) {}
void ql_sigusr2_handler(int) {}

// Only async-signal-safe calls: the descriptors are closed and the process
// leaves without running any exit code of its threads.
void ql_exit_handler(int) {
  close_if_open(ql_info.pcsyncSock);
  close_if_open(ql_info.listenSock);
  close_if_open(ql_info.usbFd);
  _exit(0);
}

void ql_privilege_drop() {
  ql_system_privilege_drop(ql_router_uid(), QL_KEPT_CAPS);
}

int ql_init() {
  install(SIGTERM, ql_exit_handler);
  install(SIGINT, ql_exit_handler);
  install(SIGQUIT, ql_exit_handler);
  install(SIGUSR1, ql_sigusr1_handler);
  install(SIGUSR2, ql_sigusr2_handler);
  install(SIGPIPE, SIG_IGN);

  ql_info_reset();
  ql_privilege_drop();

  ql_pcsync_listen();
  std::thread(ql_pcsync_thread).detach();

  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) {
    perror("pipe error: ");
    _exit(1);
  }
  ql_info.wakePipe[0] = pipefd[0];
  ql_info.wakePipe[1] = pipefd[1];
  std::thread(ql_usb_composition_thread).detach();

  // The modem and the radio come after the USB side: a missing data port
  // is retried without end and a missing radio for 50 s, and neither may
  // keep the PC from being served. Until the data port is open, modem
  // lines get the unknown-command answer.
  std::thread(ql_modem_thread).detach();
  start_ril_thread();
  return 1;
}

void ql_main_loop() {
  ql_init();
  for (;;) {
    ql_poll_line_state();
    handset_sleep_ms(2000);
  }
}
