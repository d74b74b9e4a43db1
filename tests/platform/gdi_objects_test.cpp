// Graphics objects of the Win32 subset: stock objects, selection into
// device contexts, deletion rules, DIB sections and their description, live
// object counts and the creation fault switches.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dib_section.h"
#include "layer_testing.h"
#include "platform/canvas.h"
#include "surface_dc.h"

namespace glyphmere_test {
namespace {

using glyphmere::testing::ClearGdiFaults;
using glyphmere::testing::FailGdiCreation;
using glyphmere::testing::GdiFault;
using glyphmere::testing::LiveGdiObjects;

// The failure value of SetTextColor. RGB() leaves the top byte of a COLORREF at zero, so no colour
// a test sets can be mistaken for it.
constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

// Every test must leave no object behind and no fault switched on.
class GdiObjects : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT as well, so a switch left on cannot break the creations of the next
  // test. The count takes no argument and covers the whole process. Tests that expect exact
  // numbers, such as 5 live objects, therefore depend on each test before them having ended at
  // zero.
  void TearDown() override {
    ClearGdiFaults();
    EXPECT_EQ(LiveGdiObjects(), 0);
  }
};

// Makes an 8-bit section with a gray colour table for tests that need only the handle, so the
// pixel pointer is dropped. A negative height asks for a top-down image. The caller owns the
// bitmap and must take it out of any DC before DeleteObject will accept it.
HBITMAP CreateGrayDib(int width, int height) {
  DibInfo info = MakeDibInfo(width, height, 8);
  SetGrayTable(&info);
  void* bits = nullptr;
  return CreateDib(info, &bits);
}

TEST_F(GdiObjects, StockObjectsAreFixedDistinctAndNeverDeleted) {
  const int indices[] = {WHITE_BRUSH, NULL_BRUSH, BLACK_PEN, SYSTEM_FONT,
                         DEFAULT_GUI_FONT};
  std::vector<HGDIOBJ> seen;
  for (int index : indices) {
    HGDIOBJ object = GetStockObject(index);
    ASSERT_NE(object, nullptr) << "stock index " << index;
    EXPECT_EQ(GetStockObject(index), object) << "stock index " << index;
    // Comparing with each object seen so far covers every pair of the five, so two indices cannot
    // share one object unnoticed.
    for (HGDIOBJ other : seen) EXPECT_NE(object, other);
    seen.push_back(object);
    // Deleting a stock object succeeds and does nothing: it stays usable.
    EXPECT_TRUE(DeleteObject(object)) << "stock index " << index;
    EXPECT_EQ(GetStockObject(index), object);
  }
  EXPECT_EQ(LiveGdiObjects(), 0) << "stock objects never count";

  // Getting the same handle back does not show that it still works. Selecting the brush after its
  // deletion does, since SelectObject answers null for a deleted object.
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_NE(SelectObject(dc, GetStockObject(NULL_BRUSH)), nullptr)
      << "a deleted stock brush must still select";
  DeleteDC(dc);
}

TEST_F(GdiObjects, UnknownStockIndexGivesNull) {
  for (int index : {-1, 3, 99, 1000}) {
    EXPECT_EQ(GetStockObject(index), nullptr) << "stock index " << index;
  }
}

// Each call both selects an object and checks what the call before it left selected, so the calls
// of one kind form a chain and cannot be reordered. Pens, brushes, fonts and bitmaps each have
// their own place in the DC: selecting a brush between two pen calls leaves the pen alone.
TEST_F(GdiObjects, SelectObjectReturnsThePreviousObjectOfEachKind) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HPEN pen1 = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HPEN pen2 = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HFONT font = glyphmere::CreateFontObject("Sans", 12, 400);
  HBITMAP image = CreateGrayDib(4, -4);
  ASSERT_NE(pen1, nullptr);
  ASSERT_NE(pen2, nullptr);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(image, nullptr);

