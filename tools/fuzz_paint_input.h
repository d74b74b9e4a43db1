// What fuzz_paint does with one input, shared with the corpus test that
// replays its reproducers: the trailing bytes that choose the size, the
// character and the client size, and a paint's chain on a pixel surface of
// that size through the layer, releasing everything it creates.
#ifndef GLYPHMERE_TOOLS_FUZZ_PAINT_INPUT_H
#define GLYPHMERE_TOOLS_FUZZ_PAINT_INPUT_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dialog/dialog.h"
#include "engine/geometry.h"
#include "engine/raster.h"
#include "layer_testing.h"
#include "surface_dc.h"

namespace glyphmere_fuzz {

// The last kChoiceBytes bytes of an input: two for the size, one for the
// character's index in the list, three for the client width and height
// (12 bits each); everything before them is the font file.
constexpr size_t kChoiceBytes = 6;
constexpr int kListLength = 52;
constexpr int kLargestSize = 9999;  // the size box's limit
constexpr int kMaxClient = 4096;    // client width and height are below it

struct PaintChoice {
  int size = 0;
  int character = 0;  // index into the list, 0..51
  int width = 0;      // client pixels, 0..4095
  int height = 0;
};

// Small sizes are where a glyph's bitmap varies most and costs least, and
// a large one costs a thousand small ones, so 31 size bytes in 32 give one
// of -16..239 (the negatives are the 65535 px FreeType makes of them); of
// the rest, seven in eight reach 0..1791 and one in eight the large sizes,
// 1871..9999 in steps of 64 (9999 included), positive or negative.
// clang-format off
inline int SizeFromBytes(uint8_t high, uint8_t low) {
  if (high < 0xF8) return low - 16;
  if (high < 0xFF) return ((high & 7) << 8) | low;
  int size = kLargestSize - (low & 127) * 64;
  return (low & 128) ? -size : size;
}
// clang-format on

inline bool SplitInput(const uint8_t* data, size_t size, size_t* font_size,
                       PaintChoice* choice) {
  if (size < kChoiceBytes) return false;
  const uint8_t* c = data + size - kChoiceBytes;
  choice->size = SizeFromBytes(c[0], c[1]);
  choice->character = c[2] % kListLength;
  choice->width = (c[3] << 4) | (c[5] & 15);
  choice->height = (c[4] << 4) | (c[5] >> 4);
  *font_size = size - kChoiceBytes;
  return true;
}

// DoPaint's chain on `hdc`, whose client is width x height: the engine's
// calls, the placement, FillRect, BitBlt and Rectangle. Every object it
// creates is released before it returns; false when a creation call failed.
inline bool PaintOnDC(HDC hdc, FT_Face face, int size, WCHAR ch, int width,
                      int height) {
  RECT client = {0, 0, width, height};
  RECT area = GetDrawingArea(&client);
  POINT origin = GetPenOrigin(&area, size);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  if (pen == NULL) return false;
  // The outline is drawn by Rectangle, which must not fill.
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  HDC memory = CreateCompatibleDC(hdc);
  if (memory == NULL) {
    DeleteObject(pen);
    return false;
  }
  SetFaceSize(face, size);
  SelectCharmap(face);
  FT_GlyphSlot slot = CreateGlyphSlot(face, ch);
  if (slot != NULL) DrawGlyph(hdc, memory, pen, slot, origin, size);
  DeleteDC(memory);
  DeleteObject(pen);
  return true;
}

// The same on a surface of its own standing in for a window of that client
// size, released afterwards.
inline bool PaintOnSurface(FT_Face face, int size, WCHAR ch, int width,
                           int height) {
  // calloc: a large surface's untouched pages are never written.
  uint32_t* pixels = static_cast<uint32_t*>(
      std::calloc(static_cast<size_t>(width) * height + 1, sizeof(uint32_t)));
  if (pixels == nullptr) return false;
  glyphmere::PixelSurface surface;
  surface.pixels = pixels;
  surface.width = width;
  surface.height = height;
  surface.stride = width;
  HDC hdc = glyphmere::CreateSurfaceDC(surface);
  bool painted = hdc != NULL && PaintOnDC(hdc, face, size, ch, width, height);
  if (hdc != NULL) glyphmere::DeleteSurfaceDC(hdc);
  std::free(pixels);
  return painted;
}

}  // namespace glyphmere_fuzz

#endif  // GLYPHMERE_TOOLS_FUZZ_PAINT_INPUT_H
