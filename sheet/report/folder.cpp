// The report's folder: made when missing, its files written through
// temporary files of their own like every output's, and the folder removed
// again when the run made it and failed; once a run has put its files in
// place, an earlier report's files that it did not write removed.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/report/report.h"

namespace sheet {

extern const char kReportHtml[];
extern const char kReportScript[];
extern const char kReportStyle[];

ReportFolder::~ReportFolder() {
  files_.clear();  // their temporary files removed first
  if (made_ && !committed_) rmdir(dir_.c_str());
}

bool ReportFolder::Open(std::string* error) {
  struct stat existing;
  if (stat(dir_.c_str(), &existing) == 0) {
    if (!S_ISDIR(existing.st_mode)) {
      *error = std::strerror(ENOTDIR);
      return false;
    }
  } else if (mkdir(dir_.c_str(), 0777) != 0) {
    *error = std::strerror(errno);
    return false;
  } else {
    made_ = true;
    // The new folder's entry on the disk, as its files will be.
    std::string parent = ResolvedPath(dir_);
    parent = parent.substr(0, std::max<size_t>(parent.find_last_of('/'), 1));
    if (!SyncFolder(parent, error)) return false;
  }
  // Opened first, so that a name the page cannot be written at stops the
  // run before any work; written last.
  for (const char* name : {"index.html", "report.js", "report.css", "data.js"})
    if (Add(name, error) == nullptr) return false;
  return true;
}

std::FILE* ReportFolder::Add(const std::string& name, std::string* error) {
  // The folder is the program's: a link planted at one of its names is
  // replaced, not followed.
  files_.push_back(std::make_unique<OutputFile>(dir_ + "/" + name, true));
  names_.push_back(name);
  if (!files_.back()->Open(error)) return nullptr;
  return files_.back()->stream();
}

bool ReportFolder::WritePage(const ReportInput& input, std::string* error) {
  const std::string texts[] = {kReportHtml, kReportScript, kReportStyle,
                               ReportData(input)};
  for (size_t i = 0; i < kPageFiles; i++) {
    std::FILE* stream = files_[i]->stream();
    if (std::fwrite(texts[i].data(), 1, texts[i].size(), stream) !=
        texts[i].size()) {
      *error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool ReportFolder::Close(std::string* error) { return CloseFrom(0, error); }

bool ReportFolder::CloseParts(std::string* error) {
  return CloseFrom(kPageFiles, error);
}

bool ReportFolder::CloseFrom(size_t first, std::string* error) {
  bool ok = true;
  for (size_t i = first; i < files_.size(); i++) {
    OutputFile* file = files_[i].get();
    std::string reason;
    if (!file->Close(&reason) && ok) {
      *error = file->path() + ": " + reason;
      ok = false;
    }
  }
  return ok;
}

bool ReportFolder::Commit(std::string* error) {
  for (auto& file : files_)
    if (!file->Commit(error)) {
      *error = file->path() + ": " + *error;
      return false;
    }
  committed_ = true;
  // The earlier report's pictures and parts of sizes this run did not
  // make: the index no longer names them, and a folder kept for a project's
  // reports would otherwise grow with every change of --sizes. Only the
  // names the report writes go, whatever holds them (a link itself, not
  // what it points to); a folder at such a name, and every other name,
  // stays.
  std::vector<std::string> written = names_;
  std::sort(written.begin(), written.end());
  DIR* folder = opendir(dir_.c_str());
  if (folder == nullptr) {
    *error = dir_ + ": " + std::strerror(errno);
    return false;
  }
  bool removed = false;
  for (struct dirent* entry; (entry = readdir(folder)) != nullptr;) {
    std::string name = entry->d_name;
    if (!IsReportName(name) ||
        std::binary_search(written.begin(), written.end(), name))
      continue;
    std::string path = dir_ + "/" + name;
    struct stat existing;
    if (lstat(path.c_str(), &existing) != 0 || S_ISDIR(existing.st_mode))
      continue;
    if (unlink(path.c_str()) != 0) {
      *error = path + ": " + std::strerror(errno);
      closedir(folder);
      return false;
    }
    removed = true;
  }
  closedir(folder);
  return !removed || SyncFolder(dir_, error);
}

}  // namespace sheet
