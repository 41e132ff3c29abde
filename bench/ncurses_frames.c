/* The reference for the renderer benchmark: ncurses drawing the same frames
 * to a file, as a terminal program built on it would. */
#define _XOPEN_SOURCE_EXTENDED 1
#include "ncurses_frames.h"

#include <curses.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <wchar.h>

static SCREEN *Screen;
static FILE *Out;
static FILE *In;

/* The ANSI colour of a console colour index (console: blue bit 0, red bit 2). */
static int Ansi(int i) { return ((i & 1) << 2) | (i & 2) | ((i & 4) >> 2) | (i & 8); }

int NcFramesOpen(int cols, int rows, const char *path) {
  char buf[16];
  snprintf(buf, sizeof buf, "%d", cols);
  setenv("COLUMNS", buf, 1);
  snprintf(buf, sizeof buf, "%d", rows);
  setenv("LINES", buf, 1);
  Out = fopen(path, "w+");
  In = fopen("/dev/null", "r");
  if (!Out || !In) return 0;
  Screen = newterm("xterm-256color", Out, In);
  if (!Screen) return 0;
  set_term(Screen);
  start_color();
  idlok(stdscr, TRUE);
  /* One pair per foreground and background: pair 1 + fg + 16 * bg. */
  for (int bg = 0; bg < 16; bg++)
    for (int fg = 0; fg < 16; fg++) init_pair((short)(1 + fg + 16 * bg), (short)Ansi(fg), (short)Ansi(bg));
  refresh();
  fflush(Out);
  return 1;
}

static double NowUs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

double NcFramesDraw(const uint32_t *glyphs, const uint16_t *attrs, int cols, int rows, int paletteIndex,
                    uint32_t rgb) {
  for (int y = 0; y < rows; y++) {
    for (int x = 0; x < cols; x++) {
      int i = y * cols + x;
      uint16_t a = attrs[i];
      wchar_t wc[2] = {(wchar_t)glyphs[i], 0};
      attr_t flags = ((a & 0x4000) ? A_REVERSE : 0) | ((a & 0x8000) ? A_UNDERLINE : 0);
      cchar_t cell;
      setcchar(&cell, wc, flags, (short)(1 + (a & 15) + 16 * ((a >> 4) & 15)), NULL);
      mvadd_wch(y, x, &cell);
    }
  }
  double start = NowUs();
  if (paletteIndex >= 0) {
    int r = (int)(rgb & 0xFF), g = (int)((rgb >> 8) & 0xFF), b = (int)((rgb >> 16) & 0xFF);
    init_color((short)Ansi(paletteIndex), (short)(r * 1000 / 255), (short)(g * 1000 / 255),
               (short)(b * 1000 / 255));
  }
  refresh();
  fflush(Out);
  return NowUs() - start;
}

long NcFramesBytes(void) {
  struct stat st;
  fflush(Out);
  if (fstat(fileno(Out), &st) != 0) return -1;
  return (long)st.st_size;
}

void NcFramesClose(void) {
  endwin();
  delscreen(Screen);
  fclose(Out);
  fclose(In);
}
