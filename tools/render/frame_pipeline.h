#pragma once
// Frames written on worker threads while the next frames render. Each frame is read back
// into a buffer of its own and queued; a worker hands it to the writer and frees the
// buffer. With one worker the frames are written in the order they were queued (a stream);
// with several, in whatever order the workers finish, for outputs named by frame number.
// A fixed set of buffers bounds the memory: when all are queued, the renderer waits.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FramePipeline {
 public:
  // Writes frame `index` from `pixels`; false with *error.
  using Writer = std::function<bool(int index, const uint8_t* pixels, std::string* error)>;

  // Buffers of `frameBytes` each, `workers` threads (at least 1).
  FramePipeline(size_t frameBytes, int workers, Writer writer);
  ~FramePipeline();  // writes what is queued, then stops the workers
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;

  // A buffer for a frame; waits until one is free. Null once a frame has failed. Several
  // may be out at once (frames read back while the next ones are drawn).
  uint8_t* Buffer();
  // Queues the frame in `pixels`, a buffer handed out by Buffer() (null: nothing to queue).
  // False, with the first failure in *error, once any frame could not be written; nothing
  // more is written then, and the buffer is taken back.
  bool Submit(int index, uint8_t* pixels, std::string* error);
  // Waits until every queued frame is written; false with the first failure.
  bool Finish(std::string* error);

  // Workers for outputs that may finish in any order: one per processor beside the
  // renderer's own, at most 8.
  static int WorkersForMachine();
  // The buffers a pipeline of that many workers holds.
  static int Buffers(int workers);

 private:
  struct Job {
    int index;
    uint8_t* pixels;
  };
  void Work();
  bool Failed(std::string* error) const;

  const Writer writer;
  std::vector<std::unique_ptr<uint8_t[]>> buffers;
  std::vector<uint8_t*> freeBuffers;
  std::deque<Job> queue;
  int busy = 0;
  bool stopping = false;
  std::string failure;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::thread> threads;
};
