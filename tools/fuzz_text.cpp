// fuzz_text: a libFuzzer target for the text's chain. Each input is a font
// file, a short line of UTF-8 and a few bytes choosing the size and the
// rendering (tools/fuzz_text_input.h); the face is opened from memory as
// all three sources, the line shaped on it with HarfBuzz through the
// sheet's ShapeLine in three rendering modes, measured, written as the text
// table and drawn glyph by glyph with the one glyph-drawing function
// (tools/fuzz_text_line.h). FreeType runs on a memory that refuses huge
// blocks (tools/fuzz_freetype.h). A broken check aborts the run.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <string>

#include "tools/fuzz_freetype.h"
#include "tools/fuzz_text_line.h"

namespace {

// The library's TrueType interpreter as FreeType and the environment set
// it, restored after each input that asks for another.
FT_UInt DefaultInterpreter(FT_Library library) {
  FT_UInt version = 0;
  FT_Property_Get(library, "truetype", "interpreter-version", &version);
  return version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FT_Library library = glyphmere_fuzz::StartLibrary();
  static FT_UInt interpreter = DefaultInterpreter(library);
  if (library == nullptr) abort();
  static glyphmere_fuzz::TextRun run;
  std::string problem =
      glyphmere_fuzz::RunTextInput(library, interpreter, data, size, &run);
  if (!problem.empty()) {
    fprintf(stderr, "fuzz_text: %s\n", problem.c_str());
    abort();
  }
  return 0;
}
