// The dialog font: the template's face and point size as a toolkit font,
// and the dialog base units measured on it, which turn the template's
// dialog units into pixels.
#ifndef GLYPHMERE_PLATFORM_QT_DIALOG_FONT_H
#define GLYPHMERE_PLATFORM_QT_DIALOG_FONT_H

#include <QFont>

#include "dialog_template.h"

namespace glyphmere::qt {

// The font of a template: its face at its point size, in pixels at 96 per
// inch; the system's sans face for the platform's logical dialog face, for
// a face that is not installed and for a template without a font.
QFont DialogFontOf(const DialogTemplate& dialog_template);

// The base units of a font: the average width of the 52 letters A..Z a..z,
// rounded, and the font's height.
DialogUnits DialogUnitsOf(const QFont& font);

}  // namespace glyphmere::qt

#endif  // GLYPHMERE_PLATFORM_QT_DIALOG_FONT_H
