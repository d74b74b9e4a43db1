// Output files through a temporary file beside the target. The temporary
// file is made with mkstemp, so that it is new and ours alone; it gets the
// permissions the target has, or those a new file would get, before it is
// renamed over the target.
#include "sheet/outputs.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace sheet {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// The folder and the name of a path: "a/b/c.png" is "a/b" and "c.png", a
// bare name is in ".".
void Split(const std::string& path, std::string* folder, std::string* name) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

// The path with its links and its folder resolved; as given when the folder
// does not resolve (the run then fails to write it anyway).
std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) != nullptr) return buffer;
  std::string folder, name;
  Split(path, &folder, &name);
  if (realpath(folder.c_str(), buffer) == nullptr) return path;
  return std::string(buffer) + "/" + name;
}

mode_t NewFileMode() {
  // umask can only be read by setting it; the run reads it before any
  // thread that makes files starts.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::Open(std::string* error) {
  std::string target = Resolved(path_);
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      *error = Reason(EISDIR);
      return false;
    }
    if (!S_ISREG(existing.st_mode)) {
      // A device or a pipe is written to, never replaced.
      stream_ = std::fopen(target.c_str(), "wb");
      if (stream_ == nullptr) {
        *error = Reason(errno);
        return false;
      }
      in_place_ = true;
      return true;
    }
    mode_ = existing.st_mode & 07777;
  } else {
    mode_ = NewFileMode();
  }
  std::string folder, name;
  Split(target, &folder, &name);
  std::string pattern = folder + "/." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = mkstemp(buffer.data());
  if (fd < 0) {
    *error = Reason(errno);
    return false;
  }
  temporary_ = buffer.data();
  target_ = target;
  if (fchmod(fd, static_cast<mode_t>(mode_)) != 0 ||
      (stream_ = fdopen(fd, "wb")) == nullptr) {
    *error = Reason(errno);
    close(fd);
    return false;
  }
  return true;
}

bool OutputFile::Close(std::string* error) {
  if (stream_ == nullptr) return true;
  bool ok = std::ferror(stream_) == 0;
  int reason = 0;
  if (std::fflush(stream_) != 0) {
    ok = false;
    reason = errno;
  }
  if (std::fclose(stream_) != 0) {
    ok = false;
    if (reason == 0) reason = errno;
  }
  stream_ = nullptr;
  if (!ok) *error = reason != 0 ? Reason(reason) : "a write failed";
  return ok;
}

bool OutputFile::Commit(std::string* error) {
  if (in_place_ || temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    *error = Reason(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return Resolved(a) == Resolved(b);
}

}  // namespace sheet
