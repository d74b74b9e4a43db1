// A 40-column bar and a percentage, redrawn in place with a carriage
// return.
#include "sheet/io/progress.h"

#include <unistd.h>

#include <cstdio>

namespace sheet {

Progress::Progress(size_t total) : total_(total), shown_(isatty(2) != 0) {}

Progress::~Progress() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

void Progress::Advance(size_t steps) {
  done_ += steps;
  if (!shown_) return;
  size_t total = total_ == 0 ? 1 : total_;
  int filled = static_cast<int>(40 * done_ / total);
  std::fprintf(stderr, "\r[%-40.*s] %3d%%", filled,
               "########################################",
               static_cast<int>(100 * done_ / total));
  std::fflush(stderr);
}

}  // namespace sheet
