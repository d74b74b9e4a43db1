// BitBlt with SRCCOPY: the glyph image's route to the window. Clipping to
// both the source bitmap and the destination with every kind of offset,
// the 8-bit colour table lookup (the gray identity and others), DIB
// orientation, 32-bit sources, memory-to-memory copies and copies within
// one surface.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "layer_testing.h"
#include "platform/canvas.h"

namespace glyphmere_test {
namespace {

using glyphmere::testing::LiveGdiObjects;

using Picture = std::vector<std::string>;

// The tests here put a small bitmap into a MemoryDC, copy from it with BitBlt, and compare the
// target afterwards, either as rows of letters or value by value. Letters work because a
// gray-table source turns byte v into Gray(v), which LetterLegend maps back to the letter.
// Table-driven tests build a new Canvas for each case, so no case sees pixels left by another. The
// fixtures free their DCs and bitmaps when their scope ends, which comes before GdiTest::TearDown
// counts live objects. The last test turns from copying to GetClipBox.
constexpr uint32_t kBackground = 0x00123456;

class GdiBlit : public GdiTest {};

// The source is 4 x 3, top-down, gray identity; each byte is the code of
// the letter shown. The destination is 6 x 5.
struct ClipCase {
  const char* name;
  // In BitBlt's argument order: destination corner, extent, then source corner.
  int x, y, width, height, source_x, source_y;
  // Five rows of six characters from the top; '.' is a pixel that must keep the background.
  Picture expected;
};

// Destination pixel (x, y) takes source pixel (x - c.x + source_x, y - c.y + source_y) if that
// lies in the bitmap and in the requested extent; otherwise it keeps the background. With source_x
// -1, destination column 0 maps to source column -1 and stays '.', column 1 shows 'a' and column 2
// 'b', where the width of 3 ends.
TEST_F(GdiBlit, CopiesOnlyWhatIsInsideBothSourceAndDestination) {
  // clang-format off
  const ClipCase cases[] = {
      {"whole source inside", 1, 1, 4, 3, 0, 0, {"......", ".abcd.", ".efgh.", ".ijkl.", "......"}},
      {"negative destination offsets", -2, -1, 4, 3, 0, 0, {"gh....", "kl....", "......", "......", "......"}},
      {"past the right edge", 4, 0, 4, 3, 0, 0, {"....ab", "....ef", "....ij", "......", "......"}},
      {"past the bottom edge", 0, 3, 4, 3, 0, 0, {"......", "......", "......", "abcd..", "efgh.."}},
      {"past the left and bottom edges", -3, 4, 4, 3, 0, 0, {"......", "......", "......", "......", "d....."}},
      {"source offset", 0, 0, 2, 2, 1, 1, {"fg....", "jk....", "......", "......", "......"}},
      {"source starting above and left of the bitmap", 0, 0, 3, 3, -1, -1, {"......", ".ab...", ".ef...", "......", "......"}},
      {"source reaching past the bitmap's right edge", 2, 1, 3, 3, 3, 0, {"......", "..d...", "..h...", "..l...", "......"}},
      {"extent larger than the source", 1, 1, 100, 100, 0, 0, {"......", ".abcd.", ".efgh.", ".ijkl.", "......"}},
      {"source entirely outside the bitmap", 0, 0, 4, 3, 4, 0, {"......", "......", "......", "......", "......"}},
      {"destination entirely outside", 6, 0, 4, 3, 0, 0, {"......", "......", "......", "......", "......"}},
      {"zero width", 0, 0, 0, 3, 0, 0, {"......", "......", "......", "......", "......"}},
      {"negative height", 0, 0, 4, -3, 0, 0, {"......", "......", "......", "......", "......"}},
  };
  // clang-format on
  for (const ClipCase& c : cases) {
    MemoryDC source(CreateGrayDib({"abcd", "efgh", "ijkl"}));
    Canvas canvas(6, 5, kBackground);
    // Success is expected even when nothing is left to copy, as with a zero width or a negative
    // height.
    EXPECT_TRUE(BitBlt(canvas.dc(), c.x, c.y, c.width, c.height, source.dc(),
                       c.source_x, c.source_y, SRCCOPY))
        << c.name;
    // The background is not a gray, so it cannot pass for a copied letter. A pixel of neither kind
    // shows as '?'.
    EXPECT_EQ(canvas.Picture(LetterLegend('.', kBackground)), c.expected)
        << c.name;
    // Picture() reads the surface alone, so a write one pixel too far left or below shows up only
    // here.
    EXPECT_TRUE(canvas.GuardIntact()) << c.name;
  }
}

// Asks for the full 9 x 8 extent on a 5 x 4 canvas, so the far edges are cut by the destination.
// The expected pixels are computed by mapping each one back to the source.
TEST_F(GdiBlit, SourceLargerThanTheDestination) {
  // Byte (x, y) of the 9 x 8 source is 16 y + x + 1.
  const int kSourceWidth = 9, kSourceHeight = 8;
  std::vector<std::string> rows(kSourceHeight, std::string(kSourceWidth, 0));
  // The largest byte is 16 * 7 + 8 + 1 = 121, which fits a signed char. Rows start 16 apart but
  // are only 9 wide, so no two pixels share a byte, and none is 0. A shifted row or column
  // therefore gives a wrong value.
  for (int y = 0; y < kSourceHeight; y++)
    for (int x = 0; x < kSourceWidth; x++) rows[y][x] = (char)(16 * y + x + 1);
  MemoryDC source(CreateGrayDib(rows));

  struct Case {
    int x, y, source_x, source_y;
  };
  const Case cases[] = {
      {0, 0, 0, 0}, {-2, -3, 0, 0}, {1, 2, 3, 1}, {-1, 0, 2, 4}};
  for (const Case& c : cases) {
    Canvas canvas(5, 4, kBackground);
    ASSERT_TRUE(BitBlt(canvas.dc(), c.x, c.y, kSourceWidth, kSourceHeight,
                       source.dc(), c.source_x, c.source_y, SRCCOPY));
    for (int y = 0; y < canvas.height(); y++) {
      for (int x = 0; x < canvas.width(); x++) {
        // The inverse of the copy. For destination (1, 2) and source (3, 1), canvas pixel (1, 2)
        // comes from source (3, 1), byte 16 + 3 + 1 = 20, and shows as 0x00141414.
        int sx = x - c.x + c.source_x, sy = y - c.y + c.source_y;
        // No lower bound on sx and sy is needed: the source offsets in the table are not negative,
        // so x >= c.x already gives sx >= 0.
        bool covered =
            x >= c.x && y >= c.y && sx < kSourceWidth && sy < kSourceHeight;
        uint32_t expected = covered ? Gray(16 * sy + sx + 1) : kBackground;
        EXPECT_EQ(canvas.at(x, y), expected)
            << "at (" << x << ", " << y << ") for destination (" << c.x << ", "
            << c.y << ") source (" << c.source_x << ", " << c.source_y << ")";
      }
    }
    EXPECT_TRUE(canvas.GuardIntact());
  }
}

TEST_F(GdiBlit, EightBitPixelsGoThroughTheColourTable) {
  // Both ends of the range and both sides of 128, where a byte read as a signed char would turn
  // negative and index the wrong entry.
  const int bytes[] = {0, 1, 2, 3, 127, 128, 254, 255};
  struct Case {
    const char* name;
    bool gray;
  };
  for (const Case& c :
       {Case{"gray identity", true}, Case{"other table", false}}) {
    DibInfo info = MakeDibInfo(8, -1, 8);
    for (int i = 0; i < 256; i++) {
      // Red i, green 255 - i, blue i ^ 0x5A.
      info.colors[i].rgbRed = (BYTE)i;
      // In the other table the three channels differ, so swapped channels show. Byte 1 becomes red
      // 1, green 254, blue 0x5B: pixel 0x0001FE5B.
      info.colors[i].rgbGreen = (BYTE)(c.gray ? i : 255 - i);
      info.colors[i].rgbBlue = (BYTE)(c.gray ? i : i ^ 0x5A);
    }
    std::string row;
    for (int b : bytes) row += (char)b;
    MemoryDC source(CreateByteDib(info, {row}));
    Canvas canvas(8, 1, kBackground);
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 8, 1, source.dc(), 0, 0, SRCCOPY));
    for (int x = 0; x < 8; x++) {
      uint32_t i = (uint32_t)bytes[x];
      uint32_t expected =
          c.gray ? i * 0x010101u : (i << 16) | ((255 - i) << 8) | (i ^ 0x5A);
      EXPECT_EQ(canvas.at(x, 0), expected) << c.name << ", byte " << i;
    }
  }
}

