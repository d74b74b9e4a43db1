// The run's input files (a --text-file, a baseline table): read whole
// within a bound, whatever kind of file the name gives (a device or a pipe
// that never ends stops at the bound), and split into lines as editors
// write them: a byte-order mark at the start dropped, and CR LF, LF and CR
// alone each a line end.
#ifndef GLYPHMERE_SHEET_INPUTS_H
#define GLYPHMERE_SHEET_INPUTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// The most bytes an input file may hold: 64 MiB, far more than a word list
// or a table of every glyph the sheet measures.
constexpr size_t kMaxInputBytes = size_t{64} << 20;

enum class ReadStatus {
  kRead,
  kCannotRead,  // not there, a folder, no permission, a read error
  kTooLarge,    // more than the bound
};

// The bytes of `path`, at most `limit`, read in memory of about that
// bound; otherwise the status and the reason ("cannot read PATH: reason",
// "PATH: more than ...") in `error`.
ReadStatus ReadWholeFile(const std::string& path, std::string* text,
                         std::string* error, size_t limit = kMaxInputBytes);

// The lines of `text`, numbered from 1 by their place; the end of the last
// line may be missing, and an empty text (or a byte-order mark alone) has
// none.
std::vector<std::string> SplitLines(const std::string& text);

// The code point of the UTF-8 sequence at `*i` of `text`, and `*i` moved
// past it; -1 for a byte that begins no valid sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate,
// past U+10FFFF), and `*i` moved one byte, so that what follows is decoded
// afresh.
int32_t NextCodePoint(std::string_view text, size_t* i);

// A user's bytes as they may be printed on a terminal: control characters
// (C0, DEL, C1) and each byte of invalid UTF-8 as \xHH, the rest as it is.
std::string Escaped(std::string_view text);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_INPUTS_H
