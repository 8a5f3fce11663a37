#pragma once
// The file operations the settings writer depends on, replaceable so that tests can make
// any one of them fail the way a full disk or a failing device would.

#include <cstddef>
#include <cstdio>
#include <string>

#include "app/settings.h"

struct ConfigFileOps {
  size_t (*write)(const void* data, size_t size, FILE* stream);  // bytes written
  int (*flush)(FILE* stream);                                    // 0 on success
  int (*sync)(int fd);                                           // 0 on success
  int (*close)(FILE* stream);                                    // 0 on success
  int (*rename)(const char* from, const char* to);               // 0 on success
};

// The real C library and system calls.
const ConfigFileOps& SystemConfigFileOps();

// WriteConfig with the given operations.
bool WriteConfigWith(const ConfigFileOps& ops, const Settings& s, int clientWidth,
                     const char* name, std::string* reason = nullptr);
