// glyphmere-sheet: the comparison sheet of the three sources' glyphs at
// many sizes, as a PNG picture, an optional CSV table and a summary, with
// an exit code that a CI job can gate on.
#include <cstdio>
#include <string>

#include "sheet/options.h"
#include "sheet/run.h"

int main(int argc, char** argv) {
  sheet::Options options;
  std::string error;
  if (!sheet::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "glyphmere-sheet: %s (see --help)\n", error.c_str());
    return 64;
  }
  if (options.help) {
    sheet::PrintUsage(stdout);
    return 0;
  }
  return sheet::MakeSheet(options, nullptr);
}
