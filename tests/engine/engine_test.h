// What the glyph engine tests share: the fixture fonts, faces opened on a
// FreeType library of the tests' own (the engine must need no other), a
// glyph rendered the way a paint renders it, what a call prints on standard
// output, and the naming of table-driven cases.
#ifndef GLYPHMERE_TESTS_ENGINE_ENGINE_TEST_H
#define GLYPHMERE_TESTS_ENGINE_ENGINE_TEST_H

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/raster.h"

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

// Table rows name themselves: in the test's name and in failure messages.
template <class Case>
auto PrintTo(const Case& c, std::ostream* os) -> decltype(c.name, void()) {
  *os << c.name;
}
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

// Starts a FreeType library for the suite (the application's global one is
// never started in the tests) and closes the faces a test opened.
class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
  static void TearDownTestSuite() {
    FT_Done_FreeType(library_);
    library_ = nullptr;
  }
  void TearDown() override {
    for (FT_Face face : faces_) FT_Done_Face(face);
  }

  static FT_Library library() { return library_; }

  // The face at index 0 of `path`, or null (with a failure) when FreeType
  // cannot open it.
  FT_Face Open(const std::string& path) {
    FT_Face face = nullptr;
    FT_Error error = FT_New_Face(library_, path.c_str(), 0, &face);
    EXPECT_EQ(error, 0) << path;
    if (error != 0) return nullptr;
    faces_.push_back(face);
    return face;
  }

  // `code` of a fixture font at `size` as a paint renders it: the size, the
  // charmap walk, then load and render; null when the font does not open
  // or the engine gives no slot.
  FT_GlyphSlot Render(const std::string& font, int size, WCHAR code) {
    FT_Face face = Open(FixtureFont(font));
    if (face == nullptr) return nullptr;
    SetFaceSize(face, size);
    SelectCharmap(face);
    return CreateGlyphSlot(face, code);
  }

 private:
  static inline FT_Library library_ = nullptr;
  std::vector<FT_Face> faces_;
};

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_ENGINE_ENGINE_TEST_H
