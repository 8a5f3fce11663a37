/*
 * Buffers circulate between the renderer and the workers: Buffer() takes one off the free list,
 * Submit() queues it with its frame index, and Work() puts it back after the writer call. One
 * mutex guards the lists, the busy count and the failure text, and one condition variable serves
 * the waits on both sides. The first failure text stays set, so jobs still queued are drained
 * without being written.
 */
#include "tools/render/frame_pipeline.h"

#include <pthread.h>

#include <algorithm>
#include <new>

FramePipeline::FramePipeline(size_t frameBytes, int workers, Writer writer_)
    : writer(std::move(writer_)) {
  workers = std::max(1, workers);
  const int count = Buffers(workers);
  // Running out of memory part-way just leaves a smaller pool; only an empty one counts as
  // failure.
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[frameBytes]);
    if (!buffer) break;
    freeBuffers.push_back(buffer.get());
    buffers.push_back(std::move(buffer));
  }
  if (buffers.empty()) failure = "no memory for the frames";
  for (int i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
}

FramePipeline::~FramePipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  for (std::thread& t : threads) t.join();
}

// Three frames being read back (see frame_readback.h), and per worker one being written and
// one waiting.
int FramePipeline::Buffers(int workers) { return 2 * std::max(1, workers) + 3; }

int FramePipeline::WorkersForMachine() {
  const unsigned processors = std::thread::hardware_concurrency();
  // An unknown processor count is reported as 0 and gives 1 worker; 4 processors give 3, and 16
  // give 8.
  return static_cast<int>(std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 8u));
}

uint8_t* FramePipeline::Buffer() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return !freeBuffers.empty() || !failure.empty(); });
  if (!failure.empty()) return nullptr;
  uint8_t* buffer = freeBuffers.back();
  freeBuffers.pop_back();
  return buffer;
}

// Takes no lock itself: callers must hold the mutex.
bool FramePipeline::Failed(std::string* error) const {
  if (failure.empty()) return false;
  *error = failure;
  return true;
}

bool FramePipeline::Submit(int index, uint8_t* pixels, std::string* error) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (Failed(error)) {
      if (pixels != nullptr) freeBuffers.push_back(pixels);
      return false;
    }
    if (pixels == nullptr) return true;
    queue.push_back(Job{index, pixels});
  }
  changed.notify_all();
  return true;
}

bool FramePipeline::Finish(std::string* error) {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return (queue.empty() && busy == 0) || !failure.empty(); });
  return !Failed(error);
}

void FramePipeline::Work() {
  // Named, so that the workers can be told from the driver's threads in a process list.
  pthread_setname_np(pthread_self(), "frame-writer");
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return stopping || !queue.empty(); });
    // Stopping alone does not end a worker; the queue must be empty too, so the destructor's join
    // waits for queued jobs.
    if (queue.empty()) return;
    const Job job = queue.front();
    queue.pop_front();
    // Counted before unlocking, so Finish() cannot mistake an empty queue for finished writes.
    busy += 1;
    const bool skip = !failure.empty();
    lock.unlock();
    std::string error;
    const bool ok = skip || writer(job.index, job.pixels, &error);
    lock.lock();
    busy -= 1;
    if (!ok && failure.empty()) failure = error;
    freeBuffers.push_back(job.pixels);
    changed.notify_all();
  }
}