// A table that is the gray ramp but for one entry, or that stops short of
// 256 entries, must go through the table: only the whole ramp may be taken
// as its own arithmetic. The reserved byte is no part of a colour.
TEST_F(GdiBlit, TablesThatAreAlmostTheGrayRampAreLookedUp) {
  struct Case {
    const char* name;
    int entry;       // the entry changed, or -1
    // RGBQUAD lists blue, green, red, reserved, so {1, 0, 0, 0} is blue 1, and {255, 255, 254, 0}
    // lowers red.
    RGBQUAD colour;  // what it becomes
    // 0 stands for the full 256 entries of an 8-bit DIB.
    DWORD clr_used;  // biClrUsed
  };
  // clang-format off
  const Case cases[] = {
      {"first entry off by one in blue", 0, {1, 0, 0, 0}, 0},
      {"middle entry off in green", 128, {128, 129, 128, 0}, 0},
      {"last entry off in red", 255, {255, 255, 254, 0}, 0},
      {"last entry black", 255, {0, 0, 0, 0}, 0},
      {"255 entries, the rest black", -1, {0, 0, 0, 0}, 255},
      {"reserved byte set: still the ramp", 77, {77, 77, 77, 0xFF}, 0},
  };
  // clang-format on
  const int bytes[] = {0, 1, 77, 127, 128, 129, 254, 255};
  // The byte row includes 0, 77, 128 and 255, so each changed entry is used by at least one pixel.
  for (const Case& c : cases) {
    DibInfo info = MakeDibInfo(8, -1, 8);
    SetGrayTable(&info);
    if (c.entry >= 0) info.colors[c.entry] = c.colour;
    // Must be set before CreateByteDib, which passes this header on to CreateDIBSection.
    info.header.biClrUsed = c.clr_used;
    std::string row;
    for (int b : bytes) row += (char)b;
    MemoryDC source(CreateByteDib(info, {row}));
    Canvas canvas(8, 1, kBackground);
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 8, 1, source.dc(), 0, 0, SRCCOPY))
        << c.name;
    int used = c.clr_used == 0 ? 256 : (int)c.clr_used;
    for (int x = 0; x < 8; x++) {
      int b = bytes[x];
      const RGBQUAD& q = info.colors[b];
      // With 255 entries, byte 254 still shows 0x00FEFEFE, while byte 255 is black although
      // info.colors[255] holds white. The reserved byte is left out, so entry 77 gives 0x004D4D4D
      // with its 0xFF dropped.
      uint32_t expected = b < used ? ((uint32_t)q.rgbRed << 16) |
                                         ((uint32_t)q.rgbGreen << 8) | q.rgbBlue
                                   : 0u;
      EXPECT_EQ(canvas.at(x, 0), expected) << c.name << ", byte " << b;
    }
  }
}

