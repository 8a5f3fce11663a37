// The command line as a table: every option with good and bad values, what each presets,
// and the help text against the README and the manual page, which must say the same.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/file_paths.h"
#include "app/hack_options.h"

#include "desktop/tests/manual_page.h"

namespace {

// Carries one parse from Parse or ParseHack to the checks: what the parser decided, the options it
// filled in and its error text. The tests push tables of argument lists through those two helpers,
// then compare the options with an expected StartOptions, match the error word for word, or pass
// the options on to DecideFilePaths. Tests that touch the disk, PATH or the umask work in a
// temporary folder of their own and put the process state back, because all tests share one
// process.
struct Parsed {
  CommandLineOutcome outcome;
  StartOptions options;
  std::string error;
};

// Takes the list by value because it is changed here: the program name goes in front, as in main,
// and the parser gets writable char pointers into the strings. For {"--speed", "3"} the count
// passed on is 3.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "zoomscape");
  std::vector<char*> argv;
  // The pointers are taken only after the insert above, since growing the vector may move the
  // strings and leave earlier pointers dangling. The loop variable must be a reference for the
  // same reason: a copy would die after each round.
  for (std::string& a : args) argv.push_back(a.data());
  // Argument vectors end with a null pointer that the count does not include, so argv holds one
  // entry more than args.
  argv.push_back(nullptr);
  Parsed p{};
  p.outcome = ParseCommandLine(static_cast<int>(args.size()), argv.data(), &p.options, &p.error);
  return p;
}

// Labels a failed row with its arguments. The quotes make empty words and blanks visible:
// {"--speed", " 2"} prints as '--speed' ' 2'.
std::string Show(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += "'" + a + "' ";
  return text;
}

// One accepted command line. The expectation is written as a change to default options, so a row
// names just the fields that should differ and the comparison also catches an option that sets
// something beyond them.
struct GoodCase {
  std::vector<std::string> args;
  std::function<void(StartOptions&)> expect;  // applied to the options of an empty line
};

// Compares the whole options object, not single fields, so side effects count as failures too. A
// new option needs a row here, and its field must take part in StartOptions's operator==, or the
// row proves nothing.
TEST(CommandLine, EveryOptionPresetsWhatItNames) {
  // Rows that give options twice pin down what a later one undoes and what it leaves.
  // "--fullscreen 1024x768 --fullscreen=desktop" keeps XRes 1024 but ends with FullScreen 0 and
  // the desktop flag set; a later --windowed clears that flag. "clock=80" followed by "none" ends
  // with Sync 0 and still Rate 80, and a bare --autopilot after "--autopilot idle" drops the idle
  // part.
  const std::vector<GoodCase> cases = {
      {{}, [](StartOptions&) {}},
      {{"--windowed", "800x600"}, [](StartOptions& o) { o.presets.XRes = 800, o.presets.FullScreen = 0; }},
      {{"--windowed=1024x768"}, [](StartOptions& o) { o.presets.XRes = 1024, o.presets.FullScreen = 0; }},
      {{"--windowed", "640x480"}, [](StartOptions& o) { o.presets.XRes = 640, o.presets.FullScreen = 0; }},
      {{"--fullscreen", "640x480"}, [](StartOptions& o) { o.presets.XRes = 640, o.presets.FullScreen = 1; }},
      {{"--fullscreen=800x600"}, [](StartOptions& o) { o.presets.XRes = 800, o.presets.FullScreen = 1; }},
      {{"--fullscreen", "desktop"}, [](StartOptions& o) { o.desktopFullScreen = true, o.presets.FullScreen = 0; }},
      {{"--fullscreen", "desktop", "--windowed", "800x600"},
       [](StartOptions& o) { o.presets.XRes = 800, o.presets.FullScreen = 0; }},
      {{"--fullscreen", "1024x768", "--fullscreen=desktop"},
       [](StartOptions& o) { o.desktopFullScreen = true, o.presets.XRes = 1024, o.presets.FullScreen = 0; }},
      {{"--detail", "low"}, [](StartOptions& o) { o.presets.Detail = 0; }},
      {{"--detail", "medium"}, [](StartOptions& o) { o.presets.Detail = 1; }},
      {{"--detail=high"}, [](StartOptions& o) { o.presets.Detail = 2; }},
      // Screen leaves the level of the settings file alone; the last --detail counts.
      {{"--detail", "screen"}, [](StartOptions& o) { o.screenDetail = true; }},
      {{"--detail", "high", "--detail=screen"},
       [](StartOptions& o) { o.screenDetail = true, o.presets.Detail = 2; }},
      {{"--detail", "screen", "--detail", "low"}, [](StartOptions& o) { o.presets.Detail = 0; }},
      {{"--speed", "1"}, [](StartOptions& o) { o.presets.Speed = 1; }},
      {{"--speed=4"}, [](StartOptions& o) { o.presets.Speed = 4; }},
      {{"--steer", "linear"}, [](StartOptions& o) { o.presets.Steer = 1; }},
      {{"--steer=curved"}, [](StartOptions& o) { o.presets.Steer = 2; }},
      {{"--sync", "none"}, [](StartOptions& o) { o.presets.Sync = 0; }},
      {{"--sync", "clock"}, [](StartOptions& o) { o.presets.Sync = 1; }},
      {{"--sync", "clock=100"}, [](StartOptions& o) { o.presets.Sync = 1, o.presets.Rate = 100; }},
      {{"--sync=clock=1"}, [](StartOptions& o) { o.presets.Sync = 1, o.presets.Rate = 1; }},
      {{"--sync", "clock=1000"}, [](StartOptions& o) { o.presets.Sync = 1, o.presets.Rate = 1000; }},
      {{"--sync", "chrono"}, [](StartOptions& o) { o.presets.Sync = 2; }},
      {{"--sync", "vblank"}, [](StartOptions& o) { o.presets.Sync = 3; }},
      {{"--filter", "nearest"}, [](StartOptions& o) { o.presets.Filter = 1; }},
      {{"--filter=linear"}, [](StartOptions& o) { o.presets.Filter = 2; }},
      {{"--seed", "0"}, [](StartOptions& o) { o.seed = 0u; }},
      {{"--seed=4294967295"}, [](StartOptions& o) { o.seed = 4294967295u; }},
      {{"--config", "my.config"}, [](StartOptions& o) { o.configFile = "my.config"; }},
      {{"--log=run.log"}, [](StartOptions& o) { o.logFile = "run.log"; }},
      {{"--no-log"}, [](StartOptions& o) { o.noLog = true; }},
      {{"--no-guide"}, [](StartOptions& o) { o.noGuide = true; }},
      {{"--frame-times"}, [](StartOptions& o) { o.frameTimes = true; }},
      {{"--autopilot"}, [](StartOptions& o) { o.autopilot = true; }},
      {{"--autopilot", "idle"}, [](StartOptions& o) { o.autopilot = true, o.autopilotIdle = true; }},
      {{"--autopilot=idle", "--no-guide"}, [](StartOptions& o) { o.autopilot = o.autopilotIdle = o.noGuide = true; }},
      {{"--autopilot", "idle", "--autopilot"}, [](StartOptions& o) { o.autopilot = true; }},
      {{"--grown-start"}, [](StartOptions& o) { o.grownStart = true; }},
      {{"--osd"}, [](StartOptions& o) { o.osd = true; }},
      {{"--user-dirs", "--grown-start", "--autopilot", "idle", "--osd"},
       [](StartOptions& o) { o.userDirs = o.grownStart = o.autopilot = o.autopilotIdle = o.osd = true; }},
      {{"--user-dirs"}, [](StartOptions& o) { o.userDirs = true; }},
      {{"--replay", "f.flight"}, [](StartOptions& o) { o.replayFile = "f.flight"; }},
      {{"--replay=my flight"}, [](StartOptions& o) { o.replayFile = "my flight"; }},
      {{"--record", "flights/a.flight"}, [](StartOptions& o) { o.recordFile = "flights/a.flight"; }},
      {{"--record=b.flight", "--record", "c.flight"},
       [](StartOptions& o) { o.recordFile = "c.flight"; }},
      // The last word wins, as in the settings file.
      {{"--speed", "2", "--speed", "3"}, [](StartOptions& o) { o.presets.Speed = 3; }},
      {{"--windowed", "800x600", "--fullscreen", "1024x768"},
       [](StartOptions& o) { o.presets.XRes = 1024, o.presets.FullScreen = 1; }},
      {{"--log", "a.log", "--no-log"}, [](StartOptions& o) { o.noLog = true; }},
      {{"--no-log", "--log", "a.log"}, [](StartOptions& o) { o.logFile = "a.log"; }},
      {{"--sync", "clock=80", "--sync", "none"},
       [](StartOptions& o) { o.presets.Sync = 0, o.presets.Rate = 80; }},
      // GNU style: a long option may be shortened while it stays unambiguous.
      {{"--spe", "3"}, [](StartOptions& o) { o.presets.Speed = 3; }},
      // A value that looks like an option is still the value.
      {{"--config", "--no-log"}, [](StartOptions& o) { o.configFile = "--no-log"; }},
  };
  for (const GoodCase& c : cases) {
    const Parsed p = Parse(c.args);
    // Built anew for each row, so one row's changes cannot leak into the next.
    StartOptions expected;
    c.expect(expected);
    EXPECT_EQ(p.outcome, CommandLineOutcome::Run) << Show(c.args) << p.error;
    EXPECT_TRUE(p.options == expected) << Show(c.args);
  }
}

