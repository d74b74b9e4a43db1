// Output files through a temporary file beside the target. The temporary
// file is made with mkstemp, so that it is new and ours alone (a name
// planted in the folder is never opened); it gets the permissions the
// target has, or those a new file would get, before it is renamed over the
// target.
#include "sheet/io/outputs.h"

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

// "a/b" and "c" as "a/b/c"; "/" and "c" as "/c".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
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

std::string ResolvedPath(const std::string& path) {
  std::string absolute = path;
  if (path.empty() || path[0] != '/') {
    char current[PATH_MAX];
    if (getcwd(current, sizeof(current)) == nullptr) return path;
    absolute = Join(current, path);
  }
  std::vector<std::string> parts;
  for (size_t start = 0; start <= absolute.size();) {
    size_t slash = absolute.find('/', start);
    if (slash == std::string::npos) slash = absolute.size();
    std::string part = absolute.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  // The part that exists, resolved by the system one name at a time, so
  // that a link anywhere in it is followed as opening the path would.
  std::string resolved = "/";
  size_t i = 0;
  for (char buffer[PATH_MAX]; i < parts.size(); i++) {
    if (realpath(Join(resolved, parts[i]).c_str(), buffer) == nullptr) break;
    resolved = buffer;
  }
  // The names that do not exist yet: ".." is the folder above.
  for (; i < parts.size(); i++) {
    if (parts[i] == "..") {
      size_t slash = resolved.find_last_of('/');
      resolved = slash == 0 ? "/" : resolved.substr(0, slash);
    } else {
      resolved = Join(resolved, parts[i]);
    }
  }
  return resolved;
}

bool SyncFolder(const std::string& folder, std::string* error) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = Reason(errno);
    return false;
  }
  // A file system that cannot flush a folder (EINVAL) keeps no journal of
  // it to lose either.
  bool ok = fsync(fd) == 0 || errno == EINVAL;
  if (!ok) *error = Reason(errno);
  close(fd);
  return ok;
}

bool OutputFile::Open(std::string* error) {
  struct stat existing;
  std::string target;
  if (own_) {
    // Whatever holds the name is replaced: a link planted there is never
    // followed out of the folder.
    target = path_;
    if (lstat(target.c_str(), &existing) != 0) {
      mode_ = NewFileMode();
    } else if (S_ISDIR(existing.st_mode)) {
      *error = Reason(EISDIR);
      return false;
    } else {
      mode_ =
          S_ISREG(existing.st_mode) ? existing.st_mode & 07777 : NewFileMode();
    }
  } else {
    if (lstat(path_.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode) &&
        stat(path_.c_str(), &existing) != 0) {
      *error = "a link to a file that does not exist";
      return false;
    }
    target = ResolvedPath(path_);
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
  // On the disk before it is renamed over the user's file: a rename the
  // journal keeps over data it does not would leave the name on a file
  // cut short after a crash.
  if (ok && !in_place_ && fsync(fileno(stream_)) != 0) {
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
  std::string folder, name;
  Split(target_, &folder, &name);
  return SyncFolder(folder, error);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return ResolvedPath(a) == ResolvedPath(b);
}

bool IsWithin(const std::string& path, const std::string& folder) {
  std::string p = ResolvedPath(path), f = ResolvedPath(folder);
  if (f == "/") return true;
  return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 &&
                    p[f.size()] == '/');
}

}  // namespace sheet
