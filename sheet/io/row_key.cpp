// The tables' row keys.
#include "sheet/io/row_key.h"

#include <cstdio>

#include "sheet/cli/options.h"

namespace sheet {

std::string GlyphRowKey(int size, int weight, uint32_t codepoint,
                        const std::string& source) {
  char key[48];
  int n = std::snprintf(key, sizeof(key), "%d,%s,U+%04X,", size,
                        kWeightNames[weight], static_cast<unsigned>(codepoint));
  return std::string(key, n) + source;
}

std::string TextRowKey(int size, int weight, int line, int character,
                       uint32_t codepoint, const std::string& source) {
  char key[80];
  int n = std::snprintf(key, sizeof(key), "%d,%s,%d,%d,U+%04X,", size,
                        kWeightNames[weight], line, character,
                        static_cast<unsigned>(codepoint));
  return std::string(key, n) + source;
}

}  // namespace sheet
