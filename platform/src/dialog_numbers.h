// The text of integers in dialog controls, as SetDlgItemInt writes it and
// GetDlgItemInt reads it back.
#ifndef GLYPHMERE_PLATFORM_DIALOG_NUMBERS_H
#define GLYPHMERE_PLATFORM_DIALOG_NUMBERS_H

#include <windows.h>

#include <string>

namespace glyphmere {

// Decimal text of `value`, taken as a signed 32-bit value when `is_signed`.
std::u16string FormatDialogInt(UINT value, bool is_signed);

// GetDlgItemInt's reading of a control's text: leading blanks are skipped,
// then an optional sign ('-' only when `is_signed`; '+' always), then
// decimal digits up to the first other character. No digit, or a value
// beyond INT_MAX (signed, in magnitude, so INT_MIN too) or UINT_MAX
// (unsigned), gives 0 and *ok false.
UINT ParseDialogInt(const std::u16string& text, bool is_signed, bool* ok);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_DIALOG_NUMBERS_H
