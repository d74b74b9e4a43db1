// fuzz_paint: a libFuzzer target for the whole glyph view. Each input is a
// font file and a few bytes choosing the size, the character of the list and
// the client size (tools/fuzz_paint_input.h); the face is opened from memory
// and painted by the dialog's own painter, PaintGlyphView, through the
// layer, on a surface of that client size, with FreeType on a memory that
// refuses huge blocks (tools/fuzz_freetype.h). The live graphics objects
// must be back where they started.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "dialog/dialog.h"
#include "fuzz_freetype.h"
#include "fuzz_paint_input.h"
#include "layer_testing.h"
#include "surface_dc.h"

namespace {

// The character list from the program's own resources, as WinMain loads it.
const WCHAR* CharacterList() {
  static WCHAR list[128];
  static int length = LoadStringW(NULL, 1, list, 128);
  return length == glyphmere_fuzz::kListLength ? list : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FT_Library library = glyphmere_fuzz::StartLibrary();
  const WCHAR* list = CharacterList();
  if (library == nullptr || list == nullptr) abort();
  size_t font_size;
  glyphmere_fuzz::PaintChoice choice;
  if (!glyphmere_fuzz::SplitInput(data, size, &font_size, &choice)) return 0;
  FT_Face face;
  if (FT_New_Memory_Face(library, data, (FT_Long)font_size, 0, &face) != 0)
    return 0;
  // One window's worth of pixels for every run, as a window keeps its
  // surface from paint to paint: fresh pages on every run would cost more
  // than the paint.
  static uint32_t* pixels = static_cast<uint32_t*>(
      calloc(size_t(glyphmere_fuzz::kMaxClient) * glyphmere_fuzz::kMaxClient,
             sizeof(uint32_t)));
  if (pixels == nullptr) abort();
  int live = glyphmere::testing::LiveGdiObjects();
  glyphmere::PixelSurface surface{pixels, choice.width, choice.height,
                                  choice.width};
  HDC hdc = glyphmere::CreateSurfaceDC(surface);
  if (hdc == NULL) abort();
  // No window: a glyph that fails leaves the view empty, without the
  // notice's text.
  RECT client = {0, 0, choice.width, choice.height};
  PaintGlyphView(hdc, &client, face, choice.size, list[choice.character], NULL);
  glyphmere::DeleteSurfaceDC(hdc);
  if (glyphmere::testing::LiveGdiObjects() != live) {
    fprintf(stderr, "fuzz_paint: %d graphics objects left behind\n",
            glyphmere::testing::LiveGdiObjects() - live);
    abort();
  }
  FT_Done_Face(face);
  return 0;
}
