// A console program that prints every input record it reads, with all its
// fields, to standard error: what the window front end queues, before the
// host's callbacks keep only part of it. With an argument "scrolled" the
// buffer is 80x100 and its window shows rows 50..74, so that mouse
// positions must come in buffer cells.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

int main(int argc, char **argv) {
  setenv("CELLUA_FRONTEND", "window", 1);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
  if (argc > 1 && strcmp(argv[1], "scrolled") == 0) {
    SetConsoleScreenBufferSize(out, COORD{80, 100});
    SMALL_RECT window{0, 50, 79, 74};
    SetConsoleWindowInfo(out, TRUE, &window);
  }
  fprintf(stderr, "ready\n");
  for (;;) {
    INPUT_RECORD r;
    DWORD n = 0;
    if (!ReadConsoleInputA(in, &r, 1, &n)) return 1;
    if (r.EventType == MOUSE_EVENT) {
      const MOUSE_EVENT_RECORD &m = r.Event.MouseEvent;
      fprintf(stderr, "mouse %d %d %08X %X %04X\n", m.dwMousePosition.X, m.dwMousePosition.Y,
              unsigned(m.dwButtonState), unsigned(m.dwEventFlags), unsigned(m.dwControlKeyState));
    } else if (r.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD &k = r.Event.KeyEvent;
      fprintf(stderr, "key %d %d %02X %02X %02X %04X\n", int(k.bKeyDown), k.wRepeatCount, k.wVirtualKeyCode,
              k.wVirtualScanCode, static_cast<unsigned char>(k.uChar.AsciiChar),
              unsigned(k.dwControlKeyState));
    } else if (r.EventType == FOCUS_EVENT) {
      fprintf(stderr, "focus %d\n", int(r.Event.FocusEvent.bSetFocus));
    } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      fprintf(stderr, "size %d %d\n", r.Event.WindowBufferSizeEvent.dwSize.X,
              r.Event.WindowBufferSizeEvent.dwSize.Y);
    }
  }
}