TEST_F(GdiBlit, BytesPastAShortColourTableAreBlack) {
  DibInfo info = MakeDibInfo(4, -1, 8);
  info.header.biClrUsed = 2;
  info.colors[0] = {10, 20, 30, 0};
  info.colors[1] = {40, 50, 60, 0};
  info.colors[2] = {70, 80, 90, 0};  // past biClrUsed: not part of the table
  // The explicit length is needed because the data starts with a zero byte, at which a plain C
  // string would end.
  MemoryDC source(CreateByteDib(info, {std::string("\x00\x01\x02\xFF", 4)}));
  Canvas canvas(4, 1, kBackground);
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 4, 1, source.dc(), 0, 0, SRCCOPY));
  // Entry 0 is blue 10, green 20, red 30; as 0x00RRGGBB that is 1E, 14, 0A.
  EXPECT_EQ(canvas.at(0, 0), 0x001E140Au);
  EXPECT_EQ(canvas.at(1, 0), 0x003C3228u);
  // Black rather than the colour stored in info.colors[2], which shows that biClrUsed is what
  // limits the table.
  EXPECT_EQ(canvas.at(2, 0), 0u);
  EXPECT_EQ(canvas.at(3, 0), 0u);
}

TEST_F(GdiBlit, RowsFollowTheDIBOrientation) {
  struct Case {
    const char* name;
    int height;
    Picture expected;
  };
  // Memory rows "ab", "cd", "ef".
  const Case cases[] = {
      {"top-down: memory row 0 on top", -3, {"ab", "cd", "ef"}},
      {"bottom-up: memory row 0 at the bottom", 3, {"ef", "cd", "ab"}},
  };
  for (const Case& c : cases) {
    // Only the sign of the height differs between the cases; the bytes in memory are the same. A
    // row of 2 pixels takes 4 bytes, so the copy must also step over the padding.
    DibInfo info = MakeDibInfo(2, c.height, 8);
    SetGrayTable(&info);
    MemoryDC source(CreateByteDib(info, {"ab", "cd", "ef"}));
    Canvas canvas(2, 3, kBackground);
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 2, 3, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.Picture(LetterLegend('.', kBackground)), c.expected)
        << c.name;
    // A one-row copy from source row 0 takes the top row.
    Canvas row(2, 1, kBackground);
    // For the bottom-up DIB the top row is the last one in memory, "ef".
    ASSERT_TRUE(BitBlt(row.dc(), 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(row.Picture(LetterLegend('.', kBackground)),
              Picture({c.expected[0]}))
        << c.name;
  }
}

TEST_F(GdiBlit, ThirtyTwoBitSourcesKeepTheWindowsTopByteZero) {
  DibInfo info = MakeDibInfo(2, -1, 32);
  void* bits = nullptr;
  HBITMAP image = CreateDib(info, &bits);
  // Stops the test before the writes below go through a null pointer.
  ASSERT_NE(image, nullptr);
  // The top byte is set on purpose: the copy must bring over 0x112233 and leave the 0xFF behind.
  static_cast<uint32_t*>(bits)[0] = 0xFF112233;
  static_cast<uint32_t*>(bits)[1] = 0x00445566;
  MemoryDC source(image);
  Canvas canvas(2, 1, kBackground);
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(canvas.at(0, 0), 0x00112233u);
  EXPECT_EQ(canvas.at(1, 0), 0x00445566u);
}

TEST_F(GdiBlit, MemoryToMemoryCopies) {
  DibInfo gray = MakeDibInfo(4, -1, 8);
  SetGrayTable(&gray);
  MemoryDC source(CreateByteDib(gray, {std::string("\x00\x7F\x80\xFF", 4)}));

  // Into a 32-bit DIB.
  {
    DibInfo info = MakeDibInfo(4, -1, 32);
    void* bits = nullptr;
    // The target owns the bitmap, so bits may be read only while this MemoryDC lives, which is why
    // the checks stay inside the block.
    MemoryDC target(CreateDib(info, &bits));
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 4, 1, source.dc(), 0, 0, SRCCOPY));
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[1], 0x007F7F7Fu);
    EXPECT_EQ(pixels[2], 0x00808080u);
    EXPECT_EQ(pixels[3], 0x00FFFFFFu);
  }
  // Into an 8-bit DIB with the same table: the bytes as they are.
  {
    void* bits = nullptr;
    // Created from the same info as the source, so each byte already names its own colour and must
    // come through unchanged.
    MemoryDC target(CreateDib(gray, &bits));
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 4, 1, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(std::string(static_cast<const char*>(bits), 4),
              std::string("\x00\x7F\x80\xFF", 4));
  }
  // Into an 8-bit DIB of black and white: the nearest of the two.
  {
    DibInfo info = MakeDibInfo(4, -1, 8);
    info.header.biClrUsed = 2;
    // Entry 0 needs no assignment: MakeDibInfo clears the table, which leaves it black.
    info.colors[1] = {255, 255, 255, 0};
    void* bits = nullptr;
    MemoryDC target(CreateDib(info, &bits));
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 4, 1, source.dc(), 0, 0, SRCCOPY));
    // In each channel 0x7F is 127 from black and 128 from white, so it becomes index 0; 0x80 is
    // 128 from black and 127 from white, so it becomes 1.
    EXPECT_EQ(std::string(static_cast<const char*>(bits), 4),
              std::string("\x00\x00\x01\x01", 4));
  }
}

