// Reading the start-up case table and the font lists: blank-separated
// columns, '#' comments, the message column the rest of its line with "\n"
// and "\\" escapes.
#include "startup_cases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Glyphmere.h"
#include "support/font_list.h"

namespace glyphmere_test {

namespace {

// A backslash pair is consumed whole, so backslash, backslash, n becomes a backslash and an n, not
// a line break. Any other backslash, one at the very end included, sets *error and is dropped
// while the loop goes on. On success *error is left alone, so an error the caller already stored
// survives.
std::string Unescape(const std::string& text, std::string* error) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      i++;
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      i++;
    } else {
      *error = "unknown escape in \"" + text + "\"";
    }
  }
  return out;
}

constexpr char kNameLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// True for an empty text as well, so callers that need a value test for emptiness or length
// themselves. The dash in a letter set is a plain character, not a range.
bool OnlyLetters(const std::string& text, const std::string& letters) {
  return text.find_first_not_of(letters) == std::string::npos;
}

// What is wrong with the columns of a read row, or "".
std::string Check(const StartupCase& c) {
  static const std::set<std::string> windirs = {"normal", "long", "241", "242",
                                                "unset"};
  static const std::set<std::string> streams = {"debug", "stdout", ""};
  if (!OnlyLetters(c.name, kNameLetters))
    return "the name must be letters and digits";
  // PrepareLocal indexes this string once per local file without checking its length, so the exact
  // size matters as much as the letters.
  if (c.local.size() != kLocalFiles || !OnlyLetters(c.local, "f-tedu"))
    return "local must be 6 of the letters f-tedu";
  if (!OnlyLetters(c.folder, "rbto")) return "folder must be - or of rbto";
  if (windirs.count(c.windir) == 0) return "unknown windir " + c.windir;
  if (c.windir == "unset" && !c.folder.empty())
    return "an unset Windows directory has no fonts folder to fill";
  if (streams.count(c.stream) == 0) return "unknown stream " + c.stream;
  if (c.stream.empty() != c.message.empty())
    return "a message needs a stream and a stream a message";
  // With the check above passed, an empty stream also means an empty message. Code 3 with no
  // stream gives false != true and is refused; code 0 with "debug" gives true != false and is
  // refused too.
  if ((c.code == 0) != c.stream.empty())
    return "exit code 0 (the dialog) and only it has no message";
  return "";
}

}  // namespace

// GoogleTest finds this overload through the argument's namespace and uses it to print the test
// parameter.
void PrintTo(const StartupCase& c, std::ostream* os) {
  *os << c.name << " (line " << c.line << ")";
}

std::vector<StartupCase> ReadStartupCases(const std::string& path) {
  std::vector<StartupCase> cases;
  std::ifstream in(path);
  if (!in) {
    StartupCase c;
    c.name = "TableMissing";
    c.error = "cannot read " + path;
    cases.push_back(c);
    return cases;
  }
  std::set<std::string> names;
  std::string line;
  // Comments and blank lines are counted too, so the number is the line's real place in the file.
  for (int number = 1; std::getline(in, line); number++) {
    std::istringstream columns(line);
    StartupCase c;
    c.line = number;
    // A blank line fails the extraction; a successful one yields at least one character, which
    // makes name[0] valid. Only a '#' that starts the first column marks a comment.
    if (!(columns >> c.name) || c.name[0] == '#') continue;
    std::string init, code, message;
    columns >> c.local >> c.folder >> c.windir >> init >> code >> c.stream;
    // Columns missing from a short row stay empty and are caught by the checks below. Blanks
    // before the message are skipped, those after it are kept.
    std::getline(columns >> std::ws, message);
    if (c.folder == "-") c.folder.clear();
    if (c.stream == "-") c.stream.clear();
    if (message == "-") message.clear();
    c.init_fails = init == "fails";
    if (init != "ok" && init != "fails") c.error = "init must be ok or fails";
    // At most three digits reach std::stoi, so it can neither throw nor overflow.
    if (code.empty() || !OnlyLetters(code, "0123456789") || code.size() > 3)
      c.error = "the exit code must be a number";
    else
      c.code = std::stoi(code);
    c.message = Unescape(message, &c.error);
    // Check runs only on a row that parsed, since after a bad code column c.code would still be
    // its default 0.
    if (c.error.empty()) c.error = Check(c);
    if (c.error.empty() && names.count(c.name) != 0)
      c.error = "a second row named " + c.name;
    if (!c.error.empty()) {
      c.error = path + ":" + std::to_string(number) + ": " + c.error;
      // A case needs a name of its own that the test framework takes; the
      // row's, where it is one.
      if (!OnlyLetters(c.name, kNameLetters) || names.count(c.name) != 0)
        c.name = "BadRowAtLine" + std::to_string(number);
    }
    // Inserted after any renaming, and for bad rows too, so a later row that repeats a bad row's
    // kept name is still reported.
    names.insert(c.name);
    cases.push_back(c);
  }
  return cases;
}

