// The font lists' format, read by the C++ code that needs the demo font set
// (scripts/demo-fonts.txt) or the fonts folder copies of the start-up tests
// (tests/startup/folder-fonts.txt): lines of "name path package", '#'
// comment lines and blank lines ignored. Header only, so that the start-up
// tests read the lists without linking the support library.
#ifndef GLYPHMERE_SUPPORT_FONT_LIST_H
#define GLYPHMERE_SUPPORT_FONT_LIST_H

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace support {

struct ListedFont {
  std::string name;  // the file name the program opens
  std::string path;  // the font file that stands in for it
};

// The entries of the list at `path` in the list's order; none when the file
// cannot be read.
inline std::vector<ListedFont> ReadFontList(const std::string& path) {
  std::vector<ListedFont> fonts;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    ListedFont font;
    if (!(fields >> font.name >> font.path) || font.name[0] == '#') continue;
    fonts.push_back(font);
  }
  return fonts;
}

}  // namespace support

#endif  // GLYPHMERE_SUPPORT_FONT_LIST_H
