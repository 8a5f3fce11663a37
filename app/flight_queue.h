#pragma once
// The flight's file, written on a thread of its own: a file that takes its lines slowly or
// not at all (a pipe whose reader has stopped reading, a stalled network file system) must
// never hold the zoom, its keys or its window. Lines wait in a bounded queue; once it is
// full, that line and every later one are dropped and counted, so that the file keeps a
// flight whole up to where it stops, as a run cut short leaves one.
//
// Every call that names or closes the file is the thread's, its opening too: on a stalled
// network file system even a stat() waits for as long as the server is away. The start
// waits a moment for the opening, so that a file that cannot be had is still refused before
// any window; one that takes longer is waited for by the thread alone, its lines queued.
//
// Nothing of the file is touched until the run has something to record (Begin): a run that
// fails at its start leaves an existing file as it was and no new empty one.

#include <cstddef>
#include <memory>
#include <string>

class FlightQueue {
 public:
  // Lines waiting at most; a flight writes a line every few seconds.
  static constexpr size_t kCapacity = 4096;
  // The longest the start waits for the file to be opened. A local file answers at once; a
  // network file system that takes longer has stalled, and the run goes on without it.
  static constexpr double kOpenWaitSeconds = 1.0;

  FlightQueue() = default;
  ~FlightQueue();
  FlightQueue(const FlightQueue&) = delete;
  FlightQueue& operator=(const FlightQueue&) = delete;

  // Opens the file for writing without changing it yet; a FIFO only when a program already
  // reads it (no waiting for one). False with *error, the reason, when the opening failed
  // within kOpenWaitSeconds; true when it succeeded or is still going on (StillOpening).
  bool Open(const std::string& path, std::string* error);
  // Queues a line (without its line end); never waits. Lines queued before Begin, or before
  // the file is open, wait for it; a file that could not be opened takes none.
  void Put(const std::string& line);
  // The run records: the file is emptied and the lines go out from now on.
  void Begin();
  // Waits up to `seconds` for the queued lines to be written, then lets the file go; a file
  // still being opened is not waited for. Never begun, the file is left as it was (removed
  // when this run made it). After Finish, nothing.
  void Finish(double seconds);

  // Lines dropped so far because the queue was full (and, after Finish, not written in time).
  size_t Dropped() const;
  // The file's opening had not come back when the run let it go (or, before, has not yet).
  bool StillOpening() const;
  // The first failure of the file, once: "" when there is none, or none new; otherwise
  // what went wrong and why, "cannot be opened: ..." (an opening that came back late) or
  // "could not be written: ...".
  std::string TakeFailure();

  // What the caller and the writer thread share.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared;  // kept alive by a writer thread still stuck in the file
  size_t finishedDropped = 0;      // what a finished queue counted
  bool finishedOpening = false;
  std::string finishedFailure;
  bool failureTaken = false;
};
