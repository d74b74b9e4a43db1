// What the command line says about the sources and the characters: a
// source's name and files (FILE#INDEX for a face of a collection), a bare
// file's name, the --chars items in order with duplicates dropped, the
// Hebrew set by the block's assignments written out, and a face's
// characters as FreeType's own lookup finds them.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sheet/cli/options.h"
#include "sheet/fonts/charset.h"
#include "sheet/fonts/sources.h"

namespace {

// GLYPHMERE_FIXTURE_DIR has to be defined as a string when the test is built. The fixtures are
// therefore found whatever directory the test runs in.
std::string Fixture(const char* name) {
  return std::string(GLYPHMERE_FIXTURE_DIR) + "/" + name;
}

// Each row is one NAME=FILE[,FILE] argument. The refused rows mark out the grammar: a name has 1
// to 24 characters (a to x passes, a to y does not) with no space or slash in it, and neither a
// file left empty nor a bare "#1" counts as a file.
TEST(SheetSources, SourceArgumentsParsedOrRefused) {
  struct Case {
    const char* name;
    const char* text;
    // When false, the fields after it are placeholders that the loop never compares.
    bool ok;
    const char* source;
    const char* regular;
    // 0 when the text gives no index. "f.ttc#1" splits into path "f.ttc" and index 1, while
    // "a#b.ttf" stays whole with index 0, because what follows its hash is not a number.
    int regular_index;
    const char* bold;  // "" for none
    int bold_index;
  };
  // clang-format off
  const Case cases[] = {
      {"OneFile",            "old=a.ttf",                 true,  "old", "a.ttf",  0, "",      0},
      {"WithBold",           "v1.2=a.ttf,b.ttf",          true,  "v1.2", "a.ttf", 0, "b.ttf", 0},
      {"FacesOfCollections", "c_+-=f.ttc#1,f.ttc#3",      true,  "c_+-", "f.ttc", 1, "f.ttc", 3},
      {"HashNotAnIndex",     "x=a#b.ttf",                 true,  "x",   "a#b.ttf", 0, "",     0},
      {"LongestName",        "abcdefghijklmnopqrstuvwx=a", true, "abcdefghijklmnopqrstuvwx", "a", 0, "", 0},
      {"NameTooLong",        "abcdefghijklmnopqrstuvwxy=a", false, "", "", 0, "", 0},
      {"EmptyName",          "=a.ttf",                    false, "", "", 0, "", 0},
      {"NameWithSpace",      "a b=a.ttf",                 false, "", "", 0, "", 0},
      {"NameWithSlash",      "a/b=a.ttf",                 false, "", "", 0, "", 0},
      {"NoEquals",           "a.ttf",                     false, "", "", 0, "", 0},
      {"NoFile",             "a=",                        false, "", "", 0, "", 0},
      {"OnlyAnIndex",        "a=#1",                      false, "", "", 0, "", 0},
      {"NoBoldFile",         "a=x.ttf,",                  false, "", "", 0, "", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet::Source source;
    std::string error;
    // A wrong verdict ends the whole test, since the fields of a source that was not parsed mean
    // nothing; the trace above tells which row it was.
    ASSERT_EQ(sheet::ParseSourceArgument(c.text, &source, &error), c.ok)
        << error;
    if (!c.ok) {
      // A refusal must give a reason, and that reason must fit on one line.
      EXPECT_EQ(error.find('\n'), std::string::npos);
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(source.name, c.source);
    // face[0] is the regular face and face[1] the bold one, the same numbering that the weights of
    // the options use.
    EXPECT_EQ(source.face[0].path, c.regular);
    EXPECT_EQ(source.face[0].index, c.regular_index);
    // Without a bold file the path must be empty and the index 0, so these two checks hold for
    // every accepted row.
    EXPECT_EQ(source.face[1].path, c.bold);
    EXPECT_EQ(source.face[1].index, c.bold_index);
    // The conversion to std::string matters: comparing the const char* with "" directly would
    // compare addresses, not text.
    EXPECT_EQ(source.HasBold(), std::string(c.bold) != "");
  }
}

// The name is the path without its directories, its #INDEX and its last extension only: "a.b.ttf"
// gives "a.b", and ".hidden" keeps its leading dot. The name so made still has to be a valid one,
// which refuses "my font.ttf" for its space and "dir/" for having nothing left.
TEST(SheetSources, BareFileNamedAfterItsFile) {
  struct Case {
    const char* text;
    const char* name;  // "" when refused
    // The directories stay in the path although the name drops them; only the #INDEX is cut off.
    const char* path;
    int index;
  };
  // clang-format off
  const Case cases[] = {
      {"old.ttf",             "old",       "old.ttf",           0},
      {"fonts/v2/new.otf",    "new",       "fonts/v2/new.otf",  0},
      {"family.ttc#2",        "family",    "family.ttc",        2},
      {"a.b.ttf",             "a.b",       "a.b.ttf",           0},
      {"noextension",         "noextension", "noextension",     0},
      {".hidden",             ".hidden",   ".hidden",           0},
      {"my font.ttf",         "",          "",                  0},
      {"dir/",                "",          "",                  0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sheet::Source source;
    std::string error;
    bool ok = sheet::SourceOfFile(c.text, &source, &error);
    // An empty expected name doubles as the mark of a refusal, so no accepted row may have one.
    ASSERT_EQ(ok, std::string(c.name) != "") << error;
    if (!ok) continue;
    EXPECT_EQ(source.name, c.name);
    EXPECT_EQ(source.face[0].path, c.path);
    EXPECT_EQ(source.face[0].index, c.index);
    EXPECT_FALSE(source.HasBold());
  }
}

// The name holds an escape sequence that would clear a terminal and a byte that is not valid
// UTF-8. The message has to quote the name without passing either byte on raw.
TEST(SheetSources, MessagesEscapeTheUsersBytes) {
  sheet::Source source;
  std::string error;
  ASSERT_FALSE(sheet::ParseSourceArgument("a\x1b[2Jb\xff=x", &source, &error));
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
  EXPECT_EQ(error.find('\xff'), std::string::npos) << error;
  // Each such byte becomes a backslash, an x and two upper-case hex digits; the printable "[2J"
  // and "b" around them are left as they are.
  EXPECT_NE(error.find("a\\x1B[2Jb\\xFF"), std::string::npos) << error;
}

// The options that choose among the sources, checked once all are read.
TEST(SheetSources, OptionsChooseReferenceAndWeights) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    bool ok;
    // An index into the sources in their order: "Wine" is the third default, so 2. Names are
    // matched by case, which is why "wine" is refused.
    int reference;
    // 0 is regular and 1 is bold. With no --weight given, bold is included only if every source
    // has a bold file; one source without it leaves {0}.
    std::vector<int> weights;
    int sources;
  };
  // clang-format off
  const Case cases[] = {
      {"SixFilesByDefault",     {},                                           true,  0, {0, 1}, 3},
      {"SixFilesReferenceWine", {"--reference", "Wine"},                      true,  2, {0, 1}, 3},
      {"SixFilesUnknownName",   {"--reference", "wine"},                      false, 0, {},     0},
      {"BareFilesRegularOnly",  {"old.ttf", "new.ttf"},                       true,  0, {0},    2},
      {"ReferenceByName",       {"old.ttf", "new.ttf", "--reference", "new"}, true, 1, {0},    2},
      {"ReferenceNotASource",   {"old.ttf", "--reference", "Win"},            false, 0, {},     0},
      {"EveryBoldGivesBoth",    {"--source", "a=1,2", "--source", "b=3,4"},   true,  0, {0, 1}, 2},
      {"OneWithoutBold",        {"--source", "a=1,2", "--source", "b=3"},     true,  0, {0},    2},
      {"BoldAskedOfNone",       {"--source", "a=1,2", "--source", "b=3", "--weight", "bold"}, false, 0, {}, 0},
      {"BothAskedOfNone",       {"x.ttf", "--weight", "both"},               false, 0, {},     0},
      {"RegularAskedOfAll",     {"--source", "a=1,2", "--weight", "regular"}, true,  0, {0},    1},
      {"SourceAndBareMix",      {"--source", "a=1", "b.ttf"},                 true,  0, {0},    2},
      {"SameNameTwice",         {"--source", "a=1", "--source", "a=2"},       false, 0, {},     0},
      {"BareSameNameTwice",     {"x/f.ttf", "y/f.otf"},                       false, 0, {},     0},
      {"SourceWithDir",         {"--source", "a=1", "--dir", "."},            false, 0, {},     0},
      {"BareWithDir",           {"a.ttf", "--dir", "."},                      false, 0, {},     0},
      {"SourceOverOutput",      {"a.ttf", "--csv", "a.ttf"},                  false, 0, {},     0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The program's name takes argv[0], as in main. No null pointer follows the last argument, so
    // the parser has to go by the count alone.
    std::vector<const char*> argv = {"glyphmere-sheet"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // New for each row, so that nothing parsed for one row can carry over into the next.
    sheet::Options options;
    std::string error;
    bool ok = sheet::ParseOptions(static_cast<int>(argv.size()), argv.data(),
                                  &options, &error);
    ASSERT_EQ(ok, c.ok) << error;
    if (!ok) continue;
    EXPECT_EQ(options.reference, c.reference);
    EXPECT_EQ(options.weights, c.weights);
    EXPECT_EQ(options.sources.Count(), c.sources);
  }
}

TEST(SheetSources, SeventeenSourcesRefused) {
  std::vector<std::string> names;
  // The names all differ, because a repeated name would be refused for a reason other than the
  // count. They are all made before argv takes pointers into them, as a growing vector could move
  // the strings and leave those pointers dangling.
  for (int i = 0; i < 17; i++) names.push_back("f" + std::to_string(i));
  // One count on each side of the limit; if kMaxSources changes, these and the number of names
  // must change with it.
  for (int count : {16, 17}) {
    std::vector<const char*> argv = {"glyphmere-sheet"};
    for (int i = 0; i < count; i++) argv.push_back(names[i].c_str());
    sheet::Options options;
    std::string error;
    EXPECT_EQ(sheet::ParseOptions(static_cast<int>(argv.size()), argv.data(),
                                  &options, &error),
              count <= sheet::kMaxSources)
        << count << ": " << error;
  }
}

// --chars: each item's characters in order, a character given twice kept
// where it came first; `list` stands for "L" here.
TEST(SheetChars, ItemsParsedInOrderOrRefused) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    // One char16_t for each character, which is enough because anything past U+FFFF is refused,
    // whether written as a code point or as a literal.
    std::u16string characters;
  };
  // Alef is in the list as well as in other items, so duplicates are also dropped across items:
  // "list,U+05D0,U+0041" gives alef, L, A, with the second alef gone.
  const std::u16string list = u"\u05D0L";
  // clang-format off
  const Case cases[] = {
      {"OneCodePoint",       "U+05D0",                true,  u"\u05D0"},
      {"LowerCaseHex",       "u+05d0",                true,  u"\u05D0"},
      {"SixDigits",          "U+0005D0",              true,  u"\u05D0"},
      {"Range",              "U+05D0-U+05D3",         true,  u"\u05D0\u05D1\u05D2\u05D3"},
      {"RangeOfOne",         "U+05D0-U+05D0",         true,  u"\u05D0"},
      {"Literal",            "\xD7\x90",              true,  u"\u05D0"},
      {"LiteralAscii",       "A",                     true,  u"A"},
      {"LiteralDash",        "-",                     true,  u"-"},
      {"OrderKept",          "U+05D3,U+05D0",         true,  u"\u05D3\u05D0"},
      {"DuplicatesDropped",  "U+05D1,U+05D0-U+05D2",  true,  u"\u05D1\u05D0\u05D2"},
      {"ListNamed",          "U+0041,list",           true,  u"A\u05D0L"},
      {"ListFirst",          "list,U+05D0,U+0041",    true,  u"\u05D0LA"},
      {"LastBmpCharacter",   "U+FFFD",                true,  u"\uFFFD"},
      {"RangeBackwards",     "U+05EA-U+05D0",         false, u""},
      {"EmptyItem",          "U+05D0,,U+05D1",        false, u""},
      {"TrailingComma",      "U+05D0,",               false, u""},
      {"Empty",              "",                      false, u""},
      {"UnknownName",        "greek",                 false, u""},
      {"TwoCharacters",      "ab",                    false, u""},
      {"ThreeHexDigits",     "U+5D0",                 false, u""},
      {"SevenHexDigits",     "U+00005D0",             false, u""},
      {"NotHex",             "U+05DG",                false, u""},
      {"PastUnicode",        "U+110000",              false, u""},
      {"PastTheBmp",         "U+1F600",               false, u""},
      {"LiteralPastTheBmp",  "\xF0\x9F\x98\x80",      false, u""},
      {"Surrogate",          "U+D800",                false, u""},
      {"RangeOverSurrogates", "U+D7FF-U+E000",        false, u""},
      {"HalfRange",          "U+05D0-",               false, u""},
      {"RangeWithLiteral",   "U+05D0-\xD7\xAA",       false, u""},
      {"OverlongLiteral",    "\xC0\x81",              false, u""},
      {"BrokenLiteral",      "\xD7",                  false, u""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsing only yields items; ResolveChars turns them into characters, and is where the list
    // and the face come in.
    std::vector<sheet::CharItem> items;
    std::string error;
    ASSERT_EQ(sheet::ParseChars(c.text, &items, &error), c.ok) << error;
    if (!c.ok) {
      // The message names the option, so that the user can tell which argument was refused.
      EXPECT_NE(error.find("--chars"), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
      continue;
    }
    // No row uses `font`, so no face is needed.
    EXPECT_EQ(sheet::ResolveChars(items, list, nullptr), c.characters);
  }
}

// The unassigned code points of the two Hebrew ranges, from the Unicode
// character database: U+0590, U+05C8 to U+05CF, U+05EB to U+05EE, U+05F5 to
// U+05FF; U+FB37, U+FB3D, U+FB3F, U+FB42, U+FB45.
TEST(SheetChars, HebrewIsEveryAssignedCodePointOfBothRanges) {
  auto unassigned = [](char32_t c) {
    return c == 0x0590 || (c >= 0x05C8 && c <= 0x05CF) ||
           (c >= 0x05EB && c <= 0x05EE) || (c >= 0x05F5 && c <= 0x05FF) ||
           c == 0xFB37 || c == 0xFB3D || c == 0xFB3F || c == 0xFB42 ||
           c == 0xFB45;
  };
  std::u16string expected;
  for (char32_t c = 0x0590; c <= 0x05FF; c++)
    if (!unassigned(c)) expected.push_back(static_cast<char16_t>(c));
  for (char32_t c = 0xFB1D; c <= 0xFB4F; c++)
    if (!unassigned(c)) expected.push_back(static_cast<char16_t>(c));
  // Checks the expectation itself before it is used: the first range has 112 code points less 24
  // unassigned, the second 51 less 5.
  EXPECT_EQ(expected.size(), 88u + 46u);
  EXPECT_EQ(sheet::HebrewCharacters(), expected);
  // The name `hebrew` must lead to the same set; it needs neither a list nor a face.
  std::vector<sheet::CharItem> items;
  std::string error;
  ASSERT_TRUE(sheet::ParseChars("hebrew", &items, &error));
  EXPECT_EQ(sheet::ResolveChars(items, u"", nullptr), expected);
}

// `font`: what FreeType maps, asked code point by code point; a symbol
// font's codes from U+F000 up as the characters 0xF000 below them, the
// dialog's retry.
TEST(SheetChars, FontIsEveryCharacterTheFaceMaps) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const char* fixture : {"sheet-base.ttf", "sheet-missing.ttf",
                              "sheet-cantillation.ttf", "sheet-symbol.ttf"}) {
    SCOPED_TRACE(fixture);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, Fixture(fixture).c_str(), 0, &face), 0);
    // FreeType selects a Unicode charmap on opening a face if there is one. A null charmap
    // therefore means that the symbol one must be selected by hand, or every lookup would return
    // 0.
    bool symbol = face->charmap == nullptr;
    if (symbol) {
      ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL), 0);
    }
    // Glyph 0 is the missing glyph, FreeType's answer for a character that the charmap lacks.
    auto maps = [&](char32_t c) { return FT_Get_Char_Index(face, c) != 0; };
    std::u16string expected;
    // A char32_t can pass 0xFFFF and end the loop, where a char16_t would wrap to 0 and run for
    // ever.
    for (char32_t c = 0; c <= 0xFFFF; c++) {
      // In a symbol font a glyph at 0xF041 counts as U+0041, found by the second lookup. The bound
      // of 0x1000 keeps c + 0xF000 within 0xFFFF, and codes from 0xF000 up are not listed as
      // themselves.
      bool mapped =
          symbol ? (c < 0xF000 && maps(c)) || (c < 0x1000 && maps(c + 0xF000))
                 : maps(c);
      if ((c < 0xD800 || c > 0xDFFF) && mapped)
        expected.push_back(static_cast<char16_t>(c));
    }
    // Two empty strings would compare equal, so a fixture that maps nothing must fail here.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(sheet::FaceCharacters(face), expected);
    std::vector<sheet::CharItem> items;
    std::string error;
    ASSERT_TRUE(sheet::ParseChars("U+05D3,font", &items, &error));
    std::u16string resolved = sheet::ResolveChars(items, u"", face);
    ASSERT_FALSE(resolved.empty());
    // The item given first stays first, even where the face maps that character too and `font`
    // would bring it again.
    EXPECT_EQ(resolved[0], u'\u05D3');
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// Every option of the table is in the usage, at the start of its line, and
// in the manual page as an item of its own; and nothing else is in the
// usage's option list.
TEST(SheetHelp, EveryOptionInTheUsageAndTheManualPage) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  ASSERT_NE(stream, nullptr);
  sheet::PrintUsage(stream);
  // The buffer and its size are only sure to be up to date once the stream is flushed or closed,
  // so this comes before they are read. The buffer is then the caller's to free.
  std::fclose(stream);
  const std::string usage(text, size);
  std::free(text);
  std::ifstream file(GLYPHMERE_MANUAL_PAGE);
  std::stringstream manual;
  manual << file.rdbuf();
  // A manual page that could not be opened reads as empty, and is caught here rather than as a
  // failure for every option.
  ASSERT_FALSE(manual.str().empty());
  const std::vector<std::string> names = sheet::OptionNames();
  ASSERT_FALSE(names.empty());
  std::vector<std::string> listed;
  std::istringstream lines(usage);
  // Only lines with exactly two spaces before the dashes count as options. The name runs to the
  // next space; if there is none, the length is far too large and substr stops at the end of the
  // line.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  --", 0) == 0)
      listed.push_back(line.substr(2, line.find(' ', 2) - 2));
  // Compares the order too, so the usage must list the options as the table does, each once.
  EXPECT_EQ(listed, names);
  for (const std::string& name : names) {
    // The manual page writes each dash as \-, so "--csv" is looked for as "\-\-csv".
    std::string roff;
    for (char c : name)
      roff += c == '-' ? std::string("\\-") : std::string(1, c);
    // An option without an argument stands alone after .B, one with an argument is followed by a
    // space after .BI. The newline or space at the end keeps a name from matching a longer one
    // that begins with it.
    const bool item =
        manual.str().find("\n.B " + roff + "\n") != std::string::npos ||
        manual.str().find("\n.BI " + roff + " ") != std::string::npos;
    EXPECT_TRUE(item) << name << " is not an item of the manual page";
  }
}

}  // namespace
