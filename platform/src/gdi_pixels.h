// Pixel targets of the graphics subset: what a device context draws on, in
// each pixel format it can have (32-bit 0x00RRGGBB, 8-bit and 1-bit with a
// colour table), and the block fills, reads, writes and copies on them.
#ifndef GLYPHMERE_PLATFORM_GDI_PIXELS_H
#define GLYPHMERE_PLATFORM_GDI_PIXELS_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace glyphmere {

// The pixel depths a target can have.
constexpr int kDepth1 = 1;
constexpr int kDepth8 = 8;
constexpr int kDepth32 = 32;

// A target seen row by row from the top whatever its storage order. It
// keeps its storage alive (`storage`) for as long as it is held, so that a
// drawing call holding one may run while another thread deletes the bitmap.
struct Target {
  uint8_t* top = nullptr;  // row 0, the top row; null when nothing to draw on
  ptrdiff_t pitch = 0;     // bytes from a row to the one below it
  int32_t width = 0;
  int32_t height = 0;
  int bpp = 0;
  // The colour table of the indexed formats as 0x00RRGGBB pixels (`colors`
  // entries; indices past it read as black); null for 32-bit targets.
  const uint32_t* palette = nullptr;
  int colors = 0;
  bool gray_identity = false;  // palette[i] == (i, i, i) for all 256
  bool window = false;         // a window surface: top byte stays 0
  std::shared_ptr<const void> storage;

  uint8_t* Row(int64_t y) const {
    return top + static_cast<ptrdiff_t>(y) * pitch;
  }
  bool Empty() const { return top == nullptr; }
};

// COLORREF is 0x00BBGGRR; pixels are 0x00RRGGBB.
uint32_t PixelOf(COLORREF color);

// A colour as stored in `target`: the pixel itself, or the index of the
// colour table entry nearest to it (squared distance in RGB, the lowest
// index on a tie).
uint32_t StoredValue(const Target& target, uint32_t pixel);

// Fills [left, right) x [top, bottom) with a stored value, clipped to the
// target. Nothing happens on a depth it does not know.
void FillBlock(const Target& target, int64_t left, int64_t top, int64_t right,
               int64_t bottom, uint32_t value);

// Reads `count` pixels of row y from x on as 0x00RRGGBB, and writes them,
// mapped to the colour table of an indexed target. The range must lie in
// the target. False, reading or writing nothing, on a depth they do not know.
bool ReadPixels(const Target& source, int64_t x, int64_t y, int64_t count,
                uint32_t* out);
bool WritePixels(const Target& target, int64_t x, int64_t y, int64_t count,
                 const uint32_t* in);

// Copies the w x h block at (sx, sy) of `source` to (tx, ty) of `target`,
// keeping only the part inside both; source and target may be the same
// storage, overlapping or not.
void CopyBlock(const Target& source, int64_t sx, int64_t sy,
               const Target& target, int64_t tx, int64_t ty, int64_t w,
               int64_t h);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_GDI_PIXELS_H
