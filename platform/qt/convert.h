// Conversions between the Win32 subset's values and the toolkit's: UTF-16
// text, rectangles, and COLORREF to the pixels of a window surface.
#ifndef GLYPHMERE_PLATFORM_QT_CONVERT_H
#define GLYPHMERE_PLATFORM_QT_CONVERT_H

#include <windows.h>

#include <QRect>
#include <QString>
#include <cstdint>
#include <string>

namespace glyphmere::qt {

inline QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

inline QRect ToQRect(const RECT& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top);
}

inline RECT FromQRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(),
          rect.top() + rect.height()};
}

// COLORREF (0x00BBGGRR) to a surface pixel (0x00RRGGBB).
inline uint32_t PixelOf(COLORREF color) {
  return (static_cast<uint32_t>(GetRValue(color)) << 16) |
         (static_cast<uint32_t>(GetGValue(color)) << 8) |
         static_cast<uint32_t>(GetBValue(color));
}

}  // namespace glyphmere::qt

#endif  // GLYPHMERE_PLATFORM_QT_CONVERT_H
