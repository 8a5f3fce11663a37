#include "app/file_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

FilePaths filePaths;

namespace {

// XDG base directories count only when they are absolute; a relative one is ignored.
std::string BaseFolder(const Environment& env, const char* variable, const char* underHome) {
  const char* value = env(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = env("HOME");
  std::string folder;
  if (home != nullptr && home[0] != '\0') {
    folder = home;
  } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
    folder = user->pw_dir;
  } else {
    return "";
  }
  return folder + "/" + underHome;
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

FilePaths DecideFilePaths(const StartOptions& options, const Environment& env) {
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
    // Made only when a screenshot is taken (MakeShotFolder).
    if (!state.empty()) paths.shots = state + "/zoomscape";
  }
  if (!options.configFile.empty()) paths.config = options.configFile;
  if (!options.logFile.empty()) paths.log = options.logFile;
  if (options.noLog) paths.log.clear();
  paths.flight = options.recordFile;
  // A screen-saver hack reads and writes no settings file.
  if (options.hack) paths.config.clear();
  return paths;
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