  // A new DC holds the stock black pen, white brush and system font.
  EXPECT_EQ(SelectObject(dc, pen1), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, pen2), pen1);
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen2);
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)),
            GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)),
            GetStockObject(NULL_BRUSH));
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), font);

  // ... and a 1x1 monochrome bitmap, which comes back when the image goes.
  HGDIOBJ default_bitmap = SelectObject(dc, image);
  ASSERT_NE(default_bitmap, nullptr);
  BITMAP info;
  ASSERT_EQ(GetObjectW(default_bitmap, sizeof(info), &info),
            (int)sizeof(BITMAP));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(info.bmPlanes, 1);
  // The default bitmap offers no pixel memory to the program, unlike a DIB section, whose bmBits
  // is the pointer handed out at its creation.
  EXPECT_EQ(info.bmBits, nullptr);
  // A bitmap that is already selected is refused by other DCs only. The DC that holds it accepts
  // it again and returns it as its own previous object.
  EXPECT_EQ(SelectObject(dc, image), image) << "reselecting the same bitmap";
  EXPECT_EQ(SelectObject(dc, default_bitmap), image);

  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(pen1));
  EXPECT_TRUE(DeleteObject(pen2));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(image));
}

TEST_F(GdiObjects, SelectObjectRefusesWhatItCannotSelect) {
  Canvas canvas(2, 2, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HPEN deleted = CreatePen(PS_SOLID, 1, 0);
  HBITMAP image = CreateGrayDib(2, 2);
  // The pen is deleted only after the other objects exist, and nothing is created between here and
  // the end of the loop. A creation after this point might be given the same handle value, and the
  // "deleted pen" case would then select a live object.
  ASSERT_TRUE(DeleteObject(deleted));
  int local = 0;
  // The address of a local variable is readable memory but was never handed out as a handle, so it
  // must be refused because it is unknown, not because it is null.
  HGDIOBJ foreign = &local;

  struct Case {
    const char* name;
    HDC dc;
    HGDIOBJ object;
  };
  const Case cases[] = {
      {"null object", memory, nullptr},
      {"pointer that is no handle", memory, foreign},
      {"deleted pen", memory, deleted},
      {"a DC is no object", memory, canvas.dc()},
      {"null DC", nullptr, pen},
      {"pointer that is no DC", reinterpret_cast<HDC>(foreign), pen},
      {"pen as DC", reinterpret_cast<HDC>(pen), GetStockObject(NULL_BRUSH)},
      {"bitmap into a window DC", canvas.dc(), image},
  };
  // SelectObject answers null for a bad DC and a bad object alike. Each row therefore pairs its
  // one bad part with a valid partner, so that the refusal can come from that part only.
  for (const Case& c : cases) {
    EXPECT_EQ(SelectObject(c.dc, c.object), nullptr) << c.name;
  }
  // The refusals left the memory DC as it was.
  EXPECT_EQ(SelectObject(memory, pen), GetStockObject(BLACK_PEN));
  SelectObject(memory, GetStockObject(BLACK_PEN));

  DeleteDC(memory);
  DeleteObject(pen);
  DeleteObject(image);
}

TEST_F(GdiObjects, DeleteObjectRefusesAnObjectWhileItIsSelected) {
  HDC dc1 = CreateCompatibleDC(nullptr);
  HDC dc2 = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HFONT font = glyphmere::CreateFontObject("Sans", 10, 700);
  HBITMAP image = CreateGrayDib(3, 3);

  // The pen goes into both DCs.
  SelectObject(dc1, pen);
  SelectObject(dc2, pen);
  SelectObject(dc1, font);
  HGDIOBJ default_bitmap = SelectObject(dc1, image);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(image));
  // The five are two DCs, the pen, the font and the image. The default objects of the DCs are
  // stock and do not count.
  EXPECT_EQ(LiveGdiObjects(), 5) << "refused deletions delete nothing";

  SelectObject(dc1, GetStockObject(BLACK_PEN));
  // A selection counts for each DC separately. The pen went into two DCs, so replacing it in the
  // first leaves one selection, and only replacing it in the second makes it deletable.
  EXPECT_FALSE(DeleteObject(pen)) << "still selected into the second DC";
  SelectObject(dc2, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen)) << "a second delete";

  SelectObject(dc1, GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(DeleteObject(font));
  SelectObject(dc1, default_bitmap);
  EXPECT_TRUE(DeleteObject(image));
  EXPECT_EQ(SelectObject(dc1, image), nullptr) << "a deleted bitmap";

  DeleteDC(dc1);
  DeleteDC(dc2);
}

