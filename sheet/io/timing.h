// Wall time of the run's parts: a clock and a stopwatch that adds the time
// of a scope to a total.
#ifndef GLYPHMERE_SHEET_TIMING_H
#define GLYPHMERE_SHEET_TIMING_H

#include <chrono>

namespace sheet {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class Stopwatch {
 public:
  explicit Stopwatch(double* total) : total_(total), start_(Clock::now()) {}
  ~Stopwatch() { *total_ += Since(start_); }
  Stopwatch(const Stopwatch&) = delete;
  Stopwatch& operator=(const Stopwatch&) = delete;

 private:
  double* total_;
  Clock::time_point start_;
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TIMING_H
