// The run's output files, written as careful tools write theirs: each goes
// to a temporary file in its target's folder and is renamed over the target
// only when the run has succeeded, so that a failed run leaves every file
// the user had as it was and removes only its own temporary files. A target
// that exists and is not a regular file (a terminal, a pipe, a device) is
// written in place, and never removed.
#ifndef GLYPHMERE_SHEET_OUTPUTS_H
#define GLYPHMERE_SHEET_OUTPUTS_H

#include <cstdio>
#include <string>
#include <utility>

namespace sheet {

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file (or opens a target that is not a regular
  // file); false with the reason in `error`.
  bool Open(std::string* error);
  std::FILE* stream() const { return stream_; }
  // Flushes and closes the stream; false with the reason when something
  // written did not reach the file.
  bool Close(std::string* error);
  // Puts the closed temporary file in the target's place.
  bool Commit(std::string* error);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string target_;     // the path resolved
  std::string temporary_;  // empty: written in place, or nothing made
  std::FILE* stream_ = nullptr;
  bool in_place_ = false;
  int mode_ = 0;  // the permissions the target gets
};

// True when two output paths name one file: the same file when both exist,
// else the same name in the same folder, links and "." and ".." resolved.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_OUTPUTS_H
