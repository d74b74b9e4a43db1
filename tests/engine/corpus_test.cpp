// Robustness against hostile font files: every file of FreeType's fuzzing
// corpora that opens as a face goes through what a paint does with a face
// (size, charmap walk, glyph load and render, conversion, deletion of the
// image) at a few sizes. Nothing may crash, hang or leak, and the engine
// keeps its contract: a null slot always comes with exactly one message.
// The fuzz targets' reproducers (tests/fuzz/regressions/) are replayed as
// the targets ran them: through the engine and the dialog's painter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/dialog.h"
#include "engine/raster.h"
#include "engine_test.h"
#include "layer_testing.h"
#include "platform/src/dialog_template.h"
#include "platform/src/resources.h"
#include "tools/fuzz_paint_input.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

// Bigger files are not fuzz reproducers but full fonts, and slow under the
// sanitizers without finding more.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

// Far above what the whole run takes under the sanitizers.
constexpr unsigned kTimeLimitSeconds = 300;

// A few of the 52 characters: points, punctuation, letters, a ligature.
const std::vector<WCHAR> kCharacters = {0x05B0, 0x05BC, 0x05BE, 0x05D0,
                                        0x05DC, 0x05EA, 0x05F0, 0x05F4};

// Size 0 (1 px), the default, a large one, and a negative one (65535 px).
// At 65535 px a glyph that renders can take seconds and tens of megabytes,
// and in these fonts most characters fall on the same missing glyph, so that
// size gets one point and one letter only.
const struct {
  int size;
  std::vector<WCHAR> characters;
} kRuns[] = {
    {0, kCharacters},
    {20, kCharacters},
    {300, kCharacters},
    {-1, {0x05B0, 0x05D0}},
};

fs::path CorpusDir() {
  const char* shared = std::getenv("GLYPHMERE_SHARED_DIR");
  return fs::path(shared != nullptr ? shared : GLYPHMERE_SHARED_DIR) /
         "corpora" / "freetype-fuzz";
}

// The corpus files in path order, each content once: the fuzz targets' folders
// share many files (a third of them are copies).
std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> paths;
  std::error_code error;
  for (fs::recursive_directory_iterator it(CorpusDir(), error), end;
       !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && it->file_size(error) <= kMaxFileSize)
      paths.push_back(it->path());
  }
  std::sort(paths.begin(), paths.end());
  std::set<std::string> seen;
  std::vector<fs::path> files;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)),
                        std::istreambuf_iterator<char>());
    if (seen.insert(std::move(content)).second) files.push_back(path);
  }
  return files;
}

// Counts the lines of `text` that are not one of the two glyph messages.
int OtherLines(const std::string& text, int* messages) {
  std::istringstream lines(text);
  std::string line;
  int other = 0;
  *messages = 0;
  while (std::getline(lines, line)) {
    if (line == "FT_Load_Glyph" || line == "FT_Render_Glyph")
      ++*messages;
    else
      ++other;
  }
  return other;
}

TEST_F(EngineTest, FuzzCorpusFacesSurviveEveryStep) {
  std::vector<fs::path> files = CorpusFiles();
  if (files.empty())
    GTEST_SKIP() << "no corpus at " << CorpusDir()
                 << " (set GLYPHMERE_SHARED_DIR)";

  // A hang inside FreeType shows as this process ending on the alarm.
  alarm(kTimeLimitSeconds);
  int opened = 0, rendered = 0, images = 0;
  for (const fs::path& file : files) {
    FT_Face face = nullptr;
    if (FT_New_Face(library(), file.c_str(), 0, &face) != 0) continue;
    opened++;
    SCOPED_TRACE(file.string());

    int failed = 0;
    std::string printed = StdoutOf([&] {
      for (const auto& run : kRuns) {
        SetFaceSize(face, run.size);
        SelectCharmap(face);
        for (WCHAR code : run.characters) {
          FT_GlyphSlot slot = CreateGlyphSlot(face, code);
          if (slot == nullptr) {
            failed++;
            continue;
          }
          rendered++;
          HBITMAP image = ConvertToGrayscaleBitmap(slot->bitmap);
          if (image == nullptr) continue;
          images++;
          BITMAP info = {};
          if (GetObjectW(image, sizeof(BITMAP), &info) != 0) {
            EXPECT_EQ(info.bmWidth, (LONG)slot->bitmap.width);
            EXPECT_EQ(std::abs(info.bmHeight), (LONG)slot->bitmap.rows);
          }
          DeleteObject(image);
        }
      }
    });
    int messages = 0;
    EXPECT_EQ(OtherLines(printed, &messages), 0) << printed;
    EXPECT_EQ(messages, failed);
    FT_Done_Face(face);
  }
  std::printf("%zu distinct files, %d opened, %d glyphs rendered, %d images\n",
              files.size(), opened, rendered, images);
  EXPECT_GT(opened, 0);
  alarm(0);
}

