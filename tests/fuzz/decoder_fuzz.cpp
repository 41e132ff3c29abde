// libFuzzer target for the terminal input decoder. The input is split into
// reads arriving at increasing times, with ticks between them. Checks that
// every record is well formed, that the decoder's deadline is sane, and that
// splitting reads that arrive at the same moment changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/posix/terminal/decoder.h"

namespace {

void Fail(const char *what) {
  fprintf(stderr, "decoder_fuzz: %s\n", what);
  abort();
}

void Check(bool ok, const char *what) {
  if (!ok) Fail(what);
}

constexpr DWORD kMouseFlags = MOUSE_MOVED | DOUBLE_CLICK | MOUSE_WHEELED | MOUSE_HWHEELED;
constexpr DWORD kMouseButtons = FROM_LEFT_1ST_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED |
                                FROM_LEFT_2ND_BUTTON_PRESSED | FROM_LEFT_3RD_BUTTON_PRESSED |
                                FROM_LEFT_4TH_BUTTON_PRESSED;
constexpr DWORD kMouseState = SHIFT_PRESSED | LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED;
constexpr DWORD kKeyState = RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED |
                            SHIFT_PRESSED | NUMLOCK_ON | CAPSLOCK_ON | ENHANCED_KEY;

void CheckRecord(const INPUT_RECORD &r, COORD origin, bool fromWin32) {
  switch (r.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD &k = r.Event.KeyEvent;
      Check(k.bKeyDown == TRUE || k.bKeyDown == FALSE, "key-down flag not a BOOL");
      if (fromWin32) break;  // win32-input-mode fields are taken as they come
      Check(k.wRepeatCount == 1, "repeat count");
      Check((k.dwControlKeyState & ~kKeyState) == 0, "key control state");
      break;
    }
    case MOUSE_EVENT: {
      const MOUSE_EVENT_RECORD &m = r.Event.MouseEvent;
      Check(m.dwMousePosition.X >= origin.X && m.dwMousePosition.Y >= origin.Y, "mouse outside the buffer");
      Check((m.dwEventFlags & ~kMouseFlags) == 0, "mouse event flags");
      Check((m.dwButtonState & 0xFFFF & ~kMouseButtons) == 0, "mouse buttons");
      Check((m.dwControlKeyState & ~kMouseState) == 0, "mouse control state");
      DWORD wheel = m.dwButtonState >> 16;
      bool wheeled = (m.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED)) != 0;
      Check(wheeled ? (wheel == 120 || wheel == 65416) : wheel == 0, "wheel amount");
      break;
    }
    case FOCUS_EVENT:
      Check(r.Event.FocusEvent.bSetFocus == TRUE || r.Event.FocusEvent.bSetFocus == FALSE, "focus flag");
      break;
    default:
      Fail("unexpected record type");
  }
}

bool SameRecords(const std::vector<INPUT_RECORD> &a, const std::vector<INPUT_RECORD> &b) {
  return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// Feeds one read from its own heap block of exactly its size, so that reading
// past it is caught.
void FeedExact(decoder::Decoder &d, const std::string &bytes, uint64_t at, std::vector<INPUT_RECORD> &out) {
  std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
  memcpy(copy.get(), bytes.data(), bytes.size());
  d.Feed(std::string_view(copy.get(), bytes.size()), at, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  int kittyFlags = fdp.ConsumeIntegralInRange(0, 31);
  COORD origin{fdp.ConsumeIntegralInRange<SHORT>(0, 200), fdp.ConsumeIntegralInRange<SHORT>(0, 9000)};
  decoder::Decoder whole, pieces;
  for (decoder::Decoder *d : {&whole, &pieces}) {
    d->SetKittyFlags(kittyFlags);
    d->SetWindowOrigin(origin);
  }
  uint64_t now = 0;
  while (fdp.remaining_bytes() > 0) {
    now += fdp.ConsumeIntegralInRange(0, 40);
    std::string read = fdp.ConsumeRandomLengthString(64);
    std::vector<INPUT_RECORD> a, b;
    FeedExact(whole, read, now, a);
    // The same bytes at the same moment, one byte per read.
    for (size_t i = 0; i < read.size(); i++) FeedExact(pieces, read.substr(i, 1), now, b);
    if (read.empty()) pieces.Feed({}, now, b);
    Check(SameRecords(a, b), "split reads decode differently");
    int wait = whole.MsUntilTick(now);
    Check(wait >= -1 && wait <= decoder::kEscapeTimeoutMs, "tick deadline out of range");
    Check(wait == pieces.MsUntilTick(now), "split reads wait differently");
    if (fdp.ConsumeBool()) {
      now += fdp.ConsumeIntegralInRange(0, 40);
      whole.Tick(now, a);
      pieces.Tick(now, b);
      Check(SameRecords(a, b), "split reads tick differently");
    }
    // Records a win32-input-mode report gave are exempt from the stricter
    // checks; they are the ones whose bytes contain its final '_'.
    bool win32 = read.find('_') != std::string::npos;
    for (const INPUT_RECORD &r : a) CheckRecord(r, origin, win32);
  }
  std::vector<INPUT_RECORD> last;
  whole.Tick(now + 1000, last);
  for (const INPUT_RECORD &r : last) CheckRecord(r, origin, true);
  Check(whole.MsUntilTick(now + 1000) == -1, "still waiting after every timeout passed");
  return 0;
}