TEST_F(GdiBlit, ANewMemoryDCHoldsOneBlackPixel) {
  // No bitmap is selected into this DC. MemoryDC would need one, so the test creates the DC by
  // hand and deletes it at the end.
  HDC memory = CreateCompatibleDC(nullptr);
  Canvas canvas(3, 2, kBackground);
  // Asks for 3 x 3, but only one source pixel exists, so one canvas pixel changes.
  ASSERT_TRUE(BitBlt(canvas.dc(), 1, 0, 3, 3, memory, 0, 0, SRCCOPY));
  Legend legend = {{'.', kBackground}, {'K', 0}};
  EXPECT_EQ(canvas.Picture(legend), Picture({".K.", "..."}));
  DeleteDC(memory);
}

// Source and destination are the same DC. The result must look as if the source had been read in
// full before the first write. Copying "one right" in place from left to right would spread 'a'
// over the whole row, and "one down" from the top would repeat "abcd" in each row.
TEST_F(GdiBlit, OverlappingCopiesWithinOneSurface) {
  struct Case {
    const char* name;
    int x, y, width, height, source_x, source_y;
    Picture expected;
  };
  // The canvas starts as "abcd" / "efgh" / "ijkl".
  const Case cases[] = {
      {"one right", 1, 0, 3, 3, 0, 0, {"aabc", "eefg", "iijk"}},
      {"one left", 0, 0, 3, 3, 1, 0, {"bcdd", "fghh", "jkll"}},
      {"one down", 0, 1, 4, 2, 0, 0, {"abcd", "abcd", "efgh"}},
      {"one up", 0, 0, 4, 2, 0, 1, {"efgh", "ijkl", "ijkl"}},
  };
  for (const Case& c : cases) {
    Canvas canvas(4, 3, kBackground);
    canvas.Paint({"abcd", "efgh", "ijkl"}, LetterLegend('.', kBackground));
    ASSERT_TRUE(BitBlt(canvas.dc(), c.x, c.y, c.width, c.height, canvas.dc(),
                       c.source_x, c.source_y, SRCCOPY))
        << c.name;
    EXPECT_EQ(canvas.Picture(LetterLegend('.', kBackground)), c.expected)
        << c.name;
  }
}

