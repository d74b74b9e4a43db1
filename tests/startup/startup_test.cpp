// Start-up of the whole program: which of the six font files it opens, from
// the current folder or the Windows fonts folder, and the exit code and the
// one-line message on the debugger channel (standard error here) when one
// cannot be opened. Each case runs the program in a folder prepared for it.
//
// The library start (FT_Init_FreeType, exit code 1) cannot be made to fail
// from outside the process, so it has no case here.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>

#include "program_run.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A failing start-up takes milliseconds; the limit only stops a hang.
constexpr milliseconds kStartupLimit{30000};

// The six files by their local names, in the order they are opened.
enum File { kWin, kWinBold, kRos, kRosBold, kWine, kWineBold, kFileCount };
const struct {
  const char* name;
  const char* source;
} kFiles[kFileCount] = {
    {"win-tahoma.ttf", GLYPHMERE_FONT_WIN},
    {"win-tahomabd.ttf", GLYPHMERE_FONT_WIN_BOLD},
    {"ros-tahoma.ttf", GLYPHMERE_FONT_ROS},
    {"ros-tahomabd.ttf", GLYPHMERE_FONT_ROS_BOLD},
    {"wine-tahoma.ttf", GLYPHMERE_FONT_WINE},
    {"wine-tahomabd.ttf", GLYPHMERE_FONT_WINE_BOLD},
};

constexpr unsigned Bit(File file) { return 1u << file; }
constexpr unsigned kAll = (1u << kFileCount) - 1;
constexpr unsigned Without(unsigned files) { return kAll & ~files; }

// The program copies, told apart by their Windows directory.
enum Program {
  kShipped,       // the program itself
  kNoFontsDir,    // a Windows directory without a Fonts folder
  kFullFontsDir,  // Fonts holds tahoma.ttf, tahomabd.ttf and the other names
  kLongDir,       // a Windows directory over 260 characters, Fonts filled
  kDir242,        // 242 characters: the tahoma.ttf path fills MAX_PATH
  kDir241,        // 241 characters: the tahomabd.ttf path is one too long
};

const char* ProgramPath(Program program) {
  switch (program) {
    case kShipped:
      return GLYPHMERE_PROGRAM;
    case kNoFontsDir:
      return GLYPHMERE_PROGRAM_NONE;
    case kFullFontsDir:
      return GLYPHMERE_PROGRAM_FULL;
    case kLongDir:
      return GLYPHMERE_PROGRAM_LONG;
    case kDir242:
#ifdef GLYPHMERE_PROGRAM_242
      return GLYPHMERE_PROGRAM_242;
#else
      return nullptr;
#endif
    case kDir241:
#ifdef GLYPHMERE_PROGRAM_241
      return GLYPHMERE_PROGRAM_241;
#else
      return nullptr;
#endif
  }
  return nullptr;
}

// How a local file is there without being a font that opens.
enum Spoiled {
  kNotSpoiled,
  kText,        // a text file under the font's name
  kDirectory,   // a folder under the font's name
  kUnreadable,  // the font with no permissions
};

// Puts the `files` into `folder`, and `spoiled` (if any) in its bad form.
void Prepare(const fs::path& folder, unsigned files, File spoiled_file,
             Spoiled spoiled) {
  for (int i = 0; i < kFileCount; i++) {
    fs::path target = folder / kFiles[i].name;
    if (spoiled != kNotSpoiled && i == spoiled_file) {
      switch (spoiled) {
        case kText:
          std::ofstream(target) << "not a font\n";
          break;
        case kDirectory:
          fs::create_directory(target);
          break;
        case kUnreadable:
          fs::copy_file(kFiles[i].source, target);
          fs::permissions(target, fs::perms::none);
          break;
        case kNotSpoiled:
          break;
      }
    } else if (files & Bit(static_cast<File>(i))) {
      fs::copy_file(kFiles[i].source, target);
    }
  }
}

