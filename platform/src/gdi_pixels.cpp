// Pixel formats of the graphics subset: fills, reads, writes and copies on
// 32-bit, 8-bit and 1-bit targets, with GDI's nearest-colour rule for the
// indexed ones. Everything here works on a Target and touches no object.
#include "gdi_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glyphmere {
namespace {

// The colour table entry nearest to `pixel`: squared distance in RGB, and
// on a tie the lowest index (the first entry found at the least distance).
int NearestIndex(const Target& target, uint32_t pixel) {
  int best = 0;
  int64_t best_distance = INT64_MAX;
  for (int i = 0; i < target.colors; i++) {
    uint32_t entry = target.palette[i];
    int64_t dr = static_cast<int>((entry >> 16) & 0xFF) -
                 static_cast<int>((pixel >> 16) & 0xFF);
    int64_t dg = static_cast<int>((entry >> 8) & 0xFF) -
                 static_cast<int>((pixel >> 8) & 0xFF);
    int64_t db =
        static_cast<int>(entry & 0xFF) - static_cast<int>(pixel & 0xFF);
    int64_t distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

void SetBit(uint8_t* row, int64_t x, uint32_t value) {
  uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
  if (value != 0)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<uint8_t>(~mask);
}

// The colour index at bit x of a 1-bit row (most significant bit first).
uint32_t GetBit(const uint8_t* row, int64_t x) {
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

bool SamePalette(const Target& a, const Target& b) {
  return a.colors == b.colors &&
         std::equal(a.palette, a.palette + a.colors, b.palette);
}

// Copies one row of `count` pixels, converting between formats. The row is
// the hot loop of every paint (a glyph image up to 2000 pixels square), so
// the common conversions have loops of their own.
void CopyRow(const Target& source, int64_t sx, int64_t sy, const Target& target,
             int64_t tx, int64_t ty, int64_t count,
             std::vector<uint32_t>* scratch) {
  const uint8_t* from = source.Row(sy);
  uint8_t* to = target.Row(ty);
  if (target.bpp == kDepth32 && source.bpp == kDepth8) {
    const uint8_t* s = from + sx;
    uint32_t* d = reinterpret_cast<uint32_t*>(to) + tx;
    if (source.gray_identity) {
      for (int64_t i = 0; i < count; i++) d[i] = s[i] * 0x010101u;
    } else {
      const uint32_t* lookup = source.palette;
      for (int64_t i = 0; i < count; i++) d[i] = lookup[s[i]];
    }
    return;
  }
  if (target.bpp == kDepth32 && source.bpp == kDepth32) {
    const uint32_t* s = reinterpret_cast<const uint32_t*>(from) + sx;
    uint32_t* d = reinterpret_cast<uint32_t*>(to) + tx;
    std::memmove(d, s, static_cast<size_t>(count) * 4);
    // A 32-bit bitmap may carry anything in its top byte; a window surface
    // keeps it zero.
    if (target.window && !source.window)
      for (int64_t i = 0; i < count; i++) d[i] &= 0x00FFFFFFu;
    return;
  }
  if (target.bpp == kDepth8 && source.bpp == kDepth8 &&
      SamePalette(source, target)) {
    std::memmove(to + tx, from + sx, static_cast<size_t>(count));
    return;
  }
  scratch->resize(static_cast<size_t>(count));
  if (ReadPixels(source, sx, sy, count, scratch->data()))
    WritePixels(target, tx, ty, count, scratch->data());
}

bool SameStorage(const Target& a, const Target& b) {
  return a.top == b.top && a.pitch == b.pitch;
}

// Clips one axis of a copy: `from` and `to` are the block's start in the
// source and the target, `extent` its length. A start before 0 on either
// side moves both starts along and shortens the block, which then ends at
// the nearer of the two far edges.
void ClipAxis(int64_t* from, int64_t* to, int64_t* extent, int64_t from_size,
              int64_t to_size) {
  int64_t before = std::min<int64_t>({*from, *to, 0});
  *from -= before;
  *to -= before;
  *extent += before;
  *extent = std::min({*extent, from_size - *from, to_size - *to});
}

}  // namespace

uint32_t PixelOf(COLORREF color) {
  return (static_cast<uint32_t>(GetRValue(color)) << 16) |
         (static_cast<uint32_t>(GetGValue(color)) << 8) |
         static_cast<uint32_t>(GetBValue(color));
}

uint32_t StoredValue(const Target& target, uint32_t pixel) {
  return target.bpp == kDepth32
             ? pixel
             : static_cast<uint32_t>(NearestIndex(target, pixel));
}

void FillBlock(const Target& target, int64_t left, int64_t top, int64_t right,
               int64_t bottom, uint32_t value) {
  if (target.Empty()) return;
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, target.width);
  bottom = std::min<int64_t>(bottom, target.height);
  if (left >= right || top >= bottom) return;
  switch (target.bpp) {
    case kDepth32: {
      uint8_t* row = target.Row(top) + left * 4;
      // A column one pixel wide (the sides of an outline) is one store a
      // row: a row fill's setup for a single pixel cost more than the store.
      if (right - left == 1) {
        for (int64_t y = top; y < bottom; y++, row += target.pitch)
          *reinterpret_cast<uint32_t*>(row) = value;
        return;
      }
      for (int64_t y = top; y < bottom; y++, row += target.pitch) {
        uint32_t* pixels = reinterpret_cast<uint32_t*>(row);
        std::fill(pixels, pixels + (right - left), value);
      }
      return;
    }
    case kDepth8:
      for (int64_t y = top; y < bottom; y++)
        std::memset(target.Row(y) + left, static_cast<int>(value),
                    static_cast<size_t>(right - left));
      return;
    case kDepth1:
      for (int64_t y = top; y < bottom; y++) {
        uint8_t* row = target.Row(y);
        for (int64_t x = left; x < right; x++) SetBit(row, x, value);
      }
      return;
    default:
      return;
  }
}

bool ReadPixels(const Target& source, int64_t x, int64_t y, int64_t count,
                uint32_t* out) {
  const uint8_t* row = source.Row(y);
  switch (source.bpp) {
    case kDepth32: {
      const uint32_t* pixels = reinterpret_cast<const uint32_t*>(row) + x;
      for (int64_t i = 0; i < count; i++) out[i] = pixels[i] & 0x00FFFFFFu;
      return true;
    }
    case kDepth8:
      for (int64_t i = 0; i < count; i++) out[i] = source.palette[row[x + i]];
      return true;
    case kDepth1:
      for (int64_t i = 0; i < count; i++)
        out[i] = source.palette[GetBit(row, x + i)];
      return true;
    default:
      return false;
  }
}

bool WritePixels(const Target& target, int64_t x, int64_t y, int64_t count,
                 const uint32_t* in) {
  uint8_t* row = target.Row(y);
  switch (target.bpp) {
    case kDepth32:
      std::memcpy(reinterpret_cast<uint32_t*>(row) + x, in,
                  static_cast<size_t>(count) * 4);
      return true;
    case kDepth8:
    case kDepth1:
      break;
    default:
      return false;
  }
  // Runs of one colour are common (text on a plain background): look the
  // index up once a run.
  uint32_t last_pixel = 0;
  uint32_t last_index = StoredValue(target, 0);
  for (int64_t i = 0; i < count; i++) {
    if (in[i] != last_pixel) {
      last_pixel = in[i];
      last_index = StoredValue(target, last_pixel);
    }
    if (target.bpp == kDepth8)
      row[x + i] = static_cast<uint8_t>(last_index);
    else
      SetBit(row, x + i, last_index);
  }
  return true;
}

void CopyBlock(const Target& source, int64_t sx, int64_t sy,
               const Target& target, int64_t tx, int64_t ty, int64_t w,
               int64_t h) {
  if (source.Empty() || target.Empty()) return;
  ClipAxis(&sx, &tx, &w, source.width, target.width);
  ClipAxis(&sy, &ty, &h, source.height, target.height);
  if (w <= 0 || h <= 0) return;

  std::vector<uint32_t> scratch;
  // Within one storage, copy the rows in the order that reads each source
  // row before it is overwritten (rows themselves are moved with memmove).
  if (SameStorage(source, target) && ty > sy) {
    for (int64_t i = h - 1; i >= 0; i--)
      CopyRow(source, sx, sy + i, target, tx, ty + i, w, &scratch);
  } else {
    for (int64_t i = 0; i < h; i++)
      CopyRow(source, sx, sy + i, target, tx, ty + i, w, &scratch);
  }
}

}  // namespace glyphmere
