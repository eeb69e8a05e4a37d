// Signals of the agent: the router's SIGUSR1 and SIGUSR2, and the fatal ones.
#include "tnc_signals.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "android/log.h"
#include "tnc_dispatch_targets.h"
#include "tnc_log.h"

namespace {

// Lines of the fatal signals, made before any signal can arrive: the handler
// only writes one of them and ends the process.
struct FatalLine {
  int signal;
  char text[24];
};
FatalLine g_fatalLines[] = {{SIGABRT, ""}, {SIGFPE, ""}, {SIGSEGV, ""}};
char g_otherLine[] = "signal(?)\n";

void makeFatalLines() {
  for (FatalLine &line : g_fatalLines) {
    char digits[12];
    int n = 0;
    for (int v = line.signal; v > 0 && n < 11; v /= 10)
      digits[n++] = static_cast<char>('0' + v % 10);
    char *p = line.text;
    memcpy(p, "signal(", 7);
    p += 7;
    while (n) *p++ = digits[--n];
    memcpy(p, ")\n", 3);
  }
}

void handOffSet(sigset_t *set) {
  sigemptyset(set);
  sigaddset(set, SIGUSR1);
  sigaddset(set, SIGUSR2);
}

// Turns the router's signals into log lines and the OBEX service start on an
// ordinary thread, where logging and posting are safe.
void *handOffThread(void *) {
  sigset_t set;
  handOffSet(&set);
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (signal == SIGUSR1) {
      tncLogText("ok......SIGUSR1");
      tncObexAdapterRunObexMsg();
    } else if (signal == SIGUSR2) {
      tncLogText("ok......SIGUSR2");
    }
  }
  return nullptr;
}

}  // namespace

void sig_handler(int signal) {
  if (signal == SIGUSR1 || signal == SIGUSR2) return;  // taken by the hand-off thread
  const char *text = g_otherLine;
  for (const FatalLine &line : g_fatalLines) {
    if (line.signal == signal) text = line.text;
  }
  handset_log_write_signal_safe(ANDROID_LOG_INFO, "KVD_MOBEX", text);
  _exit(1);
}

void tncSignalsInstall() {
  makeFatalLines();
  handset_log_open();  // the handler writes to an already open log
  sigset_t set;
  handOffSet(&set);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = sig_handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  static const int kSignals[] = {SIGABRT, SIGABRT, SIGFPE, SIGSEGV, SIGUSR1, SIGUSR2};
  for (int s : kSignals) sigaction(s, &action, nullptr);
}

void tncSignalsStartHandOff() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  if (pthread_create(&thread, &attr, handOffThread, nullptr) != 0)
    tncLogText("ERROR : signal thread create fail");
  pthread_attr_destroy(&attr);
}
