// Glyph rasterisation: which charmap the walk leaves current, which glyph a
// character comes out as (through the +0xF000 retry or as the missing glyph),
// how sizes reach FreeType, and the messages of failed loads and renders.
#include "engine/raster.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "engine_test.h"

namespace glyphmere_test {
namespace {

// A rendered glyph as the painter sees it: advance and bitmap in pixels.
struct Shape {
  int advance;
  unsigned width;
  unsigned rows;
  int left;
  int top;
};

// The fixture glyphs at 100 px, from their boxes in make_fixture_fonts.py
// (1000 units per em, 10 units to a pixel).
constexpr Shape kUni = {30, 10, 50, 10, 50};     // box 100,0-200,500, adv 300
constexpr Shape kSym = {40, 20, 50, 10, 50};     // box 100,0-300,500, adv 400
constexpr Shape kNotdef = {60, 40, 70, 10, 70};  // box 100,0-500,700, adv 600

void ExpectShape(FT_GlyphSlot slot, const Shape& shape) {
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->advance.x, shape.advance * 64);
  EXPECT_EQ(slot->bitmap.width, shape.width);
  EXPECT_EQ(slot->bitmap.rows, shape.rows);
  EXPECT_EQ(slot->bitmap_left, shape.left);
  EXPECT_EQ(slot->bitmap_top, shape.top);
  EXPECT_EQ(slot->bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
}

constexpr int kNone = -1;

struct CharmapCase {
  const char* name;
  const char* font;
  // Index of a charmap made current before the walk, or kNone to keep the
  // one FreeType chose on opening.
  int made_current;
  // The charmap current after the walk, by platform and encoding id, or
  // kNone for none.
  int platform;
  int encoding;
  unsigned code;
  Shape glyph;
};

const CharmapCase kCharmapCases[] = {
    // A face with only a (3,0) subtable opens with no charmap; the walk
    // selects it and the letter is found at U+F5D0.
    {"SymbolOnlyFoundAtF000", "symbol-only.ttf", kNone, 3, 0, 0x05D0, kSym},
    // Gimel is mapped at its own code too: the retry is only for a miss.
    {"SymbolOnlyOwnCodeWins", "symbol-only.ttf", kNone, 3, 0, 0x05D2, kUni},
    // The (0,5) format-14 subtable comes first and FreeType refuses it: the
    // walk ends there and the (3,1) charmap chosen on opening stays, rather
    // than the (3,0) one that follows the refused subtable.
    {"Format14FirstKeepsOpeningCharmap", "format14-first.ttf", kNone, 3, 1,
     0x05D0, kUni},
    // The same with the symbol charmap current before the walk: it stays.
    {"Format14FirstKeepsCurrentCharmap", "format14-first.ttf", 1, 3, 0, 0x05D0,
     kSym},
    {"SymbolListedFirstWins", "symbol-then-unicode.ttf", kNone, 3, 0, 0x05D0,
     kSym},
    // The symbol charmap is made current first, so the walk must switch.
    {"UnicodeListedFirstWins", "unicode-then-symbol.ttf", 1, 3, 1, 0x05D0,
     kUni},
    {"MacRomanIsPassedOver", "mac-then-symbol.ttf", kNone, 3, 0, 0x05D0, kSym},
    // No Unicode or symbol charmap: none is made current, and without a
    // charmap every lookup misses.
    {"NoUsableCharmapLeavesNone", "mac-only.ttf", kNone, kNone, kNone, 0x05D0,
     kNotdef},
    {"MissingCharacterGivesGlyphZero", "unicode-then-symbol.ttf", kNone, 3, 1,
     0x05EA, kNotdef},
    {"MissingInSymbolFontGivesGlyphZero", "symbol-only.ttf", kNone, 3, 0,
     0x05B0, kNotdef},
    // The retry code is not cut to 16 bits: U+1234 is looked up again as
    // U+10234, not as U+0234 (which maps to another glyph).
    {"RetryCodeIsNotWrapped", "ucs4.ttf", kNone, 3, 10, 0x1234, kSym},
};

class CharmapTest : public EngineTest,
                    public ::testing::WithParamInterface<CharmapCase> {};

TEST_P(CharmapTest, WalkAndLookup) {
  const CharmapCase& c = GetParam();
  FT_Face face = Open(FixtureFont(c.font));
  ASSERT_NE(face, nullptr);
  if (c.made_current != kNone) {
    ASSERT_LT(c.made_current, face->num_charmaps);
    ASSERT_EQ(FT_Set_Charmap(face, face->charmaps[c.made_current]), 0);
  }

  SetFaceSize(face, 100);
  SelectCharmap(face);
  if (c.platform == kNone) {
    EXPECT_EQ(face->charmap, nullptr);
  } else {
    ASSERT_NE(face->charmap, nullptr);
    EXPECT_EQ(face->charmap->platform_id, c.platform);
    EXPECT_EQ(face->charmap->encoding_id, c.encoding);
  }

  FT_GlyphSlot slot = nullptr;
  std::string printed = StdoutOf([&] { slot = CreateGlyphSlot(face, c.code); });
  EXPECT_EQ(printed, "");  // a miss is not reported
  ExpectShape(slot, c.glyph);
  if (slot != nullptr) {
    EXPECT_EQ(slot, face->glyph);
  }
}

INSTANTIATE_TEST_SUITE_P(Raster, CharmapTest,
                         ::testing::ValuesIn(kCharmapCases), CaseName());

// The lamed of DejaVu Sans: at 65535 px (where any negative size ends up)
// and already at 2000 px its bitmap is too large for FreeType's rasteriser,
// which refuses to render it.
constexpr char kDejaVuSans[] =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr unsigned kLamed = 0x05DC;

struct SizeCase {
  const char* name;
  const char* font;  // a fixture font, or an absolute path
  int size;
  unsigned code;
  int ppem;             // what FreeType makes of the size
  const char* printed;  // on standard output; empty for a rendered glyph
};

const SizeCase kSizeCases[] = {
    // Size 0 is taken as 1 px: the em-square glyph is one full pixel.
    {"ZeroRendersAtOnePixel", "unicode-then-symbol.ttf", 0, 0x05D1, 1, ""},
    {"NegativeSizeFailsToRender", kDejaVuSans, -1, kLamed, 65535,
     "FT_Render_Glyph\n"},
    {"MostNegativeSizeFailsToRender", kDejaVuSans, -2147483647 - 1, kLamed,
     65535, "FT_Render_Glyph\n"},
    {"HugeSizeFailsToRender", kDejaVuSans, 2000, kLamed, 2000,
     "FT_Render_Glyph\n"},
    {"LamedRendersBelowTheLimit", kDejaVuSans, 1000, kLamed, 1000, ""},
    // Its outline claims more instruction bytes than the glyph holds.
    {"BrokenGlyphFailsToLoad", "broken-glyph.ttf", 20, 0x05D0, 20,
     "FT_Load_Glyph\n"},
};

class SizeTest : public EngineTest,
                 public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, RendersOrReports) {
  const SizeCase& c = GetParam();
  std::string path = c.font[0] == '/' ? c.font : FixtureFont(c.font);
  if (c.font[0] == '/' && !std::ifstream(path).good())
    GTEST_SKIP() << path << " is not installed (fonts-dejavu-core)";
  FT_Face face = Open(path);
  ASSERT_NE(face, nullptr);

  SetFaceSize(face, c.size);
  SelectCharmap(face);
  EXPECT_EQ(face->size->metrics.y_ppem, c.ppem);
  EXPECT_EQ(face->size->metrics.x_ppem, c.ppem);

  FT_GlyphSlot slot = nullptr;
  std::string printed = StdoutOf([&] { slot = CreateGlyphSlot(face, c.code); });
  EXPECT_EQ(printed, c.printed);
  if (c.printed[0] != '\0') {
    EXPECT_EQ(slot, nullptr);
  } else {
    ASSERT_EQ(slot, face->glyph);
    EXPECT_EQ(slot->bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
    EXPECT_GT(slot->bitmap.width, 0u);
    EXPECT_GT(slot->bitmap.rows, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Raster, SizeTest, ::testing::ValuesIn(kSizeCases),
                         CaseName());

// At 1 px the em square covers exactly the one pixel of its bitmap.
TEST_F(EngineTest, EmSquareAtSizeZeroIsOneFullPixel) {
  FT_GlyphSlot slot = Render("unicode-then-symbol.ttf", 0, 0x05D1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->advance.x, 64);
  ASSERT_EQ(slot->bitmap.width, 1u);
  ASSERT_EQ(slot->bitmap.rows, 1u);
  EXPECT_EQ(slot->bitmap_left, 0);
  EXPECT_EQ(slot->bitmap_top, 1);
  EXPECT_EQ(slot->bitmap.buffer[0], 255);
}

// Default load flags take the embedded strike at its size: the slot then
// holds a one-bit bitmap, which rendering leaves as it is.
TEST_F(EngineTest, StrikeSizeGivesMonoBitmap) {
  FT_GlyphSlot slot = nullptr;
  EXPECT_EQ(StdoutOf([&] { slot = Render("bitmap-strike.ttf", 12, 0x05D0); }),
            "");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->bitmap.pixel_mode, FT_PIXEL_MODE_MONO);
  EXPECT_EQ(slot->bitmap.width, 11u);
  EXPECT_EQ(slot->bitmap.rows, 6u);
  EXPECT_EQ(slot->bitmap_left, 1);
  EXPECT_EQ(slot->bitmap_top, 5);
  EXPECT_EQ(slot->advance.x, 12 * 64);
}

}  // namespace
}  // namespace glyphmere_test
