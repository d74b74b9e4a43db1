// Input files read with stdio, whole, and their lines.
#include "sheet/inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sheet {

bool ReadWholeFile(const std::string& path, std::string* text,
                   std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // Cleared only once the file is open: a failed open leaves the caller's text alone, a failed
  // read leaves the part read.
  text->clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    text->append(buffer, n);
  // fread gives 0 at the end and on an error alike; errno is kept before fclose can change it.
  int reason = std::ferror(file) != 0 ? errno : 0;
  std::fclose(file);
  if (reason != 0) {
    *error = "cannot read " + path + ": " + std::strerror(reason);
    return false;
  }
  return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\n\nb" gives "a", "" and "b"; a final LF adds no empty line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace sheet
