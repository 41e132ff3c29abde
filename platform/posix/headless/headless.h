// The headless console: the console model with no terminal. Input records
// come from a text file (CELLUA_INPUT), and the active buffer's window can be
// written out at exit as text (CELLUA_SCREEN) and attributes (CELLUA_ATTRS).
// docs/headless.md describes the formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/model/model.h"

namespace headless {

// One scripted record and when it becomes visible, in milliseconds after
// the console was created.
struct ScriptedRecord {
  int64_t dueMs = 0;
  INPUT_RECORD record{};
};

// Parses a record file. On a malformed line returns false with its number
// (from 1) and what is wrong with it.
bool ParseRecords(std::string_view text, std::vector<ScriptedRecord> *records, int *errorLine,
                  std::string *error);

// Parses "COLSxROWS".
bool ParseSize(const char *text, COORD *size);

// The buffer's window as UTF-8 text, one line per row, trailing blanks
// trimmed; and its attributes, two hex digits per cell, one line per row.
std::string ScreenText(model::ScreenBuffer &buffer);
std::string AttributeText(model::ScreenBuffer &buffer);

// Creates the headless console of `sizeText` ("80x25") with the scripted
// input and dumps the environment names. A bad size or record file is
// reported on standard error and ends the process with status 1.
void Start(const char *sizeText);

}  // namespace headless
