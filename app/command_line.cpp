/*
 * Turns argv into a StartOptions through getopt_long, or into one line that tells which word was
 * refused and why. ParseCommandLine hands a screen-saver command line to its own parser; otherwise
 * it walks the words, sets plain flags itself, passes values to TakeValue and builds refusals with
 * ValuesOf, RefusedLongOption and RefusedShortOption. AnswerCommandLine turns the outcome into
 * output and an exit status. It is called from a constructor that runs ahead of the program's
 * static objects, so the tables here hold constants and the help text is built on first use. The
 * state of getopt is global, so two parses must not overlap.
 */
#include "app/command_line.h"

#include "app/hack_options.h"
#include "zoom/choices.h"
#include "zoomscape_version.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The word of --fullscreen for the desktop's own mode.
constexpr const char* kDesktopWord = "desktop";

// The help; the words of each choice come from its table.
std::string Usage() {
  const std::string sizes = kWindowSizeTable.Words(&Choice::option);
  const std::string details = ListWords(DetailOptionWords());
  const std::string steers = kSteerTable.Words(&Choice::option);
  const std::string filters = kFilterTable.Words(&Choice::option);
  return std::string("Usage: zoomscape [OPTION]...\n"
    "Zooms without end into a picture that grows new detail toward the mouse cursor.\n"
    "With no options the settings (zoomscape.config) and the log (zoomscape.log) are\n"
    "kept in the current folder.\n"
    "\n"
    "  --windowed WxH        a window of inner size ") + sizes + "\n" +
    "  --fullscreen WxH      the whole screen in mode " + sizes + "\n" +
    "  --fullscreen desktop  the whole screen in the desktop's own mode (as F11)\n"
    "  --detail LEVEL        picture size: " + details + " (the window's)\n" +
    "  --speed N             zoom speed, 1 to 4\n"
    "  --steer MODE          drift toward the cursor: " + steers + "\n" +
    "  --sync MODE           frame pacing: " + ListWords(SyncOptionWords("")) + "\n" +
    "  --filter MODE         picture pixels: " + filters + "\n" +
    "  --seed N              the first picture, 0 to 4294967295 (default: the clock)\n"
    "  --config FILE         read the settings from FILE and save them there\n"
    "  --log FILE            write the log to FILE\n"
    "  --no-log              write no log\n"
    "  --no-guide            start without the guide\n"
    "  --frame-times         add the times between shown frames to the log's figures\n"
    "  --autopilot           steer by itself toward the detail of the picture\n"
    "  --autopilot idle      the autopilot steers only while nobody moves the pointer\n"
    "  --grown-start         open every picture grown, not as a speck in the black\n"
    "  --osd                 short notices over the picture after a key or a command\n"
    "  --replay FILE         play the flight recorded in FILE, then steer as usual\n"
    "  --user-dirs           the settings and the log in the user's own folders\n"
    "  --record FILE         write the flight to FILE as it goes (see the README)\n"
    "  --root                as a screen saver: on its window, else the whole screen\n"
    "  --window-id ID        as a screen saver: on the window ID (decimal or 0x hex)\n"
    "  --rate N              as a screen saver: frame rate, 1 to 1000 (default 30)\n"
    "  --no-autopilot        as a screen saver: zoom into the centre instead\n"
    "  -h, --help            show this help and end\n"
    "  --version             show the version and end\n"
    "\n"
    "With --user-dirs the settings are in $XDG_CONFIG_HOME/zoomscape (by default\n"
    "~/.config/zoomscape) and the log in $XDG_STATE_HOME/zoomscape (by default\n"
    "~/.local/state/zoomscape); missing folders are made for the user alone.\n"
    "RATE is in Hz, 1 to 1000 (clock alone keeps the rate of the settings file).\n"
    "Options override the settings file for this run; \"save settings\" writes what\n"
    "is in force. A bad option or value ends with exit status 2.\n"
    "With --replay the flight sets the seed, detail, speed, steering and filter; a\n"
    "flight that cannot be read ends with exit status 2.\n"
    "With --root or --window-id Zoomscape is a screen-saver hack: the autopilot\n"
    "steers, at 30 frames a second, with no guide, menu, keys, settings file or log;\n"
    "it takes only --speed, --detail, --steer, --filter, --rate, --seed, --log,\n"
    "--autopilot and --no-autopilot, also with one dash (-speed 3).\n"
    "Detail screen makes the picture about 1.2 times the window's width, in its\n"
    "proportions, anew for each new window size; it is the screen saver's default.\n";
}

