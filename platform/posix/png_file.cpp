#include "platform/posix/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace png_file {

// libpng reports its errors by longjmp; this carries the text out.
static void OnError(png_structp png, png_const_charp message) {
  auto *error = static_cast<std::string *>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

static void OnWarning(png_structp, png_const_charp) {}

// Kept apart from Write so that nothing with a destructor lives in the frame
// that setjmp returns to twice.
static bool Encode(FILE *f, const uint32_t *pixels, int width, int height, size_t pitch, std::string *error,
                   unsigned char *row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; y++) {
    const uint32_t *src =
        reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(pixels) + size_t(y) * pitch);
    for (int x = 0; x < width; x++) {
      row[3 * x] = (src[x] >> 16) & 0xFF;
      row[3 * x + 1] = (src[x] >> 8) & 0xFF;
      row[3 * x + 2] = src[x] & 0xFF;
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool Write(const char *path, const uint32_t *pixels, int width, int height, size_t pitch,
           std::string *error) {
  FILE *f = fopen(path, "wb");
  if (!f) {
    *error = std::string("cannot write ") + path + ": " + strerror(errno);
    return false;
  }
  std::vector<unsigned char> row(size_t(width) * 3);
  std::string reason = "out of memory";
  bool ok = Encode(f, pixels, width, height, pitch, &reason, row.data());
  if (fclose(f) != 0 && ok) {
    reason = strerror(errno);
    ok = false;
  }
  if (!ok) *error = std::string("cannot write ") + path + ": " + reason;
  return ok;
}

}  // namespace png_file
