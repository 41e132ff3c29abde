// Drawing a screen with the console font: the whole 80x25 window into
// pixels (what a window front end does for each changed frame), at one and
// two pixels per font pixel, and a whole CELLUA_PNG picture (draw, encode,
// write). The closing table gives each as a multiple of filling the same
// 640x400 pixels with one colour, the least any drawing of them costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/posix/font.h"
#include "platform/posix/picture.h"
#include "platform/posix/raster.h"

namespace {

font::Font TheFont;

// A busy screen: every cell a different glyph and colour pair.
model::ScreenBuffer &Screen() {
  model::ModelInit({80, 25}, nullptr);
  model::ScreenBuffer &b = *model::TheConsole().active;
  for (int y = 0; y < 25; y++)
    for (int x = 0; x < 80; x++) {
      b.At(x, y).Char.AsciiChar = CHAR(33 + (x + y * 80) % 220);
      b.At(x, y).Attributes = WORD((x * 7 + y) & 0xFF);
    }
  return b;
}

void FillPixels(benchmark::State &state) {
  std::vector<uint32_t> pixels(640 * 400);
  uint32_t colour = 0xFF000000;
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), colour++);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void DrawWindow(benchmark::State &state) {
  int scale = int(state.range(0));
  model::ScreenBuffer &b = Screen();
  int w = 0, h = 0;
  raster::WindowSize(b, TheFont, scale, &w, &h);
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  for (auto _ : state) {
    raster::DrawWindow(b, TheFont, scale, pixels.data(), size_t(w) * 4);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void WritePicture(benchmark::State &state) {
  model::ScreenBuffer &b = Screen();
  std::string path = "/tmp/cellua_raster_bench_" + std::to_string(getpid()) + ".png", error;
  for (auto _ : state)
    if (!picture::WriteScreen(path.c_str(), b, &error)) state.SkipWithError(error.c_str());
  unlink(path.c_str());
}

}  // namespace

BENCHMARK(FillPixels)->Name("FillPixels/640x400");
BENCHMARK(DrawWindow)->Name("DrawWindow/80x25/scale")->Arg(1);
BENCHMARK(DrawWindow)->Name("DrawWindow/80x25/scale")->Arg(2);
BENCHMARK(WritePicture)->Name("WritePng/80x25")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  std::string error;
  if (!font::LoadDefault(&TheFont, &error) || !picture::LoadFont(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter("FillPixels", "x a fill", 1);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
