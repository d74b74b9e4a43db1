// glyphmere-sheet: the comparison sheet of the sources' glyphs at
// many sizes, as a PNG picture, an optional CSV table and a summary, with
// an exit code that a CI job can gate on.
#include <cstdio>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "sheet/cli/exit_codes.h"
#include "sheet/cli/options.h"
#include "sheet/io/errors.h"
#include "sheet/run.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The workers' large buffers (a wide page's strips, a long line's canvases
  // at 256 px) come and go by the hundred. glibc raises its mmap threshold
  // to the largest block freed, up to 32 MiB, after which such blocks come
  // from the workers' arenas and stay there once freed: --sizes 1-256 then
  // peaked at 950 MB for 500 MB in use. A fixed threshold gives every block
  // of 4 MiB or more back when it is freed (bench/README.md).
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
  sheet::Options options;
  std::string error;
  if (!sheet::ParseOptions(argc, argv, &options, &error)) {
    sheet::PrintError(error + " (see --help)");
    return sheet::kExitUsage;
  }
  if (options.help) {
    sheet::PrintUsage(stdout);
    return sheet::kExitMade;
  }
  return sheet::MakeSheet(options, nullptr);
}
