// FillRect and Rectangle, pixel by pixel: GDI's exclusive right and bottom
// edges, empty and inverted rectangles, the degenerate boxes the glyph view
// draws (a zero advance gives a box one pixel wide), and clipping to the
// surface, on window surfaces and on DIB sections.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "layer_testing.h"
#include "platform/canvas.h"
#include "surface_dc.h"

namespace glyphmere_test {
namespace {

using glyphmere::testing::LiveGdiObjects;

using Picture = std::vector<std::string>;

// These tests draw with FillRect and Rectangle and then compare the result with a picture or with
// raw DIB memory. On a Canvas the pixels are read back as characters through kLegend; on a DIB
// section they are read through the bits pointer, as table indices or 32-bit pixels.
// CheckRectangles runs the outline tables for whichever stock brush it is given. Pens made here
// are selected out of the DC before they are deleted, and GdiTest::TearDown then expects no live
// object.
constexpr uint32_t kBackground = 0x00102030;
// The values are surface pixels, 0x00RRGGBB, so 'B' is what a pen of RGB(0, 0, 255) leaves,
// although a COLORREF keeps blue in its high byte. A colour not listed shows as '?' and fails the
// comparison.
const Legend kLegend = {{'.', kBackground},
                        {'W', 0x00FFFFFF},
                        {'B', 0x000000FF},
                        {'K', 0x00000000},
                        {'F', 0x00F0F0F0}};

class GdiDrawing : public GdiTest {};

struct FillCase {
  const char* name;
  // Left, top, right, bottom.
  RECT rect;
  Picture expected;
};

// Pixel (x, y) is filled when left <= x < right and top <= y < bottom: {1, 1, 4, 3} covers columns
// 1 to 3 of rows 1 and 2. An inverted rectangle is empty and its corners are not swapped. For the
// whole integer range, right - left does not fit an int, so the edges have to be clipped without
// relying on that width.
TEST_F(GdiDrawing, FillRectCoversLeftTopAndExcludesRightBottom) {
  // clang-format off
  const FillCase cases[] = {
      {"inside", {1, 1, 4, 3}, {"......", ".WWW..", ".WWW..", "......"}},
      {"one pixel", {2, 1, 3, 2}, {"......", "..W...", "......", "......"}},
      {"right equal to left", {2, 1, 2, 3}, {"......", "......", "......", "......"}},
      {"bottom equal to top", {1, 2, 4, 2}, {"......", "......", "......", "......"}},
      {"right left of left", {4, 1, 1, 3}, {"......", "......", "......", "......"}},
      {"bottom above top", {1, 3, 4, 1}, {"......", "......", "......", "......"}},
      {"over the top left corner", {-2, -1, 2, 2}, {"WW....", "WW....", "......", "......"}},
      {"over the bottom right corner", {4, 2, 10, 10}, {"......", "......", "....WW", "....WW"}},
      {"larger than the surface", {-100, -100, 100, 100}, {"WWWWWW", "WWWWWW", "WWWWWW", "WWWWWW"}},
      {"the whole integer range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {"WWWWWW", "WWWWWW", "WWWWWW", "WWWWWW"}},
      {"right of the surface", {6, 0, 9, 4}, {"......", "......", "......", "......"}},
      {"below the surface", {0, 4, 6, 9}, {"......", "......", "......", "......"}},
  };
  // clang-format on
  for (const FillCase& c : cases) {
    Canvas canvas(6, 4, kBackground);
    // Nonzero is success, and it is expected for empty and fully clipped rectangles too.
    EXPECT_NE(
        FillRect(canvas.dc(), &c.rect, (HBRUSH)GetStockObject(WHITE_BRUSH)), 0)
        << c.name;
    EXPECT_EQ(canvas.Picture(kLegend), c.expected) << c.name;
    EXPECT_TRUE(canvas.GuardIntact()) << c.name;
  }
}

TEST_F(GdiDrawing, FillRectBrushes) {
  int local = 0;
  // A valid GDI handle of the wrong kind, as opposed to the stray pointer to local.
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  struct Case {
    const char* name;
    HBRUSH brush;
    // Apart from fill, because the null brush succeeds and still paints nothing.
    bool succeeds;
    char fill;
  };
  // FillRect also takes a system colour index plus one in place of a brush handle; the added one
  // keeps index 0 apart from a null handle.
  const Case cases[] = {
      {"white brush", (HBRUSH)GetStockObject(WHITE_BRUSH), true, 'W'},
      {"null brush fills nothing", (HBRUSH)GetStockObject(NULL_BRUSH), true,
       '.'},
      {"button face colour index plus one", (HBRUSH)(COLOR_BTNFACE + 1), true,
       'F'},
      {"unknown colour index", (HBRUSH)(40 + 1), false, '.'},
      {"a pen is no brush", (HBRUSH)pen, false, '.'},
      {"no handle", (HBRUSH) nullptr, false, '.'},
      {"pointer that is no handle", (HBRUSH)&local, false, '.'},
  };
  for (const Case& c : cases) {
    Canvas canvas(3, 2, kBackground);
    RECT rect = {0, 0, 2, 1};
    EXPECT_EQ(FillRect(canvas.dc(), &rect, c.brush) != 0, c.succeeds) << c.name;
    // The rectangle covers two pixels of the top row. The third character stays '.' because the
    // right edge, 2, is excluded.
    std::string first = {c.fill, c.fill, '.'};
    EXPECT_EQ(canvas.Picture(kLegend), Picture({first, "..."})) << c.name;
  }
  DeleteObject(pen);
}

struct RectangleCase {
  const char* name;
  RECT box;  // the four Rectangle arguments
  Picture expected;
};

// With a blue pen and the given brush selected.
void CheckRectangles(int brush, const RectangleCase* cases, size_t count) {
  // One pen serves all the cases, so it has to outlive each canvas in the loop.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  for (size_t i = 0; i < count; i++) {
    const RectangleCase& c = cases[i];
    Canvas canvas(7, 5, kBackground);
    HGDIOBJ previous_pen = SelectObject(canvas.dc(), pen);
    HGDIOBJ previous_brush = SelectObject(canvas.dc(), GetStockObject(brush));
    // TRUE is expected even for boxes of width or height 0, which draw nothing.
    EXPECT_TRUE(Rectangle(canvas.dc(), c.box.left, c.box.top, c.box.right,
                          c.box.bottom))
        << c.name;
    EXPECT_EQ(canvas.Picture(kLegend), c.expected) << c.name;
    EXPECT_TRUE(canvas.GuardIntact()) << c.name;
    // Takes the pen out of the DC before the canvas deletes that DC and before DeleteObject below;
    // a pen should not be deleted while it is selected.
    SelectObject(canvas.dc(), previous_pen);
    SelectObject(canvas.dc(), previous_brush);
  }
  DeleteObject(pen);
}

// The outline runs along columns left and right - 1 and rows top and bottom - 1: {1, 0, 6, 4} has
// its sides in columns 1 and 5 and its edges in rows 0 and 3. Unlike FillRect, Rectangle accepts
// corners in either order. Each edge is clipped by itself: for {-1, -1, 3, 3} only the right side
// in column 2 and the bottom in row 2 are visible, and no edge is moved to the border of the
// surface.
TEST_F(GdiDrawing, RectangleWithNullBrushDrawsTheOutlineOnly) {
  // clang-format off
  const RectangleCase cases[] = {
      {"5 x 4 box", {1, 0, 6, 4}, {".BBBBB.", ".B...B.", ".B...B.", ".BBBBB.", "......."}},
      {"corners given in the other order", {6, 4, 1, 0}, {".BBBBB.", ".B...B.", ".B...B.", ".BBBBB.", "......."}},
      {"width 1: a vertical line (zero advance)", {2, 1, 3, 5}, {".......", "..B....", "..B....", "..B....", "..B...."}},
      {"width 2: two columns", {2, 1, 4, 4}, {".......", "..BB...", "..BB...", "..BB...", "......."}},
      {"width 0: nothing", {3, 1, 3, 4}, {".......", ".......", ".......", ".......", "......."}},
      {"height 1: a horizontal line", {1, 2, 5, 3}, {".......", ".......", ".BBBB..", ".......", "......."}},
      {"height 2: two rows", {1, 2, 5, 4}, {".......", ".......", ".BBBB..", ".BBBB..", "......."}},
      {"height 0: nothing", {1, 2, 5, 2}, {".......", ".......", ".......", ".......", "......."}},
      {"1 x 1: one pixel", {4, 3, 5, 4}, {".......", ".......", ".......", "....B..", "......."}},
      {"left and top edges outside", {-1, -1, 3, 3}, {"..B....", "..B....", "BBB....", ".......", "......."}},
      {"right and bottom edges outside", {4, 2, 8, 6}, {".......", ".......", "....BBB", "....B..", "....B.."}},
      {"around the whole surface", {-1, -1, 8, 6}, {".......", ".......", ".......", ".......", "......."}},
      {"the whole integer range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {".......", ".......", ".......", ".......", "......."}},
  };
  // clang-format on
  CheckRectangles(NULL_BRUSH, cases, sizeof(cases) / sizeof(cases[0]));
}

// The brush covers columns left + 1 to right - 2 and the rows likewise. A 3 x 3 box therefore has
// one white pixel, at (1, 1), and a box of width 2 has none. When the outline lies just outside
// the surface, the whole surface is inside and turns white.
TEST_F(GdiDrawing, RectangleWithWhiteBrushFillsInsideTheOutline) {
  // clang-format off
  const RectangleCase cases[] = {
      {"5 x 4 box", {1, 0, 6, 4}, {".BBBBB.", ".BWWWB.", ".BWWWB.", ".BBBBB.", "......."}},
      {"3 x 3: one pixel inside", {0, 0, 3, 3}, {"BBB....", "BWB....", "BBB....", ".......", "......."}},
      {"width 2: nothing inside", {2, 1, 4, 4}, {".......", "..BB...", "..BB...", "..BB...", "......."}},
      {"width 1: a line", {2, 1, 3, 5}, {".......", "..B....", "..B....", "..B....", "..B...."}},
      {"around the whole surface: all inside", {-1, -1, 8, 6}, {"WWWWWWW", "WWWWWWW", "WWWWWWW", "WWWWWWW", "WWWWWWW"}},
  };
  // clang-format on
  CheckRectangles(WHITE_BRUSH, cases, sizeof(cases) / sizeof(cases[0]));
}

// Nothing is selected first, so the picture shows the DC's default pen and brush.
TEST_F(GdiDrawing, ANewDCDrawsABlackOutlineAroundWhite) {
  Canvas canvas(5, 4, kBackground);
  EXPECT_TRUE(Rectangle(canvas.dc(), 0, 0, 4, 4));
  EXPECT_EQ(canvas.Picture(kLegend), Picture({"KKKK.",  //
                                              "KWWK.", "KWWK.", "KKKK."}));
}

TEST_F(GdiDrawing, WindowSurfacesWithoutPixelsDrawNothing) {
  // Left as constructed, where Canvas would fill in pixels, size and stride.
  glyphmere::PixelSurface empty;  // a minimised window
  HDC dc = glyphmere::CreateSurfaceDC(empty);
  RECT rect = {0, 0, 10, 10};
  // Both calls must report success although there is nothing to draw on; with no pixels to
  // compare, that is the whole check.
  EXPECT_NE(FillRect(dc, &rect, (HBRUSH)GetStockObject(WHITE_BRUSH)), 0);
  EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
  glyphmere::DeleteSurfaceDC(dc);
}

// Drawing into an 8-bit DIB picks the nearest colour table entry, and rows
// follow the DIB's orientation.
TEST_F(GdiDrawing, DrawingOnAnIndexedDIBUsesTheNearestEntry) {
  struct Case {
    const char* name;
    int height;                     // negative: top-down
    std::vector<std::string> rows;  // from the top, entry indices as digits
  };
  // The table: 0 black, 1 white, 2 blue, 3 button face; biClrUsed 4.
  const Case cases[] = {
      {"top-down", -3, {"2222", "2113", "0000"}},
      {"bottom-up", 3, {"2222", "2113", "0000"}},
  };
  for (const Case& c : cases) {
    DibInfo info = MakeDibInfo(4, c.height, 8);
    // Limits the search to the first four entries. Entry 0 stays black from MakeDibInfo.
    info.header.biClrUsed = 4;
    info.colors[1] = {255, 255, 255, 0};
    // The pen's blue of 200 is 55 away from this entry and 200 away from black, so it is stored as
    // index 2.
    info.colors[2] = {255, 0, 0, 0};  // blue, green, red
    info.colors[3] = {240, 240, 240, 0};
    void* bits = nullptr;
    HBITMAP image = CreateDib(info, &bits);
    ASSERT_NE(image, nullptr) << c.name;
    MemoryDC memory(image);
    HDC dc = memory.dc();
    // A pen of a blue not in the table lands on the table's blue.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 200));
    HGDIOBJ previous_pen = SelectObject(dc, pen);
    // Without a brush, the two Rectangle calls below draw outline pixels only.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    RECT white = {1, 1, 3, 2};
    RECT face = {3, 1, 4, 2};
    FillRect(dc, &white, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FillRect(dc, &face, (HBRUSH)(COLOR_BTNFACE + 1));
    // A box of height 1 is all outline, so this paints the top row "2222". The next call adds the
    // single pixel at (0, 1), completing "2113"; the last row is never drawn on and stays 0.
    Rectangle(dc, 0, 0, 4, 1);
    Rectangle(dc, 0, 1, 1, 2);

    const BYTE* bytes = static_cast<const BYTE*>(bits);
    // Rows are 4 pixels wide, already a multiple of 4 bytes, so memory_row * 4 finds the row
    // without padding.
    for (int y = 0; y < 3; y++) {
      // Row y from the top is memory row y top-down, 2 - y bottom-up.
      int memory_row = c.height < 0 ? y : 2 - y;
      std::string row;
      for (int x = 0; x < 4; x++)
        row += static_cast<char>('0' + bytes[memory_row * 4 + x]);
      EXPECT_EQ(row, c.rows[y]) << c.name << ", row " << y;
    }
    SelectObject(dc, previous_pen);
    DeleteObject(pen);
  }
}

// A colour exactly between colour table entries takes the lowest index of
// them, whichever of the two is the brighter.
TEST_F(GdiDrawing, NearestEntryTiesGoToTheLowestIndex) {
  // The table (red, green, blue): 0 black, 1 (100, 0, 0), 2 (200, 0, 0),
  // 3 (0, 200, 0), 4 (0, 100, 0), 5 white.
  DibInfo info = MakeDibInfo(1, -1, 8);
  info.header.biClrUsed = 6;
  // Entries 1 and 2 run from dark to bright, entries 3 and 4 from bright to dark. A rule that
  // preferred the darker or the brighter colour would fail one of the two pairs.
  info.colors[1] = {0, 0, 100, 0};  // blue, green, red
  info.colors[2] = {0, 0, 200, 0};
  info.colors[3] = {0, 200, 0, 0};
  info.colors[4] = {0, 100, 0, 0};
  info.colors[5] = {255, 255, 255, 0};
  struct Case {
    const char* name;
    COLORREF color;
    // The byte expected in the DIB. Comparing indices rather than colours shows which entry was
    // chosen.
    int index;
  };
  // Squared distances worked out by hand; each tie is between two entries.
  // clang-format off
  const Case cases[] = {
      {"red 150: 2500 from entries 1 and 2", RGB(150, 0, 0), 1},
      {"green 150: 2500 from entries 3 and 4", RGB(0, 150, 0), 3},
      {"red 50: 2500 from entries 0 and 1", RGB(50, 0, 0), 0},
      {"red 100, green 100: 10000 from entries 1 and 4", RGB(100, 100, 0), 1},
      {"an entry itself", RGB(200, 0, 0), 2},
  };
  // clang-format on
  void* bits = nullptr;
  MemoryDC memory(CreateDib(info, &bits));
  // The loop reads the DIB's only pixel through bits, so a failed creation must stop the test
  // here.
  ASSERT_NE(bits, nullptr);
  for (const Case& c : cases) {
    HPEN pen = CreatePen(PS_SOLID, 1, c.color);
    HGDIOBJ previous = SelectObject(memory.dc(), pen);
    // A 1 x 1 box is its outline's one pixel.
    EXPECT_TRUE(Rectangle(memory.dc(), 0, 0, 1, 1)) << c.name;
    EXPECT_EQ(*static_cast<const BYTE*>(bits), c.index) << c.name;
    // The previous pen goes back in first, so that this one can be deleted and the next case can
    // select its own.
    SelectObject(memory.dc(), previous);
    DeleteObject(pen);
  }
}

TEST_F(GdiDrawing, DrawingOnA32BitDIBWritesRGBPixels) {
  // Rows of 32-bit pixels need no padding, so pixel (x, y) is at index 3 * y + x, counted from the
  // top.
  DibInfo info = MakeDibInfo(3, -2, 32);
  void* bits = nullptr;
  MemoryDC memory(CreateDib(info, &bits));
  RECT rect = {1, 0, 3, 2};
  FillRect(memory.dc(), &rect, (HBRUSH)(COLOR_BTNFACE + 1));
  const uint32_t* pixels = static_cast<const uint32_t*>(bits);
  // The rectangle starts at column 1, so indices 0 and 3, the first column, must still be 0. The
  // filled pixels have a zero top byte, as on a window surface.
  const uint32_t expected[] = {0, 0x00F0F0F0, 0x00F0F0F0,
                               0, 0x00F0F0F0, 0x00F0F0F0};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(pixels[i], expected[i]) << "pixel " << i;
}

}  // namespace
}  // namespace glyphmere_test