// Pens may sit in several DCs at once, but a bitmap that a program created may not. A second DC
// refuses it until the first has something else selected.
TEST_F(GdiObjects, ABitmapIsSelectedIntoOneMemoryDCAtATime) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  HBITMAP image = CreateGrayDib(2, 2);

  HGDIOBJ first_default = SelectObject(first, image);
  ASSERT_NE(first_default, nullptr);
  EXPECT_EQ(SelectObject(second, image), nullptr);
  // The refusal left the image in the first DC.
  EXPECT_FALSE(DeleteObject(image));
  EXPECT_EQ(SelectObject(first, image), image);

  // The shared default bitmap can sit in any number of DCs.
  HDC third = CreateCompatibleDC(nullptr);
  // The third DC is new, so what it returns is its own default bitmap. That this equals the
  // default of the first DC shows that both hold one shared object.
  EXPECT_EQ(SelectObject(third, first_default), first_default);

  SelectObject(first, first_default);
  // Succeeds now because the line above put the default bitmap back into the first DC, which
  // released the image.
  HGDIOBJ second_default = SelectObject(second, image);
  EXPECT_EQ(second_default, first_default);
  SelectObject(second, second_default);

  DeleteDC(first);
  DeleteDC(second);
  DeleteDC(third);
  EXPECT_TRUE(DeleteObject(image));
}

TEST_F(GdiObjects, DeleteDCFreesTheDCButNotItsObjects) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HBITMAP image = CreateGrayDib(2, 2);
  SelectObject(dc, pen);
  SelectObject(dc, image);

  EXPECT_TRUE(DeleteDC(dc));
  // The pen and the image remain. They were still selected when the DC went, and deleting a DC
  // ends its selections without deleting what was selected.
  EXPECT_EQ(LiveGdiObjects(), 2);
  EXPECT_FALSE(DeleteDC(dc)) << "a second delete";
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr)
      << "a deleted DC";

  // Both became unselected: the bitmap can go into another DC, and both can
  // be deleted.
  HDC other = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(other, image);
  EXPECT_NE(previous, nullptr);
  SelectObject(other, previous);
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(image));
}

// A window DC draws on pixel memory that the caller supplies, here a single local pixel, and is
// made and released by its own pair of calls. DeleteDC must refuse it and leave both the DC and
// its selections in place, which the count of 2 (the DC and the pen) confirms.
TEST_F(GdiObjects, WindowDCsAreReleasedWithTheirOwnCall) {
  uint32_t pixel = 0;
  glyphmere::PixelSurface surface;
  surface.pixels = &pixel;
  surface.width = 1;
  surface.height = 1;
  surface.stride = 1;
  HDC window = glyphmere::CreateSurfaceDC(surface);
  ASSERT_NE(window, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  SelectObject(window, pen);

  EXPECT_FALSE(DeleteDC(window)) << "DeleteDC is for memory DCs";
  EXPECT_EQ(LiveGdiObjects(), 2);
  HDC memory = CreateCompatibleDC(window);
  EXPECT_NE(memory, nullptr) << "compatible with a window DC";
  DeleteDC(memory);

  glyphmere::DeleteSurfaceDC(window);
  // Only the pen is left. It was selected until the release, so its deletion below succeeds only
  // if DeleteSurfaceDC ended the selection.
  EXPECT_EQ(LiveGdiObjects(), 1);
  EXPECT_TRUE(DeleteObject(pen)) << "unselected by DeleteSurfaceDC";
  glyphmere::DeleteSurfaceDC(window);  // a second release is ignored
}

TEST_F(GdiObjects, InvalidHandlesFailWithoutHarm) {
  int local = 0;
  HGDIOBJ foreign = &local;
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_FALSE(DeleteObject(foreign));
  EXPECT_FALSE(DeleteObject(memory)) << "DCs are deleted with DeleteDC";
  EXPECT_FALSE(DeleteDC(nullptr));
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(foreign)));
  // A null reference DC is valid and gives a plain memory DC, as on the line that made `memory`.
  // Only a non-null value that is no DC fails.
  EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(foreign)), nullptr);
  EXPECT_EQ(GetObjectW(foreign, sizeof(BITMAP), &local), 0);
  EXPECT_EQ(SetBkMode(nullptr, TRANSPARENT), 0);
  // Zero cannot report failure here as it does for SetBkMode, because zero is the colour black and
  // a valid previous value.
  EXPECT_EQ(SetTextColor(nullptr, 0), kInvalidColor);
  RECT rect = {0, 0, 1, 1};
  EXPECT_EQ(FillRect(nullptr, &rect, (HBRUSH)GetStockObject(WHITE_BRUSH)), 0);
  EXPECT_EQ(FillRect(memory, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH)), 0);
  EXPECT_FALSE(Rectangle(nullptr, 0, 0, 1, 1));
  EXPECT_EQ(DrawTextW(nullptr, u"x", 1, &rect, DT_LEFT), 0);
  DeleteDC(memory);
}

