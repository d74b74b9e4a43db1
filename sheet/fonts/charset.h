// The characters a run draws (--chars): a comma list of items, in order,
// each a code point (U+05D0), a range (U+05D0-U+05EA), a literal character,
// or a named set: `list` (the dialog's characters, the default), `hebrew`
// (every assigned code point of U+0590 to U+05FF and U+FB1D to U+FB4F) or
// `font` (every character the reference's regular face maps). Duplicates
// are dropped, the first kept. The glyphs go through the dialog's chain,
// which takes UTF-16 units: characters past U+FFFF are refused, and `font`
// takes those of the Basic Multilingual Plane.
#ifndef GLYPHMERE_SHEET_CHARSET_H
#define GLYPHMERE_SHEET_CHARSET_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace sheet {

struct CharItem {
  enum Kind { kRange, kList, kHebrew, kFont };
  Kind kind = kRange;
  char32_t first = 0, last = 0;  // kRange; one code point: first == last
};

// Parses --chars' value; false with a one-line reason naming the item in
// `error`.
bool ParseChars(const std::string& text, std::vector<CharItem>* items,
                std::string* error);

// Every assigned code point of the Hebrew block and the Hebrew
// presentation forms, in code point order.
std::u16string HebrewCharacters();
// Every character of the Basic Multilingual Plane that `face`'s character
// map maps, in code point order (surrogates left out). A face without a
// Unicode map is read through its symbol map (made current), each code at
// U+F000 and up taken as the character 0xF000 below it, as the dialog's
// chain finds it.
std::u16string FaceCharacters(FT_Face face);

// The items' characters in order, duplicates dropped: `list` as given in
// `list`, `font` from `reference_regular`.
std::u16string ResolveChars(const std::vector<CharItem>& items,
                            const std::u16string& list,
                            FT_Face reference_regular);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_CHARSET_H
