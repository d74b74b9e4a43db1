// Running the comparison sheet program as a child process in prepared
// folders, and reading what it leaves: the table's rows and the PNG's
// header.
#ifndef GLYPHMERE_TESTS_SHEET_SHEET_RUN_H
#define GLYPHMERE_TESTS_SHEET_SHEET_RUN_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/program_run.h"

namespace glyphmere_test {

// A folder holding the six local files, each a copy of a fixture font
// ("base" is sheet-base.ttf), and an empty Windows directory beside it, so
// that no fallback font is found.
class SheetFolder {
 public:
  // Fixture names in the order of LocalName.
  explicit SheetFolder(const std::array<std::string, 6>& fixtures);
  SheetFolder();  // nothing in it
  const std::filesystem::path& fonts() const { return fonts_; }
  const std::filesystem::path& windows() const { return windows_; }
  const std::filesystem::path& root() const { return root_.path(); }
  // The fixtures' paths, for the FreeType side.
  const std::array<std::string, 6>& paths() const { return paths_; }

 private:
  TempFolder root_;
  std::filesystem::path fonts_;
  std::filesystem::path windows_;
  std::array<std::string, 6> paths_;
};

std::string FixturePath(const std::string& fixture);

// Runs the sheet with `arguments` in `current`, WINDIR set to `windows`.
ProgramRun RunSheet(const std::vector<std::string>& arguments,
                    const std::filesystem::path& current,
                    const std::filesystem::path& windows,
                    RunOptions options = {});

std::string ReadFile(const std::filesystem::path& path);

// The lines of a table file split at commas, its header included. A line
// end other than "\n" stays in the last field and so shows as a mismatch.
std::vector<std::vector<std::string>> ReadCsv(
    const std::filesystem::path& path);

// What the first bytes of a PNG file say; `error` names what is wrong.
struct PngHeader {
  std::string error;
  uint32_t width = 0;
  uint32_t height = 0;
};
// Checks the signature, that the first chunk is a 13-byte IHDR and that the
// file ends with an IEND chunk (a file cut short fails).
PngHeader ReadPngHeader(const std::filesystem::path& path);

// One line of text that ends in a line end.
bool IsOneLine(const std::string& text);

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_SHEET_SHEET_RUN_H
