// Running the comparison sheet program in prepared folders and reading its
// outputs: the table split into fields, the PNG's signature, size and end.
#include "sheet_run.h"

#include <fstream>

#include <iterator>
#include "reference.h"

namespace glyphmere_test {

namespace fs = std::filesystem;

std::string FixturePath(const std::string& fixture) {
  return std::string(GLYPHMERE_FIXTURE_DIR) + "/sheet-" + fixture + ".ttf";
}

SheetFolder::SheetFolder()
    : fonts_(root_.path() / "fonts"), windows_(root_.path() / "windows") {
  fs::create_directories(fonts_);
  fs::create_directories(windows_);
}

SheetFolder::SheetFolder(const std::array<std::string, 6>& fixtures)
    : SheetFolder() {
  for (size_t i = 0; i < fixtures.size(); i++) {
    paths_[i] = FixturePath(fixtures[i]);
    fs::copy_file(paths_[i], fonts_ / LocalName(static_cast<int>(i)));
  }
}

ProgramRun RunSheet(const std::vector<std::string>& arguments,
                    const fs::path& current, const fs::path& windows,
                    RunOptions options) {
  options.environment.push_back({"WINDIR", windows.string()});
  // As on a build server: no session, so no runtime folder, and no display
  // (the program then starts its toolkit headless by itself).
  for (const char* name :
       {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    options.environment.push_back({name, std::nullopt});
  // Sanitizer builds are slow on the largest runs; the limit only stops a
  // hang.
  options.limit = std::chrono::seconds(300);
  // The runner executes its launcher's words followed by the program: the
  // sheet's path and all its arguments but the last go in the launcher, and
  // the last argument takes the program's place.
  if (arguments.empty()) return RunProgram(GLYPHMERE_SHEET, current, options);
  options.launcher = {GLYPHMERE_SHEET};
  options.launcher.insert(options.launcher.end(), arguments.begin(),
                          arguments.end() - 1);
  return RunProgram(arguments.back(), current, options);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

std::vector<std::vector<std::string>> ReadCsv(const fs::path& path) {
  std::vector<std::vector<std::string>> lines;
  const std::string text = ReadFile(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    size_t field = start;
    for (size_t i = start; i <= end; i++) {
      if (i == end || text[i] == ',') {
        fields.push_back(text.substr(field, i - field));
        field = i + 1;
      }
    }
    lines.push_back(fields);
    start = end + 1;
  }
  return lines;
}

namespace {

uint32_t BigEndian(const std::string& bytes, size_t at) {
  return (uint32_t(uint8_t(bytes[at])) << 24) |
         (uint32_t(uint8_t(bytes[at + 1])) << 16) |
         (uint32_t(uint8_t(bytes[at + 2])) << 8) |
         uint32_t(uint8_t(bytes[at + 3]));
}

}  // namespace

PngHeader ReadPngHeader(const fs::path& path) {
  PngHeader header;
  const std::string bytes = ReadFile(path);
  static const std::string signature("\x89PNG\r\n\x1a\n", 8);
  // Signature, then IHDR: length 13, type, width, height.
  if (bytes.size() < 8 + 8 + 13 + 4 + 12) {
    header.error = "too short for a PNG: " + std::to_string(bytes.size());
  } else if (bytes.compare(0, 8, signature) != 0) {
    header.error = "no PNG signature";
  } else if (BigEndian(bytes, 8) != 13 || bytes.compare(12, 4, "IHDR") != 0) {
    header.error = "the first chunk is not a 13-byte IHDR";
  } else if (BigEndian(bytes, bytes.size() - 12) != 0 ||
             bytes.compare(bytes.size() - 8, 4, "IEND") != 0) {
    header.error = "the file does not end with IEND";
  } else {
    header.width = BigEndian(bytes, 16);
    header.height = BigEndian(bytes, 20);
  }
  return header;
}

bool IsOneLine(const std::string& text) {
  return text.size() > 1 && text.find('\n') == text.size() - 1;
}

}  // namespace glyphmere_test
