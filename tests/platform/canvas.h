// Test fixtures for the graphics subset: a window surface inside a guard
// band (a write outside the surface changes a guard pixel), pictures of
// pixels as rows of characters, 8-bit DIB sections built from rows of
// bytes, a memory DC holding a bitmap, and the check every graphics test
// ends with.
#ifndef GLYPHMERE_TESTS_PLATFORM_CANVAS_H
#define GLYPHMERE_TESTS_PLATFORM_CANVAS_H

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "layer_testing.h"
#include "surface_dc.h"

namespace glyphmere_test {

// Which character a picture shows for which 0x00RRGGBB pixel.
using Legend = std::vector<std::pair<char, uint32_t>>;

inline char CharOf(const Legend& legend, uint32_t pixel) {
  for (const auto& entry : legend)
    if (entry.second == pixel) return entry.first;
  return '?';
}

// A window surface of width x height pixels filled with `background`, with
// a guard of kGuard pixels on every side in the same buffer.
class Canvas {
 public:
  static constexpr int kGuard = 3;
  static constexpr uint32_t kGuardPixel = 0x00ABCDEF;

  Canvas(int width, int height, uint32_t background)
      : width_(width),
        height_(height),
        stride_(width + 2 * kGuard),
        buffer_(static_cast<size_t>(stride_) * (height + 2 * kGuard),
                kGuardPixel) {
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) at(x, y) = background;
    glyphmere::PixelSurface surface;
    surface.pixels = &at(0, 0);
    surface.width = width;
    surface.height = height;
    surface.stride = stride_;
    dc_ = glyphmere::CreateSurfaceDC(surface);
  }
  ~Canvas() { glyphmere::DeleteSurfaceDC(dc_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t& at(int x, int y) {
    return buffer_[static_cast<size_t>(y + kGuard) * stride_ + x + kGuard];
  }
  uint32_t at(int x, int y) const {
    return buffer_[static_cast<size_t>(y + kGuard) * stride_ + x + kGuard];
  }

  // True when no pixel outside the surface has changed.
  bool GuardIntact() const {
    for (int y = -kGuard; y < height_ + kGuard; y++)
      for (int x = -kGuard; x < width_ + kGuard; x++) {
        bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
        if (!inside && at(x, y) != kGuardPixel) return false;
      }
    return true;
  }

  std::vector<std::string> Picture(const Legend& legend) const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; y++) {
      std::string row;
      for (int x = 0; x < width_; x++) row += CharOf(legend, at(x, y));
      rows.push_back(row);
    }
    return rows;
  }

  // Sets pixels from a picture (the inverse of Picture()).
  void Paint(const std::vector<std::string>& rows, const Legend& legend) {
    for (int y = 0; y < height_; y++)
      for (int x = 0; x < width_; x++)
        for (const auto& entry : legend)
          if (entry.first == rows[y][x]) at(x, y) = entry.second;
  }

 private:
  int width_;
  int height_;
  int stride_;
  std::vector<uint32_t> buffer_;
  HDC dc_ = nullptr;
};

// A BITMAPINFO with room for a full colour table.
struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

inline DibInfo MakeDibInfo(int width, int height, int bpp) {
  DibInfo info;
  std::memset(&info, 0, sizeof(info));
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bpp);
  info.header.biCompression = BI_RGB;
  return info;
}

// Entry i is (i, i, i): byte v shows gray level v.
inline void SetGrayTable(DibInfo* info) {
  for (int i = 0; i < 256; i++) {
    info->colors[i].rgbRed = static_cast<BYTE>(i);
    info->colors[i].rgbGreen = static_cast<BYTE>(i);
    info->colors[i].rgbBlue = static_cast<BYTE>(i);
  }
}

inline HBITMAP CreateDib(const DibInfo& info, void** bits) {
  return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, bits, nullptr, 0);
}

// An 8-bit DIB whose rows, in memory order, hold the bytes of `rows`.
// Negative heights (top-down) put memory row 0 on top.
inline HBITMAP CreateByteDib(const DibInfo& info,
                             const std::vector<std::string>& rows) {
  void* bits = nullptr;
  HBITMAP bitmap = CreateDib(info, &bits);
  if (bitmap == nullptr) return nullptr;
  int stride = (info.header.biWidth + 3) / 4 * 4;
  for (size_t y = 0; y < rows.size(); y++)
    std::memcpy(static_cast<BYTE*>(bits) + y * stride, rows[y].data(),
                rows[y].size());
  return bitmap;
}

// An 8-bit DIB with the gray identity table (byte v shows gray level v);
// negative heights are top-down.
inline HBITMAP CreateGrayDib(int width, int height, void** bits = nullptr) {
  DibInfo info = MakeDibInfo(width, height, 8);
  SetGrayTable(&info);
  void* ignored = nullptr;
  return CreateDib(info, bits != nullptr ? bits : &ignored);
}

// The same holding the bytes of `rows` (the letters' codes), top-down.
inline HBITMAP CreateGrayDib(const std::vector<std::string>& rows) {
  DibInfo info = MakeDibInfo(static_cast<int>(rows[0].size()),
                             -static_cast<int>(rows.size()), 8);
  SetGrayTable(&info);
  return CreateByteDib(info, rows);
}

// A memory DC holding `bitmap` for the length of a test; deletes both.
class MemoryDC {
 public:
  explicit MemoryDC(HBITMAP bitmap) : bitmap_(bitmap) {
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~MemoryDC() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HBITMAP bitmap_;
  HDC dc_;
  HGDIOBJ previous_;
};

// Every graphics test must leave no object behind and no fault switched on.
class GdiTest : public ::testing::Test {
 protected:
  void TearDown() override {
    glyphmere::testing::ClearGdiFaults();
    EXPECT_EQ(glyphmere::testing::LiveGdiObjects(), 0);
  }
};

// Gray pixel of byte v through the identity table.
constexpr uint32_t Gray(unsigned v) { return v * 0x010101u; }

// Letters stand for the gray level of their own character code.
inline Legend LetterLegend(char background_char, uint32_t background) {
  Legend legend = {{background_char, background}};
  for (char c = 'a'; c <= 'z'; c++)
    legend.push_back({c, Gray(static_cast<unsigned char>(c))});
  return legend;
}

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_PLATFORM_CANVAS_H
