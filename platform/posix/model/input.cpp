// The input queue: counting, reading and writing input records.
#include <algorithm>

#include "platform/posix/model/model.h"
#include "platform/posix/unicode.h"

namespace model {

// Under UTF-8 a key record's character is one byte on the A side: a
// character of several bytes comes as that many records, one byte each.
static void SplitKey(InputBuffer &in, INPUT_RECORD r, INPUT_RECORD *out) {
  char bytes[4];
  int n = unicode::Encode(r.Event.KeyEvent.uChar.UnicodeChar, bytes);
  for (int i = 0; i < n; i++) {
    r.Event.KeyEvent.uChar.UnicodeChar = 0;
    r.Event.KeyEvent.uChar.AsciiChar = bytes[i];
    if (i == 0)
      *out = r;
    else
      in.split.push_back(r);
  }
}

static DWORD TakeRecords(InputBuffer &in, INPUT_RECORD *out, DWORD capacity) {
  if (CodePage() != kCodePageUtf8) {
    DWORD n = DWORD(std::min<size_t>(capacity, in.records.size()));
    std::copy_n(in.records.begin(), n, out);
    in.records.erase(in.records.begin(), in.records.begin() + n);
    return n;
  }
  DWORD n = 0;
  for (; n < capacity && !(in.split.empty() && in.records.empty()); n++) {
    if (!in.split.empty()) {
      out[n] = in.split.front();
      in.split.pop_front();
      continue;
    }
    INPUT_RECORD r = in.records.front();
    in.records.pop_front();
    if (r.EventType == KEY_EVENT)
      SplitKey(in, r, &out[n]);
    else
      out[n] = r;
  }
  return n;
}

}  // namespace model

BOOL WINAPI GetNumberOfConsoleInputEvents(HANDLE hConsoleInput, LPDWORD lpcNumberOfEvents) {
  model::InputBuffer *in = model::LookupInput(hConsoleInput, GENERIC_READ);
  if (!in) return FALSE;
  if (!lpcNumberOfEvents) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  model::FrontendPresent(false);
  model::FrontendPoll();
  *lpcNumberOfEvents = DWORD(in->records.size() + in->split.size());
  return TRUE;
}

// Waits until at least one record is there. A console without a front end
// can never receive input, so there the read fails instead of hanging.
BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD *lpBuffer, DWORD nLength,
                              LPDWORD lpNumberOfEventsRead) {
  model::InputBuffer *in = model::LookupInput(hConsoleInput, GENERIC_READ);
  if (!in) return FALSE;
  if (!lpNumberOfEventsRead || (!lpBuffer && nLength > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpNumberOfEventsRead = 0;
  if (nLength == 0) return TRUE;
  model::FrontendPoll();
  while (in->records.empty() && in->split.empty()) {
    const model::Frontend *f = model::TheConsole().frontend;
    if (!f || !f->WaitInput) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return FALSE;
    }
    model::FrontendPresent(true);
    f->WaitInput(-1);
    model::FrontendPoll();
  }
  *lpNumberOfEventsRead = model::TakeRecords(*in, lpBuffer, nLength);
  return TRUE;
}

BOOL WINAPI WriteConsoleInputA(HANDLE hConsoleInput, const INPUT_RECORD *lpBuffer, DWORD nLength,
                               LPDWORD lpNumberOfEventsWritten) {
  model::InputBuffer *in = model::LookupInput(hConsoleInput, GENERIC_WRITE);
  if (!in) return FALSE;
  if (!lpNumberOfEventsWritten || (!lpBuffer && nLength > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const size_t before = in->records.size();
  if (!model::WithMemory([&] { in->records.insert(in->records.end(), lpBuffer, lpBuffer + nLength); })) {
    in->records.resize(before);  // none of the records, as with no memory at all
    *lpNumberOfEventsWritten = 0;
    return model::NoMemory();
  }
  *lpNumberOfEventsWritten = nLength;
  return TRUE;
}
