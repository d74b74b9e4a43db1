// --chars: its items parsed on the command line and resolved to characters
// once the reference's face is open.
#include "sheet/fonts/charset.h"

#include <unicode/uchar.h>

#include <cstdlib>
#include <unordered_set>

#include "sheet/fonts/sources.h"
#include "sheet/io/inputs.h"

namespace sheet {

namespace {

// "U+" and 4 to 6 hexadecimal digits, upper or lower case.
bool ParseCode(const std::string& text, char32_t* code) {
  // Checked first so that the prefix test and the offset 2 below stay inside the text: two
  // characters of prefix and 4 to 6 digits make 6 to 8.
  if (text.size() < 6 || text.size() > 8 ||
      (text.compare(0, 2, "U+") != 0 && text.compare(0, 2, "u+") != 0))
    return false;
  // strtoul would also take a sign, leading blanks or a second prefix such as 0x, so only plain
  // digits may reach it.
  if (text.find_first_not_of("0123456789ABCDEFabcdef", 2) != std::string::npos)
    return false;
  unsigned long value = std::strtoul(text.c_str() + 2, nullptr, 16);
  // Six digits can spell up to 0xFFFFFF, past the last Unicode code point.
  if (value > 0x10FFFF) return false;
  *code = static_cast<char32_t>(value);
  return true;
}

// One UTF-8 character and nothing else.
bool ParseLiteral(const std::string& text, char32_t* code) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  if (n == 0) return false;
  // The lead byte alone gives the length; 0 marks a continuation byte or a lead no UTF-8 character
  // has.
  size_t length = s[0] < 0x80             ? 1
                  : (s[0] & 0xE0) == 0xC0 ? 2
                  : (s[0] & 0xF0) == 0xE0 ? 3
                  : (s[0] & 0xF8) == 0xF0 ? 4
                                          : 0;
  // An exact match refuses both a cut-off character and trailing text, and keeps the loop below
  // within the string.
  if (length == 0 || length != n) return false;
  // The lead's length bits are masked off, then each following byte adds six bits: D7 90 gives
  // 0x17, then 0x17 << 6 | 0x10 = 0x5D0.
  char32_t value = length == 1   ? s[0]
                   : length == 2 ? s[0] & 0x1F
                   : length == 3 ? s[0] & 0x0F
                                 : s[0] & 0x07;
  for (size_t i = 1; i < length; i++) {
    if ((s[i] & 0xC0) != 0x80) return false;
    value = (value << 6) | (s[i] & 0x3F);
  }
  // Overlong forms are not UTF-8.
  static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80, for example, decodes to 0, below the 0x80 a two-byte form must reach. Surrogates pass
  // here and are refused by ParseItem.
  if (value < kLeast[length] || value > 0x10FFFF) return false;
  *code = value;
  return true;
}

// True for what fits one UTF-16 unit by itself, which makes the casts to char16_t and the index
// into FaceCharacters' table valid.
bool Drawable(char32_t code) {
  return code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF);
}

bool ParseItem(const std::string& item, CharItem* out, std::string* error) {
  auto bad = [&](const std::string& why) {
    *error = "bad --chars item '" + Escaped(item) + "': " + why;
    return false;
  };
  // clang-format off
  if (item == "list") { out->kind = CharItem::kList; return true; }
  if (item == "hebrew") { out->kind = CharItem::kHebrew; return true; }
  if (item == "font") { out->kind = CharItem::kFont; return true; }
  // clang-format on
  if (item.empty()) return bad("an empty item");
  out->kind = CharItem::kRange;
  // The search starts after the prefix, so a lone "-" is a literal; in "U+05D0-U+05EA" the dash is
  // found at 6 and both halves go to ParseCode.
  size_t dash = item.find('-', 2);
  bool range = item.size() > 2 && item.compare(0, 2, "U+") == 0 &&
               dash != std::string::npos;
  if (range || (item.size() > 2 && item.compare(0, 2, "u+") == 0 &&
                dash != std::string::npos)) {
    if (!ParseCode(item.substr(0, dash), &out->first) ||
        !ParseCode(item.substr(dash + 1), &out->last))
      return bad("a range is U+XXXX-U+XXXX");
    if (out->last < out->first) return bad("the range ends before it starts");
  } else if (ParseCode(item, &out->first) || ParseLiteral(item, &out->first)) {
    // A single character is stored as a range of one, so ResolveChars needs no case for it.
    out->last = out->first;
  } else {
    return bad(
        "an item is U+XXXX, U+XXXX-U+XXXX, one character, list, hebrew or "
        "font");
  }
  for (char32_t c : {out->first, out->last})
    if (!Drawable(c))
      return bad(c > 0xFFFF ? "characters past U+FFFF cannot be drawn"
                            : "a surrogate is not a character");
  // Both ends can be drawable with surrogates between them, as in U+D7FF-U+E000. After this check
  // no character of the range is a surrogate.
  if (out->first < 0xD800 && out->last > 0xDFFF)
    return bad("a range may not span the surrogates U+D800-U+DFFF");
  return true;
}

}  // namespace

