// glyphmere-sheet: the comparison sheet of the sources' glyphs at
// many sizes, as a PNG picture, an optional CSV table and a summary, with
// an exit code that a CI job can gate on.
#include <cstdio>
#include <string>

#include "sheet/cli/exit_codes.h"
#include "sheet/cli/options.h"
#include "sheet/io/errors.h"
#include "sheet/run.h"

int main(int argc, char** argv) {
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
