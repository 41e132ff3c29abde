// png_compare EXPECTED ACTUAL: exit status 0 when the two PNG files hold the
// same pixels; otherwise says how they differ (size, or how many pixels and
// the first one) and exits 1. Status 2 when a file cannot be read.
#include <cstdio>

#include "tests/png_read.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    fputs("usage: png_compare EXPECTED ACTUAL\n", stderr);
    return 2;
  }
  PngPicture pictures[2];
  for (int i = 0; i < 2; i++) {
    std::string error;
    if (!ReadPng(argv[1 + i], &pictures[i], &error)) {
      fprintf(stderr, "png_compare: %s: %s\n", argv[1 + i], error.c_str());
      return 2;
    }
  }
  const PngPicture &want = pictures[0], &got = pictures[1];
  if (want.width != got.width || want.height != got.height) {
    printf("picture is %dx%d, expected %dx%d\n", got.width, got.height, want.width, want.height);
    return 1;
  }
  long differing = 0;
  int firstX = 0, firstY = 0;
  for (int y = 0; y < want.height; y++)
    for (int x = 0; x < want.width; x++)
      if (want.At(x, y) != got.At(x, y) && differing++ == 0) firstX = x, firstY = y;
  if (differing == 0) return 0;
  printf("%ld pixels differ; the first at %d,%d is %06X, expected %06X\n", differing, firstX, firstY,
         unsigned(got.At(firstX, firstY) & 0xFFFFFF), unsigned(want.At(firstX, firstY) & 0xFFFFFF));
  return 1;
}
