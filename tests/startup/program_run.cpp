// Running the program as a child process: fork, the prepared environment and
// output files, exec, and a bounded wait; and temporary folders that clean
// up after themselves.
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace glyphmere_test {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

}  // namespace

ProgramRun RunProgram(const fs::path& program, const fs::path& directory,
                      const RunOptions& options) {
  ProgramRun run;
  // The output files sit beside the program's folder, not in it.
  TempFolder output;
  const std::string out_path = (output.path() / "stdout").string();
  const std::string err_path = (output.path() / "stderr").string();
  const std::string program_path = program.string();
  const std::string directory_path = directory.string();
  // The environment as it is, changed as asked, with the offscreen platform
  // for the toolkit (built here: setenv is not safe between fork and exec).
  std::vector<std::pair<std::string, std::optional<std::string>>> changes = {
      {"QT_QPA_PLATFORM", "offscreen"}};
  if (!options.until.empty())
    changes.push_back({"GLYPHMERE_TRACE_DIALOG", "1"});
  changes.insert(changes.end(), options.environment.begin(),
                 options.environment.end());
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; entry++) {
    std::string text(*entry);
    bool changed = false;
    for (const auto& change : changes)
      changed = changed || text.rfind(change.first + "=", 0) == 0;
    if (!changed) environment.push_back(text);
  }
  // A later change of a name overrides an earlier one (a removal too).
  for (size_t i = 0; i < changes.size(); i++) {
    bool overridden = false;
    for (size_t j = i + 1; j < changes.size(); j++)
      overridden = overridden || changes[j].first == changes[i].first;
    if (changes[i].second && !overridden)
      environment.push_back(changes[i].first + "=" + *changes[i].second);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> command = options.launcher;
  command.push_back(program_path);
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(directory_path.c_str()) != 0)
      _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  run.started = true;

  auto deadline = std::chrono::steady_clock::now() + options.limit;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) {
        run.exited = true;
        run.exit_code = WEXITSTATUS(status);
      } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
      }
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline ||
        (!options.until.empty() &&
         ReadFile(err_path).find(options.until) != std::string::npos)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  return run;
}

TempFolder::TempFolder() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "glyphmere-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code error;
  // Give back what a test took away, so that everything can be removed.
  for (fs::recursive_directory_iterator it(path_, error), end;
       !error && it != end; it.increment(error))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                    error);
  fs::remove_all(path_, error);
}

}  // namespace glyphmere_test
