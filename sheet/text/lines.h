// The lines of text the run shapes: the --text lines, a --text-file's or
// the built-in ones (compiled in from sheet/text/lines.txt), decoded from
// UTF-8 and checked.
#ifndef GLYPHMERE_SHEET_TEXT_LINES_H
#define GLYPHMERE_SHEET_TEXT_LINES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/io/input_error.h"

namespace sheet {

// The most characters (code points) a line may have.
constexpr size_t kMaxLineCharacters = 256;

// The built-in lines, from the data file compiled in (sheet/text/lines.txt).
std::vector<std::u32string> BuiltInLines();
// One line of UTF-8 as code points; false with the reason ("invalid
// UTF-8", "a NUL", "more than 256 characters") in `why`.
// A line of any length is checked: one of more bytes than 256 characters
// can take is too long before it is decoded.
bool DecodeLine(std::string_view utf8, std::u32string* line, std::string* why);
// The lines of a UTF-8 file, one a line (a last line's end and CR LF ends
// allowed). Returns kNone, or with a one-line message naming the file (and
// the line) in `error`: kUnreadable for a file that cannot be read,
// kInvalid for one that is empty or has a bad line.
InputError ReadLineFile(const std::string& path,
                        std::vector<std::u32string>* lines, std::string* error);
// The run's lines: --text's, the --text-file's, or the built-in ones.
// Returns kNone, or what went wrong with the message in `error` (the --text
// lines named "--text N").
InputError LoadLines(const std::vector<std::string>& texts,
                     const std::string& text_file,
                     std::vector<std::u32string>* lines, std::string* error);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_LINES_H
