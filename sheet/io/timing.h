// Wall time of the run's parts: their totals, a clock and a stopwatch that
// adds the time of a scope to a total.
#ifndef GLYPHMERE_SHEET_TIMING_H
#define GLYPHMERE_SHEET_TIMING_H

#include <chrono>

namespace sheet {

using Clock = std::chrono::steady_clock;

// Wall time of the run's parts, in seconds.
struct Timings {
  double start = 0;    // FreeType, faces, workers
  double render = 0;   // both passes' rendering and measuring
  double compose = 0;  // cells, overlays, text
  double png = 0;      // encoding and writing the picture
  double text = 0;     // shaping, rendering and measuring the lines
  double report = 0;   // the report's pictures, images and data
  double total = 0;
  int width = 0;  // the picture
  int height = 0;
};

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
