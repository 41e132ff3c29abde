/* ncurses drawing benchmark frames to a file (ncurses_frames.c). */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts ncurses for xterm-256color on a cols x rows screen writing to `path`. */
int NcFramesOpen(int cols, int rows, const char *path);

/* Puts a frame (Unicode glyphs and console attributes, row-major) on the
 * screen and refreshes; with paletteIndex >= 0 first redefines that console
 * colour as `rgb` (0x00BBGGRR). Returns the microseconds the palette change
 * and the refresh took. */
double NcFramesDraw(const uint32_t *glyphs, const uint16_t *attrs, int cols, int rows, int paletteIndex,
                    uint32_t rgb);

/* Bytes written so far. */
long NcFramesBytes(void);

void NcFramesClose(void);

#ifdef __cplusplus
}
#endif
