/*
 * Turns a screen saver's arguments into StartOptions, or into one line of error text.
 * IsHackCommandLine only scans for the words that select this mode. ParseHackCommandLine then sets
 * the mode's defaults and walks the words from left to right, so a later option replaces an
 * earlier one or a default. For each option that takes a value, TakesValue admits the name,
 * TakeValue checks and stores the value, and ValuesOf words the error when it is refused. These
 * three name the same options, so a new one has to be added to each.
 */
#include "app/hack_options.h"

#include <cstring>
#include <string_view>

#include "zoom/choices.h"

namespace {

// "-name" or "--name" to "name"; null for a word that is no option.
const char* OptionName(const char* word) {
  if (word[0] != '-') return nullptr;
  // Reading word[1] is in bounds, as a lone "-" still has its terminator there. "-" and "--" both
  // give an empty name, which the parser then reports as unknown.
  return word[1] == '-' ? word + 2 : word + 1;
}

// The number goes through a local, so a refused text leaves *member as it was.
bool ParseNumber(const char* text, int64_t low, int64_t high, std::optional<int32_t>* member) {
  int32_t number = 0;
  if (!ReadNumber(text, NumberForm::Digits, low, high, &number)) return false;
  *member = number;
  return true;
}

// One option with its value; false when the value is bad.
bool TakeValue(const std::string& name, const char* value, StartOptions* options) {
  SettingsPresets& p = options->presets;
  if (name == "window-id") return ParseWindowId(value, &options->hostWindow);
  if (name == "speed") return ParseNumber(value, 1, 4, &p.Speed);
  if (name == "detail") {
    // Hack mode starts with screenDetail on, so a word from the table must also switch it off, or
    // the chosen detail would not stand alone.
    options->screenDetail = std::strcmp(value, kScreenDetailWord) == 0;
    return options->screenDetail || PresetChoice(value, kDetailTable, &p.Detail);
  }
  if (name == "steer") return PresetChoice(value, kSteerTable, &p.Steer);
  if (name == "filter") return PresetChoice(value, kFilterTable, &p.Filter);
  if (name == "rate") return ParseNumber(value, 1, 1000, &p.Rate);
  if (name == "seed") {
    uint32_t seed = 0;
    if (!ReadNumber(value, NumberForm::Digits, 0, UINT32_MAX, &seed)) return false;
    options->seed = seed;
  } else if (name == "log") {
    if (*value == '\0') return false;
    options->logFile = value;
    options->noLog = false;
  }
  return true;
}

// What an option's value may be, in the words of the help.
std::string ValuesOf(const std::string& name) {
  if (name == "window-id") return "a window's number, decimal or 0x hex";
  if (name == "speed") return "1 to 4";
  if (name == "detail") return ListWords(DetailOptionWords());
  if (name == "steer") return kSteerTable.Words(&Choice::option);
  if (name == "filter") return kFilterTable.Words(&Choice::option);
  if (name == "rate") return "1 to 1000";
  if (name == "seed") return "0 to 4294967295";
  return "a file name";
}

// The gate before TakeValue, which returns true for a name it has no branch for.
bool TakesValue(const std::string& name) {
  static const char* const kWithValue[] = {"window-id", "speed", "detail", "steer",
                                           "filter",    "rate",  "seed",   "log"};
  for (const char* n : kWithValue) {
    if (name == n) return true;
  }
  return false;
}

}  // namespace

bool ParseWindowId(const char* text, uint64_t* id) {
  std::string_view digits(text);
  NumberForm form = NumberForm::Digits;
  // The prefix picks the base and is cut off: "0x1f" is read as hex "1f", 31, while "31" stays
  // decimal.
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    form = NumberForm::Hex;
  }
  return ReadNumber(digits, form, 1, UINT32_MAX, id);
}

bool IsHackCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* name = OptionName(argv[i]);
    if (name == nullptr) continue;
    // The ten characters compared include the '=', so "window-id=5" matches and "window-idx" does
    // not.
    if (std::strcmp(name, "root") == 0 || std::strcmp(name, "window-id") == 0 ||
        std::strncmp(name, "window-id=", 10) == 0) {
      return true;
    }
  }
  return false;
}

CommandLineOutcome ParseHackCommandLine(int argc, char** argv, const char* screensaverWindow,
                                        StartOptions* options, std::string* error) {
  *options = StartOptions{};
  options->hack = true;
  options->noGuide = true;
  options->autopilot = true;
  // The screen saver's window is the screen: a picture of its own size is sharp there.
  options->screenDetail = true;
  // A hack spends its time asleep: clock pacing at 30 Hz unless the dialog says otherwise.
  options->presets.Sync = ValueOf(SyncMode::CLOCK);
  options->presets.Rate = 30;
  options->noLog = true;
  bool root = false, windowGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    const char* bare = OptionName(word);
    if (bare == nullptr) {
      *error = std::string("unexpected argument '") + word + "'";
      return CommandLineOutcome::Bad;
    }
    std::string name = bare;
    const char* value = nullptr;
    const size_t equals = name.find('=');
    if (equals != std::string::npos) {
      // The value points into argv itself, not into the local name, which is cut at the first '='.
      // "-log=a=b" gives the name "log" and the value "a=b".
      value = bare + equals + 1;
      name.resize(equals);
    }
    if (name == "root" || name == "autopilot" || name == "no-autopilot") {
      if (value != nullptr) {
        *error = std::string("option '") + word + "' takes no value";
        return CommandLineOutcome::Bad;
      }
      if (name == "root") root = true;
      else options->autopilot = name == "autopilot";
      continue;
    }
    if (!TakesValue(name)) {
      *error = std::string("unknown option '") + word + "'";
      return CommandLineOutcome::Bad;
    }
    if (value == nullptr) {
      if (i + 1 >= argc) {
        *error = std::string("option '") + word + "' needs a value: " + ValuesOf(name);
        return CommandLineOutcome::Bad;
      }
      // The next word is taken whatever it looks like, a leading dash included, and the loop then
      // skips it.
      value = argv[++i];
    }
    if (!TakeValue(name, value, options)) {
      // Cut at '=' but with its dashes kept: "--speed=9" is reported as "--speed".
      const std::string typed(word, std::strcspn(word, "="));
      *error = std::string("invalid value '") + value + "' for " + typed + "; it takes " + ValuesOf(name);
      return CommandLineOutcome::Bad;
    }
    windowGiven = windowGiven || name == "window-id";
  }
  // -root: the screen saver's window when it names one, else the screen itself (0).
  if (root && !windowGiven) {
    // Decided after the loop so that an explicit window-id wins whether it stands before or after
    // -root. An empty variable counts as unset.
    options->hostWindow = 0;
    if (screensaverWindow != nullptr && *screensaverWindow != '\0' &&
        !ParseWindowId(screensaverWindow, &options->hostWindow)) {
      *error = std::string("invalid XSCREENSAVER_WINDOW '") + screensaverWindow + "'";
      return CommandLineOutcome::Bad;
    }
  }
  return CommandLineOutcome::Run;
}
