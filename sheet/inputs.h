// The run's input files (a --text-file, a baseline table): read whole, and
// split into lines at LF, a CR before it dropped, so that a file kept with
// CR LF ends is the same file.
#ifndef GLYPHMERE_SHEET_INPUTS_H
#define GLYPHMERE_SHEET_INPUTS_H

#include <string>
#include <vector>

namespace sheet {

// The bytes of `path`; false with "cannot read PATH: reason" in `error`.
bool ReadWholeFile(const std::string& path, std::string* text,
                   std::string* error);

// The lines of `text`, numbered from 1 by their place; the end of the last
// line may be missing, and an empty text has none.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_INPUTS_H
