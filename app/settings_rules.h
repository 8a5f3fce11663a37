#pragma once
// What the settings file may hold for each key, shared by its reader and its writer so
// that a saved file always reads back.

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/settings.h"

struct WordValue {
  const char* word;
  int32_t value;
};

struct KeyRule {
  const char* key;
  int32_t Settings::*member;
  const WordValue* words;  // the words the key takes, ended by a null word; null: a number
  int32_t low, high;       // the numbers a numeric key takes
  const char* takes;       // the same, as the log tells the user

  bool Takes(int32_t value) const;
  // The value as the file writes it: its word, or the number.
  std::string Text(int32_t value) const;
};

// The rule of a key, compared case-sensitively and as a whole; null for an unknown key.
const KeyRule* RuleFor(const char* key);

// The whole file as the writer produces it.
std::string ConfigText(const Settings& s, int clientWidth);

// Opens name for reading only when it is a plain file; null otherwise.
FILE* OpenPlainFile(const char* name);