// The literals are joined by the compiler, so the version macro must be a string literal. A
// std::string here would not be constructed yet when the early constructor prints it.
const char kVersion[] = "zoomscape " ZOOMSCAPE_VERSION "\n";

enum OptionId {
  // Starts above every character value, so no id can collide with 'h' or with the ':' and '?' that
  // getopt_long returns for failures.
  OPT_WINDOWED = 256,
  OPT_FULLSCREEN,
  OPT_DETAIL,
  OPT_SPEED,
  OPT_STEER,
  OPT_SYNC,
  OPT_FILTER,
  OPT_SEED,
  OPT_CONFIG,
  OPT_LOG,
  OPT_NO_LOG,
  OPT_NO_GUIDE,
  OPT_FRAME_TIMES,
  OPT_AUTOPILOT,
  OPT_GROWN_START,
  OPT_OSD,
  OPT_USER_DIRS,
  OPT_REPLAY,
  OPT_RECORD,
  OPT_VERSION,
};

// With a null flag pointer getopt_long returns the last column. The row of nulls ends the table
// for getopt_long and for the two loops below that look for a refused name. An option with a value
// also needs a case in TakeValue, and one in ValuesOf unless it takes a file name.
const option kOptions[] = {
    {"windowed", required_argument, nullptr, OPT_WINDOWED},
    {"fullscreen", required_argument, nullptr, OPT_FULLSCREEN},
    {"detail", required_argument, nullptr, OPT_DETAIL},
    {"speed", required_argument, nullptr, OPT_SPEED},
    {"steer", required_argument, nullptr, OPT_STEER},
    {"sync", required_argument, nullptr, OPT_SYNC},
    {"filter", required_argument, nullptr, OPT_FILTER},
    {"seed", required_argument, nullptr, OPT_SEED},
    {"config", required_argument, nullptr, OPT_CONFIG},
    {"log", required_argument, nullptr, OPT_LOG},
    {"no-log", no_argument, nullptr, OPT_NO_LOG},
    {"no-guide", no_argument, nullptr, OPT_NO_GUIDE},
    {"frame-times", no_argument, nullptr, OPT_FRAME_TIMES},
    {"autopilot", optional_argument, nullptr, OPT_AUTOPILOT},
    {"grown-start", no_argument, nullptr, OPT_GROWN_START},
    {"osd", no_argument, nullptr, OPT_OSD},
    {"user-dirs", no_argument, nullptr, OPT_USER_DIRS},
    {"replay", required_argument, nullptr, OPT_REPLAY},
    {"record", required_argument, nullptr, OPT_RECORD},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0},
};

// What an option's value may be, in the words of the help.
std::string ValuesOf(int id) {
  switch (id) {
    case OPT_WINDOWED: return kWindowSizeTable.Words(&Choice::option);
    case OPT_FULLSCREEN: {
      // The desktop word is no entry of the size table, so it is added to the list by hand, just
      // as TakeValue compares it apart from the table.
      std::vector<std::string> words = kWindowSizeTable.WordsOf(&Choice::option);
      words.emplace_back(kDesktopWord);
      return ListWords(words);
    }
    case OPT_DETAIL: return ListWords(DetailOptionWords());
    case OPT_SPEED: return "1 to 4";
    case OPT_STEER: return kSteerTable.Words(&Choice::option);
    // The range of RATE goes into the message here; the help passes an empty note because it
    // explains RATE further down.
    case OPT_SYNC: return ListWords(SyncOptionWords(" (RATE 1 to 1000)"));
    case OPT_FILTER: return kFilterTable.Words(&Choice::option);
    case OPT_SEED: return "0 to 4294967295";
    case OPT_AUTOPILOT: return "idle, or no value";
    default: return "a file name";
  }
}

// Options of the screen-saver hack alone, and what a window has instead.
struct HackOnlyOption {
  const char* name;
  // Begins with its own semicolon and space, since HackOnlyMessage appends it directly after the
  // closing parenthesis.
  const char* instead;
};
const HackOnlyOption kHackOnly[] = {
    {"rate", "; a window's frame rate is --sync clock=RATE"},
    {"no-autopilot", "; a window steers by the pointer unless --autopilot"},
};

