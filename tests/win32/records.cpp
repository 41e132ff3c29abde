#include "tests/win32/records.h"

#include <cstdio>

bool LoadInputScript(const char *path, InputScript *script, std::string *error) {
  FILE *f = std::fopen(path, "rb");
  if (!f) {
    *error = std::string("cannot read ") + path;
    return false;
  }
  std::fclose(f);
  script->steps.clear();
  return true;
}

InputFeeder::InputFeeder(HANDLE input, const InputScript *script)
    : input_(input), script_(script), due_(GetTickCount64()) {
  if (!script_->steps.empty()) due_ += script_->steps[0].wait_ms;
  Feed();
}

void InputFeeder::Feed() {
  while (next_ < script_->steps.size() && GetTickCount64() >= due_) {
    const InputStep &step = script_->steps[next_];
    DWORD written = 0;
    if (!step.records.empty())
      WriteConsoleInputA(input_, step.records.data(), DWORD(step.records.size()), &written);
    if (++next_ < script_->steps.size()) due_ = GetTickCount64() + script_->steps[next_].wait_ms;
  }
}

DWORD InputFeeder::NextDelay() const {
  if (next_ >= script_->steps.size()) return INFINITE;
  ULONGLONG now = GetTickCount64();
  return now >= due_ ? 0 : DWORD(due_ - now);
}
