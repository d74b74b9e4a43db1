// fuzz_text's seeds (tests/fuzz/text/, scripts/make_text_seeds.py) and
// reproducers (tests/fuzz/regressions/text/) replayed through the target's
// own run (tools/fuzz_text_line.h): every check of the run holds on each.
// And the bound on a damaged font's marks: in far-marks, bet's dagesh and
// qamats sit 30 em from it; the table keeps the offsets the anchors give,
// and the picture draws neither mark nor moves the pen for them. And a
// damaged font's advances past 32767 px come through shaping as FreeType
// gives them.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sheet/cli/options.h"
#include "tools/fuzz_text_line.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

fs::path FuzzDir(const char* folder) {
  return fs::path(GLYPHMERE_SOURCE_DIR) / "tests" / "fuzz" / folder;
}

class TextSeeds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    FT_Property_Get(library_, "truetype", "interpreter-version", &interpreter_);
  }
  void TearDown() override { FT_Done_FreeType(library_); }

  std::string Run(const std::string& input, glyphmere_fuzz::TextRun* run) {
    return glyphmere_fuzz::RunTextInput(
        library_, interpreter_, reinterpret_cast<const uint8_t*>(input.data()),
        input.size(), run);
  }

  FT_Library library_ = nullptr;
  FT_UInt interpreter_ = 0;
};

TEST_F(TextSeeds, EverySeedAndReproducerRunsClean) {
  std::vector<fs::path> files;
  for (const char* folder : {"text", "regressions/text"}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(FuzzDir(folder), error))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    glyphmere_fuzz::TextRun run;
    EXPECT_EQ(Run(ReadFile(file), &run), "");
    // Each one is a font that opens and a line the sheet takes: what it
    // is there for is past that.
    EXPECT_TRUE(run.split && run.decoded && run.opened);
  }
}

// A line's base glyphs advance the pen by their advances as FreeType gives
// them with the load flags, each rounded to whole pixels.
int64_t DrawnWidthOf(FT_Face face, const std::vector<const char*>& glyphs,
                     FT_Int32 load_flags) {
  int64_t width = 0;
  for (const char* name : glyphs) {
    FT_Fixed advance = 0;  // 16.16
    EXPECT_EQ(FT_Get_Advance(face, FT_Get_Name_Index(face, name), load_flags,
                             &advance),
              0);
    width += ((advance >> 10) + 32) >> 6;
  }
  return width;
}

TEST_F(TextSeeds, FarMarksKeepTheirOffsetsAndAreNotDrawn) {
  // The first line: bet, dagesh, qamats, meteg (on qamats, mark to mark),
  // shin, shin dot, qamats, space, lamed, dagesh; at 20 px, native.
  constexpr int kSize = 20;
  constexpr int kUnitsPerEm = 1000;
  constexpr int kFarDageshX = 30000;  // scripts/make_text_seeds.py
  constexpr int kFarQamatsY = -30000;
  // A mark's offset from its base: the base's anchor less the mark's (at
  // 0, 0), in units, scaled to the size and rounded to the nearest 1/64
  // pixel; y downward.
  auto scaled = [](int units) {
    return static_cast<int64_t>(
        std::lround(units * kSize * 64.0 / kUnitsPerEm));
  };
  struct Case {
    const char* seed;
    bool far;
    int64_t dagesh_dx, dagesh_dy, qamats_dx, qamats_dy;
  };
  // clang-format off
  const Case cases[] = {
      // seed                 far    dagesh dx, dy                      qamats dx, dy
      {"pointed-1-20px",     false, scaled(300),         -scaled(300), scaled(300), scaled(20)},
      {"far-marks-1-20px",   true,  scaled(kFarDageshX), -scaled(300), scaled(300), -scaled(kFarQamatsY)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    glyphmere_fuzz::TextRun run;
    std::string input = ReadFile(FuzzDir("text") / c.seed);
    ASSERT_EQ(Run(input, &run), "");
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(run.choice.size, kSize);
    const sheet::ShapedLine& line = run.lines[0];  // native
    ASSERT_EQ(line.characters.size(), 10u);
    const sheet::CharacterRow& dagesh = line.characters[1];
    const sheet::CharacterRow& qamats = line.characters[2];
    const sheet::CharacterRow& meteg = line.characters[3];
    ASSERT_TRUE(dagesh.has_offset && qamats.has_offset && meteg.has_offset);
    EXPECT_EQ(dagesh.dx, c.dagesh_dx);
    EXPECT_EQ(dagesh.dy, c.dagesh_dy);
    EXPECT_EQ(qamats.dx, c.qamats_dx);
    EXPECT_EQ(qamats.dy, c.qamats_dy);
    // Bet's marks (meteg follows qamats), drawn only where they are near.
    for (const sheet::CharacterRow* mark : {&dagesh, &qamats, &meteg})
      EXPECT_EQ(line.glyphs[mark->own].drawn, !c.far)
          << "U+" << std::hex << mark->codepoint;
    // The letters and shin's marks drawn in both.
    for (size_t k : {0, 4, 5, 6, 8, 9})
      EXPECT_TRUE(line.glyphs[line.characters[k].own].drawn) << k;
    // The marks do not move the pen: the line as wide as its bases.
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(
                  library_, reinterpret_cast<const FT_Byte*>(input.data()),
                  static_cast<FT_Long>(run.choice.font_size), 0, &face),
              0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, kSize), 0);
    EXPECT_EQ(line.drawn_width,
              DrawnWidthOf(face, {"bet", "shin", "space", "lamed"},
                           run.modes[0].load_flags));
    FT_Done_Face(face);
    // The drawing stays near the line: 4 em and 8 px above and below the
    // baseline in each of the three rows, whatever the marks' offsets.
    EXPECT_LE(run.surface_height, 3 * (2 * (4 * kSize + 8) + 2));
  }
}

// The reproducer's font has glyphs whose advance FreeType gives past
// 32767 px at 20 px (hb-ft 6.0.0's own conversion of it is undefined): each
// shaped advance of such a glyph, a letter's, is FreeType's, 16.16
// rounded to 26.6, in every source's mode.
TEST_F(TextSeeds, AdvancesPastAnIntOfHbFtComeThroughAsFreeTypeGivesThem) {
  std::string input =
      ReadFile(FuzzDir("regressions/text") / "advance-past-32767px");
  glyphmere_fuzz::TextRun run;
  ASSERT_EQ(Run(input, &run), "");
  ASSERT_TRUE(run.opened);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(
                library_, reinterpret_cast<const FT_Byte*>(input.data()),
                static_cast<FT_Long>(run.choice.font_size), 0, &face),
            0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, run.choice.size), 0);
  int large = 0;
  for (int s = 0; s < 3; s++)
    for (const sheet::CharacterRow& row : run.lines[s].characters) {
      // Shaping gives marks no advance, whatever the font's.
      if (row.mark || row.own < 0) continue;
      const sheet::ShapedGlyph& g = run.lines[s].glyphs[row.own];
      FT_Fixed advance = 0;  // 16.16
      FT_Get_Advance(face, g.glyph, run.modes[s].load_flags, &advance);
      if (std::abs(advance) < (int64_t{32768} << 16)) continue;
      large++;
      EXPECT_EQ(g.advance, (advance + 512) >> 10)
          << "source " << s << " U+" << std::hex << row.codepoint;
    }
  EXPECT_GT(large, 0);
  FT_Done_Face(face);
}

}  // namespace
