// The sheet's outputs as a user's files: a run that fails leaves every file
// it did not make as it was (content, kind, permissions) and no temporary
// file behind; a run that succeeds puts whole outputs in place; two outputs
// naming one file are refused before anything is made; a write error is
// one line with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "reference.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

constexpr char kUserText[] = "the user's own file\n";

// Every entry under a folder, by its path relative to it, with the
// content of the regular files.
std::map<std::string, std::string> Listing(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).string();
    entries[name] =
        entry.is_regular_file() && !entry.is_symlink()
            ? ReadFile(entry.path())
            : std::string("<") + (entry.is_symlink() ? "link" : "folder") + ">";
  }
  return entries;
}

struct KeptCase {
  const char* name;
  std::vector<std::string> users;  // files the user had, in the font folder
  std::vector<std::string> arguments;
  int code;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

// "gone/" is a folder that does not exist, "taken" a folder.
// clang-format off
const KeptCase kKeptCases[] = {
    // name                          users                      arguments                                         code
    {"PngKeptWhenCsvCannotBeMade",   {"old.png"},               {"--out", "old.png", "--csv", "gone/t.csv"},      73},
    {"CsvKeptWhenPngCannotBeMade",   {"old.csv"},               {"--csv", "old.csv", "--out", "gone/s.png"},      73},
    {"DefaultPngKeptCsvIsAFolder",   {"glyphmere-sheet.png"},   {"--csv", "taken"},                               73},
    {"BothKeptPngIsAFolder",         {"old.csv", "glyphmere-sheet.png"}, {"--csv", "old.csv", "--out", "taken"},  73},
    {"SameNameTwice",                {"x"},                     {"--out", "x", "--csv", "x"},                     64},
    {"SameFileThroughDot",           {"x"},                     {"--out", "x", "--csv", "./x"},                   64},
    {"SameFileThroughParent",        {"x"},                     {"--out", "taken/../x", "--csv", "x"},            64},
    {"SameNewFileThroughParent",     {},                        {"--out", "taken/../new", "--csv", "new"},        64},
    {"SameNewFileByAbsolutePath",    {},                        {"--out", "@/new", "--csv", "new"},               64},
};
// clang-format on

class SheetKeptFilesTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(SheetKeptFilesTest, FailedRunLeavesThemAsTheyWere) {
  const KeptCase& c = GetParam();
  SheetFolder folder(FindFontSet("Variants").fixtures);
  fs::create_directory(folder.fonts() / "taken");
  for (const std::string& name : c.users) {
    std::ofstream(folder.fonts() / name, std::ios::binary) << kUserText;
    fs::permissions(folder.fonts() / name, fs::perms(0640));
  }
  std::vector<std::string> arguments = {"--sizes", "10"};
  for (std::string argument : c.arguments) {
    if (argument[0] == '@')
      argument = folder.fonts().string() + argument.substr(1);
    arguments.push_back(argument);
  }
  const auto before = Listing(folder.fonts());
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, c.code) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << ::testing::PrintToString(run.err);
  EXPECT_EQ(Listing(folder.fonts()), before);
  for (const std::string& name : c.users)
    EXPECT_EQ(fs::status(folder.fonts() / name).permissions(), fs::perms(0640))
        << name;
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetKeptFilesTest,
                         ::testing::ValuesIn(kKeptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& i) {
                           return std::string(i.param.name);
                         });

// Two names of one file through links are one output too.
TEST(SheetOutputs, OneFileThroughLinksIsRefused) {
  SheetFolder folder(FindFontSet("Variants").fixtures);
  std::ofstream(folder.fonts() / "x") << kUserText;
  fs::create_symlink("x", folder.fonts() / "soft");
  fs::create_hard_link(folder.fonts() / "x", folder.fonts() / "hard");
  for (const char* other : {"soft", "hard"}) {
    SCOPED_TRACE(other);
    const auto before = Listing(folder.fonts());
    const ProgramRun run =
        RunSheet({"--sizes", "10", "--out", other, "--csv", "x"},
                 folder.fonts(), folder.windows());
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exit_code, 64) << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << ::testing::PrintToString(run.err);
    EXPECT_EQ(Listing(folder.fonts()), before);
  }
}

// A run that succeeds replaces the user's files with whole outputs that
// keep their permissions, writes through a link to the file it names, and
// leaves nothing else beside them.
TEST(SheetOutputs, SuccessReplacesWholeFiles) {
  SheetFolder folder(FindFontSet("Variants").fixtures);
  const auto fonts_only = Listing(folder.fonts());
  std::ofstream(folder.fonts() / "old.png") << kUserText;
  std::ofstream(folder.fonts() / "target.csv") << kUserText;
  fs::permissions(folder.fonts() / "old.png", fs::perms(0604));
  fs::create_symlink("target.csv", folder.fonts() / "table.csv");
  const ProgramRun run =
      RunSheet({"--sizes", "10", "--out", "old.png", "--csv", "table.csv"},
               folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadPngHeader(folder.fonts() / "old.png").error, "");
  // The text's picture too, at its default name.
  EXPECT_EQ(ReadPngHeader(folder.fonts() / "glyphmere-text.png").error, "");
  EXPECT_EQ(fs::status(folder.fonts() / "old.png").permissions(),
            fs::perms(0604));
  EXPECT_TRUE(fs::is_symlink(folder.fonts() / "table.csv"));
  const auto table = ReadCsv(folder.fonts() / "target.csv");
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table[0][0], "size");
  auto after = Listing(folder.fonts());
  for (const char* name :
       {"old.png", "target.csv", "table.csv", "glyphmere-text.png"})
    EXPECT_EQ(after.erase(name), 1u) << name << ::testing::PrintToString(after);
  EXPECT_EQ(after, fonts_only);
}

// A device that takes no more data (/dev/full's kind): written to in
// place, its error reported in one line with the reason, and the device
// still there. As root the device is made in the test's own folder, so that
// no failure can touch the system's.
TEST(SheetOutputs, DeviceIsWrittenToAndNeverRemoved) {
  SheetFolder folder(FindFontSet("Variants").fixtures);
  fs::path full = folder.fonts() / "full";
  if (geteuid() == 0) {
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0)
        << std::strerror(errno);
  } else if (fs::exists("/dev/full")) {
    full = "/dev/full";
  } else {
    GTEST_SKIP() << "no full device";
  }
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"picture", {"--out", full.string()}},
      {"table", {"--csv", full.string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"--sizes", "10"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run =
        RunSheet(arguments, folder.fonts(), folder.windows());
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exit_code, 73) << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << ::testing::PrintToString(run.err);
    EXPECT_NE(run.err.find(std::strerror(ENOSPC)), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("libpng"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_FALSE(fs::exists(folder.fonts() / "glyphmere-sheet.png"));
  }
}

}  // namespace
}  // namespace glyphmere_test