TEST_F(GdiObjects, CreatePenTakesSolidPensOnly) {
  struct Case {
    const char* name;
    int style;
    int width;
    bool created;
  };
  const Case cases[] = {
      {"solid, width 1", PS_SOLID, 1, true},
      {"solid, width 0 (one pixel)", PS_SOLID, 0, true},
      {"solid, width 3", PS_SOLID, 3, true},
      {"dashed", 1, 1, false},
      {"no style", -1, 1, false},
  };
  for (const Case& c : cases) {
    HPEN pen = CreatePen(c.style, c.width, RGB(1, 2, 3));
    EXPECT_EQ(pen != nullptr, c.created) << c.name;
    // The pen is deleted even where none was expected, so a style accepted by mistake fails its
    // own case and does not also upset the count in TearDown.
    if (pen != nullptr) {
      EXPECT_TRUE(DeleteObject(pen)) << c.name;
    }
  }
}

TEST_F(GdiObjects, DIBSectionsDescribeThemselves) {
  struct Case {
    const char* name;
    int width;
    int height;
    int bpp;
    // The bytes of one row, (width * bpp + 31) / 32 * 4 in whole numbers. At 8 bits, 5 pixels are
    // 40 bits, which take two words or 8 bytes, and 2001 pixels are 16008 bits, which take 501
    // words or 2004 bytes. At 1 bit, 33 pixels just spill into a second word and also take 8
    // bytes.
    LONG width_bytes;
  };
  // bmHeight is the row count whatever the orientation; rows are padded to
  // whole 32-bit words.
  const Case cases[] = {
      {"8-bit, 1 wide, top-down", 1, -1, 8, 4},
      {"8-bit, 3 wide, top-down", 3, -7, 8, 4},
      {"8-bit, 4 wide, bottom-up", 4, 5, 8, 4},
      {"8-bit, 5 wide, bottom-up", 5, 2, 8, 8},
      {"8-bit, 2001 wide", 2001, -3, 8, 2004},
      {"32-bit, 3 wide", 3, -2, 32, 12},
      {"32-bit, 1920 x 1080", 1920, -1080, 32, 7680},
      {"1-bit, 33 wide", 33, 4, 1, 8},
  };
  for (const Case& c : cases) {
    DibInfo info = MakeDibInfo(c.width, c.height, c.bpp);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDib(info, &bits);
    ASSERT_NE(bitmap, nullptr) << c.name;
    ASSERT_NE(bits, nullptr) << c.name;

    BITMAP object;
    // Fills the structure with a pattern, so that a field GetObjectW does not write shows up as
    // wrong. Without this, bmType, which should be 0, could pass by chance.
    std::memset(&object, 0x55, sizeof(object));
    EXPECT_EQ(GetObjectW(bitmap, sizeof(BITMAP), &object), (int)sizeof(BITMAP))
        << c.name;
    int rows = c.height < 0 ? -c.height : c.height;
    EXPECT_EQ(object.bmType, 0) << c.name;
    EXPECT_EQ(object.bmWidth, c.width) << c.name;
    EXPECT_EQ(object.bmHeight, rows) << c.name;
    EXPECT_EQ(object.bmWidthBytes, c.width_bytes) << c.name;
    EXPECT_EQ(object.bmPlanes, 1) << c.name;
    EXPECT_EQ(object.bmBitsPixel, c.bpp) << c.name;
    EXPECT_EQ(object.bmBits, bits) << c.name;

    // The pixels start at zero.
    const BYTE* bytes = static_cast<const BYTE*>(bits);
    // The size includes the padding at the end of each row, so those bytes must be zero as well.
    // The nonzero bytes are counted and checked once, which gives one message for each case
    // instead of one for each byte.
    size_t size = static_cast<size_t>(c.width_bytes) * rows;
    size_t nonzero = 0;
    for (size_t i = 0; i < size; i++) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u) << c.name;
    EXPECT_TRUE(DeleteObject(bitmap)) << c.name;
  }
}

