// The headless console: the console model with no terminal. Input records
// come from a text file (CELLUA_INPUT), and the active buffer's window is
// written out as text (CELLUA_SCREEN), attributes (CELLUA_ATTRS) and a
// picture (CELLUA_PNG) when the run ends, however it ends, and wherever the
// record file asks for a dump.
// docs/headless.md describes the formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/model/model.h"

namespace headless {

// What a line of the record file asks for: a record to queue, or a dump of
// the screen or the end of the run once the script has taken the records
// before it.
enum class Action { Queue, Dump, Quit };

// One scripted line and when it falls due, in milliseconds after the console
// was created.
struct ScriptedRecord {
  int64_t dueMs = 0;
  Action action = Action::Queue;
  INPUT_RECORD record{};  // for Action::Queue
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