bool ParseChars(const std::string& text, std::vector<CharItem>* items,
                std::string* error) {
  items->clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    CharItem item;
    // Without a further comma the count is huge and substr stops at the end of the text. A
    // trailing comma leaves an empty last item, which is refused; a comma itself can only be asked
    // for as U+002C.
    if (!ParseItem(text.substr(start, comma - start), &item, error))
      return false;
    items->push_back(item);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Which code points count as assigned follows the Unicode data of the ICU library in use.
std::u16string HebrewCharacters() {
  std::u16string characters;
  for (auto [first, last] :
       {std::pair<char16_t, char16_t>{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}})
    for (char32_t c = first; c <= last; c++)
      if (u_charType(static_cast<UChar32>(c)) != U_UNASSIGNED)
        characters.push_back(static_cast<char16_t>(c));
  return characters;
}

std::u16string FaceCharacters(FT_Face face) {
  std::u16string characters;
  if (face == nullptr) return characters;
  // FreeType makes a Unicode map current when the face has one; a symbol
  // font's characters sit in its map at U+F000 and up, where the dialog's
  // chain looks for a character it does not find (the code + 0xF000).
  bool symbol = face->charmap != nullptr &&
                face->charmap->encoding == FT_ENCODING_MS_SYMBOL;
  if (face->charmap == nullptr) {
    for (int i = 0; i < face->num_charmaps && !symbol; i++)
      if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL)
        symbol = FT_Set_Charmap(face, face->charmaps[i]) == 0;
    if (!symbol) return characters;
  }
  // One flag per character sorts and merges the codes: in a symbol map 0xF041 and 0x41 both mark
  // 0x41.
  std::vector<bool> mapped(0x10000, false);
  // FreeType reports the end of the map by setting the glyph index to 0, not by the character code
  // returned.
  FT_UInt index = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
       c = FT_Get_Next_Char(face, c, &index)) {
    FT_ULong character = symbol && c >= 0xF000 && c <= 0xFFFF ? c - 0xF000 : c;
    if (Drawable(static_cast<char32_t>(character))) mapped[character] = true;
  }
  // The counter is wider than char16_t, which would wrap after 0xFFFF and never end the loop.
  for (char32_t c = 0; c <= 0xFFFF; c++)
    if (mapped[c]) characters.push_back(static_cast<char16_t>(c));
  return characters;
}

std::u16string ResolveChars(const std::vector<CharItem>& items,
                            const std::u16string& list,
                            FT_Face reference_regular) {
  std::u16string characters;
  std::unordered_set<char16_t> seen;
  // insert reports whether the character is new, so the first place wins: "U+05D1,hebrew" puts
  // U+05D1 first and leaves it out of the block that follows.
  auto add = [&](char16_t c) {
    if (seen.insert(c).second) characters.push_back(c);
  };
  for (const CharItem& item : items) switch (item.kind) {
      case CharItem::kList:
        for (char16_t c : list) add(c);
        break;
      case CharItem::kHebrew:
        for (char16_t c : HebrewCharacters()) add(c);
        break;
      case CharItem::kFont:
        for (char16_t c : FaceCharacters(reference_regular)) add(c);
        break;
      case CharItem::kRange:
        for (char32_t c = item.first; c <= item.last; c++)
          add(static_cast<char16_t>(c));
        break;
    }
  return characters;
}

}  // namespace sheet