struct FailureCase {
  const char* name;
  Program program;
  unsigned files;  // the local files that are present and valid
  File spoiled_file;
  Spoiled spoiled;
  int exit_code;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

constexpr char kWinMessage[] = "FT_New_Face (Win)\n";
constexpr char kWinBoldMessage[] = "FT_New_Face (Win, Bold)\n";
constexpr char kRosMessage[] = "FT_New_Face (ROS)\n";
constexpr char kRosBoldMessage[] = "FT_New_Face (ROS, Bold)\n";
constexpr char kWineMessage[] = "FT_New_Face (Wine)\n";
constexpr char kWineBoldMessage[] = "FT_New_Face (Wine, Bold)\n";

const FailureCase kFailureCases[] = {
    // Each face in attempt order, with no fonts folder to fall back on.
    {"NoFiles", kNoFontsDir, 0, kWin, kNotSpoiled, 2, kWinMessage},
    {"WinBoldMissing", kNoFontsDir, Bit(kWin), kWin, kNotSpoiled, 5,
     kWinBoldMessage},
    {"RosMissing", kNoFontsDir, Bit(kWin) | Bit(kWinBold), kWin, kNotSpoiled, 3,
     kRosMessage},
    {"RosBoldMissing", kNoFontsDir,
     Without(Bit(kRosBold) | Bit(kWine) | Bit(kWineBold)), kWin, kNotSpoiled, 6,
     kRosBoldMessage},
    {"WineMissing", kNoFontsDir, Without(Bit(kWine) | Bit(kWineBold)), kWin,
     kNotSpoiled, 4, kWineMessage},
    {"WineBoldMissing", kNoFontsDir, Without(Bit(kWineBold)), kWin, kNotSpoiled,
     7, kWineBoldMessage},
    // Several missing: the first in attempt order names the failure, and
    // the Windows bold face is tried before the Ros regular one.
    {"WinRegularMissingOthersToo", kNoFontsDir, Bit(kWinBold), kWin,
     kNotSpoiled, 2, kWinMessage},
    {"WinBoldBeforeRos", kNoFontsDir, Bit(kWin) | Bit(kRosBold), kWin,
     kNotSpoiled, 5, kWinBoldMessage},
    {"OnlyBoldFilesMissingNoFolderCopy", kNoFontsDir,
     Bit(kWin) | Bit(kRos) | Bit(kWine), kWin, kNotSpoiled, 5, kWinBoldMessage},
    {"ShippedProgramRosMissing", kShipped, Bit(kWin) | Bit(kWinBold), kWin,
     kNotSpoiled, 3, kRosMessage},

    // Present but not openable as a font: without a folder copy that is the
    // face's failure.
    {"WinNotAFont", kNoFontsDir, kAll, kWin, kText, 2, kWinMessage},
    {"WinIsAFolder", kNoFontsDir, kAll, kWin, kDirectory, 2, kWinMessage},
    {"WinBoldNotAFont", kNoFontsDir, kAll, kWinBold, kText, 5, kWinBoldMessage},
    {"RosNotAFont", kNoFontsDir, kAll, kRos, kText, 3, kRosMessage},
    {"WineBoldIsAFolder", kNoFontsDir, kAll, kWineBold, kDirectory, 7,
     kWineBoldMessage},

    // The fonts folder fallback for the two Windows files, each on its own:
    // the run gets as far as the missing Ros file.
    {"WinFromFontsFolder", kFullFontsDir, Bit(kWinBold), kWin, kNotSpoiled, 3,
     kRosMessage},
    {"WinBoldFromFontsFolder", kFullFontsDir, Bit(kWin), kWin, kNotSpoiled, 3,
     kRosMessage},
    {"BothWinFromFontsFolder", kFullFontsDir, 0, kWin, kNotSpoiled, 3,
     kRosMessage},
    {"OnlyBoldFilesMissingWithFolderCopy", kFullFontsDir,
     Bit(kWin) | Bit(kRos) | Bit(kWine), kWin, kNotSpoiled, 6, kRosBoldMessage},
    // Any failure of the local file leads to the fallback.
    {"WinNotAFontFallsBack", kFullFontsDir, Bit(kWinBold), kWin, kText, 3,
     kRosMessage},
    {"WinIsAFolderFallsBack", kFullFontsDir, Bit(kWinBold), kWin, kDirectory, 3,
     kRosMessage},
    {"WinBoldNotAFontFallsBack", kFullFontsDir, Bit(kWin), kWinBold, kText, 3,
     kRosMessage},

    // Ros and Wine have no fallback, although the fonts folder holds files
    // under both their names and the Windows ones.
    {"RosNeverFallsBack", kFullFontsDir, Bit(kWin) | Bit(kWinBold), kWin,
     kNotSpoiled, 3, kRosMessage},
    {"RosBoldNeverFallsBack", kFullFontsDir, Without(Bit(kRosBold)), kWin,
     kNotSpoiled, 6, kRosBoldMessage},
    {"WineNeverFallsBack", kFullFontsDir, Without(Bit(kWine)), kWin,
     kNotSpoiled, 4, kWineMessage},
    {"WineBoldNeverFallsBack", kFullFontsDir, Without(Bit(kWineBold)), kWin,
     kNotSpoiled, 7, kWineBoldMessage},

    // A Windows directory too long for the path buffer: the fallback fails
    // cleanly although its fonts folder has both files.
    {"LongWindowsDirWin", kLongDir, Bit(kWinBold), kWin, kNotSpoiled, 2,
     kWinMessage},
    {"LongWindowsDirWinBold", kLongDir, Bit(kWin), kWin, kNotSpoiled, 5,
     kWinBoldMessage},
    // A fallback path that fills the 260 characters exactly, terminating
    // zero included, opens; one a character longer is not tried.
    {"PathFillingTheBufferOpens", kDir242, Bit(kWinBold), kWin, kNotSpoiled, 3,
     kRosMessage},
    {"PathOneOverTheBuffer", kDir241, Bit(kWin), kWin, kNotSpoiled, 5,
     kWinBoldMessage},
};

class StartupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailure, ExitCodeAndMessage) {
  const FailureCase& c = GetParam();
  const char* program = ProgramPath(c.program);
  if (program == nullptr)
    GTEST_SKIP() << "program copy not built (build folder too deep)";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  Prepare(folder.path(), c.files, c.spoiled_file, c.spoiled);

