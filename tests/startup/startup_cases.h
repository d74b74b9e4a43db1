// The start-up case table (cases.txt) and the font lists (the demo font set,
// the fonts folder copies) as the start-up tests read them: the text files
// both the Linux tests and the Windows program's suite share.
#ifndef GLYPHMERE_TESTS_STARTUP_STARTUP_CASES_H
#define GLYPHMERE_TESTS_STARTUP_STARTUP_CASES_H

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace glyphmere_test {

// The six local files in the order the program opens them.
constexpr int kLocalFiles = 6;

// One row of the table; see the comments at its top for the letters.
struct StartupCase {
  std::string name;
  std::string local;   // kLocalFiles letters
  std::string folder;  // "" for none, else letters of "rbto"
  std::string windir;  // normal, long, 241, 242 or unset
  bool init_fails = false;
  int code = 0;
  std::string stream;   // debug, stdout or "" (none)
  std::string message;  // the escapes turned into their characters
  int line = 0;         // in the table, for messages
  std::string error;    // what is wrong with the row; the rest is then unset
};

void PrintTo(const StartupCase& c, std::ostream* os);

// The rows of the table at `path`, in order. A row that cannot be read, or a
// table that cannot be opened, comes back as a row with `error` set, so
// that it shows as a failing case instead of vanishing.
std::vector<StartupCase> ReadStartupCases(const std::string& path);

// A font list in the format of scripts/demo-fonts.txt: lines of
// "name path package", '#' comments and blank lines ignored. Maps each name
// to its path; empty if the file cannot be read.
std::map<std::string, std::string> ReadFontList(const std::string& path);

// The local file name `i` (0 to 5) in the order of the table's local
// column, which is the order the program opens them in: the program's own
// table (font_files).
const char* LocalName(int i);

// The demo font set and the fonts folder copies, read once from their lists
// (GLYPHMERE_DEMO_FONTS, GLYPHMERE_FOLDER_FONTS).
const std::map<std::string, std::string>& DemoFonts();
const std::map<std::string, std::string>& FolderFonts();

// Fills a current folder as a row's local column says, and
// <windows>/Fonts as its folder column says (no letters, no folder). Test
// failures are reported through GoogleTest.
void PrepareLocal(const std::filesystem::path& folder,
                  const std::string& letters);
void PrepareFontsFolder(const std::filesystem::path& windows,
                        const std::string& letters);

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_STARTUP_STARTUP_CASES_H
