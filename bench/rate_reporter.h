// Google Benchmark's console report, keeping each benchmark's items per
// second for a summary of ratios printed after it: the median when the runs
// are repeated (with --benchmark_report_aggregates_only the single runs are
// not reported at all), else the one run's.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class RateReporter : public benchmark::ConsoleReporter {
 public:
  RateReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                              : benchmark::ConsoleReporter::OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      auto it = r.counters.find("items_per_second");
      if (r.error_occurred || it == r.counters.end()) continue;
      if (r.run_type == Run::RT_Iteration) rate_[r.run_name.function_name] = it->second.value;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        median_[r.run_name.function_name] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Items per second of the benchmark of this name; 0 when it did not run.
  double of(const std::string &name) const {
    auto it = median_.find(name);
    if (it != median_.end()) return it->second;
    it = rate_.find(name);
    return it == rate_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> rate_, median_;
};
