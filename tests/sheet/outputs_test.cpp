// The sheet's outputs as a user's files: a run that fails leaves every file
// it did not make as it was (content, kind, permissions) and no temporary
// file behind; a run that succeeds puts whole outputs in place; two outputs
// naming one file are refused before anything is made; a write error is
// one line with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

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

// ---- Writes land only where asked

// A folder name of 70 bytes, four deep: 283 bytes, past Windows' 260.
std::string LongFolder() {
  std::string part(70, 'l');
  return part + "/" + part + "/" + part + "/" + part;
}

// One step of a case's folder, in the font folder: "file NAME" (the user's
// text), "folder NAME", "link NAME TARGET", "hard NAME EXISTING", "fonts
// NAME" (a copy of the six fonts). "%long%" is LongFolder().
void Prepare(const SheetFolder& folder, std::string step) {
  for (size_t at; (at = step.find("%long%")) != std::string::npos;)
    step.replace(at, 6, LongFolder());
  std::istringstream words(step);
  std::string kind, name, other;
  words >> kind >> name >> other;
  const fs::path path = folder.fonts() / name;
  if (kind == "file") {
    std::ofstream(path, std::ios::binary) << kUserText;
  } else if (kind == "folder") {
    fs::create_directories(path);
  } else if (kind == "link") {
    fs::create_symlink(other, path);
  } else if (kind == "hard") {
    fs::create_hard_link(folder.fonts() / other, path);
  } else if (kind == "fonts") {
    fs::create_directories(path);
    for (int i = 0; i < 6; i++)
      fs::copy_file(folder.fonts() / LocalName(i), path / LocalName(i));
  } else {
    FAIL() << "unknown step " << step;
  }
}

// Every entry under a folder with what identifies it: a regular file's
// bytes, a link's target, or that it is a folder.
std::map<std::string, std::string> Entries(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink())
      entries[name] =
          "<link to " + fs::read_symlink(entry.path()).string() + ">";
    else if (entry.is_directory())
      entries[name] = "<folder>";
    else
      entries[name] = ReadFile(entry.path());
  }
  return entries;
}

struct WhereCase {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> arguments;  // "@": the font folder's path
  int code;
  // With code 0, the user's entries the run replaced by its own files; each
  // must now be a regular file. Every other entry is as it was.
  std::vector<std::string> replaced;
};

void PrintTo(const WhereCase& c, std::ostream* os) { *os << c.name; }

