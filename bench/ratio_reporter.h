// A console reporter that ends with each benchmark's cost per call, in ns and
// as a multiple of a baseline benchmark measured in the same run: the ratio is
// the figure, since absolute times depend on the machine and its load.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // `baseline`: part of the baseline benchmark's name; `unit`: what the
  // ratio column counts; `callsPerIteration`: calls each iteration makes.
  RatioReporter(std::string baseline, std::string unit, int callsPerIteration)
      : ConsoleReporter(OO_Tabular),
        baseline_(std::move(baseline)),
        unit_(std::move(unit)),
        calls_(callsPerIteration) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      double seconds = run.cpu_accumulated_time / double(run.iterations * calls_);
      perCall_.emplace_back(run.benchmark_name(), seconds);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    double base = 0;
    for (const auto &[name, seconds] : perCall_)
      if (name.find(baseline_) != std::string::npos) base = seconds;
    if (base <= 0) return;
    std::printf("\n%-42s %12s %14s\n", "cost of one call", "ns", unit_.c_str());
    for (const auto &[name, seconds] : perCall_)
      std::printf("%-42s %12.1f %14.1f\n", name.c_str(), seconds * 1e9, seconds / base);
  }

 private:
  std::string baseline_;
  std::string unit_;
  int calls_;
  std::vector<std::pair<std::string, double>> perCall_;
};
