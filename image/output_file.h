#pragma once
// A file written under a temporary name in its own folder and renamed over the requested
// name only when every byte is on disk, so a failed or interrupted write never leaves a
// half-written file under that name. Dropped without Commit, the temporary file goes.
// A name that is a device or a pipe (/dev/stdout, a FIFO) is written to directly: a file
// renamed over it would take its place instead of reaching it.

#include <cstdio>
#include <string>

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path(std::move(path)) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the temporary file; false with *error ("cannot write PATH: reason").
  bool Open(std::string* error);
  // The open temporary file, for writers that take a stream.
  FILE* Stream() const { return stream; }
  bool Write(const void* data, size_t bytes, std::string* error);
  // Closes and renames into place; false with *error, and then nothing is left behind.
  bool Commit(std::string* error);

 private:
  bool Fail(const std::string& reason, std::string* error);
  void Discard();

  std::string path;
  std::string temporary;
  FILE* stream = nullptr;
  bool direct = false;  // written to the named device or pipe itself
};