TEST_F(GdiObjects, GetObjectWAnswersSizeQueriesAndRefusesShortBuffers) {
  HBITMAP bitmap = CreateGrayDib(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  BITMAP object;
  // With no buffer the call returns the size a buffer needs. A buffer even one byte short then
  // gets 0, not a partial copy.
  EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), (int)sizeof(BITMAP));
  EXPECT_EQ(GetObjectW(bitmap, sizeof(BITMAP) - 1, &object), 0);
  EXPECT_EQ(GetObjectW(pen, sizeof(BITMAP), &object), 0)
      << "pens do not describe themselves here";
  DeleteObject(bitmap);
  DeleteObject(pen);
}

TEST_F(GdiObjects, CreateDIBSectionRefusesWhatItCannotHold) {
  struct Case {
    const char* name;
    // Spoils one thing in a header that is otherwise valid, so that a refusal can be traced to
    // that one change. The cases for usage and file mapping leave the header alone and vary only
    // the call's arguments.
    std::function<void(DibInfo*)> change;
    UINT usage;
    bool with_section;
  };
  // Has two uses: its address is the non-null file mapping of the last case, and it is the value
  // `bits` holds before each call.
  int section = 0;
  const Case cases[] = {
      {"width 0", [](DibInfo* i) { i->header.biWidth = 0; }, DIB_RGB_COLORS,
       false},
      {"negative width", [](DibInfo* i) { i->header.biWidth = -4; },
       DIB_RGB_COLORS, false},
      {"height 0", [](DibInfo* i) { i->header.biHeight = 0; }, DIB_RGB_COLORS,
       false},
      {"24 bits", [](DibInfo* i) { i->header.biBitCount = 24; }, DIB_RGB_COLORS,
       false},
      {"16 bits", [](DibInfo* i) { i->header.biBitCount = 16; }, DIB_RGB_COLORS,
       false},
      {"run-length compression",
       [](DibInfo* i) { i->header.biCompression = 1; }, DIB_RGB_COLORS, false},
      {"two planes", [](DibInfo* i) { i->header.biPlanes = 2; }, DIB_RGB_COLORS,
       false},
      {"core header size", [](DibInfo* i) { i->header.biSize = 12; },
       DIB_RGB_COLORS, false},
      // The longer header forms carry fields this subset does not read.
      {"V4 header size", [](DibInfo* i) { i->header.biSize = 108; },
       DIB_RGB_COLORS, false},
      {"V5 header size", [](DibInfo* i) { i->header.biSize = 124; },
       DIB_RGB_COLORS, false},
      // A header size no header form has would put the colour table
      // anywhere.
      {"unknown header size", [](DibInfo* i) { i->header.biSize = 0x10000; },
       DIB_RGB_COLORS, false},
      {"more than 2 GB",
       [](DibInfo* i) {
         // At 8 bits a row is 65536 bytes, and 65536 rows make 4294967296 bytes, which is exactly
         // 2 to the power 32. In 32-bit arithmetic that product wraps to 0, so the size has to be
         // checked in a wider type or it would look tiny.
         i->header.biWidth = 65536;
         i->header.biHeight = -65536;
       },
       DIB_RGB_COLORS, false},
      {"palette indices", [](DibInfo*) {}, 1 /* DIB_PAL_COLORS */, false},
      {"file mapping", [](DibInfo*) {}, DIB_RGB_COLORS, true},
  };
  for (const Case& c : cases) {
    DibInfo info = MakeDibInfo(8, -8, 8);
    c.change(&info);
    // Starts as something other than null, so that finding null afterwards proves that the failing
    // call cleared it. A caller that looks only at the pointer then sees the failure too.
    void* bits = &section;
    HBITMAP bitmap = CreateDIBSection(
        nullptr, reinterpret_cast<const BITMAPINFO*>(&info), c.usage, &bits,
        c.with_section ? &section : nullptr, 0);
    EXPECT_EQ(bitmap, nullptr) << c.name;
    EXPECT_EQ(bits, nullptr) << c.name;
    // A section to be filled takes the same headers, with no usage or file
    // mapping of its own to choose.
    if (c.usage == DIB_RGB_COLORS && !c.with_section) {
      // The first call has just cleared the pointer, so it must be set again for the second check
      // to mean anything.
      bits = &section;
      EXPECT_EQ(glyphmere::CreateDIBSectionToFill(
                    reinterpret_cast<const BITMAPINFO*>(&info), &bits),
                nullptr)
          << c.name << ", to fill";
      EXPECT_EQ(bits, nullptr) << c.name << ", to fill";
    }
  }
  // With neither a header nor a place for the pixel pointer, the calls must still return null, and
  // so must not clear the pointer through a null address.
  EXPECT_EQ(
      CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0),
      nullptr);
  EXPECT_EQ(glyphmere::CreateDIBSectionToFill(nullptr, nullptr), nullptr);
}

