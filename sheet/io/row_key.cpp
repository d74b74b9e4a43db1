// The tables' row keys.
#include "sheet/io/row_key.h"

#include <cstdio>

namespace sheet {

// Builds the comma-separated text that begins a table row. The numbers and the weight's name go
// into stack buffers roomy enough for the widest int values, and the source is appended as a
// std::string, so its length is not bound by them. A weight indexes the names unchecked and must
// be 0 or 1.
const char* const kWeightNames[2] = {"regular", "bold"};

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

std::string ChangesRowKey(const char* table, int size, int weight,
                          const std::string& line, const std::string& character,
                          uint32_t codepoint, const std::string& source) {
  char key[48];
  int n = std::snprintf(key, sizeof(key), "%d,%s,", size, kWeightNames[weight]);
  char code[16];
  int m = std::snprintf(code, sizeof(code), ",U+%04X,",
                        static_cast<unsigned>(codepoint));
  // Line and character fit between the two formatted pieces; empty ones keep their commas, as in
  // "glyphs,12,bold,,,U+05D0,Ros".
  return std::string(table) + "," + std::string(key, n) + line + "," +
         character + std::string(code, m) + source;
}

}  // namespace sheet
