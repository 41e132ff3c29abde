#include "platform/posix/picture.h"

#include <vector>

#include "platform/posix/font.h"
#include "platform/posix/png_file.h"
#include "platform/posix/raster.h"

namespace picture {

static font::Font TheFont;
static bool Loaded = false;
static std::string LoadError;

bool LoadFont(std::string *error) {
  static bool tried = false;
  if (!tried) {
    tried = true;
    Loaded = font::LoadDefault(&TheFont, &LoadError);
  }
  if (!Loaded) *error = LoadError;
  return Loaded;
}

bool WriteScreen(const char *path, const model::ScreenBuffer &buffer, std::string *error) {
  if (!LoadFont(error)) return false;
  int width = 0, height = 0;
  raster::WindowSize(buffer, TheFont, 1, &width, &height);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  size_t pitch = size_t(width) * sizeof(uint32_t);
  raster::DrawWindow(buffer, TheFont, 1, pixels.data(), pitch);
  return png_file::Write(path, pixels.data(), width, height, pitch, error);
}

}  // namespace picture
