// The JPEG output of a snapshot: the main thread opens the file and waits;
// the library's encoder thread writes the fragments and closes it with the
// final callback, which hands the output back (a binary semaphore, since the
// hand-over crosses threads).
#include <errno.h>
#include <semaphore.h>
#include <stdio.h>
#include <time.h>

#include <atomic>
#include <mutex>

#include "camtest.h"
#include "handset/settings.h"

FILE *jpege_fout = nullptr;

namespace {

// Free (1) while no JPEG is being written.
sem_t &jpeg_encoder_ready() {
  static sem_t s;
  static std::once_flag once;
  std::call_once(once, [] { sem_init(&s, 0, 1); });
  return s;
}

std::mutex fout_mutex;     // the file between the main thread and the encoder
bool output_busy = false;  // main thread only
// Set while the output is handed to the encoder; whoever clears it gives the
// semaphore back, so it stays binary when a late final callback comes.
std::atomic<bool> handed_over{false};

void hand_back() {
  if (handed_over.exchange(false)) sem_post(&jpeg_encoder_ready());
}

void sem_wait_retry(sem_t &s) {
  while (sem_wait(&s) != 0 && errno == EINTR) {
  }
}

void close_output() {
  std::lock_guard<std::mutex> lock(fout_mutex);
  if (jpege_fout) fclose(jpege_fout);
  jpege_fout = nullptr;
}

}  // namespace

int camtest_jpeg_open_output(const char *path) {
  sem_wait_retry(jpeg_encoder_ready());
  output_busy = true;
  close_output();
  FILE *f = fopen(path, "wb");
  if (!f) {
    output_busy = false;
    sem_post(&jpeg_encoder_ready());
    return -1;
  }
  std::lock_guard<std::mutex> lock(fout_mutex);
  jpege_fout = f;
  handed_over = true;
  return 0;
}

void test_app_jpeg_fwrite(uint8_t *data, uint32_t len) {
  std::lock_guard<std::mutex> lock(fout_mutex);
  // A fragment with no open output is dropped.
  if (jpege_fout && data) fwrite(data, 1, len, jpege_fout);
}

void test_app_jpeg_fclose() {
  close_output();
  hand_back();
}

void camtest_jpeg_abandon() {
  close_output();
  output_busy = false;
  hand_back();
}

// Returns once the last JPEG is closed. An encoder that never sends its
// final callback is given up after the camera's longest command time-out
// (50 s).
void camtest_jpeg_wait() {
  if (!output_busy) return;
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  // Under a time scale still long enough for an encode on a loaded machine.
  unsigned ms = handset_scale_ms(50000);
  if (ms < 5000) ms = 5000;
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  int r;
  while ((r = sem_timedwait(&jpeg_encoder_ready(), &deadline)) != 0 && errno == EINTR) {
  }
  if (r != 0) {
    // Given up: the output is closed and the hand-over taken back.
    close_output();
    hand_back();
    sem_wait_retry(jpeg_encoder_ready());
  }
  output_busy = false;
  sem_post(&jpeg_encoder_ready());
}
