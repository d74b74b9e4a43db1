// The fonts' names in the sheet's header: family (name 1) and version
// (name 5) from the Windows English (United States) records where a font
// has them, whatever comes before them in the name table.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <string>

#include "sheet/fonts/fonts.h"

namespace {

std::string Fixture(const char* name) {
  return std::string(GLYPHMERE_FIXTURE_DIR) + "/" + name;
}

// The language of the first Windows record of `name_id`; -1 for none.
int FirstWindowsLanguage(FT_Face face, FT_UShort name_id) {
  for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); i++) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) == 0 && name.platform_id == 3 &&
        name.name_id == name_id)
      return name.language_id;
  }
  return -1;
}

TEST(SheetFontName, EnglishRecordsWin) {
  struct Case {
    const char* name;
    const char* fixture;
    int first_language;  // of the first Windows family record
    const char16_t* family;
    const char16_t* version;
  };
  // clang-format off
  const Case cases[] = {
      // name                 fixture            first   family                    version
      {"GermanListedFirst",   "sheet-named.ttf", 0x0407, u"Glyphmere Sheet Named", u"Version 1.000"},
      {"EnglishOnly",         "sheet-base.ttf",  0x0409, u"Glyphmere Sheet Base",  u"Version 1.000"},
  };
  // clang-format on
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, Fixture(c.fixture).c_str(), 0, &face), 0);
    // What the fixture is made to show.
    EXPECT_EQ(FirstWindowsLanguage(face, 1), c.first_language);
    const sheet::FontName name = sheet::ReadFontName(face);
    EXPECT_TRUE(name.family == c.family)
        << std::string(name.family.begin(), name.family.end());
    EXPECT_TRUE(name.version == c.version)
        << std::string(name.version.begin(), name.version.end());
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

}  // namespace
