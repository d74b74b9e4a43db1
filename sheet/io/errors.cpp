// Errors escaped as a whole: parts escaped already come out the same, since
// an escape is plain ASCII.
#include "sheet/io/errors.h"

#include <cstdio>

#include "sheet/io/inputs.h"

namespace sheet {

void PrintError(const std::string& message) {
  std::fprintf(stderr, "glyphmere-sheet: %s\n", Escaped(message).c_str());
}

}  // namespace sheet