// Only the outcome is compared here. With both options given, --help before --version yields Help.
// Winning does not hide mistakes: the table of bad lines expects "--help --bogus" to be refused.
TEST(CommandLine, HelpAndVersionWinOverTheOtherOptions) {
  const std::vector<std::pair<std::vector<std::string>, CommandLineOutcome>> cases = {
      {{"--help"}, CommandLineOutcome::Help},
      {{"-h"}, CommandLineOutcome::Help},
      {{"--speed", "3", "--help"}, CommandLineOutcome::Help},
      {{"--version"}, CommandLineOutcome::Version},
      {{"--no-guide", "--version"}, CommandLineOutcome::Version},
      {{"--help", "--version"}, CommandLineOutcome::Help},
  };
  for (const auto& [args, outcome] : cases) EXPECT_EQ(Parse(args).outcome, outcome) << Show(args);
  // The neighbouring literals are joined at compile time, so ZOOMSCAPE_PROJECT_VERSION has to be a
  // macro holding a string literal. The expected text follows the build's version by itself.
  EXPECT_STREQ(VersionText(), "zoomscape " ZOOMSCAPE_PROJECT_VERSION "\n");
}

// Messages are compared word for word, so rewording one in the parser means changing its rows
// here. The same range text serves both a wrong value and a missing one, for example "1 to 4" for
// --speed.
TEST(CommandLine, ABadOptionOrValueIsOneLineNamingIt) {
  // Values are matched strictly: other letter case, a leading blank or plus sign, and trailing
  // characters are all refused, and 4294967296 is one past the largest 32-bit seed. Flags do not
  // swallow the next word, so "--user-dirs yes" complains about an unexpected argument.
  // --autopilot takes a following word only when it is "idle"; "--autopilot always" is a stray
  // argument, while "--autopilot=always" is an invalid value.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--speed", "5"}, "invalid value '5' for --speed; it takes 1 to 4"},
      {{"--speed", "0"}, "invalid value '0' for --speed; it takes 1 to 4"},
      {{"--speed", "+2"}, "invalid value '+2' for --speed; it takes 1 to 4"},
      {{"--speed", " 2"}, "invalid value ' 2' for --speed; it takes 1 to 4"},
      {{"--speed=2x"}, "invalid value '2x' for --speed; it takes 1 to 4"},
      {{"--windowed", "700x500"}, "invalid value '700x500' for --windowed; it takes 640x480, 800x600 or 1024x768"},
      {{"--windowed", "800X600"}, "invalid value '800X600' for --windowed; it takes 640x480, 800x600 or 1024x768"},
      {{"--fullscreen", "1920x1080"}, "invalid value '1920x1080' for --fullscreen; it takes 640x480, 800x600, 1024x768 or desktop"},
      {{"--detail", "HIGH"}, "invalid value 'HIGH' for --detail; it takes low, medium, high or screen"},
      {{"--windowed", "desktop"}, "invalid value 'desktop' for --windowed; it takes 640x480, 800x600 or 1024x768"},
      {{"--fullscreen", "Desktop"}, "invalid value 'Desktop' for --fullscreen; it takes 640x480, 800x600, 1024x768 or desktop"},
      {{"--steer", "straight"}, "invalid value 'straight' for --steer; it takes linear or curved"},
      {{"--sync", "CLOCK"}, "invalid value 'CLOCK' for --sync; it takes none, clock, clock=RATE (RATE 1 to 1000), chrono or vblank"},
      {{"--sync", "clock=0"}, "invalid value 'clock=0' for --sync; it takes none, clock, clock=RATE (RATE 1 to 1000), chrono or vblank"},
      {{"--sync", "clock=1001"}, "invalid value 'clock=1001' for --sync; it takes none, clock, clock=RATE (RATE 1 to 1000), chrono or vblank"},
      {{"--sync", "clock="}, "invalid value 'clock=' for --sync; it takes none, clock, clock=RATE (RATE 1 to 1000), chrono or vblank"},
      {{"--filter", "bilinear"}, "invalid value 'bilinear' for --filter; it takes nearest or linear"},
      {{"--seed", "4294967296"}, "invalid value '4294967296' for --seed; it takes 0 to 4294967295"},
      {{"--seed", "-1"}, "invalid value '-1' for --seed; it takes 0 to 4294967295"},
      {{"--config", ""}, "invalid value '' for --config; it takes a file name"},
      {{"--log="}, "invalid value '' for --log; it takes a file name"},
      {{"--replay", ""}, "invalid value '' for --replay; it takes a file name"},
      {{"--replay"}, "option '--replay' needs a value: a file name"},
      {{"--record="}, "invalid value '' for --record; it takes a file name"},
      {{"--record"}, "option '--record' needs a value: a file name"},
      {{"--speed"}, "option '--speed' needs a value: 1 to 4"},
      {{"--no-guide", "--config"}, "option '--config' needs a value: a file name"},
      {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
      {{"--frobnicate=3"}, "unrecognized option '--frobnicate'"},
      {{"--no"}, "option '--no' is ambiguous"},
      {{"--no-guide=yes"}, "option '--no-guide' takes no value"},
      {{"--user-dirs", "yes"}, "unexpected argument 'yes'"},
      {{"-x"}, "unknown option '-x'"},
      // A long option typed with one dash is named as typed, with the way it is written.
      {{"-speed", "3"}, "unknown option '-speed'; did you mean '--speed'?"},
      {{"--no-guide", "-speed", "3"}, "unknown option '-speed'; did you mean '--speed'?"},
      {{"--no-guide", "-speed=3"}, "unknown option '-speed'; did you mean '--speed'?"},
      {{"-hx"}, "unknown option '-hx'"},
      {{"-frobnicate"}, "unknown option '-frobnicate'"},
      // The screen saver's own options, used in a window.
      {{"--rate", "30"}, "option '--rate' is a screen-saver option (with --root or --window-id); "
                         "a window's frame rate is --sync clock=RATE"},
      {{"-rate", "30"}, "option '-rate' is a screen-saver option (with --root or --window-id); "
                        "a window's frame rate is --sync clock=RATE"},
      {{"--no-autopilot"}, "option '--no-autopilot' is a screen-saver option (with --root or "
                           "--window-id); a window steers by the pointer unless --autopilot"},
      // A shortened name is named as typed.
      {{"--wind", "1920x1080"}, "invalid value '1920x1080' for --wind; it takes 640x480, 800x600 or 1024x768"},
      {{"--autopilot=always"}, "invalid value 'always' for --autopilot; it takes idle, or no value"},
      {{"--autopilot", "always"}, "unexpected argument 'always'"},
      {{"--osd=yes"}, "option '--osd' takes no value"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--no-guide", "extra"}, "unexpected argument 'extra'"},
      {{"--help", "--bogus"}, "unrecognized option '--bogus'"},
  };
  for (const auto& [args, error] : cases) {
    const Parsed p = Parse(args);
    EXPECT_EQ(p.outcome, CommandLineOutcome::Bad) << Show(args);
    EXPECT_EQ(p.error, error) << Show(args);
  }
}

// Guards the layering of settings: the file's values come first and the command line replaces just
// the fields it named.
TEST(CommandLine, PresetsReplaceOnlyWhatTheyName) {
  // The fields the command line below sets start from different values, such as Speed 1 against 4
  // and XRes 800 against 1024, so a preset that fails to apply shows up. The others must come
  // through untouched.
  Settings fromFile;
  fromFile.Speed = 1, fromFile.Rate = 40, fromFile.Steer = 2, fromFile.Sync = 3;
  fromFile.Filter = 2, fromFile.Detail = 2, fromFile.XRes = 800, fromFile.FullScreen = 1;
  fromFile.DoubleBuffer = 0, fromFile.Menu = 0;

  Settings none = fromFile;
  // Presets with nothing set must be a no-op. This fails if a default value is mistaken for one
  // the user asked for.
  SettingsPresets{}.ApplyTo(none);
  EXPECT_TRUE(none == fromFile);

  // "clock=120" is one word that presets two fields, Sync and Rate, and --windowed likewise sets
  // XRes and FullScreen. Five fields therefore change from three options.
  const Parsed p = Parse({"--speed", "4", "--sync", "clock=120", "--windowed", "1024x768"});
  Settings s = fromFile;
  p.options.presets.ApplyTo(s);
  Settings expected = fromFile;
  expected.Speed = 4, expected.Sync = 1, expected.Rate = 120, expected.XRes = 1024;
  expected.FullScreen = 0;
  EXPECT_TRUE(s == expected);

  // "clock" alone keeps the file's rate.
  Settings clockOnly = fromFile;
  // The temporary Parsed lives until the end of this full expression, so its presets are still
  // valid while they are applied.
  Parse({"--sync", "clock"}).options.presets.ApplyTo(clockOnly);
  EXPECT_EQ(clockOnly.Sync, 1);
  EXPECT_EQ(clockOnly.Rate, 40);
}

// Without options both files are bare names, relative to the current folder. An empty path means
// that the file is not used at all, which is how --no-log and an unrequested flight appear.
TEST(FilePaths, TheOptionsChooseTheSettingsFileAndTheLog) {
  EXPECT_EQ(DecideFilePaths(Parse({}).options).config, "zoomscape.config");
  EXPECT_EQ(DecideFilePaths(Parse({}).options).log, "zoomscape.log");
  const FilePaths chosen = DecideFilePaths(Parse({"--config", "a/b.config", "--log", "c.log"}).options);
  EXPECT_EQ(chosen.config, "a/b.config");
  EXPECT_EQ(chosen.log, "c.log");
  EXPECT_EQ(DecideFilePaths(Parse({"--no-log"}).options).log, "");
  // A flight only when asked for, where the command line names it, user folders or not.
  EXPECT_EQ(DecideFilePaths(Parse({}).options).flight, "");
  EXPECT_EQ(DecideFilePaths(Parse({"--record", "f.flight", "--user-dirs"}).options).flight,
            "f.flight");
}

// One command line with a complete made-up environment: a variable missing from env counts as
// unset. The folders are the ones to be created at start, and their order matters because they are
// compared as vectors, the settings folder before the log's.
struct UserDirsCase {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::string config;
  std::string log;
  std::vector<std::string> folders;
};

// Settings go below XDG_CONFIG_HOME and the log below XDG_STATE_HOME, each in a zoomscape folder.
// The two fall back separately: with HOME=/home/u and only XDG_CONFIG_HOME=/x/conf, settings go to
// /x/conf/zoomscape while the log would go to /home/u/.local/state/zoomscape.
TEST(FilePaths, UserDirsAreTheXdgFoldersWithTheirDefaultsUnderHome) {
  const std::vector<UserDirsCase> cases = {
      {{"--user-dirs"}, {{"HOME", "/home/u"}},
       "/home/u/.config/zoomscape/zoomscape.config", "/home/u/.local/state/zoomscape/zoomscape.log",
       {"/home/u/.config/zoomscape", "/home/u/.local/state/zoomscape"}},
      {{"--user-dirs"}, {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x/conf"}, {"XDG_STATE_HOME", "/x/st"}},
       "/x/conf/zoomscape/zoomscape.config", "/x/st/zoomscape/zoomscape.log",
       {"/x/conf/zoomscape", "/x/st/zoomscape"}},
      // Relative or empty XDG folders do not count.
      {{"--user-dirs"}, {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "conf"}, {"XDG_STATE_HOME", ""}},
       "/home/u/.config/zoomscape/zoomscape.config", "/home/u/.local/state/zoomscape/zoomscape.log",
       {"/home/u/.config/zoomscape", "/home/u/.local/state/zoomscape"}},
      // The file options go over the folders, and no folder is made for a file not used.
      {{"--user-dirs", "--config", "a.config"}, {{"HOME", "/home/u"}},
       "a.config", "/home/u/.local/state/zoomscape/zoomscape.log", {"/home/u/.local/state/zoomscape"}},
      {{"--user-dirs", "--no-log"}, {{"HOME", "/home/u"}},
       "/home/u/.config/zoomscape/zoomscape.config", "", {"/home/u/.config/zoomscape"}},
      {{"--user-dirs", "--log", "b.log"}, {{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/u"}},
       "/x/conf/zoomscape/zoomscape.config", "b.log", {"/x/conf/zoomscape"}},
      // Without the option the XDG folders change nothing.
      {{}, {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x/conf"}}, "zoomscape.config", "zoomscape.log", {}},
  };
  for (const UserDirsCase& c : cases) {
    // Stands in for getenv, so the result does not depend on who runs the tests. Null means unset,
    // which differs from the empty string one row gives. The returned pointer refers into the
    // row's own map and stays valid through the call.
    const Environment env = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    const FilePaths paths = DecideFilePaths(Parse(c.args).options, env);
    EXPECT_EQ(paths.config, c.config) << Show(c.args);
    EXPECT_EQ(paths.log, c.log) << Show(c.args);
    EXPECT_EQ(paths.folders, c.folders) << Show(c.args);
  }
}

// Only HOME is set here, and the pictures folder comes from a lookup passed in as a function, so
// neither the real environment nor the real xdg-user-dir decides the result.
TEST(FilePaths, ScreenshotsGoToTheCurrentFolderOrAZoomscapeFolderInTheUsersPictures) {
  const Environment env = [](const char* name) -> const char* {
    return std::string(name) == "HOME" ? "/home/u" : nullptr;
  };
  struct Case {
    std::vector<std::string> args;
    std::string answer;  // what xdg-user-dir PICTURES says
    std::string shots;
  };
  // The answer counts only when it is absolute and not the home folder, with or without a slash at
  // its end. "/media/photos/" becomes "/media/photos/Zoomscape" without a doubled slash, while
  // "/home/u/" is still recognised as the home folder and gives way to
  // "/home/u/Pictures/Zoomscape". Without --user-dirs the answer has no effect.
  const Case cases[] = {
      {{}, "/home/u/Bilder", ""},
      {{"--log", "/var/tmp/z.log"}, "/home/u/Bilder", ""},
      {{"--user-dirs"}, "/home/u/Bilder", "/home/u/Bilder/Zoomscape"},
      {{"--user-dirs"}, "/media/photos/", "/media/photos/Zoomscape"},
      // Whatever the log does.
      {{"--user-dirs", "--no-log"}, "/home/u/Bilder", "/home/u/Bilder/Zoomscape"},
      {{"--user-dirs", "--log", "b.log"}, "/home/u/Bilder", "/home/u/Bilder/Zoomscape"},
      // No answer, the home folder itself (a folder the user has not set), or a relative
      // path: ~/Pictures.
      {{"--user-dirs"}, "", "/home/u/Pictures/Zoomscape"},
      {{"--user-dirs"}, "/home/u", "/home/u/Pictures/Zoomscape"},
      {{"--user-dirs"}, "/home/u/", "/home/u/Pictures/Zoomscape"},
      {{"--user-dirs"}, "Bilder", "/home/u/Pictures/Zoomscape"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    // Notes every name asked for besides answering, so the check below can tell what was looked up
    // and how often.
    const UserFolderLookup lookup = [&](const char* name) {
      asked.push_back(name);
      return c.answer;
    };
    const FilePaths paths = DecideFilePaths(Parse(c.args).options, env, lookup);
    EXPECT_EQ(paths.shots, c.shots) << Show(c.args) << " answer " << c.answer;
    // An empty shots folder must give the bare file name. Joining it with a slash regardless would
    // give "/zoomscape-x.png", in the root folder.
    EXPECT_EQ(ShotPath(paths, "zoomscape-x.png"),
              c.shots.empty() ? "zoomscape-x.png" : c.shots + "/zoomscape-x.png") << Show(c.args);
    // The folder is made with the first shot, not at start.
    EXPECT_EQ(std::count(paths.folders.begin(), paths.folders.end(), c.shots), 0) << Show(c.args);
    // Comparing the whole list shows that the lookup ran exactly once, with PICTURES. Rows that
    // save to the current folder do not check whether it was asked.
    if (!c.shots.empty()) {
      EXPECT_EQ(asked, std::vector<std::string>{"PICTURES"});
    }
  }
}

// xdg-user-dir is run directly with its one fixed word: a stand-in on PATH records the
// words it got, one a line, and answers as told.
TEST(FilePaths, XdgUserDirIsRunWithoutAShellAndItsLineEndTakenOff) {
  // A writable array, not a pointer to a literal, because mkdtemp writes the name it chose over
  // the X characters.
  char pattern[] = "/tmp/zs-userdir-XXXXXX";
  const std::filesystem::path bin = mkdtemp(pattern);
  // Copied into a string, since the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH holds nothing but the temporary folder, so an installed xdg-user-dir cannot answer
  // instead. The scripts still run: their interpreter is named by its full path, and they use just
  // the shell's own echo, printf and exit.
  setenv("PATH", bin.c_str(), 1);
  struct Case {
    const char* script;  // the stand-in's body after #!/bin/sh
    std::string answer;
  };
  // The first script writes its arguments to a file beside itself and answers with a blank, a
  // dollar sign and a semicolon, which must come back unchanged. The rest cover the rules for an
  // answer: a missing line end is fine, but a failing exit status, more than one line, or no
  // output gives the empty string.
  const Case cases[] = {
      {"printf '%s\\n' \"$@\" >\"$0.args\"; echo '/srv/my pictures/$HOME;x'", "/srv/my pictures/$HOME;x"},
      {"printf '/a/b'", "/a/b"},
      {"echo /a/b; exit 1", ""},
      {"printf '/a\\n/b\\n'", ""},
      {"exit 0", ""},
  };
  for (const Case& c : cases) {
    const std::filesystem::path stand_in = bin / "xdg-user-dir";
    // The temporary stream closes at the end of this statement. The script is then fully written
    // and no longer open for writing, which matters because Linux refuses to execute a file that
    // is.
    std::ofstream(stand_in) << "#!/bin/sh\n" << c.script << "\n";
    chmod(stand_in.c_str(), 0755);
    EXPECT_EQ(XdgUserDir("PICTURES"), c.answer) << c.script;
  }
  // Only the first script writes this file, so it still holds the words of that one call. Any
  // extra argument would show as a second line.
  std::ifstream args(bin / "xdg-user-dir.args");
  std::stringstream words;
  words << args.rdbuf();
  EXPECT_EQ(words.str(), "PICTURES\n");
  std::filesystem::remove(bin / "xdg-user-dir");
  EXPECT_EQ(XdgUserDir("PICTURES"), "") << "no such command";
  // Later tests in this process see the same environment, so PATH is put back before the folder it
  // points to is deleted.
  setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(bin);
}

namespace fs = std::filesystem;

// Returns the permission bits without the file type, so a folder with st_mode 040700 gives 0700. A
// path that cannot be examined gives 0, which matches neither mode expected below, so a missing
// folder fails the check.
unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FilePaths, MissingFoldersAreMadeForTheUserAloneAndOthersLeftAsTheyAre) {
  char pattern[] = "/tmp/zs-folders-XXXXXX";
  const fs::path home = mkdtemp(pattern);
  fs::create_directory(home / ".local");
  // Set explicitly because the mode from create_directory depends on the umask in force. This is
  // the folder that exists beforehand and has to keep its 0755.
  chmod((home / ".local").c_str(), 0755);
  // A permissive umask must not widen the folders, nor a strict one narrow them below 0700.
  for (const mode_t mask : {mode_t{0}, mode_t{0277}}) {
    // With mask 0 nothing is taken away, so the mode asked for must itself be tight. With 0277 a
    // plain mkdir at 0700 would end up as 0500, a folder its owner cannot write to, so the final
    // mode must not depend on the mask.
    const mode_t old = umask(mask);
    FilePaths paths;
    paths.folders = {(home / ".config/zoomscape").string(), (home / ".local/state/zoomscape").string()};
    EXPECT_TRUE(MakeFolders(paths));
    // Restored before anything else happens, so the odd mask touches only what MakeFolders
    // creates.
    umask(old);
    // The parents made on the way count as well: .config and .local/state were missing and must be
    // 0700 just like the zoomscape folders inside them.
    EXPECT_EQ(ModeOf(home / ".config"), 0700u) << mask;
    EXPECT_EQ(ModeOf(home / ".config/zoomscape"), 0700u) << mask;
    EXPECT_EQ(ModeOf(home / ".local/state"), 0700u) << mask;
    EXPECT_EQ(ModeOf(home / ".local/state/zoomscape"), 0700u) << mask;
    EXPECT_EQ(ModeOf(home / ".local"), 0755u) << mask;
    // Clears what this round made so the next mask starts from missing folders again. Folders left
    // over would keep their modes and hide a mistake. The .local folder stays.
    fs::remove_all(home / ".config");
    fs::remove_all(home / ".local/state");
  }
  // A file where a folder should be: nothing can be made there.
  std::ofstream(home / ".config") << "not a folder";
  // Since .config is now a regular file, no folder can be created below it, and MakeFolders must
  // report that by returning false.
  FilePaths blocked;
  blocked.folders = {(home / ".config/zoomscape").string()};
  EXPECT_FALSE(MakeFolders(blocked));
  fs::remove_all(home);
}

// ---- the same words in the help, the README and the manual page ------------------------

// The option lines of the help: the names and their value, then the words.
std::vector<std::pair<std::string, std::string>> HelpOptions() {
  std::vector<std::pair<std::string, std::string>> options;
  // An option line starts with exactly two blanks and a dash. The lazy first group stops at the
  // first run of two or more blanks, so a single blank between a name and its value stays in the
  // name: "  --name VALUE   words" splits into "--name VALUE" and "words". Lines indented further
  // do not match and are skipped.
  const std::regex entry("^  (-[^ ].*?)  +(.*)$");
  for (const std::string& line : Lines(UsageText())) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) options.emplace_back(m[1], m[2]);
  }
  return options;
}

TEST(CommandLineText, TheReadmeShowsTheHelpAsItIs) {
  // The README's block is the help, indented by four blanks.
  std::string block;
  // Set once the usage line has been seen. If the README lacks that exact line, block stays empty
  // and the comparison at the end fails.
  bool inBlock = false;
  for (const std::string& line : Lines(ReadSource("README.md"))) {
    if (!inBlock && line == "    Usage: zoomscape [OPTION]...") inBlock = true;
    if (!inBlock) continue;
    // The block ends at the first line with text that is not indented by four blanks. Empty lines
    // do not end it, as the help may have some between its paragraphs.
    if (!line.empty() && line.rfind("    ", 0) != 0) break;
    // Takes off the four blanks and puts back the line end. Empty lines between the block and the
    // README's next paragraph are gathered too, which is why the end is trimmed afterwards down to
    // a single line end.
    block += (line.empty() ? "" : line.substr(4)) + "\n";
  }
  while (block.size() >= 2 && block.substr(block.size() - 2) == "\n\n") block.pop_back();
  EXPECT_EQ(block, UsageText());
}

TEST(CommandLineText, TheManualPageListsTheHelpsOptionsInTheSameWords) {
  const std::string page = ReadSource("desktop/zoomscape.1");
  // Stops here when the page could not be read or is empty, instead of reporting every option as a
  // difference.
  ASSERT_FALSE(page.empty());
  const auto help = HelpOptions();
  // Every line that starts an option was read as one.
  size_t optionLines = 0;
  // Counts option lines by their first three characters alone, independently of the regular
  // expression in HelpOptions. Each comparison adds 0 or 1.
  for (const std::string& line : Lines(UsageText())) optionLines += line.rfind("  -", 0) == 0;
  ASSERT_GT(optionLines, 10u);
  // Catches an option line the expression could not split, for instance one with a single blank
  // before its words. Such a line would otherwise drop out of the comparison unnoticed.
  ASSERT_EQ(help.size(), optionLines) << UsageText();
  // Both lists pass through Describe, so they are compared in the same form and a difference shows
  // as readable text.
  EXPECT_EQ(Describe(ManualOptions(page)), Describe(help));
}

}  // namespace

namespace {

// The counterpart of Parse for the screen-saver command line. The value of XSCREENSAVER_WINDOW
// comes in as a parameter, null when it is unset, so the tests need not change the process
// environment.
Parsed ParseHack(std::vector<std::string> args, const char* screensaverWindow = nullptr) {
  args.insert(args.begin(), "zoomscape");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p{};
  p.outcome = ParseHackCommandLine(static_cast<int>(args.size()), argv.data(), screensaverWindow,
                                   &p.options, &p.error);
  return p;
}

// What every hack command line starts from: the autopilot, 30 Hz clock pacing, no guide and
// no log, drawn on the screen (0) unless a window is named.
StartOptions HackDefaults() {
  StartOptions o;
  o.hack = true;
  o.noGuide = true;
  o.autopilot = true;
  // On by default for a hack, so naming a fixed level has to switch it off: the rows below for
  // "-detail high" expect the flag cleared as well as Detail set to 2.
  o.screenDetail = true;
  o.noLog = true;
  o.presets.Sync = 1;  // clock
  o.presets.Rate = 30;
  return o;
}

// Uses the ordinary Parse, because that is where a command line is recognised as a hack, wherever
// the deciding option stands. In the last row "-root-file" is the value of --log and must not be
// taken for -root.
TEST(HackCommandLine, RootOrAWindowIdMakesAHack) {
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"-root"}, true},
      {{"--root"}, true},
      {{"-speed", "3", "-window-id", "0x1a00004"}, true},
      {{"--window-id=77"}, true},
      {{"--speed", "3"}, false},
      {{"--autopilot"}, false},
      {{"--no-guide", "--log", "-root-file"}, false},
  };
  for (const auto& [args, hack] : cases) {
    EXPECT_EQ(Parse(args).options.hack, hack) << Show(args);
  }
}

