// Integer text of dialog controls, as GetDlgItemInt reads it: spaces and
// tabs skipped, one sign, decimal digits, and the first other character
// ends the number without making it fail.
#include "dialog_numbers.h"

#include <cstdint>

namespace glyphmere {

std::u16string FormatDialogInt(UINT value, bool is_signed) {
  bool negative = is_signed && static_cast<int32_t>(value) < 0;
  // The magnitude of INT_MIN does not fit an int; work in 64 bits.
  uint64_t magnitude = negative ? static_cast<uint64_t>(-static_cast<int64_t>(
                                      static_cast<int32_t>(value)))
                                : static_cast<uint64_t>(value);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

UINT ParseDialogInt(const std::u16string& text, bool is_signed, bool* ok) {
  *ok = false;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) i++;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || (is_signed && text[i] == u'-'))) {
    negative = text[i] == u'-';
    i++;
  }
  const uint64_t limit = is_signed ? INT32_MAX : UINT32_MAX;
  uint64_t value = 0;
  size_t first_digit = i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; i++) {
    value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
    if (value > limit) return 0;
  }
  if (i == first_digit) return 0;
  *ok = true;
  if (negative) return static_cast<UINT>(-static_cast<int64_t>(value));
  return static_cast<UINT>(value);
}

}  // namespace glyphmere
