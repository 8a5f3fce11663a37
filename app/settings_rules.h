#pragma once
// What each key of the settings file means, shared by its reader and its writer.

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/settings.h"
#include "zoom/choices.h"

struct KeyRule {
  const char* key;
  int32_t Settings::*member;
  const ChoiceTable* words;  // the words the key knows (their config words); null: a number
  int32_t otherValue;      // what the reader makes of any other word
  const char* otherWord;   // what the writer puts down for a value with no word of its own

  // The member's value for a value word of the file.
  int32_t Read(const char* word) const;
  // The value as the file writes it: its word, or the number.
  std::string Text(int32_t value) const;
};

// The rule of a key, compared case-sensitively and as a whole; null for an unknown key.
const KeyRule* RuleFor(const char* key);

// The whole file as the writer produces it.
std::string ConfigText(const Settings& s, int clientWidth);

// Opens name for reading only when it is a plain file; null otherwise.
FILE* OpenPlainFile(const char* name);
