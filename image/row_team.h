#pragma once
// A few helper threads that share out the rows of one strip with the thread that asks.
// The rows are numbered; every thread takes the next one nobody has taken yet. The asking
// thread works too, and once no row is left it waits only for the rows still being made,
// never for a helper that has not woken yet: on a busy machine a late helper costs the
// frame nothing but its share of the speed-up.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RowTeam {
 public:
  // `helpers` threads beside the asking one (0: everything on the asking thread). Fewer
  // when the system gives fewer.
  explicit RowTeam(int helpers);
  ~RowTeam();
  RowTeam(const RowTeam&) = delete;
  RowTeam& operator=(const RowTeam&) = delete;

  // Calls work(i) once for every i from 0 to count - 1, on this thread and the helpers,
  // and returns when every call has returned. Calls from one thread at a time.
  void Share(uint32_t count, const std::function<void(uint32_t)>& work);

  int Helpers() const { return static_cast<int>(threads.size()); }

 private:
  void Help();
  void TakeRows(const std::function<void(uint32_t)>& work, uint32_t rows);

  std::mutex mutex;
  std::condition_variable posted;
  std::condition_variable left;
  const std::function<void(uint32_t)>* job = nullptr;  // while open
  uint32_t count = 0;
  std::atomic<uint32_t> nextRow{0};
  uint64_t generation = 0;
  int working = 0;  // helpers inside the open job
  bool stopping = false;
  std::vector<std::thread> threads;
};