// Here one dash is as good as two, while the window's command line refuses "-speed". As in the
// first table, each row starts from full defaults and names only what differs.
TEST(HackCommandLine, OptionsAsTheSettingsDialogWritesThem) {
  using Change = std::function<void(StartOptions&)>;
  // The middle entry is the saver's variable; an empty one counts the same as unset. Window
  // numbers may be decimal or hexadecimal: 0x3e00007 and 65011719 are the same window, 0X2A is 42,
  // and 0xffffffff is the largest accepted. With "-detail low -detail screen" the level 0 stays
  // preset although the screen flag is on again.
  const std::vector<std::tuple<std::vector<std::string>, const char*, Change>> cases = {
      {{"-root"}, nullptr, [](StartOptions&) {}},
      {{"-root"}, "", [](StartOptions&) {}},
      {{"-root"}, "0x3e00007", [](StartOptions& o) { o.hostWindow = 0x3e00007; }},
      {{"-root"}, "65011719", [](StartOptions& o) { o.hostWindow = 65011719; }},
      // The window named on the command line wins over the screen saver's variable.
      {{"-root", "-window-id", "0x200001"}, "0x3e00007", [](StartOptions& o) { o.hostWindow = 0x200001; }},
      {{"-window-id", "2097153"}, nullptr, [](StartOptions& o) { o.hostWindow = 2097153; }},
      {{"--window-id=0X2A"}, nullptr, [](StartOptions& o) { o.hostWindow = 42; }},
      {{"-window-id", "0x00aB"}, nullptr, [](StartOptions& o) { o.hostWindow = 171; }},
      {{"-window-id", "007"}, nullptr, [](StartOptions& o) { o.hostWindow = 7; }},
      {{"-window-id", "0xffffffff"}, nullptr, [](StartOptions& o) { o.hostWindow = 4294967295u; }},
      {{"-window-id", "4294967295"}, nullptr, [](StartOptions& o) { o.hostWindow = 4294967295u; }},
      {{"-root", "-speed", "4"}, nullptr, [](StartOptions& o) { o.presets.Speed = 4; }},
      {{"-root", "--speed=1"}, nullptr, [](StartOptions& o) { o.presets.Speed = 1; }},
      {{"-root", "-detail", "high"}, nullptr,
       [](StartOptions& o) { o.presets.Detail = 2, o.screenDetail = false; }},
      {{"-root", "-detail", "medium"}, nullptr,
       [](StartOptions& o) { o.presets.Detail = 1, o.screenDetail = false; }},
      {{"-root", "-detail", "low", "-detail", "screen"}, nullptr,
       [](StartOptions& o) { o.presets.Detail = 0; }},
      {{"-root", "-steer", "curved"}, nullptr, [](StartOptions& o) { o.presets.Steer = 2; }},
      {{"-root", "-steer", "linear"}, nullptr, [](StartOptions& o) { o.presets.Steer = 1; }},
      {{"-root", "-filter", "linear"}, nullptr, [](StartOptions& o) { o.presets.Filter = 2; }},
      {{"-root", "-filter", "nearest"}, nullptr, [](StartOptions& o) { o.presets.Filter = 1; }},
      {{"-root", "-rate", "60"}, nullptr, [](StartOptions& o) { o.presets.Rate = 60; }},
      {{"-root", "-no-autopilot"}, nullptr, [](StartOptions& o) { o.autopilot = false; }},
      {{"-root", "-no-autopilot", "-autopilot"}, nullptr, [](StartOptions&) {}},
      {{"-root", "-seed", "4294967295"}, nullptr, [](StartOptions& o) { o.seed = 4294967295u; }},
      {{"-root", "-log", "saver.log"}, nullptr,
       [](StartOptions& o) { o.logFile = "saver.log", o.noLog = false; }},
  };
  for (const auto& [args, variable, change] : cases) {
    const Parsed p = ParseHack(args, variable);
    // Starts from HackDefaults and not from a plain StartOptions, so every row also checks that
    // the defaults not mentioned are still in place.
    StartOptions expected = HackDefaults();
    change(expected);
    EXPECT_EQ(p.outcome, CommandLineOutcome::Run) << Show(args) << p.error;
    EXPECT_TRUE(p.options == expected) << Show(args);
  }
}