  ProgramRun run = RunProgram(program, folder.path(), kStartupLimit);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.err, c.message);
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupFailure,
                         ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// A font file that its owner may not read. Root reads it anyway, so the case
// only means something for another user.
TEST(Startup, UnreadableFileIsAFailure) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  Prepare(folder.path(), kAll, kWin, kUnreadable);
  if (std::ifstream(folder.path() / kFiles[kWin].name).good())
    GTEST_SKIP() << "a file without permissions is still readable here "
                    "(running as root); the folder case stands in for it";
  ProgramRun run =
      RunProgram(GLYPHMERE_PROGRAM_NONE, folder.path(), kStartupLimit);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, kWinMessage);
  EXPECT_EQ(run.out, "");
}

// The files of the fonts folder that a run opened, as inotify saw them.
class OpenWatch {
 public:
  explicit OpenWatch(const char* folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder, IN_OPEN) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  std::set<std::string> Opened() {
    std::set<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      ssize_t length = read(fd_, buffer, sizeof(buffer));
      if (length <= 0) break;
      for (char* p = buffer; p < buffer + length;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        if (event->len > 0) names.insert(event->name);
        p += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_;
};

// The fonts folder is consulted only for a Windows file that did not open
// locally: with both local files present nothing in it is opened (so the
// Windows faces are the local ones); with the regular one missing, only
// tahoma.ttf is. This program copy has a fonts folder that no other test
// uses, so the opens seen are this run's.
TEST(Startup, FontsFolderOnlyForWhatFailedLocally) {
  struct {
    unsigned files;
    std::set<std::string> opened;
  } runs[] = {
      {Bit(kWin) | Bit(kWinBold), {}},
      {Bit(kWinBold), {"tahoma.ttf"}},
      {Bit(kWin), {"tahomabd.ttf"}},
  };
  for (const auto& r : runs) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    Prepare(folder.path(), r.files, kWin, kNotSpoiled);
    OpenWatch watch(GLYPHMERE_PROBE_FONTS);
    ASSERT_TRUE(watch.ok()) << "inotify on " << GLYPHMERE_PROBE_FONTS;
    ProgramRun run =
        RunProgram(GLYPHMERE_PROGRAM_PROBE, folder.path(), kStartupLimit);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    // Ros is missing, so every run stops right after the Windows faces.
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.err, kRosMessage);
    EXPECT_EQ(watch.Opened(), r.opened) << "local files " << r.files;
  }
}

// With all six files present the program gets past start-up, opens the
// dialog and paints it; the run is ended once the first paint has come.
TEST(Startup, AllSixFilesOpenTheDialog) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  Prepare(folder.path(), kAll, kWin, kNotSpoiled);
  ProgramRun run = RunProgram(GLYPHMERE_PROGRAM, folder.path(),
                              std::chrono::seconds(60), "WM_PAINT");
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.exited) << "exit code " << run.exit_code << "\n" << run.err;
  EXPECT_NE(run.err.find("WM_INITDIALOG"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("WM_PAINT"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("FT_New_Face"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace glyphmere_test
