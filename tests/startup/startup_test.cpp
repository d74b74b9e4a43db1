// Start-up of the whole program: which of the six font files it opens, from
// the current folder or the Windows fonts folder, and the exit code and the
// one-line message when one cannot be opened or FreeType cannot start. Each
// row of cases.txt runs the one program binary in a current folder and a
// Windows directory (WINDIR) prepared for it alone.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "program_run.h"
#include "startup_cases.h"
#include "support/font_list.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

// The path buffer the program joins the fonts folder path in (MAX_PATH).
constexpr size_t kPathBuffer = 260;

// The Windows directory of a windir kind under `root`; "" when the kind
// cannot be made there (the temporary folder's path too long already).
std::string WindowsDir(const fs::path& root, const std::string& kind) {
  const std::string base = root.string();
  if (kind == "unset") return "";
  if (kind == "normal") return base + "/windows";
  if (kind == "long") {
    const std::string part(120, 'l');
    return base + "/" + part + "/" + part + "/windows";
  }
  const size_t length = std::stoul(kind);
  const std::string prefix = base + "/edge-";
  if (prefix.size() >= length) return "";
  return prefix + std::string(length - prefix.size(), 'x');
}

// Makes the case's folders readable by every user: mkdtemp gives 0700, and
// a run under another user must reach them.
void OpenToAll(const fs::path& root) {
  fs::permissions(root, fs::perms(0755));
  for (auto it = fs::recursive_directory_iterator(root);
       it != fs::recursive_directory_iterator(); ++it)
    if (it->is_directory()) fs::permissions(it->path(), fs::perms(0755));
}

// The program under test: the build's, or the copy that the private-folder
// run of this suite names (a checkout under a folder other users cannot
// read, as a home folder of mode 0700 is).
std::string Program() {
  const char* copy = std::getenv("GLYPHMERE_STARTUP_PROGRAM");
  return copy != nullptr && *copy != '\0' ? copy : GLYPHMERE_PROGRAM;
}

// A copy of the program in `root` for a run as another user, who may not
// reach the build folder (a checkout in a home folder of mode 0700).
std::string ProgramForOthers(const fs::path& root) {
  const fs::path copy = root / "program" / fs::path(Program()).filename();
  fs::create_directories(copy.parent_path());
  fs::copy_file(Program(), copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms(0755));
  return copy.string();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const std::vector<StartupCase>& Cases() {
  static const auto cases = ReadStartupCases(GLYPHMERE_STARTUP_CASES);
  return cases;
}

class StartupCaseTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupCaseTest, ExitCodeAndMessage) {
  const StartupCase& c = GetParam();
  ASSERT_EQ(c.error, "");
  RunOptions options;

