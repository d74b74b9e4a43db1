// The run's output files, written as careful tools write theirs: each goes
// to a new temporary file in its target's folder, is flushed to the disk
// and renamed over the target only when the run has succeeded, and the
// folder is flushed after the rename, so that a failed run, a crash or a
// power loss leaves every file the user had whole and removes only the
// run's own temporary files. A target that exists and is not a regular
// file (a terminal, a pipe, a device) is written in place, and never
// removed.
//
// A target the user named may be a link: a link to an existing file is
// followed (the file is replaced and keeps its permissions); a link to
// nothing is refused, since following it would make a file wherever the
// link points. A file of the program's own folder (the report's) is never
// followed: whatever is at its name, a link included, is replaced.
#ifndef GLYPHMERE_SHEET_OUTPUTS_H
#define GLYPHMERE_SHEET_OUTPUTS_H

#include <cstdio>
#include <string>
#include <utility>

namespace sheet {

class OutputFile {
 public:
  // `own`: a fixed name in a folder of the program's own (see above).
  explicit OutputFile(std::string path, bool own = false)
      : path_(std::move(path)), own_(own) {}
  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file (or opens a target that is not a regular
  // file); false with the reason in `error`.
  bool Open(std::string* error);
  std::FILE* stream() const { return stream_; }
  // Flushes the stream and the file to the disk and closes it; false with
  // the reason when something written did not reach the file.
  bool Close(std::string* error);
  // Puts the closed temporary file in the target's place and flushes the
  // folder.
  bool Commit(std::string* error);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool own_ = false;
  std::string target_;     // the path resolved
  std::string temporary_;  // empty: written in place, or nothing made
  std::FILE* stream_ = nullptr;
  bool in_place_ = false;
  int mode_ = 0;  // the permissions the target gets
};

// The absolute path a path names: the part that exists with its links and
// "." and ".." resolved, the rest with "." and ".." taken by their names.
std::string ResolvedPath(const std::string& path);

// True when two paths name one file: the same file when both exist (links
// and hard links included), else the same resolved path.
bool SameFile(const std::string& a, const std::string& b);

// True when `path` is `folder` or lies anywhere below it, resolved.
bool IsWithin(const std::string& path, const std::string& folder);

// Flushes a folder's entries to the disk (after a rename or a mkdir in
// it); false with the reason in `error`.
bool SyncFolder(const std::string& folder, std::string* error);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_OUTPUTS_H
