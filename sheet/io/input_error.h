// Why an input cannot be used. The parts that read the inputs (the text's
// lines, the baselines, the fonts) say what went wrong and leave the exit
// code to the run, which chooses every code in one place (sheet/run.cpp,
// from sheet/cli/exit_codes.h).
#ifndef GLYPHMERE_SHEET_INPUT_ERROR_H
#define GLYPHMERE_SHEET_INPUT_ERROR_H

namespace sheet {

enum class InputError {
  kNone,        // read and usable
  kUnreadable,  // the file cannot be read (or opened, for a font)
  kInvalid,     // read, but not what it must be
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_INPUT_ERROR_H
