// Writes pixels as a PNG file (8-bit RGB, no alpha).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace png_file {

// Writes `width` x `height` pixels 0xAARRGGBB (alpha ignored), in rows
// `pitch` bytes apart, to `path`. On failure returns false with the reason.
bool Write(const char *path, const uint32_t *pixels, int width, int height, size_t pitch, std::string *error);

}  // namespace png_file