// A victim beside the font folder stands for any file of the user's a
// planted link could point the run at. Fonts are win-tahoma.ttf and the
// others of LocalName.
// clang-format off
const WhereCase kWhereCases[] = {
    // name                          steps                                                     arguments                                                     code replaced
    // A link planted at a name the report writes is replaced, not followed.
    {"PlantedLinkAtTheReportsPage",  {"folder rep", "link rep/index.html ../../victim"},        {"--only", "report", "--html", "rep"},                          0, {"fonts/rep/index.html"}},
    {"PlantedLinkAtACellsPicture",   {"folder rep", "link rep/cells-1-10px-regular.png ../../victim"}, {"--only", "report", "--html", "rep"},                  0, {"fonts/rep/cells-1-10px-regular.png"}},
    {"PlantedLinkToNothing",         {"folder rep", "link rep/data.js ../../made-by-a-link"},  {"--only", "report", "--html", "rep"},                          0, {"fonts/rep/data.js"}},
    {"PlantedHardLinkAtTheData",     {"folder rep", "hard rep/data.js win-tahoma.ttf"},        {"--only", "report", "--html", "rep"},                          0, {"fonts/rep/data.js"}},
    // An output the user names as a link to nothing is refused.
    {"OutputLinkToNothing",          {"link dangling.png ../made-by-a-link"},                   {"--out", "dangling.png"},                                     73, {}},
    // An output naming a font, however it is spelt.
    {"OutputIsAFont",                {},                                                       {"--out", "win-tahoma.ttf"},                                   64, {}},
    {"OutputIsAFontThroughDot",      {},                                                       {"--csv", "./ros-tahoma.ttf"},                                 64, {}},
    {"OutputIsAFontThroughParent",   {"folder sub"},                                           {"--text-csv", "sub/../wine-tahoma.ttf"},                      64, {}},
    {"OutputIsAFontByAbsolutePath",  {},                                                       {"--text-out", "@/win-tahomabd.ttf"},                          64, {}},
    {"OutputIsAFontThroughALink",    {"link sheet.png wine-tahomabd.ttf"},                     {"--out", "sheet.png"},                                        64, {}},
    {"OutputIsAFontThroughAHardLink",{"hard table.csv ros-tahomabd.ttf"},                      {"--csv", "table.csv"},                                        64, {}},
    {"OutputIsAFontOfTheDir",        {"fonts set"},                                            {"--dir", "set", "--out", "set/win-tahoma.ttf"},               64, {}},
    // An output naming the text file or a baseline.
    {"OutputIsTheTextFile",          {"file w.txt"},                                           {"--text-file", "w.txt", "--text-csv", "w.txt"},               64, {}},
    {"OutputIsTheTextFileByLink",    {"file w.txt", "link t.csv w.txt"},                       {"--text-file", "w.txt", "--text-csv", "t.csv"},               64, {}},
    {"OutputIsTheTextFileByHardLink",{"file w.txt", "hard t.csv w.txt"},                       {"--text-file", "./w.txt", "--csv", "t.csv"},                  64, {}},
    {"OutputIsTheBaseline",          {"file b.csv"},                                           {"--baseline", "b.csv", "--changes-csv", "./b.csv"},           64, {}},
    // The names the report writes are its own.
    {"CsvAtTheReportsPage",          {"folder rep"},                                           {"--csv", "rep/index.html", "--html", "rep"},                  64, {}},
    {"OutAtTheReportsData",          {},                                                       {"--out", "rep/data.js", "--html", "rep"},                     64, {}},
    {"TableAtACellsPicture",         {},                                                       {"--text-csv", "rep/cells-1-12px-regular.png", "--html", "./rep"}, 64, {}},
    {"TextFileAtTheReportsScript",   {"folder rep", "file rep/report.js"},                     {"--text-file", "rep/report.js", "--html", "rep"},             64, {}},
    {"ReportInsideAnOutput",         {},                                                       {"--csv", "t.csv", "--html", "t.csv/rep"},                     64, {}},
    // A failed run (a full device at the end) removes the report's folder
    // it made, and only that.
    {"FailedRunRemovesItsFolder",    {},                                                       {"--only", "report", "--html", "new", "--csv", "/dev/full"},   73, {}},
    {"FailedRunKeepsTheUsersFolder", {"folder rep", "file rep/index.html"},                    {"--only", "report", "--html", "rep", "--csv", "/dev/full"},   73, {}},
    // The sheet's paths are this system's, as given.
    {"DirWithABackslash",            {"fonts a\\b"},                                           {"--dir", "a\\b", "--only", "report", "--html", "rep"},        0, {}},
    {"DirPastWindowsLength",         {"fonts %long%"},                                         {"--dir", "%long%", "--only", "report", "--html", "rep"},      0, {}},
};
// clang-format on

class SheetWritesTest : public ::testing::TestWithParam<WhereCase> {};