// The word as the user typed it, without a value given after "=".
std::string AsTyped(const char* word) { return std::string(word, std::strcspn(word, "=")); }

// Takes the name without dashes or value and matches it whole, so an abbreviation is not found.
// The result points into the static table and stays valid.
const HackOnlyOption* HackOnly(const std::string& bare) {
  for (const HackOnlyOption& h : kHackOnly)
    if (bare == h.name) return &h;
  return nullptr;
}

std::string HackOnlyMessage(const std::string& typed, const HackOnlyOption& h) {
  return "option '" + typed + "' is a screen-saver option (with --root or --window-id)" + h.instead;
}

// A word of one dash that is not -h: most often a long option typed with one dash, as the
// screen saver's options are written.
std::string RefusedShortOption(const char* word) {
  const std::string typed = AsTyped(word);
  // For "-speed=3" typed is "-speed" and bare is "speed", which leads to the hint "--speed". The
  // name must be complete: "-spee" gets the plain message.
  const std::string bare = typed.substr(1);
  if (const HackOnlyOption* h = HackOnly(bare)) return HackOnlyMessage(typed, *h);
  for (const option* o = kOptions; o->name != nullptr; ++o) {
    if (bare == o->name) return "unknown option '" + typed + "'; did you mean '--" + bare + "'?";
  }
  return "unknown option '" + typed + "'";
}

bool ParseSync(const char* text, SettingsPresets* p) {
  // A word of the table sets Sync alone and leaves Rate as it is, so the rate of the settings file
  // applies unless an earlier --sync preset one.
  if (PresetChoice(text, kSyncTable, &p->Sync)) return true;
  const std::string clockAt = ClockAtRatePrefix();
  if (std::strncmp(text, clockAt.c_str(), clockAt.size()) != 0) return false;
  int32_t rate = 0;
  // Both presets are written after the number has passed, so a refused rate changes neither. A
  // rate of 60 gives CLOCK and 60; 0 and 1001 lie outside the range.
  if (!ReadNumber(text + clockAt.size(), NumberForm::Digits, 1, 1000, &rate)) return false;
  p->Sync = ValueOf(SyncMode::CLOCK);
  p->Rate = rate;
  return true;
}

// Takes the value of one option; false when the value is not one it accepts.
bool TakeValue(int id, const char* value, StartOptions* o) {
  // A repeated option overwrites what the earlier one stored, so the last one wins. On false *o
  // may already be changed: "--config=" stores the empty name before it is refused.
  // ParseCommandLine then returns Bad, and the options must not be used.
  SettingsPresets& p = o->presets;
  switch (id) {
    case OPT_WINDOWED:
    case OPT_FULLSCREEN:
      // The desktop's own mode changes no display mode: the window's settings stay.
      o->desktopFullScreen = id == OPT_FULLSCREEN && std::strcmp(value, kDesktopWord) == 0;
      // XRes is left alone, so a size from an earlier --windowed survives. In the other order,
      // "--fullscreen desktop" and then --windowed with a size, desktopFullScreen is false again
      // and the run starts in a window.
      if (o->desktopFullScreen) {
        p.FullScreen = 0;
        return true;
      }
      // The table entry's value, stored in XRes, stands for the whole size; there is no preset for
      // the height.
      if (!PresetChoice(value, kWindowSizeTable, &p.XRes)) return false;
      p.FullScreen = id == OPT_FULLSCREEN ? 1 : 0;
      return true;
    case OPT_DETAIL:
      // Screen is no level of the settings record: the level in force stays for saving.
      o->screenDetail = std::strcmp(value, kScreenDetailWord) == 0;
      // Returns before the table lookup, which would have to find a level for the word. A later
      // --detail with a real level clears screenDetail again through the comparison above.
      if (o->screenDetail) return true;
      return PresetChoice(value, kDetailTable, &p.Detail);
    case OPT_SPEED: {
      int32_t speed = 0;
      if (!ReadNumber(value, NumberForm::Digits, 1, 4, &speed)) return false;
      p.Speed = speed;
      return true;
    }
    case OPT_STEER: return PresetChoice(value, kSteerTable, &p.Steer);
    case OPT_SYNC: return ParseSync(value, &p);
    case OPT_FILTER: return PresetChoice(value, kFilterTable, &p.Filter);
    case OPT_SEED: {
      // Unsigned, because the upper half of the range does not fit an int32_t. Seed 0 is a real
      // seed: the optional tells it apart from no seed given.
      uint32_t seed = 0;
      if (!ReadNumber(value, NumberForm::Digits, 0, UINT32_MAX, &seed)) return false;
      o->seed = seed;
      return true;
    }
    case OPT_CONFIG:
      o->configFile = value;
      // An empty name is refused because an empty configFile means the default place; "--config="
      // would otherwise pass unnoticed as no option at all.
      return *value != '\0';
    case OPT_LOG:
      o->logFile = value;
      // Undoes an earlier --no-log, as --no-log clears an earlier file name. DecideFilePaths lets
      // noLog win over any name, so without this line "--no-log --log FILE" would write no log.
      o->noLog = false;
      return *value != '\0';
    case OPT_REPLAY:
      o->replayFile = value;
      return *value != '\0';
    case OPT_RECORD:
      o->recordFile = value;
      return *value != '\0';
    case OPT_AUTOPILOT:
      o->autopilot = true;
      // Called only when there is a value, and "idle" is the one accepted; "--autopilot=" with
      // nothing after it is refused too.
      o->autopilotIdle = std::strcmp(value, "idle") == 0;
      return o->autopilotIdle;
    default: return false;
  }
}

