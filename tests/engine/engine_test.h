// What the glyph engine tests share: the fixture fonts, faces opened on the
// application's FreeType handle, and what a call prints on standard output.
#ifndef GLYPHMERE_TESTS_ENGINE_ENGINE_TEST_H
#define GLYPHMERE_TESTS_ENGINE_ENGINE_TEST_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Glyphmere.h"

namespace glyphmere_test {

// A font made by scripts/make_fixture_fonts.py.
inline std::string FixtureFont(const std::string& name) {
  const char* dir = std::getenv("GLYPHMERE_FIXTURE_DIR");
  return std::string(dir != nullptr ? dir : GLYPHMERE_FIXTURE_DIR) + "/" + name;
}

// The engine's glyph messages go through puts(), so they sit in the stdio
// buffer until flushed; flush on both sides of the capture.
template <class Call>
std::string StdoutOf(Call call) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  call();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// Sets up the application's library handle, which ConvertToGrayscaleBitmap
// uses, and closes the faces a test opened.
class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(FT_Init_FreeType(&freetype), 0); }
  static void TearDownTestSuite() {
    FT_Done_FreeType(freetype);
    freetype = nullptr;
  }
  void TearDown() override {
    for (FT_Face face : faces_) FT_Done_Face(face);
  }

  // The face at index 0 of `path`, or null (with a failure) when FreeType
  // cannot open it.
  FT_Face Open(const std::string& path) {
    FT_Face face = nullptr;
    FT_Error error = FT_New_Face(freetype, path.c_str(), 0, &face);
    EXPECT_EQ(error, 0) << path;
    if (error != 0) return nullptr;
    faces_.push_back(face);
    return face;
  }

 private:
  std::vector<FT_Face> faces_;
};

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_ENGINE_ENGINE_TEST_H
