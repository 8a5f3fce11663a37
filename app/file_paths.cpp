#include "app/file_paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

// $HOME, else the user's entry in the password file; empty without either.
std::string HomeFolder(const Environment& env) {
  const char* home = env("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
  return "";
}

// XDG base directories count only when they are absolute; a relative one is ignored.
std::string BaseFolder(const Environment& env, const char* variable, const char* underHome) {
  const char* value = env(variable);
  if (value != nullptr && value[0] == '/') return value;
  const std::string home = HomeFolder(env);
  return home.empty() ? "" : home + "/" + underHome;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The user's pictures folder: xdg-user-dir's answer when it is a folder of its own (it
// answers the home folder itself for a folder the user has not set), else ~/Pictures.
std::string PicturesFolder(const Environment& env, const UserFolderLookup& userFolder) {
  const std::string home = HomeFolder(env);
  const std::string named = WithoutTrailingSlashes(userFolder("PICTURES"));
  if (!named.empty() && named[0] == '/' && named != WithoutTrailingSlashes(home)) return named;
  return home.empty() ? "" : home + "/Pictures";
}

// Each missing folder on the way is made for the user alone; folders already there are
// left as they are.
bool MakeFolder(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) == 0) {
      chmod(part.c_str(), 0700);  // whatever the umask took away
    } else if (errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

FilePaths DecideFilePaths(const StartOptions& options, const Environment& env,
                          const UserFolderLookup& userFolder) {
  FilePaths paths;
  if (options.userDirs) {
    const std::string config = BaseFolder(env, "XDG_CONFIG_HOME", ".config");
    const std::string state = BaseFolder(env, "XDG_STATE_HOME", ".local/state");
    // Without a home folder at all, the files stay where they would be without the option.
    if (!config.empty() && options.configFile.empty()) {
      paths.config = config + "/zoomscape/zoomscape.config";
      paths.folders.push_back(config + "/zoomscape");
    }
    if (!state.empty() && options.logFile.empty() && !options.noLog) {
      paths.log = state + "/zoomscape/zoomscape.log";
      paths.folders.push_back(state + "/zoomscape");
    }
    // Made only when a screenshot is taken (MakeShotFolder); a hack takes none.
    if (!options.hack) {
      const std::string pictures = PicturesFolder(env, userFolder);
      if (!pictures.empty()) paths.shots = pictures + "/Zoomscape";
    }
  }
  if (!options.configFile.empty()) paths.config = options.configFile;
  if (!options.logFile.empty()) paths.log = options.logFile;
  if (options.noLog) paths.log.clear();
  paths.flight = options.recordFile;
  // A screen-saver hack reads and writes no settings file.
  if (options.hack) paths.config.clear();
  return paths;
}

std::string XdgUserDir(const char* name) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The command and its one argument are fixed words, handed over as they are: no shell
  // reads them.
  char command[] = "xdg-user-dir";
  std::string argument = name;
  char* argv[] = {command, argument.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, command, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string answer;
  if (spawned == 0) {
    char buffer[512];
    // A path, not a stream: a few kilobytes at most are read.
    for (ssize_t n; answer.size() < 4096 && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      answer.append(buffer, static_cast<size_t>(n));
    }
  }
  close(out[0]);
  if (spawned != 0) return "";
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  // One line is one path; anything else is no answer.
  if (answer.find('\n') != std::string::npos || answer.find('\0') != std::string::npos) return "";
  return answer;
}

std::string ShotPath(const FilePaths& paths, const std::string& name) {
  return paths.shots.empty() ? name : paths.shots + "/" + name;
}

bool MakeShotFolder(const FilePaths& paths) {
  return paths.shots.empty() || MakeFolder(paths.shots);
}

bool MakeFolders(const FilePaths& paths) {
  bool made = true;
  for (const std::string& folder : paths.folders) made = MakeFolder(folder) && made;
  return made;
}
