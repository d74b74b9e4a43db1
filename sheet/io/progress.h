// The progress bar on standard error, shown only when it is a terminal, so
// that a CI log or a redirected run gets none of it.
#ifndef GLYPHMERE_SHEET_PROGRESS_H
#define GLYPHMERE_SHEET_PROGRESS_H

#include <cstddef>

namespace sheet {

class Progress {
 public:
  explicit Progress(size_t total);
  // Clears the bar's line.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Advance(size_t steps);

 private:
  size_t total_;
  size_t done_ = 0;
  bool shown_;
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_PROGRESS_H
