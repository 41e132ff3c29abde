// The scripted input of a test (CELLUA_INPUT): records and the pauses
// between them, fed into the console input buffer while the program runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct InputStep {
  DWORD wait_ms = 0;  // pause before the records, counted from the step before
  std::vector<INPUT_RECORD> records;
};

struct InputScript {
  std::vector<InputStep> steps;
};

bool LoadInputScript(const char *path, InputScript *script, std::string *error);

// Writes each step's records once its pause has passed, counted from Start
// (the headless console counts from just before the script is loaded).
class InputFeeder {
 public:
  InputFeeder(HANDLE input, const InputScript *script) : input_(input), script_(script) {}
  void Start();
  void Feed();
  DWORD NextDelay() const;  // how long until the next step is due, for a wait

 private:
  HANDLE input_;
  const InputScript *script_;
  bool started_ = false;
  size_t next_ = 0;
  ULONGLONG due_ = 0;
};
