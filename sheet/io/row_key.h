// The key that begins a row of the tables and names it everywhere else (the
// changes table, the report's rows gone, the baseline's matching): formatted
// here alone, so that a row written and a row looked up always agree.
#ifndef GLYPHMERE_SHEET_ROW_KEY_H
#define GLYPHMERE_SHEET_ROW_KEY_H

#include <cstdint>
#include <string>

namespace sheet {

// The weights as the tables and the report name them: 0 regular, 1 bold
// (the dialog's "Bold" box).
extern const char* const kWeightNames[2];

// "size,weight,U+XXXX,source" of a glyph row.
std::string GlyphRowKey(int size, int weight, uint32_t codepoint,
                        const std::string& source);
// "size,weight,line,char,U+XXXX,source" of a text row; `line` as written
// (from 1).
std::string TextRowKey(int size, int weight, int line, int character,
                       uint32_t codepoint, const std::string& source);

// "table,size,weight,line,char,U+XXXX,source" that begins a row of the
// changes table: `table` "glyphs" or "text", and for a glyph row `line` and
// `character` empty.
std::string ChangesRowKey(const char* table, int size, int weight,
                          const std::string& line, const std::string& character,
                          uint32_t codepoint, const std::string& source);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_ROW_KEY_H
