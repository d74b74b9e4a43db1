// The one printer of the program's errors: a line on standard error,
// "glyphmere-sheet: message", the user's bytes in it (a path, a field of a
// baseline) escaped, so that a terminal obeys none of them.
#ifndef GLYPHMERE_SHEET_ERRORS_H
#define GLYPHMERE_SHEET_ERRORS_H

#include <string>

namespace sheet {

void PrintError(const std::string& message);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_ERRORS_H
