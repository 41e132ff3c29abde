// The window front end: the console in a window of its own (SDL2 on X11 or
// Wayland), drawn cell by cell in a bitmap font in the screen buffer's exact
// palette, with the keyboard, mouse and focus as a Windows console window
// reports them. The model knows nothing of it beyond the `model::Frontend`
// hooks.
#pragma once

#include <string>

namespace window {

struct Options {
  std::string fontPath;  // a PSF font; empty for the default VGA font
  int scale = 1;         // whole pixels per font pixel
};

// Opens the console window: an 80x25 buffer and window, standard input and
// output its console handles. Returns false with the reason in `error` when
// there is no display or the font cannot be read, having created nothing.
bool WindowAttach(const Options &options, std::string *error);

}  // namespace window