// The dialog's painter on a surface of its own standing in for a window of
// that client size, as fuzz_paint paints; false when the painter or the
// surface could not be made.
bool PaintOnSurface(FT_Face face, int size, WCHAR ch, int width, int height) {
  // calloc: a large surface's untouched pages are never written.
  uint32_t* pixels = static_cast<uint32_t*>(
      std::calloc(static_cast<size_t>(width) * height + 1, sizeof(uint32_t)));
  if (pixels == nullptr) return false;
  glyphmere::PixelSurface surface{pixels, width, height, width};
  HDC hdc = glyphmere::CreateSurfaceDC(surface);
  RECT client = {0, 0, width, height};
  bool painted = hdc != NULL &&
                 PaintGlyphView(hdc, &client, face, size, ch, NULL) != FALSE;
  if (hdc != NULL) glyphmere::DeleteSurfaceDC(hdc);
  std::free(pixels);
  return painted;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

// Each reproducer of fuzz_paint, split as the target splits it, opened from
// memory and painted by the dialog's painter on a surface of its client
// size: the paint finishes, releases every object it made and prints nothing
// but at most one glyph message. The character list comes from the
// program's resources, as the target takes it.
TEST_F(EngineTest, PaintReproducersReplayThroughThePaintersChain) {
  WCHAR list[128];
  ASSERT_EQ(LoadStringW(NULL, 1, list, 128), glyphmere_fuzz::kListLength);
  fs::path dir = fs::path(GLYPHMERE_SOURCE_DIR) / "tests" / "fuzz" /
                 "regressions" / "paint";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << dir;
  int opened = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::string input = ReadFile(file);
    size_t font_size = 0;
    glyphmere_fuzz::PaintChoice choice;
    ASSERT_TRUE(glyphmere_fuzz::SplitInput(
        reinterpret_cast<const uint8_t*>(input.data()), input.size(),
        &font_size, &choice));
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library(),
                           reinterpret_cast<const FT_Byte*>(input.data()),
                           (FT_Long)font_size, 0, &face) != 0)
      continue;
    opened++;
    int live = glyphmere::testing::LiveGdiObjects();
    bool painted = false;
    std::string printed = StdoutOf([&] {
      painted = PaintOnSurface(face, choice.size, list[choice.character],
                               choice.width, choice.height);
    });
    EXPECT_TRUE(painted);
    EXPECT_EQ(glyphmere::testing::LiveGdiObjects(), live);
    int messages = 0;
    EXPECT_EQ(OtherLines(printed, &messages), 0) << printed;
    EXPECT_LE(messages, 1);
    FT_Done_Face(face);
  }
  // Each reproducer so far is a face that opens: its fault was past that.
  EXPECT_EQ(opened, (int)files.size());
}

// The resource reader's reproducers and damaged seeds, each a copy of the
// program's compiled resources with one field broken: read as fuzz_resources
// reads them, every string comes back terminated within its buffer and no
// longer than it, and a template whose items run past its data is refused.
TEST(ResourceReproducers, DamagedImagesReadWithinBounds) {
  std::vector<fs::path> files;
  for (const char* folder : {"regressions/resources", "resources"})
    for (const auto& entry : fs::directory_iterator(
             fs::path(GLYPHMERE_SOURCE_DIR) / "tests" / "fuzz" / folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::string image = ReadFile(file);
    const auto* data = reinterpret_cast<const unsigned char*>(image.data());
    for (UINT id = 0; id < 48; id++) {
      for (int size : {1, 2, 128}) {
        WCHAR buffer[129];
        buffer[size] = 0x5A5A;  // the first unit past the buffer
        int length =
            glyphmere::LoadStringFrom(data, image.size(), id, buffer, size);
        ASSERT_GE(length, 0);
        ASSERT_LT(length, size);
        EXPECT_EQ(buffer[length], 0);
        EXPECT_EQ(buffer[size], 0x5A5A);
      }
    }
    // The count word of the program's template raised to 0x7FFF: 32767
    // items cannot fit in the few hundred bytes that are there.
    if (file.filename() == "dialog-item-count-large") {
      glyphmere::ResourceData found;
      ASSERT_TRUE(glyphmere::FindResourceDataIn(data, image.size(),
                                                glyphmere::kResourceDialog,
                                                MAKEINTRESOURCEW(1), &found));
      ASSERT_GE(found.size, 10u);
      EXPECT_EQ(found.data[8] | (found.data[9] << 8), 0x7FFF);
      glyphmere::DialogTemplate dialog;
      EXPECT_FALSE(
          glyphmere::ParseDialogTemplate(found.data, found.size, &dialog));
    }
  }
}

}  // namespace
}  // namespace glyphmere_test
