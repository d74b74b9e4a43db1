// The sheet's exit codes, as its usage and manual page give them: sysexits
// where one fits, the dialog program's own codes for the font files.
#ifndef GLYPHMERE_SHEET_EXIT_CODES_H
#define GLYPHMERE_SHEET_EXIT_CODES_H

namespace sheet {

enum ExitCode {
  kExitMade = 0,        // the sheet was made, within the gate
  kExitGateFailed = 1,  // --fail-over or --fail-marks: a glyph or mark over
                        // it, missing or failed; --fail-on-regression: a
                        // row worse than the baseline's
  // 2 to 7: a font file could not be opened, the dialog program's codes
  kExitUsage = 64,         // EX_USAGE: bad arguments
  kExitBadText = 65,       // EX_DATAERR: a line of text that cannot be used
  kExitNoText = 66,        // EX_NOINPUT: the --text-file cannot be read
  kExitNoFont = 66,        // a source's font file cannot be read or opened
  kExitNoCharacters = 65,  // --chars names no character
  // The same two codes for a baseline: a file that is not a table of this
  // program, or a file that cannot be read.
  kExitBadBaseline = 65,
  kExitNoBaseline = 66,
  kExitSoftware = 70,    // EX_SOFTWARE: FreeType cannot start
  kExitCannotWrite = 73  // EX_CANTCREAT: an output cannot be made
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_EXIT_CODES_H