TEST_P(SheetWritesTest, OnlyWhereAsked) {
  const WhereCase& c = GetParam();
  SheetFolder folder(FindFontSet("Variants").fixtures);
  std::ofstream(folder.root() / "victim") << "the user's victim\n";
  for (const std::string& step : c.steps) Prepare(folder, step);
  std::vector<std::string> arguments = {"--sizes", "10", "--weight", "regular"};
  for (std::string argument : c.arguments) {
    if (argument[0] == '@')
      argument = folder.fonts().string() + argument.substr(1);
    if (argument == "%long%") argument = LongFolder();
    arguments.push_back(argument);
  }
  const auto before = Entries(folder.root());
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, c.code) << run.err;
  if (c.code == 0)
    EXPECT_EQ(run.err, "");
  else
    EXPECT_TRUE(IsOneLine(run.err)) << ::testing::PrintToString(run.err);
  const auto after = Entries(folder.root());
  if (c.code != 0) {
    EXPECT_EQ(after, before);
    return;
  }
  for (const auto& [name, identity] : before) {
    bool replaced = std::find(c.replaced.begin(), c.replaced.end(), name) !=
                    c.replaced.end();
    auto now = after.find(name);
    ASSERT_NE(now, after.end()) << name;
    if (replaced)
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.root() / name)))
          << name;
    else
      EXPECT_EQ(now->second, identity) << name;
  }
  // Nothing beside the outputs: no temporary file left, nothing made
  // through a link.
  for (const auto& [name, identity] : after) {
    EXPECT_EQ(fs::path(name).filename().string()[0] == '.', false) << name;
    EXPECT_EQ(name.find("made-by-a-link"), std::string::npos) << name;
  }
  EXPECT_TRUE(fs::is_regular_file(folder.fonts() / "rep" / "index.html"));
}

// A report written over an older one of other sizes: the older report's
// pictures and parts go once the run has succeeded, a link at such a name
// goes itself and not what it points to, and everything else stays: the
// user's files, names that only look like the report's, a folder at one
// of its names.
TEST(SheetWrites, OlderReportsFilesGoAndNothingElse) {
  SheetFolder folder(FindFontSet("Variants").fixtures);
  const fs::path victim = folder.root() / "victim";
  std::ofstream(victim) << "the user's victim\n";
  const fs::path rep = folder.fonts() / "rep";
  fs::create_directories(rep / "cells-5-30px-bold.js");
  const std::vector<std::string> older = {
      "cells-2-12px-regular.png",
      "cells-2-12px-regular.js",
      "text-3-20px-bold.js",
      "cells-1-10px-bold.png",
  };
  const std::vector<std::string> users = {
      "notes.txt",
      "cells-2-12px-italic.js",
      "cells-a-12px-regular.png",
      "text-1-10px-regular.json",
      "text-1-10pt-regular.js",
      "cells--10px-regular.png",
  };
  for (const std::string& name : older) std::ofstream(rep / name) << "old";
  for (const std::string& name : users) std::ofstream(rep / name) << "mine";
  fs::create_symlink(victim, rep / "text-9-9px-regular.js");
  const ProgramRun run = RunSheet({"--sizes", "10", "--weight", "regular",
                                   "--only", "report", "--html", "rep"},
                                  folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.err;
  for (const std::string& name : older)
    EXPECT_FALSE(fs::exists(fs::symlink_status(rep / name))) << name;
  EXPECT_FALSE(fs::exists(fs::symlink_status(rep / "text-9-9px-regular.js")));
  EXPECT_EQ(ReadFile(victim), "the user's victim\n");
  for (const std::string& name : users)
    EXPECT_EQ(ReadFile(rep / name), "mine") << name;
  EXPECT_TRUE(fs::is_directory(rep / "cells-5-30px-bold.js"));
  for (const char* name :
       {"cells-1-10px-regular.png", "cells-1-10px-regular.js",
        "text-1-10px-regular.js", "data.js"})
    EXPECT_TRUE(fs::is_regular_file(rep / name)) << name;
}

// A failed run leaves an older report's files as they were.
TEST(SheetWrites, FailedRunKeepsTheOlderReport) {
  SheetFolder folder(FindFontSet("Variants").fixtures);
  const fs::path rep = folder.fonts() / "rep";
  fs::create_directories(rep);
  std::ofstream(rep / "cells-2-12px-regular.png") << "old";
  const ProgramRun run =
      RunSheet({"--sizes", "10", "--weight", "regular", "--only", "report",
                "--html", "rep", "--csv", "/dev/full"},
               folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 73) << run.err;
  EXPECT_EQ(ReadFile(rep / "cells-2-12px-regular.png"), "old");
  EXPECT_FALSE(fs::exists(rep / "cells-1-10px-regular.png"));
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetWritesTest,
                         ::testing::ValuesIn(kWhereCases),
                         [](const ::testing::TestParamInfo<WhereCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace glyphmere_test
