// The report's folder: made when missing, its files written through
// temporary files of their own like every output's, and the folder removed
// again when the run made it and failed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
  for (const char* name : {"index.html", "report.js", "report.css", "data.js"})
    if (Add(name, error) == nullptr) return false;
  return true;
}

std::FILE* ReportFolder::Add(const std::string& name, std::string* error) {
  // The folder is the program's: a link planted at one of its names is
  // replaced, not followed.
  files_.push_back(std::make_unique<OutputFile>(dir_ + "/" + name, true));
  if (!files_.back()->Open(error)) return nullptr;
  return files_.back()->stream();
}

bool ReportFolder::WritePage(const ReportInput& input, std::string* error) {
  const std::string texts[] = {kReportHtml, kReportScript, kReportStyle,
                               ReportData(input)};
  for (size_t i = 0; i < 4; i++) {
    std::FILE* stream = files_[i]->stream();
    if (std::fwrite(texts[i].data(), 1, texts[i].size(), stream) !=
        texts[i].size()) {
      *error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool ReportFolder::Close(std::string* error) {
  bool ok = true;
  for (auto& file : files_) {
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
  return true;
}

}  // namespace sheet