// The option is named with the dashes the user typed, so the same mistake reads "-speed" in one
// row and "--speed" in another. Options that belong to the window alone, such as --windowed, are
// unknown here.
TEST(HackCommandLine, ABadOptionIsOneLineNamingIt) {
  // A window number must be nonzero and fit 32 bits: 0 and 0x000 are refused, and so are
  // 4294967296 and 0x100000000, which are the same number one past the limit. A sign, surrounding
  // blanks, a second 0x or a bare one are errors as well. The last row shows that a malformed
  // variable is refused even when the command line itself is fine.
  const std::vector<std::tuple<std::vector<std::string>, const char*, std::string>> cases = {
      {{"-root", "-bogus"}, nullptr, "unknown option '-bogus'"},
      {{"-root", "--windowed", "640x480"}, nullptr, "unknown option '--windowed'"},
      {{"-root", "-speed", "5"}, nullptr, "invalid value '5' for -speed; it takes 1 to 4"},
      {{"-root", "-speed", "0"}, nullptr, "invalid value '0' for -speed; it takes 1 to 4"},
      {{"-root", "-speed"}, nullptr, "option '-speed' needs a value: 1 to 4"},
      {{"-root", "-detail", "ultra"}, nullptr, "invalid value 'ultra' for -detail; it takes low, medium, high or screen"},
      {{"-root", "-steer", "Curved"}, nullptr, "invalid value 'Curved' for -steer; it takes linear or curved"},
      {{"-root", "-filter", "bilinear"}, nullptr, "invalid value 'bilinear' for -filter; it takes nearest or linear"},
      {{"-root", "-rate", "0"}, nullptr, "invalid value '0' for -rate; it takes 1 to 1000"},
      {{"-root", "-rate", "1001"}, nullptr, "invalid value '1001' for -rate; it takes 1 to 1000"},
      {{"-root", "-seed", "-1"}, nullptr, "invalid value '-1' for -seed; it takes 0 to 4294967295"},
      {{"-root", "-log", ""}, nullptr, "invalid value '' for -log; it takes a file name"},
      {{"-window-id", "0"}, nullptr, "invalid value '0' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", "0x"}, nullptr, "invalid value '0x' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", "12ab"}, nullptr, "invalid value '12ab' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", "-5"}, nullptr, "invalid value '-5' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"--window-id", "nope"}, nullptr, "invalid value 'nope' for --window-id; it takes a window's number, decimal or 0x hex"},
      {{"-root", "--speed=9"}, nullptr, "invalid value '9' for --speed; it takes 1 to 4"},
      {{"-window-id", "0x100000000"}, nullptr, "invalid value '0x100000000' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", "4294967296"}, nullptr, "invalid value '4294967296' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", "0x0x1a"}, nullptr, "invalid value '0x0x1a' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", "0x000"}, nullptr, "invalid value '0x000' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", "+12"}, nullptr, "invalid value '+12' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", " 12"}, nullptr, "invalid value ' 12' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-window-id", "0x1a "}, nullptr, "invalid value '0x1a ' for -window-id; it takes a window's number, decimal or 0x hex"},
      {{"-root=yes"}, nullptr, "option '-root=yes' takes no value"},
      {{"-root", "extra"}, nullptr, "unexpected argument 'extra'"},
      {{"-root"}, "window", "invalid XSCREENSAVER_WINDOW 'window'"},
  };
  for (const auto& [args, variable, error] : cases) {
    const Parsed p = ParseHack(args, variable);
    EXPECT_EQ(p.outcome, CommandLineOutcome::Bad) << Show(args);
    EXPECT_EQ(p.error, error) << Show(args);
  }
}

