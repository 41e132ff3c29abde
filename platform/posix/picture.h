// Pictures of the screen: a screen buffer's window drawn with the console
// font (raster.h) and written as PNG (png_file.h), for CELLUA_PNG.
#pragma once

#include <string>

#include "platform/posix/model/model.h"

namespace picture {

// Loads the console font (font::LoadDefault) once; later calls only say
// whether that worked. On failure returns false with the reason.
bool LoadFont(std::string *error);

// Writes the window of `buffer` to `path` as a PNG at one pixel per font
// pixel. Needs LoadFont first. On failure returns false with the reason.
bool WriteScreen(const char *path, const model::ScreenBuffer &buffer, std::string *error);

}  // namespace picture