// getopt_long says only that an argument was not taken; the line names why.
std::string RefusedLongOption(const char* argument) {
  const char* name = argument + 2;
  const size_t length = std::strcspn(name, "=");
  // Repeats the prefix rule of getopt_long, which accepts a shortened name if it fits one option.
  // "--re" fits replay and record and is ambiguous; "--rec" fits record alone. No name in the
  // table is the start of another, so a complete name counts one match.
  int matches = 0;
  const option* match = nullptr;
  for (const option* o = kOptions; o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name, length) == 0) {
      ++matches;
      match = o;
    }
  }
  const std::string shown(argument, 2 + length);
  if (const HackOnlyOption* h = HackOnly(shown.substr(2)); h != nullptr && matches == 0)
    return HackOnlyMessage(shown, *h);
  if (matches > 1) return "option '" + shown + "' is ambiguous";
  // Names the option in full even when it was shortened: "--no-l=x" is answered with '--no-log'.
  // The match pointer is set here because one match was counted.
  if (matches == 1 && name[length] == '=' && match->has_arg == no_argument)
    return std::string("option '--") + match->name + "' takes no value";
  return "unrecognized option '" + shown + "'";
}

}  // namespace

bool PresetChoice(const char* word, const ChoiceTable& table, std::optional<int32_t>* preset) {
  // The preset is written on a match only, so a refused word leaves an earlier value in place.
  const Choice* choice = table.Find(&Choice::option, word);
  if (choice != nullptr) *preset = choice->value;
  return choice != nullptr;
}

void SettingsPresets::ApplyTo(Settings& s) const {
  // These tests ask whether a preset was given, not whether it is nonzero: --windowed presets
  // FullScreen to 0, and that must replace a 1 from the settings file.
  if (Speed) s.Speed = *Speed;
  if (Rate) s.Rate = *Rate;
  if (Steer) s.Steer = *Steer;
  if (Sync) s.Sync = *Sync;
  if (Filter) s.Filter = *Filter;
  if (Detail) s.Detail = *Detail;
  if (XRes) s.XRes = *XRes;
  if (FullScreen) s.FullScreen = *FullScreen;
}

const char* UsageText() {
  // Built at the first call and kept until the program ends, so the returned pointer stays valid.
  static const std::string text = Usage();
  return text.c_str();
}
const char* VersionText() { return kVersion; }