// A section to be filled is a DIB section in all but its clearing: it
// describes itself as one, draws through its colour table and fails with
// CreateDIBSection's fault switch. The memory it leaves dirty, handed out
// again, is cleared for a CreateDIBSection: the C library gives a block of
// the size just freed back first.
TEST_F(GdiObjects, SectionToFillDiffersFromADibSectionOnlyInItsClearing) {
  struct Case {
    const char* name;
    int width;
    int height;
    int bpp;
  };
  const Case cases[] = {
      {"8-bit, 3 wide, top-down", 3, -7, 8},
      {"8-bit, 165 x 175, top-down (a glyph at 320 px)", 165, -175, 8},
      {"8-bit, 5 wide, bottom-up", 5, 2, 8},
      {"32-bit, 300 x 220", 300, -220, 32},
  };
  for (const Case& c : cases) {
    DibInfo info = MakeDibInfo(c.width, c.height, c.bpp);
    if (c.bpp == 8) {
      // Index i is (255 - i) gray, so that the table is seen to be used.
      for (int i = 0; i < 256; i++)
        info.colors[i] = {BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
    }
    const BITMAPINFO* header = reinterpret_cast<const BITMAPINFO*>(&info);
    void* filled_bits = nullptr;
    HBITMAP filled = glyphmere::CreateDIBSectionToFill(header, &filled_bits);
    ASSERT_NE(filled, nullptr) << c.name;
    ASSERT_NE(filled_bits, nullptr) << c.name;
    void* cleared_bits = nullptr;
    HBITMAP cleared = CreateDib(info, &cleared_bits);
    ASSERT_NE(cleared, nullptr) << c.name;
    BITMAP a, b;
    ASSERT_EQ(GetObjectW(filled, sizeof(BITMAP), &a), (int)sizeof(BITMAP));
    ASSERT_EQ(GetObjectW(cleared, sizeof(BITMAP), &b), (int)sizeof(BITMAP));
    EXPECT_EQ(a.bmWidth, b.bmWidth) << c.name;
    EXPECT_EQ(a.bmHeight, b.bmHeight) << c.name;
    EXPECT_EQ(a.bmWidthBytes, b.bmWidthBytes) << c.name;
    EXPECT_EQ(a.bmBitsPixel, b.bmBitsPixel) << c.name;
    EXPECT_EQ(a.bmBits, filled_bits) << c.name;
    // The twin served only for comparing descriptions. It is deleted early so that the filled
    // section is the last of this size to be freed, which the check for zeros further down relies
    // on.
    EXPECT_TRUE(DeleteObject(cleared));

    // Pixel (1, 0) of the picture, set in memory and read through a blit.
    int rows = c.height < 0 ? -c.height : c.height;
    size_t size = size_t(a.bmWidthBytes) * rows;
    // Makes every byte nonzero, padding included, for the check for zeros below. It also sets the
    // neighbouring pixels apart: through the inverted table 0xA5 reads as 0x5A gray, so a blit
    // from the wrong place cannot give the expected colour.
    std::memset(filled_bits, 0xA5, size);
    // Finds picture row 0 in memory. A top-down section stores it first. A bottom-up one stores it
    // last, so for 5 x 2 pixels with 8 bytes to a row it starts at byte 8.
    BYTE* top = static_cast<BYTE*>(filled_bits) +
                (c.height < 0 ? 0 : size_t(rows - 1) * a.bmWidthBytes);
    // Pixel 1 of the row is at byte 1 with 8 bits to a pixel and at byte 4 with 32 bits.
    if (c.bpp == 8)
      top[1] = 0x30;
    else
      std::memcpy(top + 4, "\x30\x20\x10\x00", 4);
    uint32_t pixel = 0;
    glyphmere::PixelSurface surface{&pixel, 1, 1, 1};
    HDC window = glyphmere::CreateSurfaceDC(surface);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, filled);
    EXPECT_TRUE(BitBlt(window, 0, 0, 1, 1, memory, 1, 0, SRCCOPY));
    SelectObject(memory, previous);
    DeleteDC(memory);
    glyphmere::DeleteSurfaceDC(window);
    // The 8-bit index 0x30 is 48, and its table entry is 255 - 48 = 207, or 0xCF in each channel.
    // Without the table the result would be 0x30 gray. The 32-bit bytes 30 20 10 00 are blue,
    // green, red and an unused byte, which read as 0x00102030.
    EXPECT_EQ(pixel, c.bpp == 8 ? 0x00CFCFCFu : 0x00102030u) << c.name;

    // The order matters: the dirty block is freed and a section of the same size is requested
    // straight after, with no other allocation by the test between them. The new section can then
    // receive that very block, and the zeros show that it was cleared and not merely fresh.
    EXPECT_TRUE(DeleteObject(filled));
    cleared = CreateDib(info, &cleared_bits);
    ASSERT_NE(cleared, nullptr) << c.name;
    const BYTE* bytes = static_cast<const BYTE*>(cleared_bits);
    size_t nonzero = 0;
    for (size_t i = 0; i < size; i++) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u) << c.name << ": a DIB section starts at zero";
    EXPECT_TRUE(DeleteObject(cleared));
  }

  DibInfo info = MakeDibInfo(2, -2, 8);
  void* bits = &info;
  FailGdiCreation(GdiFault::kCreateDIBSection);
  EXPECT_EQ(glyphmere::CreateDIBSectionToFill(
                reinterpret_cast<const BITMAPINFO*>(&info), &bits),
            nullptr);
  EXPECT_EQ(bits, nullptr);
  ClearGdiFaults();
}

