// Running the program as a child process in a folder of its own and
// collecting what it leaves: exit status, standard output, standard error.
#ifndef GLYPHMERE_TESTS_STARTUP_PROGRAM_RUN_H
#define GLYPHMERE_TESTS_STARTUP_PROGRAM_RUN_H

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glyphmere_test {

struct ProgramRun {
  bool started = false;
  // False when the program was still running at the time limit and was
  // killed then.
  bool exited = false;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it before the time limit
  std::string out;
  std::string err;
};

struct RunOptions {
  // A failing start-up takes milliseconds; the limit only stops a hang.
  std::chrono::milliseconds limit{30000};
  // When set, the dialog manager traces the messages of its dialogs on
  // standard error, and the program is killed as soon as this text appears
  // there (`exited` stays false).
  std::string until;
  // Variables set (a value) or removed (none) in the program's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // A command that runs the program, its arguments before the program's path
  // (a privilege drop, say); empty: the program is run directly.
  std::vector<std::string> launcher;
};

// Runs `program` with `directory` as its current directory and no
// arguments, on Qt's offscreen platform, in this process's environment
// changed as `options` say.
ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::filesystem::path& directory,
                      const RunOptions& options);

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_STARTUP_PROGRAM_RUN_H
