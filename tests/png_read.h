// Reads a PNG file into 0xAARRGGBB pixels with libpng's simplified API, for
// the tests that check pictures.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // row-major, alpha 0xFF
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// On failure returns false with libpng's reason.
inline bool ReadPng(const std::string &path, PngPicture *picture, std::string *error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = image.message;
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: 0xAARRGGBB on little-endian machines
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    *error = image.message;
    png_image_free(&image);
    return false;
  }
  picture->width = int(image.width);
  picture->height = int(image.height);
  picture->pixels = std::move(pixels);
  return true;
}