CommandLineOutcome ParseCommandLine(int argc, char** argv, StartOptions* options,
                                    std::string* error) {
  // Decided before anything is read, because the two command lines differ in options and in form:
  // a screen saver's may have one dash, which the scan below refuses.
  if (IsHackCommandLine(argc, argv)) {
    return ParseHackCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), options, error);
  }
  *options = StartOptions{};
  // "+": no reordering, the first word that is not an option stops the scan; ":": a
  // missing value is told apart from an unknown option. optind 0 starts afresh.
  optind = 0;
  // Keeps getopt_long from printing its own messages; the caller gets the one line in *error
  // instead.
  opterr = 0;
  bool help = false, version = false;
  for (;;) {
    // The word getopt_long is about to read: messages name it as the user typed it.
    const int wordIndex = optind == 0 ? 1 : optind;
    // A required value is the next word whatever it looks like: in "--config --osd" the file name
    // is "--osd".
    const int id = getopt_long(argc, argv, "+:h", kOptions, nullptr);
    if (id == -1) break;
    // Looked up after the test for -1, since at the end of the list wordIndex can equal argc. In a
    // group of short letters optind stays on the same word: "-help" is read as -h and then an
    // unknown 'e', and is refused with the hint "--help".
    const char* word = argv[wordIndex];
    switch (id) {
      case 'h': help = true; break;
      case OPT_VERSION: version = true; break;
      case OPT_NO_LOG:
        options->noLog = true;
        options->logFile.clear();
        break;
      case OPT_NO_GUIDE: options->noGuide = true; break;
      case OPT_FRAME_TIMES: options->frameTimes = true; break;
      case OPT_AUTOPILOT:
        // "--autopilot idle" as two words too: the value is optional, and only that word is one.
        if (optarg == nullptr && optind < argc && std::strcmp(argv[optind], "idle") == 0) optarg = argv[optind++];
        // Still no value, so the plain form also cancels an earlier idle. In "--autopilot fast"
        // the second word is left unread, and the scan stops there and reports it as an unexpected
        // argument.
        if (optarg == nullptr) {
          options->autopilot = true;
          options->autopilotIdle = false;
          break;
        }
        [[fallthrough]];
      default:
        // optarg is not null here: the other options that arrive require a value, and --autopilot
        // without one has left the switch above.
        if (!TakeValue(id, optarg, options)) {
          *error = std::string("invalid value '") + optarg + "' for " + AsTyped(word) + "; it takes " + ValuesOf(id);
          return CommandLineOutcome::Bad;
        }
        break;
      case OPT_GROWN_START: options->grownStart = true; break;
      case OPT_OSD: options->osd = true; break;
      case OPT_USER_DIRS: options->userDirs = true; break;
      // getopt_long leaves the id of the option that lacks its value in optopt, which lets
      // ValuesOf say what was expected.
      case ':':
        *error = "option '" + AsTyped(word) + "' needs a value: " + ValuesOf(optopt);
        return CommandLineOutcome::Bad;
      case '?':
        if (std::strncmp(word, "--", 2) == 0) *error = RefusedLongOption(word);
        else *error = RefusedShortOption(word);
        return CommandLineOutcome::Bad;
    }
  }
  // The scan ended at a word that is not an option, or after "--"; no such word has a meaning
  // here, so a leftover is an error.
  if (optind < argc) {
    *error = std::string("unexpected argument '") + argv[optind] + "'";
    return CommandLineOutcome::Bad;
  }
  // Answered after the whole line has been read, so a bad option beats --help in either order, and
  // --help beats --version.
  if (help) return CommandLineOutcome::Help;
  if (version) return CommandLineOutcome::Version;
  return CommandLineOutcome::Run;
}

std::optional<int> AnswerCommandLine(int argc, char** argv) {
  // The options are local and nothing of them is handed on: a run that continues has to parse
  // again, which works because ParseCommandLine resets its state.
  StartOptions options;
  std::string error;
  switch (ParseCommandLine(argc, argv, &options, &error)) {
    case CommandLineOutcome::Run: return std::nullopt;
    case CommandLineOutcome::Help: std::fputs(UsageText(), stdout); break;
    case CommandLineOutcome::Version: std::fputs(kVersion, stdout); break;
    case CommandLineOutcome::Bad:
      // A screen saver shows a hack's standard error as it is: one line, no hint.
      std::fprintf(stderr, "zoomscape: %s\n%s", error.c_str(), options.hack ? "" : kUsageHint);
      return 2;
  }
  // A help text that could not be written is a failure, as with any other output.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