// Every argument the screen saver's settings dialog can write, as its description file
// gives them, is one the hack takes.
TEST(HackCommandLine, TheSettingsDialogsDescriptionWritesOnlyWhatTheHackTakes) {
  const std::string description = ReadSource("desktop/zoomscape.xml");
  ASSERT_FALSE(description.empty());
  // Finds the values of arg, arg-set and arg-unset alike; the second group is the text between the
  // quotes. The raw string has its own delimiter, so quotes and backslashes need no escaping.
  const std::regex attribute(R"re(\barg(-set|-unset)?="([^"]*)")re");
  std::vector<std::string> arguments;
  // The iterator refers to both the text and the expression without copying them, so both are
  // named variables that outlive the loop.
  for (std::sregex_iterator it(description.begin(), description.end(), attribute), end; it != end; ++it) {
    std::string argument = (*it)[2];
    // The description uses % where the dialog puts in the chosen number. Here 30 takes its place,
    // so an option written with % has to accept 30 for this test to pass.
    argument = std::regex_replace(argument, std::regex("%"), "30");
    arguments.push_back(argument);
  }
  // Makes sure the search really found the arguments. If the description changed its form and
  // nothing matched, the loop below would pass without checking anything.
  ASSERT_GE(arguments.size(), 9u);
  std::vector<std::string> all;
  for (const std::string& argument : arguments) {
    std::istringstream words(argument);
    std::vector<std::string> line;
    // Splits at blanks, so an option and its value written in one attribute reach the parser as
    // two words.
    for (std::string w; words >> w;) line.push_back(w);
    // Gathered before --root is put in front below, so the combined line holds just what the
    // description itself writes.
    all.insert(all.end(), line.begin(), line.end());
    // An option on its own is not a complete hack command line, so --root is supplied unless the
    // argument already is that.
    if (line.front() != "--root") line.insert(line.begin(), "--root");
    const Parsed p = ParseHack(line);
    EXPECT_EQ(p.outcome, CommandLineOutcome::Run) << argument << ": " << p.error;
  }
  // All of them at once, as the dialog writes a whole command line.
  EXPECT_EQ(ParseHack(all).outcome, CommandLineOutcome::Run);
  // The combined line relies on the description to bring --root along. This checks that the
  // command is there, in exactly this spelling.
  EXPECT_NE(description.find("<command arg=\"--root\"/>"), std::string::npos);
}

// A hack keeps no settings file, and a log only when asked for one.
TEST(HackCommandLine, NoSettingsFileAndALogOnlyWhenAsked) {
  // An environment with nothing set, so the paths below follow from the options alone and not from
  // the user's own variables.
  const auto env = [](const char*) -> const char* { return nullptr; };
  const FilePaths quiet = DecideFilePaths(ParseHack({"-root"}).options, env);
  // An empty path stands for no file. A window started without options would get
  // "zoomscape.config" here.
  EXPECT_EQ(quiet.config, "");
  EXPECT_EQ(quiet.log, "");
  // Asking for a log brings back the log alone, at the path as given; the settings path stays
  // empty.
  const FilePaths logged = DecideFilePaths(ParseHack({"-root", "-log", "/tmp/s.log"}).options, env);
  EXPECT_EQ(logged.config, "");
  EXPECT_EQ(logged.log, "/tmp/s.log");
}

}  // namespace
