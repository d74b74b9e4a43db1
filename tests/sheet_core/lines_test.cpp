// The text's lines: UTF-8 decoded strictly into code points (ill-formed
// sequences, NULs and over-long lines refused with the reason), a file's
// lines split at LF, CR LF or CR with a byte-order mark and a missing last
// end allowed, and the built-in lines compiled in whole from their data
// file.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sheet/io/input_error.h"
#include "sheet/text/lines.h"

namespace {

TEST(SheetLines, DecodesOrRefusesWithTheReason) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u32string line;  // when decoded
    const char* why;      // when refused
  };
  std::string longest, too_long;
  std::u32string longest_line;
  for (size_t i = 0; i < sheet::kMaxLineCharacters; i++) {
    longest += "\xD7\x90";  // alef, two bytes
    longest_line += U'\u05D0';
  }
  too_long = longest + "a";
  // clang-format off
  const Case cases[] = {
      {"Empty",            "",                          U"",                 nullptr},
      {"Ascii",            "a b",                       U"a b",              nullptr},
      {"PointedBet",       "\xD7\x91\xD6\xBC\xD6\xB8",  U"\u05D1\u05BC\u05B8", nullptr},
      {"FourBytes",        "\xF0\x9F\x98\x80",          U"\U0001F600",       nullptr},
      {"Longest",          longest,                     longest_line,        nullptr},
      {"TooLong",          too_long,                    U"",                 "more than 256 characters"},
      {"Nul",              std::string("a\0b", 3),      U"",                 "a NUL"},
      {"LoneContinuation", "\x80",                      U"",                 "invalid UTF-8"},
      {"Truncated",        "\xD7",                      U"",                 "invalid UTF-8"},
      {"Overlong",         "\xC0\xAF",                  U"",                 "invalid UTF-8"},
      {"Surrogate",        "\xED\xA0\x80",              U"",                 "invalid UTF-8"},
      {"PastUnicode",      "\xF4\x90\x80\x80",          U"",                 "invalid UTF-8"},
      {"Latin1",           "\xE9t\xE9",                 U"",                 "invalid UTF-8"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u32string line;
    std::string why;
    bool decoded = sheet::DecodeLine(c.utf8, &line, &why);
    if (c.why == nullptr) {
      EXPECT_TRUE(decoded) << why;
      EXPECT_EQ(line, c.line);
    } else {
      EXPECT_FALSE(decoded);
      EXPECT_EQ(why, c.why);
    }
  }
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(SheetLines, FileLinesAndTheirErrors) {
  struct Case {
    const char* name;
    std::string bytes;
    sheet::InputError code;             // kNone: read
    std::vector<std::u32string> lines;  // when read
    const char* error_tail;             // after the path, when refused
  };
  // clang-format off
  const Case cases[] = {
      {"OneLineNoEnd",   "ab",                      sheet::InputError::kNone, {U"ab"},             nullptr},
      {"OneLineEnded",   "ab\n",                    sheet::InputError::kNone, {U"ab"},             nullptr},
      {"CrLf",           "ab\r\ncd\r\n",            sheet::InputError::kNone, {U"ab", U"cd"},      nullptr},
      {"BlankLineKept",  "ab\n\ncd\n",              sheet::InputError::kNone, {U"ab", U"", U"cd"}, nullptr},
      // An editor's byte-order mark is no character of line 1.
      {"ByteOrderMark",  "\xEF\xBB\xBF" "ab\ncd",     sheet::InputError::kNone, {U"ab", U"cd"},      nullptr},
      {"CrAlone",        "ab\rcd\r",                sheet::InputError::kNone, {U"ab", U"cd"},      nullptr},
      {"MarkAlone",      "\xEF\xBB\xBF",              sheet::InputError::kInvalid, {}, ": the file is empty"},
      {"Empty",          "",                        sheet::InputError::kInvalid, {}, ": the file is empty"},
      {"BadSecondLine",  "ab\n\xFF\n",              sheet::InputError::kInvalid, {}, ":2: invalid UTF-8"},
      {"NulThirdLine",   std::string("a\nb\nc\0", 7), sheet::InputError::kInvalid, {}, ":3: a NUL"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = WriteFile(std::string("lines-") + c.name, c.bytes);
    std::vector<std::u32string> lines;
    std::string error;
    EXPECT_EQ(sheet::ReadLineFile(path, &lines, &error), c.code);
    if (c.code == sheet::InputError::kNone)
      EXPECT_EQ(lines, c.lines);
    else
      EXPECT_EQ(error, path + c.error_tail);
    std::remove(path.c_str());
  }
  std::vector<std::u32string> lines;
  std::string error;
  EXPECT_EQ(sheet::ReadLineFile(::testing::TempDir() + "/no-such-lines", &lines,
                                &error),
            sheet::InputError::kUnreadable);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  // A folder is no file of lines, not an empty one.
  EXPECT_EQ(sheet::ReadLineFile(::testing::TempDir(), &lines, &error),
            sheet::InputError::kUnreadable);
  EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
}

// --text lines are named by their place among the --text options.
TEST(SheetLines, TextOptionsNamedByPlace) {
  std::vector<std::u32string> lines;
  std::string error;
  EXPECT_EQ(sheet::LoadLines({"ab", "c\xFF"}, "", &lines, &error),
            sheet::InputError::kInvalid);
  EXPECT_EQ(error, "--text 2: invalid UTF-8");
  EXPECT_EQ(sheet::LoadLines({"ab", "cd"}, "", &lines, &error),
            sheet::InputError::kNone);
  EXPECT_EQ(lines, (std::vector<std::u32string>{U"ab", U"cd"}));
}

// The built-in lines are the data file's lines, all of them, made of the
// program's 52 characters and spaces.
TEST(SheetLines, BuiltInLinesAreTheDataFile) {
  std::ifstream file(GLYPHMERE_SOURCE_DIR "/sheet/text/lines.txt",
                     std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  std::vector<std::u32string> expected;
  std::string read_error;
  std::string path = WriteFile("lines-built-in", text.str());
  ASSERT_EQ(sheet::ReadLineFile(path, &expected, &read_error),
            sheet::InputError::kNone)
      << read_error;
  std::remove(path.c_str());
  std::vector<std::u32string> lines = sheet::BuiltInLines();
  EXPECT_EQ(lines, expected);
  for (const std::u32string& line : lines) {
    EXPECT_FALSE(line.empty());
    for (char32_t c : line) {
      bool listed = (c >= 0x05B0 && c <= 0x05C3) ||
                    (c >= 0x05D0 && c <= 0x05EA) ||
                    (c >= 0x05F0 && c <= 0x05F4) || c == U' ';
      EXPECT_TRUE(listed) << std::hex << static_cast<unsigned>(c);
    }
  }
}

}  // namespace
