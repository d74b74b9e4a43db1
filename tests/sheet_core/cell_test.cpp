// A sheet cell is the dialog's view: the program's dialog is brought to a
// state through its own handlers and captured, and the sheet's cell for the
// same source, weight, size and character must hold the same pixels around
// the pen origin, each magnified `zoom` times (magnified, with the outline
// on the advance box's edges instead of over them). The view's pen origin is
// worked out here from the placement rule (a fifth of the client width on
// the left, the 40-pixel control band, the baseline one size below it).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Glyphmere.h"
#include "sheet/draw/compose.h"
#include "sheet/fonts/fonts.h"
#include "sheet/glyphs/layout.h"
#include "sheet/glyphs/render.h"
#include "sheet/pool.h"
#include "support/support.h"

namespace {

using glyphmere::testing::Image;
using support::ViewState;

constexpr int kClientWidth = 600;
constexpr int kClientHeight = 500;

struct CellCase {
  const char* name;
  int source;
  bool bold;
  char16_t character;
  int size;
  int zoom;
};

// The six files of a font set as the sheet's workers open them.
sheet::Sources PathsOf(const support::FontSet& fonts) {
  sheet::Sources sources = sheet::FontSetSources();
  for (int s = 0; s < 3; s++)
    for (int b = 0; b < 2; b++)
      sources.list[s].face[b].path = fonts.files[s][b];
  return sources;
}

Image DialogView(const ViewState& state) {
  Image view;
  support::WithProgramDialog([&](HWND dialog) {
    if (support::ShowView(dialog, kClientWidth, kClientHeight, state))
      view = glyphmere::testing::CaptureSurface(dialog);
  });
  return view;
}

constexpr uint32_t kOutline = 0x0000FF;

// Compares the cell drawn at (x, y) of `strip` with the view around its pen
// origin; "" when equal. At zoom 1 the two are the same. Magnified, the
// view's outline (a glyph pixel wide) gives way to one a picture pixel
// wide on the advance box's edges (`advance` x `size` above the pen
// origin): the picture column where each of its left and right edges
// begins and the row where each of its top and bottom edges begins are
// blue, and what the view's outline covered shows what lies under it, not
// blue; the rest is the view magnified.
std::string FirstDifference(const sheet::Strip& strip, int x, int y,
                            const sheet::CellBox& box, int zoom,
                            const Image& view, int origin_x, int origin_y,
                            int advance, int size) {
  for (int cy = 0; cy < box.Height() * zoom; cy++) {
    for (int cx = 0; cx < box.Width() * zoom; cx++) {
      int vx = origin_x + box.left + cx / zoom;
      int vy = origin_y + box.top + cy / zoom;
      if (vx < 0 || vy < 0 || vx >= view.width || vy >= view.height)
        return "cell pixel outside the view at " + std::to_string(cx) + "," +
               std::to_string(cy);
      uint32_t cell = strip.Row(y + cy)[x + cx] & 0xFFFFFF;
      uint32_t wanted = view.At(vx, vy);
      if (zoom > 1) {
        const int zx = cx + box.left * zoom, zy = cy + box.top * zoom;
        const int right = advance * zoom, top = -size * zoom;
        const bool on = ((zx == 0 || zx == right) && zy >= top && zy <= 0) ||
                        ((zy == top || zy == 0) && zx >= 0 && zx <= right);
        if (on) {
          wanted = kOutline;
        } else if (wanted == kOutline) {
          if (cell == kOutline)
            return "cell (" + std::to_string(cx) + ", " + std::to_string(cy) +
                   ") is the outline off the box's edges";
          continue;
        }
      }
      if (cell != wanted) {
        char text[128];
        std::snprintf(text, sizeof(text),
                      "cell (%d, %d) is %06X, the view's (%d, %d) is %06X", cx,
                      cy, cell, vx, vy, wanted);
        return text;
      }
    }
  }
  return "";
}

void ExpectCellsEqualView(const support::FontSet& fonts,
                          const std::vector<CellCase>& cases) {
  ASSERT_TRUE(support::OpenFaces(fonts));
  sheet::ThreadFaces faces;
  ASSERT_TRUE(sheet::OpenThreadFaces(PathsOf(fonts), &faces));
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    int character = support::CharacterIndex(c.character);
    ASSERT_GE(character, 0);
    Image view = DialogView({c.source, c.bold, character, true, c.size});
    ASSERT_GT(view.width, 0);

    sheet::Glyph glyph =
        sheet::RenderGlyph(faces.face[c.source][c.bold], c.size, c.character);
    ASSERT_FALSE(glyph.extents.failed);
    sheet::CellBox box;
    sheet::Include(&box, glyph.extents, c.size);
    // A margin round the cell shows pixels the cell writes outside itself.
    constexpr int kMargin = 3;
    sheet::Strip strip(box.Width() * c.zoom + 2 * kMargin,
                       box.Height() * c.zoom + 2 * kMargin);
    ASSERT_TRUE(strip.Valid());
    strip.Fill(0, 0, strip.width(), strip.height(), 0x123456);
    ASSERT_TRUE(
        sheet::DrawCell(glyph, c.size, box, c.zoom, &strip, kMargin, kMargin));

    int origin_x = kClientWidth / 5;
    int origin_y = 40 + c.size;
    EXPECT_EQ(
        FirstDifference(strip, kMargin, kMargin, box, c.zoom, view, origin_x,
                        origin_y, glyph.extents.advance, c.size),
        "");
    for (int y = 0; y < strip.height(); y++)
      for (int x = 0; x < strip.width(); x++) {
        bool inside = x >= kMargin && y >= kMargin &&
                      x < kMargin + box.Width() * c.zoom &&
                      y < kMargin + box.Height() * c.zoom;
        if (!inside) {
          ASSERT_EQ(strip.Row(y)[x] & 0xFFFFFF, 0x123456u)
              << "written outside the cell at " << x << "," << y;
        }
      }
    // The cell must show the glyph's box at all: some white pixel in it.
    bool white = false;
    for (int y = 0; y < strip.height() && !white; y++)
      for (int x = 0; x < strip.width() && !white; x++)
        white = (strip.Row(y)[x] & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_TRUE(white || glyph.extents.advance == 0);
  }
  sheet::CloseThreadFaces(&faces);
  support::CloseFaces();
}

TEST(SheetCell, EqualsTheDialogViewOnTheDemoFonts) {
  // clang-format off
  const std::vector<CellCase> cases = {
      {"Win regular alef at 12 px", 0, false, 0x05D0, 12, 1},
      {"Ros bold shin at 20 px, zoom 3", 1, true, 0x05E9, 20, 3},
      {"Wine regular final kaf below the baseline at 48 px", 2, false, 0x05DA, 48, 1},
      {"Win regular hiriq, negative bitmap_left, at 9 px, zoom 6", 0, false, 0x05B4, 9, 6},
      {"Wine regular qamats, zero advance, at 16 px, zoom 3", 2, false, 0x05B8, 16, 3},
      {"Ros regular lamed reaching above the box at 32 px, zoom 2", 1, false, 0x05DC, 32, 2},
  };
  // clang-format on
  ExpectCellsEqualView(support::DemoFonts(), cases);
}

TEST(SheetCell, EqualsTheDialogViewOnAOneBitStrike) {
  const std::string strike =
      std::string(GLYPHMERE_FIXTURE_DIR) + "/bitmap-strike.ttf";
  // clang-format off
  const std::vector<CellCase> cases = {
      {"1-bit strike at 12 px, zoom 4", 0, false, 0x05D0, 12, 4},
  };
  // clang-format on
  ExpectCellsEqualView(support::OneFont(strike), cases);
}

// The labels' characters are measured once on the main thread; a worker
// laying the same characters out with its own toolkit text must find each
// as wide, or the cells' columns would depend on which thread measured.
TEST(SheetCell, LabelCharactersMeasureAlikeOnAnyThread) {
  sheet::StartText();
  const sheet::LabelCharacters known = sheet::MeasureLabelCharacters();
  for (char16_t c : std::u16string(u"0123456789."))
    EXPECT_EQ(known.count(c), 1u) << static_cast<int>(c);
  std::vector<std::pair<char16_t, int>> elsewhere;
  std::thread([&] {
    sheet::LabelMeasure measure;
    for (const auto& [c, width] : known)
      elsewhere.emplace_back(c, measure.Width(std::u16string(1, c)));
  }).join();
  ASSERT_EQ(elsewhere.size(), known.size());
  for (const auto& [c, width] : elsewhere) {
    EXPECT_EQ(width, known.at(c)) << static_cast<int>(c);
    EXPECT_GT(width, 0) << static_cast<int>(c);
  }
}

}  // namespace
