#include "app/file_paths.h"

FilePaths filePaths;

FilePaths DecideFilePaths(const StartOptions& options) {
  FilePaths paths;
  if (!options.configFile.empty()) paths.config = options.configFile;
  if (!options.logFile.empty()) paths.log = options.logFile;
  if (options.noLog) paths.log.clear();
  return paths;
}