// When a list names a font twice, the later path wins.
std::map<std::string, std::string> ReadFontList(const std::string& path) {
  std::map<std::string, std::string> fonts;
  for (const support::ListedFont& font : support::ReadFontList(path))
    fonts[font.name] = font.path;
  return fonts;
}

namespace fs = std::filesystem;

// LocalName indexes the program's table for every i below kLocalFiles, so the two counts must
// agree.
static_assert(kLocalFiles == FONT_FILES, "one local file a face");

const char* LocalName(int i) { return font_files[i].local; }

const std::map<std::string, std::string>& DemoFonts() {
  static const auto fonts = ReadFontList(GLYPHMERE_DEMO_FONTS);
  return fonts;
}

// The fonts folder copies, by their name there (tahoma.ttf, tahomabd.ttf).
const std::map<std::string, std::string>& FolderFonts() {
  static const auto fonts = ReadFontList(GLYPHMERE_FOLDER_FONTS);
  return fonts;
}

namespace {

void WriteText(const fs::path& path) {
  std::ofstream(path) << "This is not a font.\n";
}

// Copies a font listed in `fonts` under `name` to `target`, readable by all.
void CopyFont(const std::map<std::string, std::string>& fonts,
              const std::string& name, const fs::path& target) {
  // A failed assertion returns from this function only; a test that must stop has to look at
  // HasFatalFailure after the fill.
  auto font = fonts.find(name);
  ASSERT_NE(font, fonts.end()) << name << " is in no font list";
  // Without an overwrite option this throws if the target exists, so a font can't be copied to a
  // name already filled.
  fs::copy_file(font->second, target);
  fs::permissions(target, fs::perms(0644));
}

}  // namespace

// Fills the current folder as the local column says.
void PrepareLocal(const fs::path& folder, const std::string& letters) {
  // Letter i describes file i: "-f----" creates only the second file and leaves the other five
  // missing.
  for (int i = 0; i < kLocalFiles; i++) {
    const fs::path target = folder / LocalName(i);
    switch (letters[i]) {
      case 'f':
        CopyFont(DemoFonts(), LocalName(i), target);
        break;
      case 'u':
        CopyFont(DemoFonts(), LocalName(i), target);
        // Must follow the copy, which sets mode 0644 itself.
        fs::permissions(target, fs::perms::none);
        break;
      case 't':
        WriteText(target);
        break;
      case 'e':
        // The braces create a temporary stream, which leaves an empty file and closes at once.
        std::ofstream{target};
        break;
      case 'd':
        fs::create_directory(target);
        break;
      case '-':
        break;
      // Check already refuses such letters in table rows, so this catches strings passed in
      // directly by a test.
      default:
        ADD_FAILURE() << "local letter " << letters[i] << " is unknown";
    }
  }
}

// Fills <windows>/Fonts as the folder column says; no letters, no folder.
void PrepareFontsFolder(const fs::path& windows, const std::string& letters) {
  if (letters.empty()) return;
  const fs::path fonts = windows / "Fonts";
  // Creates the Windows directory as well if the caller has not.
  fs::create_directories(fonts);
  for (char letter : letters) {
    switch (letter) {
      case 'r':
        CopyFont(FolderFonts(), "tahoma.ttf", fonts / "tahoma.ttf");
        break;
      case 'b':
        CopyFont(FolderFonts(), "tahomabd.ttf", fonts / "tahomabd.ttf");
        break;
      case 't':
        // Same name as the copy for 'r': in "rt" the text replaces the font.
        WriteText(fonts / "tahoma.ttf");
        break;
      case 'o':
        // Yields four files, such as ros-tahoma.ttf and wine-tahomabd.ttf, and none under the
        // plain names.
        for (const char* name : {"ros-", "wine-"}) {
          CopyFont(FolderFonts(), "tahoma.ttf",
                   fonts / (std::string(name) + "tahoma.ttf"));
          CopyFont(FolderFonts(), "tahomabd.ttf",
                   fonts / (std::string(name) + "tahomabd.ttf"));
        }
        break;
    }
  }
}

}  // namespace glyphmere_test