TEST_F(GdiBlit, RefusesOtherOperationsAndMissingSources) {
  MemoryDC source(CreateGrayDib({"ab", "cd"}));
  Canvas canvas(2, 2, kBackground);
  // Its address serves below as a pointer that is not a DC handle.
  int local = 0;
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 2, source.dc(), 0, 0,
                      0x00EE0086 /* SRCPAINT */));
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 2, reinterpret_cast<HDC>(&local), 0,
                      0, SRCCOPY));
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 2, 2, source.dc(), 0, 0, SRCCOPY));
  // A refused call must leave the target untouched as well as return FALSE.
  EXPECT_EQ(canvas.Picture(LetterLegend('.', kBackground)),
            Picture({"..", ".."}));
}

// The subset clips to the target alone, so a DC's clip box is its
// target's bounds: what a painter may convert of an image and still see.
TEST_F(GdiBlit, ClipBoxIsTheTargetsBounds) {
  struct Case {
    const char* name;
    HDC dc;
    int result;
    RECT box;
  };
  Canvas window(7, 5, kBackground);
  // A positive height makes this DIB bottom-up; its box still runs from 0 to 3.
  MemoryDC memory(CreateGrayDib(13, 3));
  HDC fresh = CreateCompatibleDC(nullptr);
  const Case cases[] = {
      {"a window surface", window.dc(), SIMPLEREGION, {0, 0, 7, 5}},
      {"a memory DC's bitmap", memory.dc(), SIMPLEREGION, {0, 0, 13, 3}},
      // Its stock bitmap of one pixel (ANewMemoryDCHoldsOneBlackPixel).
      {"a new memory DC", fresh, SIMPLEREGION, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    // Starts with values no case expects, so a call that reports success without filling the box
    // fails the checks.
    RECT box = {-1, -1, -1, -1};
    EXPECT_EQ(GetClipBox(c.dc, &box), c.result) << c.name;
    EXPECT_EQ(box.left, c.box.left) << c.name;
    EXPECT_EQ(box.top, c.box.top) << c.name;
    EXPECT_EQ(box.right, c.box.right) << c.name;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.name;
  }
  RECT box = {};
  // ERROR is the GetClipBox result for failure, here for a missing DC and then for a missing
  // rectangle.
  EXPECT_EQ(GetClipBox(nullptr, &box), ERROR);
  EXPECT_EQ(GetClipBox(fresh, nullptr), ERROR);
  DeleteDC(fresh);
}

}  // namespace
}  // namespace glyphmere_test
