#pragma once
// What the renderer writes: each output (the zoom's PNG frames, its stream, the still's
// files) is one writer behind RenderOutput, listed once in OutputKinds() with its option,
// its help line, its memory and whether its frames must go out in order. The option
// parsers, the help text and the frame sink all read that list, so a new output is a
// writer file and a line of the list.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Pix16;

// What a writer is handed: a frame read back from the zoom, or the still's final picture.
struct OutputFrame {
  int index = 0;  // frames from 0, in the order they were drawn
  int width = 0;
  int height = 0;
  // A frame: 4 bytes a pixel (blue, green, red, unused), rows from the bottom up, as
  // OpenGL reads it back fastest.
  const uint8_t* bgra = nullptr;
  const Pix16* picture = nullptr;  // the still: its HSV pictures and display picture
};

class RenderOutput {
 public:
  virtual ~RenderOutput() = default;
  // Makes the folder or opens the file; false with *error.
  virtual bool Open(std::string* error) = 0;
  // Called from the frame sink's workers at once for frames of outputs that go in any
  // order; an in-order output puts the frames it is handed in order itself. False with
  // *error; nothing more is handed to it then.
  virtual bool Write(const OutputFrame& frame, std::string* error) = 0;
  // Everything written is on its way to the disk; false with *error.
  virtual bool Close(std::string* error) = 0;
};

enum class OutputMode { Still, Frames };

struct OutputKind {
  const char* option;  // "--y4m"
  const char* value;   // "FILE", as the help names it
  const char* help;    // the help line's words after the option
  OutputMode mode;
  // Frames that must reach the file in their order (a stream): the sink gives such an
  // output few workers, as more would only wait for their turn.
  bool inOrder;
  // Bytes the writer takes for frames of that size beyond the sink's frame buffers, with
  // `workers` threads writing.
  uint64_t (*bytes)(int width, int height, int workers);
  // A writer of `target` (the option's value) for frames of width x height.
  std::unique_ptr<RenderOutput> (*make)(const std::string& target, int width, int height);
};

// Every output, in the order of the help text and of writing.
const std::vector<OutputKind>& OutputKinds();
// The output of that option and mode; null when there is none.
const OutputKind* FindOutput(const std::string& option, OutputMode mode);
// The help lines of a mode's outputs.
std::string OutputUsage(OutputMode mode);
// "--png, --hsv or --rgba": a mode's output options, for the line that asks for one.
std::string OutputChoices(OutputMode mode);

// The outputs a command line asks for, each with its target, in the list's order; the
// last value given for an option counts.
class OutputTargets {
 public:
  // False when the value is empty.
  bool Set(const OutputKind* kind, const std::string& target);
  bool Empty() const { return chosen.empty(); }
  // The target of that option, "" when not asked for.
  std::string Target(const std::string& option) const;
  const std::vector<std::pair<const OutputKind*, std::string>>& Chosen() const { return chosen; }

 private:
  std::vector<std::pair<const OutputKind*, std::string>> chosen;
};

// The writers of each kind, in their own files.
std::unique_ptr<RenderOutput> MakePngFrames(const std::string& folder, int width, int height);
std::unique_ptr<RenderOutput> MakeY4mStream(const std::string& file, int width, int height);
uint64_t Y4mStreamBytes(int width, int height, int workers);
std::unique_ptr<RenderOutput> MakeStillPng(const std::string& file, int width, int height);
std::unique_ptr<RenderOutput> MakeStillHsv(const std::string& file, int width, int height);
std::unique_ptr<RenderOutput> MakeStillRgba(const std::string& file, int width, int height);
