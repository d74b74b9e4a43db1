// The dialog font from the template's FONT statement, and the dialog base
// units measured on it the way the platform measures them.
#include "dialog_font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <string>

#include "convert.h"

namespace glyphmere::qt {
namespace {

// What the platform measures its average character width on.
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The program declares no DPI awareness, so its pixels are logical ones at
// 96 per inch: a 9 point font is 12 pixels high.
constexpr int kLogicalDpi = 96;

bool SameFace(const std::u16string& face, const char* name) {
  if (face.size() != std::char_traits<char>::length(name)) return false;
  for (size_t i = 0; i < face.size(); i++) {
    char16_t a = face[i], b = static_cast<char16_t>(name[i]);
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// The system's sans face. Asked for by the generic name with a style hint:
// fontconfig answers names it does not know with whatever it ranks first,
// which need not be a sans face.
QString SansFamily() {
  QFont probe(QStringLiteral("Sans Serif"));
  probe.setStyleHint(QFont::SansSerif);
  return QFontInfo(probe).family();
}

}  // namespace

// "MS Shell Dlg" (and its variants) is the platform's logical name for its
// dialog face and maps to the sans face; a real family that is not
// installed falls back to it too.
QFont DialogFontOf(const DialogTemplate& dialog_template) {
  QString family = SansFamily();
  int points = 9;
  if (dialog_template.has_font) {
    points = dialog_template.point_size;
    const std::u16string& face = dialog_template.face_name;
    bool logical = SameFace(face, "MS Shell Dlg") ||
                   SameFace(face, "MS Shell Dlg 2") || face.empty();
    if (!logical) {
      QFont wanted(ToQString(face));
      wanted.setStyleHint(QFont::SansSerif);
      QString found = QFontInfo(wanted).family();
      if (found.compare(ToQString(face), Qt::CaseInsensitive) == 0)
        family = found;
    }
  }
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, MulDivRound(points, kLogicalDpi, 72)));
  return font;
}

DialogUnits DialogUnitsOf(const QFont& font) {
  QFontMetrics metrics(font);
  DialogUnits units;
  units.base_x = BaseUnitFromLetterWidth(
      metrics.horizontalAdvance(QString::fromLatin1(kLetters)));
  units.base_y = metrics.height();
  return units;
}

}  // namespace glyphmere::qt