TEST_F(GdiObjects, LiveCountFollowsCreationAndDeletion) {
  uint32_t pixel = 0;
  glyphmere::PixelSurface surface;
  surface.pixels = &pixel;
  surface.width = surface.height = surface.stride = 1;

  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(LiveGdiObjects(), 1);
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(LiveGdiObjects(), 2) << "its default objects are stock";
  HBITMAP image = CreateGrayDib(2, 2);
  EXPECT_EQ(LiveGdiObjects(), 3);
  HFONT font = glyphmere::CreateFontObject("Sans", 9, 400);
  EXPECT_EQ(LiveGdiObjects(), 4);
  HDC window = glyphmere::CreateSurfaceDC(surface);
  EXPECT_EQ(LiveGdiObjects(), 5);
  // A style that CreatePen refuses. The count must stay at 5, so a refused creation may not leave
  // a counted object behind.
  EXPECT_EQ(CreatePen(7, 1, 0), nullptr);
  EXPECT_EQ(LiveGdiObjects(), 5) << "a refused creation";

  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteObject(image));
  EXPECT_TRUE(DeleteObject(font));
  glyphmere::DeleteSurfaceDC(window);
  EXPECT_EQ(LiveGdiObjects(), 0);
}

TEST_F(GdiObjects, FaultSwitchesFailTheirCallOnlyUntilCleared) {
  struct Case {
    const char* name;
    GdiFault fault;
  };
  const Case cases[] = {
      {"CreatePen", GdiFault::kCreatePen},
      {"CreateCompatibleDC", GdiFault::kCreateCompatibleDC},
      {"CreateDIBSection", GdiFault::kCreateDIBSection},
  };
  for (const Case& c : cases) {
    FailGdiCreation(c.fault);
    // Two attempts show that a switch stays on after its first failure, until ClearGdiFaults.
    for (int attempt = 0; attempt < 2; attempt++) {
      HPEN pen = CreatePen(PS_SOLID, 1, 0);
      HDC dc = CreateCompatibleDC(nullptr);
      DibInfo info = MakeDibInfo(2, -2, 8);
      void* bits = &info;
      HBITMAP image = CreateDib(info, &bits);
      // These comparisons work in both directions: the call whose switch is on must fail, and the
      // other two must succeed. A switch that also affected another call would fail its case.
      EXPECT_EQ(pen == nullptr, c.fault == GdiFault::kCreatePen) << c.name;
      EXPECT_EQ(dc == nullptr, c.fault == GdiFault::kCreateCompatibleDC)
          << c.name;
      EXPECT_EQ(image == nullptr, c.fault == GdiFault::kCreateDIBSection)
          << c.name;
      if (image == nullptr) {
        EXPECT_EQ(bits, nullptr) << c.name;
      }
      if (pen != nullptr) DeleteObject(pen);
      if (dc != nullptr) DeleteDC(dc);
      if (image != nullptr) DeleteObject(image);
    }
    // Checked while the switch is still on. What succeeded has been deleted above, so anything
    // left would come from a creation that reported failure.
    EXPECT_EQ(LiveGdiObjects(), 0) << c.name;
    ClearGdiFaults();
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP image = CreateGrayDib(2, 2);
    EXPECT_NE(pen, nullptr) << c.name << " after clearing";
    EXPECT_NE(dc, nullptr) << c.name << " after clearing";
    EXPECT_NE(image, nullptr) << c.name << " after clearing";
    DeleteObject(pen);
    DeleteDC(dc);
    DeleteObject(image);
  }
}

