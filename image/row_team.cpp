/*
 * Shares rows out through one atomic counter. Share posts a job under the mutex and wakes the
 * helpers; then it and they draw row numbers until none is left. Share returns only when no helper
 * is still inside the job.
 */
#include "image/row_team.h"

#include <system_error>

RowTeam::RowTeam(int helpers) {
  for (int i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
      break;  // the rows then go to the threads there are
    }
  }
}

RowTeam::~RowTeam() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  posted.notify_all();
  for (std::thread& t : threads) t.join();
}

void RowTeam::TakeRows(const std::function<void(uint32_t)>& work, uint32_t rows) {
  // Each thread stops on its first number past the end: 3 rows drawn by 2 threads leave the
  // counter at 5.
  for (uint32_t row = nextRow.fetch_add(1); row < rows; row = nextRow.fetch_add(1)) work(row);
}

void RowTeam::Share(uint32_t rows, const std::function<void(uint32_t)>& work) {
  if (threads.empty() || rows < 2) {
    for (uint32_t row = 0; row < rows; ++row) work(row);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    job = &work;
    count = rows;
    nextRow.store(0);
    generation += 1;
  }
  posted.notify_all();
  TakeRows(work, rows);
  // Every row is taken; the helpers still inside finish theirs, and none joins any more.
  std::unique_lock<std::mutex> lock(mutex);
  // From here `working` can only fall, so no helper uses the caller's `work` after Share returns.
  job = nullptr;
  left.wait(lock, [this] { return working == 0; });
}

void RowTeam::Help() {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    // Comparing generations keeps a helper that has finished from joining the same job twice.
    posted.wait(lock, [&] { return stopping || generation != seen; });
    if (stopping) return;
    seen = generation;
    if (job == nullptr) continue;  // woke after the job was over
    working += 1;
    const std::function<void(uint32_t)>& work = *job;
    const uint32_t rows = count;
    lock.unlock();
    TakeRows(work, rows);
    lock.lock();
    if (--working == 0) left.notify_all();
  }
}
