// The glyph engine on several threads at once, each with a FreeType library
// and faces of its own, as a batch run does: every image must be exactly
// the complement of the coverage FreeType rendered on that thread, and no
// image may be lost or left behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/raster.h"
#include "engine_test.h"
#include "layer_testing.h"

namespace glyphmere_test {
namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 20;

// Renders and converts a few glyphs of `font` at several sizes, checking
// each image against the slot's bitmap; counts the images that differ.
int RenderAndCheck(const std::string& font, int* images) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return -1;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return -1;
  }
  const WCHAR characters[] = {0x05D0, 0x05D1, 0x05D2};
  int wrong = 0;
  for (int round = 0; round < kRounds; round++) {
    for (WCHAR ch : characters) {
      SetFaceSize(face, 10 + round * 7);
      SelectCharmap(face);
      FT_GlyphSlot slot = CreateGlyphSlot(face, ch);
      if (slot == nullptr) {
        wrong++;
        continue;
      }
      const FT_Bitmap& coverage = slot->bitmap;
      HBITMAP image = ConvertToGrayscaleBitmap(coverage);
      if (image == nullptr) {
        wrong++;
        continue;
      }
      ++*images;
      BITMAP info = {};
      GetObjectW(image, sizeof(info), &info);
      const BYTE* bits = static_cast<const BYTE*>(info.bmBits);
      for (unsigned y = 0; y < coverage.rows; y++)
        for (unsigned x = 0; x < coverage.width; x++)
          wrong += bits[y * info.bmWidthBytes + x] !=
                   255 - coverage.buffer[y * coverage.pitch + x];
      if (!DeleteObject(image)) wrong++;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return wrong;
}

TEST(EngineThreads, FacesOfTheirOwnConvertAtOnce) {
  int objects = glyphmere::testing::LiveGdiObjects();
  std::vector<int> wrong(kThreads, 0), images(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      wrong[t] =
          RenderAndCheck(FixtureFont("symbol-then-unicode.ttf"), &images[t]);
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; t++) {
    EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(images[t], kRounds * 3) << "thread " << t;
  }
  EXPECT_EQ(glyphmere::testing::LiveGdiObjects(), objects);
}

}  // namespace
}  // namespace glyphmere_test