// Each setter's result checks the value stored by the call before it, so the order of the calls is
// part of the test. SetBkMode uses 0 for failure, which is neither of its two modes.
TEST_F(GdiObjects, TextStateSettersReturnThePreviousValue) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0)) << "black at first";
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE) << "opaque at first";
  EXPECT_EQ(SetBkMode(dc, 7), 0) << "no such mode";
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT) << "unchanged by the refusal";
  DeleteDC(dc);
}

TEST_F(GdiObjects, FontObjectsKeepWhatTheyWereCreatedWith) {
  HFONT font = glyphmere::CreateFontObject("DejaVu Sans", 15, 700);
  glyphmere::FontAttributes attributes;
  ASSERT_TRUE(glyphmere::GetFontAttributes(font, &attributes));
  EXPECT_EQ(attributes.family, "DejaVu Sans");
  EXPECT_EQ(attributes.pixel_height, 15);
  EXPECT_EQ(attributes.weight, 700);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  // The cast satisfies the compiler only. The call has to look at the kind of the object itself
  // and refuse a live pen, just as it refuses a font that has been deleted.
  EXPECT_FALSE(
      glyphmere::GetFontAttributes(reinterpret_cast<HFONT>(pen), &attributes));
  DeleteObject(pen);
  DeleteObject(font);
  EXPECT_FALSE(glyphmere::GetFontAttributes(font, &attributes))
      << "a deleted font";
}

TEST_F(GdiObjects, StockFontsAreGdisSystemAndGuiFonts) {
  struct Case {
    const char* name;
    int index;
    // In pixels, not points. A point is 1/72 inch, so 9 points at 96 pixels to the inch are 9 * 96
    // / 72 = 12 pixels.
    int pixel_height;
    int weight;
  };
  // clang-format off
  const Case cases[] = {
      {"system font: bold, 16 px",     SYSTEM_FONT,      16, 700},
      {"GUI font: normal, 9 pt at 96", DEFAULT_GUI_FONT, 12, 400},
  };
  // clang-format on
  for (const Case& c : cases) {
    glyphmere::FontAttributes attributes;
    ASSERT_TRUE(glyphmere::GetFontAttributes(
        reinterpret_cast<HFONT>(GetStockObject(c.index)), &attributes))
        << c.name;
    EXPECT_EQ(attributes.family, "") << c.name << ": the default family";
    EXPECT_EQ(attributes.pixel_height, c.pixel_height) << c.name;
    EXPECT_EQ(attributes.weight, c.weight) << c.name;
  }
}

TEST_F(GdiObjects, ButtonFaceIsTheDialogGray) {
  // All three channels are equal, so this checks the shade but would not notice red and blue being
  // swapped.
  EXPECT_EQ(glyphmere::GetSystemColor(COLOR_BTNFACE), RGB(240, 240, 240));
}

}  // namespace
}  // namespace glyphmere_test
