#include "diag/error_record.h"

const char* ErrorCodeWord(int code) {
  static const char* const words[] = {"NONE", "GENERIC", "EXCEPTION", "INVALIDARG",
                                      "UNSUPPORTED", "BUSY", "MEMORY", "IO"};
  unsigned index = static_cast<unsigned>(code);
  return index < sizeof words / sizeof words[0] ? words[index] : "UNKNOWN";
}

void ErrorRecord::Report(int code, const char* className, const char* method, const char* message) {
  // Compose into a fresh string first: the message may be our own current text.
  std::string line;
  line += className ? className : "";
  line += "::";
  line += method ? method : "";
  line += "() error ";
  line += ErrorCodeWord(code);
  line += ": ";
  if (message) line += message;
  text.swap(line);

  if (log) {
    // A log that failed once is not trusted again; the text is still kept.
    if (std::fprintf(log, "%s \n", text.c_str()) < 0 || std::fflush(log) != 0) log = nullptr;
  }
}
