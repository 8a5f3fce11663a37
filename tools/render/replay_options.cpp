/*
 * Turns a replay's command line into a ReplayOptions in one pass from left to right, stopping at
 * the first argument it cannot use with one line in *error. Each name is first sorted into a plain
 * switch, an option the flight decides, an unknown one or one with a value, and only the last kind
 * reaches TakeValue. Checks that need the whole line, the order of the two cycles and the presence
 * of an output, wait until the loop is over.
 */
#include "tools/render/replay_options.h"

#include <cstring>

#include "zoom/choices.h"

namespace {

// Options of the other modes that a flight decides.
bool SetByTheFlight(const std::string& name) {
  static const char* const names[] = {"--frames", "--detail", "--size", "--seed", "--cursor",
                                      "--path", "--speed", "--steer", "--filter", "--autopilot",
                                      "--cycles", "--focus", "--strip", "--threads"};
  // Whole names are compared, so --frames is refused here while --frames-dir still passes as an
  // output.
  for (const char* n : names) {
    if (name == n) return true;
  }
  return false;
}

// Expects a name that TakesValue accepted: whatever matches no earlier branch is stored as
// --to-cycle. An option added to one of the two functions must be added to the other.
bool TakeValue(const std::string& name, const char* value, ReplayOptions* o) {
  if (const OutputKind* output = FindOutput(name, OutputMode::Frames)) {
    return o->outputs.Set(output, value);
  }
  if (name == "--replay") {
    o->flightFile = value;
    return *value != '\0';
  }
  if (name == "--window") {
    o->windowGiven = true;
    return ReadNumberPair(value, 'x', NumberForm::Digits, 16, 8192, &o->windowWidth,
                          &o->windowHeight);
  }
  uint32_t* cycle = name == "--from-cycle" ? &o->fromCycle : &o->toCycle;
  return ReadNumber(value, NumberForm::Digits, 0, UINT32_MAX, cycle);
}

bool TakesValue(const std::string& name) {
  return name == "--replay" || name == "--window" || name == "--from-cycle" ||
         name == "--to-cycle" || FindOutput(name, OutputMode::Frames) != nullptr;
}

}  // namespace

bool AsksForReplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--replay") == 0) return true;
  }
  return false;
}

bool ParseReplayArguments(int argc, char** argv, ReplayOptions* o, std::string* error) {
  bool fromGiven = false, toGiven = false;
  // A switch moves i by one, an option with its value by two: for "--replay a.flight --quiet" i
  // runs 1, 3, 4.
  for (int i = 1; i < argc;) {
    const std::string name = argv[i];
    if (name == "--quiet") {
      o->quiet = true;
      ++i;
      continue;
    }
    // Tested before TakesValue, which would otherwise have --seed reported as unknown.
    if (SetByTheFlight(name)) {
      *error = name + " cannot be used with --replay: the flight sets it";
      return false;
    }
    if (!TakesValue(name)) {
      *error = "unknown option " + name + " (see --help)";
      return false;
    }
    if (i + 1 >= argc) {
      *error = name + " needs a value";
      return false;
    }
    const char* value = argv[i + 1];
    if (!TakeValue(name, value, o)) {
      *error = "bad value for " + name + ": " + value;
      return false;
    }
    fromGiven = fromGiven || name == "--from-cycle";
    toGiven = toGiven || name == "--to-cycle";
    i += 2;
  }
  // Equal ends pass, since both are included: 7 and 7 draw one cycle.
  if (fromGiven && toGiven && o->toCycle < o->fromCycle) {
    *error = "--to-cycle " + std::to_string(o->toCycle) + " comes before --from-cycle " +
             std::to_string(o->fromCycle);
    return false;
  }
  if (o->outputs.Empty()) {
    *error = "nothing would be written: give " + OutputChoices(OutputMode::Frames) + " (see --help)";
    return false;
  }
  return true;
}

std::string ReplayUsage() {
  return std::string("  --replay FILE       draw the flight in FILE, recorded by zoomscape, each\n"
         "                      finished picture checked against the recording\n"
         "  --window WxH        frame size of the replay (default the recorded window)\n"
         "  --from-cycle N      start at cycle N of the flight (counted from 0 across\n"
         "                      its segments; default 0)\n"
         "  --to-cycle N        end after cycle N of the flight (default its last)\n") +
         OutputUsage(OutputMode::Frames);
}