  if (c.windir == "unset") {
    // The run takes the folder the program was built with; one that holds
    // the fallback files would change the outcome.
    for (const char* name : {"tahoma.ttf", "tahomabd.ttf"}) {
      if (fs::exists(fs::path(GLYPHMERE_WINDOWS_DIR) / "Fonts" / name)) {
        GTEST_SKIP() << "the build-time Windows directory "
                     << GLYPHMERE_WINDOWS_DIR << " has Fonts/" << name
                     << " on this machine";
      }
    }
  }
  if (c.local.find('u') != std::string::npos && geteuid() == 0) {
    // Root reads a file without permissions: the run drops to an
    // unprivileged user, which needs to reach the prepared folders.
    if (std::string(GLYPHMERE_SETPRIV).empty())
      GTEST_SKIP() << "running as root and setpriv was not found to run the "
                      "program as another user";
    options.launcher = {GLYPHMERE_SETPRIV, "--reuid=nobody", "--regid=nogroup",
                        "--clear-groups"};
  }
  if (c.init_fails) {
    options.environment.push_back({"LD_PRELOAD", GLYPHMERE_NO_FREETYPE});
    // A sanitizer build's runtime refuses a preloaded library ahead of it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment.push_back(
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") +
                             ":verify_asan_link_order=0"});
  }

  TempFolder root;
  ASSERT_FALSE(root.path().empty());
  const std::string windows = WindowsDir(root.path(), c.windir);
  if (c.windir == "unset") {
    options.environment.push_back({"WINDIR", std::nullopt});
  } else {
    if (windows.empty())
      GTEST_SKIP() << "the temporary folder " << root.path()
                   << " is too deep for a " << c.windir
                   << "-character Windows directory";
    // The lengths the edge rows are about, counted here apart from the
    // program: "\Fonts\" is 7 characters, and the terminating zero one.
    if (c.windir == "long") {
      ASSERT_GT(windows.size(), kPathBuffer);
    } else if (c.windir == "242") {
      ASSERT_EQ(windows.size() + 7 + std::string("tahoma.ttf").size() + 1,
                kPathBuffer);
    } else if (c.windir == "241") {
      ASSERT_EQ(windows.size() + 7 + std::string("tahomabd.ttf").size() + 1,
                kPathBuffer + 1);
    }
    fs::create_directories(windows);
    PrepareFontsFolder(windows, c.folder);
    options.environment.push_back({"WINDIR", windows});
  }
  const fs::path current = root.path() / "current";
  fs::create_directory(current);
  PrepareLocal(current, c.local);
  if (HasFatalFailure()) return;
  const std::string program =
      options.launcher.empty() ? Program() : ProgramForOthers(root.path());
  OpenToAll(root.path());
  if (c.local.find('u') != std::string::npos && options.launcher.empty()) {
    const int unreadable = static_cast<int>(c.local.find('u'));
    if (std::ifstream(current / LocalName(unreadable)).good())
      GTEST_SKIP() << "a file without permissions is still readable by this "
                      "user (not root, yet privileged)";
  }

  if (c.code == 0) {
    // The dialog opens and paints; the run is ended once the first paint
    // has come.
    options.until = "WM_PAINT";
    options.limit = std::chrono::seconds(60);
  }
  ProgramRun run = RunProgram(program, current, options);
  ASSERT_TRUE(run.started);
  if (c.code == 0) {
    EXPECT_FALSE(run.exited) << "exit code " << run.exit_code << "\n"
                             << run.err;
    EXPECT_TRUE(Contains(run.err, "WM_INITDIALOG")) << run.err;
    EXPECT_TRUE(Contains(run.err, "WM_PAINT")) << run.err;
    EXPECT_FALSE(Contains(run.err, "FT_New_Face")) << run.err;
    return;
  }
  ASSERT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
  EXPECT_EQ(run.exit_code, c.code);
  EXPECT_EQ(run.err, c.stream == "debug" ? c.message : "");
  EXPECT_EQ(run.out, c.stream == "stdout" ? c.message : "");
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupCaseTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StartupCase>& info) {
                           return info.param.name;
                         });

// The files of a folder that a run opened, as inotify saw them.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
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
// Windows faces are the local ones); with one missing, only its copy is.
// The Windows directory is this test's own, so the opens seen are its runs'.
TEST(Startup, FontsFolderOnlyForWhatFailedLocally) {
  TempFolder root;
  ASSERT_FALSE(root.path().empty());
  const fs::path windows = root.path() / "windows";
  PrepareFontsFolder(windows, "rb");
  RunOptions options;
  options.environment.push_back({"WINDIR", windows.string()});
  const struct {
    const char* local;
    std::set<std::string> opened;
  } runs[] = {
      {"ff----", {}},
      {"-f----", {"tahoma.ttf"}},
      {"f-----", {"tahomabd.ttf"}},
  };
  for (const auto& r : runs) {
    const fs::path current = root.path() / (std::string("current") + r.local);
    fs::create_directory(current);
    PrepareLocal(current, r.local);
    if (HasFatalFailure()) return;
    OpenWatch watch(windows / "Fonts");
    ASSERT_TRUE(watch.ok()) << "inotify on " << windows / "Fonts";
    ProgramRun run = RunProgram(Program(), current, options);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    // Ros is missing, so every run stops right after the Windows faces.
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.err, "FT_New_Face (ROS)\n");
    EXPECT_EQ(watch.Opened(), r.opened) << "local files " << r.local;
  }
}

// The font lists that the scripts and the Windows program's suite read name
// the files the program opens: the demo list its six local files in the
// order of its table, the fonts folder list the fallbacks of its table, in
// the same order. A file renamed on one side only fails here, not as a
// start-up case that copies a font to a name the program never opens.
TEST(FontLists, NameTheFilesOfTheProgramsTable) {
  std::vector<std::string> locals, fallbacks;
  for (const FontFile& file : font_files) {
    locals.push_back(file.local);
    if (file.fallback != nullptr) fallbacks.push_back(file.fallback);
  }
  const struct {
    const char* list;
    std::vector<std::string> names;
  } lists[] = {
      {GLYPHMERE_DEMO_FONTS, locals},
      {GLYPHMERE_FOLDER_FONTS, fallbacks},
  };
  for (const auto& l : lists) {
    std::vector<std::string> listed;
    for (const support::ListedFont& font : support::ReadFontList(l.list))
      listed.push_back(font.name);
    EXPECT_EQ(listed, l.names) << l.list;
  }
}

}  // namespace
}  // namespace glyphmere_test
