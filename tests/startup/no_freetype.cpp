// A stand-in for FreeType's start, preloaded into the program by the
// start-up tests: FT_Init_FreeType fails as it would when the library cannot
// allocate its memory, so that the program's exit code 1 can be seen.
#include <ft2build.h>
#include FT_FREETYPE_H

extern "C" FT_Error FT_Init_FreeType(FT_Library* library) {
  if (library != nullptr) *library = nullptr;
  return FT_Err_Out_Of_Memory;
}
