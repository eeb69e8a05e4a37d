// The video writer: the library's video callback queues finished frames, a
// thread of the program dumps the first eleven to "/data/<n>_v.yuv" and hands
// every frame back to the library.
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

#include "camtest.h"
#include "handset/settings.h"

namespace {

struct Node {
  CamFrame *frame;
  Node *next;
};

// Guards head, tail, count and stop_requested. camtest_video_dequeue relies on its callers for the
// lock.
pthread_mutex_t queue_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t queue_cond = PTHREAD_COND_INITIALIZER;
// head and tail are both null when the queue is empty, and count matches the number of linked
// nodes.
Node *head = nullptr;
Node *tail = nullptr;
int count = 0;
bool stop_requested = false;  // guarded by queue_mutex
int frame_counter = 0;        // writer thread only
pthread_t writer;
bool writer_running = false;  // main thread only

// Holds queue_mutex for the whole loop except while pthread_cond_wait sleeps, so the dequeue below
// runs under the lock.
void *writer_thread(void *) {
  pthread_mutex_lock(&queue_mutex);
  for (;;) {
    while (count <= 0 && !stop_requested) pthread_cond_wait(&queue_cond, &queue_mutex);
    // Stop is tested before the dequeue, so frames still queued at that moment are not written.
    if (stop_requested) break;
    CamFrame *frame = camtest_video_dequeue();
    if (frame) {
      camtest_video_write_frame(frame);
      camtest_video_frame_release(frame);
    }
  }
  pthread_mutex_unlock(&queue_mutex);
  return nullptr;
}

}  // namespace

void test_app_kxcamera_videoframe_callback(CamFrame *frame) {
  if (frame) camtest_video_enqueue(frame);
}

void camtest_video_enqueue(CamFrame *frame) {
  pthread_mutex_lock(&queue_mutex);
  auto *node = static_cast<Node *>(malloc(sizeof(Node)));
  if (node) {
    node->frame = frame;
    node->next = nullptr;
    if (tail) {
      tail->next = node;
    } else {
      head = node;
    }
    tail = node;
    ++count;
  }
  pthread_mutex_unlock(&queue_mutex);
  pthread_cond_signal(&queue_cond);
}

// Unlinks the oldest node and gives its frame, or null when the queue is empty. The caller must
// hold queue_mutex.
CamFrame *camtest_video_dequeue() {
  Node *node = head;
  if (!node) return nullptr;
  head = node->next;
  // Without this, tail would point at the node freed below and the next enqueue would write into
  // it.
  if (!head) tail = nullptr;
  --count;
  CamFrame *frame = node->frame;
  free(node);
  return frame;
}

void camtest_video_flush() {
  pthread_mutex_lock(&queue_mutex);
  while (camtest_video_dequeue()) {
  }
  pthread_mutex_unlock(&queue_mutex);
}

void camtest_video_write_frame(CamFrame *frame) {
  int n = frame_counter++;
  // n starts at 0, so 0 to 10 pass and give the eleven files; later frames are counted but not
  // written.
  if (n > 10) return;
  char dir[256], name[256];
  if (handset_path("/data", dir, sizeof dir) < 0) return;
  if (!camtest_file_name(name, dir, "%d_v.yuv", n)) return;
  // Writes cbcr_off bytes plus half as many again: 307200 gives 460800. The cast comes first so
  // the product is computed in size_t.
  camtest_write_file(name, frame->buffer, static_cast<size_t>(frame->cbcr_off) * 3 / 2);
}

void camtest_video_frame_release(CamFrame *frame) {
  if (frame && LINK_camframe_free_video) LINK_camframe_free_video(frame);
}

int camtest_video_writer_start() {
  if (writer_running) camtest_video_writer_stop();
  pthread_mutex_lock(&queue_mutex);
  // The flag stays true after a stop; a thread started without this reset would leave its loop at
  // once.
  stop_requested = false;
  pthread_mutex_unlock(&queue_mutex);
  if (pthread_create(&writer, nullptr, writer_thread, nullptr) != 0) return -1;
  writer_running = true;
  return 0;
}

void camtest_video_writer_stop() {
  if (writer_running) {
    pthread_mutex_lock(&queue_mutex);
    stop_requested = true;
    pthread_cond_signal(&queue_cond);
    pthread_mutex_unlock(&queue_mutex);
    // Joins after the unlock, because the writer needs the mutex to return from its wait and see
    // the flag.
    pthread_join(writer, nullptr);
    writer_running = false;
  }
  camtest_video_flush();
}

void camtest_video_reset() {
  camtest_video_writer_stop();
  // The counter has no lock, so it is reset after the join, when the writer can no longer touch
  // it.
  frame_counter = 0;
}
