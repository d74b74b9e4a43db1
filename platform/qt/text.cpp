// DrawTextW on a window surface or a 32-bit bitmap: the text is split into
// lines the GDI way (explicit line breaks, then word breaks within the
// rectangle's width), laid out by the toolkit, and painted by a QPainter
// over the surface's own pixels, clipped to the rectangle. The toolkit lays
// out and paints text on images from any thread once its application object
// exists, as long as no two threads paint on one image at once; that object
// must be made on the main thread, so only the main thread starts it here.
#include <sys/syscall.h>
#include <unistd.h>

#include "driver.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "application.h"

namespace glyphmere {
namespace {

// One line of the input between explicit line breaks, with the positions of
// the characters a '&' prefix underlines.
struct Paragraph {
  QString text;
  std::vector<int> underlined;
};

bool IsLineBreak(WCHAR c) { return c == u'\r' || c == u'\n'; }

// Splits the text at CR, LF and CR LF (unless single-line) and resolves the
// '&' prefixes (unless DT_NOPREFIX): "&&" is one '&', '&' before another
// character underlines it and is not drawn.
std::vector<Paragraph> SplitText(const WCHAR* text, int length, bool single,
                                 bool prefix) {
  std::vector<Paragraph> paragraphs(1);
  bool underline_next = false;
  for (int i = 0; i < length; i++) {
    WCHAR c = text[i];
    if (!single && IsLineBreak(c)) {
      if (c == u'\r' && i + 1 < length && text[i + 1] == u'\n') i++;
      paragraphs.emplace_back();
      underline_next = false;
      continue;
    }
    Paragraph& current = paragraphs.back();
    if (prefix && c == u'&' && !underline_next) {
      if (i + 1 < length && text[i + 1] == u'&') {
        current.text.append(QChar(u'&'));
        i++;
      } else {
        underline_next = true;
      }
      continue;
    }
    if (underline_next) current.underlined.push_back(current.text.size());
    underline_next = false;
    current.text.append(QChar(c));
  }
  return paragraphs;
}

QColor ColorOf(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// The process's first thread, the one main() runs on, has the process's id
// as its thread id.
bool OnMainThread() {
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

QFont FontOf(const TextFont& font) {
  QFont result = font.family.empty()
                     ? QGuiApplication::font()
                     : QFont(QString::fromStdString(font.family));
  result.setPixelSize(std::max(1, font.pixel_height));
  int weight = font.weight <= 0 ? 400 : std::min(font.weight, 1000);
  result.setWeight(static_cast<QFont::Weight>(weight));
  return result;
}

}  // namespace

int DrawTextOnSurface(const PixelSurface& surface, const WCHAR* text,
                      int length, const RECT& rect, UINT format,
                      const TextFont& font, const TextPaint& paint,
                      RECT* extent) {
  if (extent != nullptr) *extent = {rect.left, rect.top, rect.left, rect.top};
  if (text == nullptr || length <= 0) return 0;
  // Fonts and layouts need the application object: text drawn on the main
  // thread before any window starts the toolkit, headless when there is no
  // display. Another thread cannot start it and draws nothing until it runs.
  if (OnMainThread())
    qt::EnsureApplication(true);
  else if (QCoreApplication::instance() == nullptr)
    return 0;

  bool single = (format & DT_SINGLELINE) != 0;
  std::vector<Paragraph> paragraphs =
      SplitText(text, length, single, (format & DT_NOPREFIX) == 0);

  bool drawable = surface.pixels != nullptr && surface.width > 0 &&
                  surface.height > 0 && surface.stride >= surface.width;
  // The layout is made for the device it is drawn on; a 1x1 image stands in
  // when there is nothing to draw on.
  QImage image = drawable ? QImage(reinterpret_cast<uchar*>(surface.pixels),
                                   surface.width, surface.height,
                                   static_cast<qsizetype>(surface.stride) * 4,
                                   QImage::Format_RGB32)
                          : QImage(1, 1, QImage::Format_RGB32);

  QFont qfont = FontOf(font);
  QFontMetrics metrics(qfont, &image);
  int line_height = metrics.height();
  // Widths and offsets in 64 bits: any RECT is accepted, even one spanning
  // the whole coordinate range.
  int64_t width =
      std::max<int64_t>(0, static_cast<int64_t>(rect.right) - rect.left);
  qreal line_width = static_cast<qreal>(std::min<int64_t>(width, 1 << 24));

  QTextOption option;
  option.setWrapMode((format & DT_WORDBREAK) != 0 && !single
                         ? QTextOption::WordWrap
                         : QTextOption::NoWrap);

  std::vector<std::unique_ptr<QTextLayout>> layouts;
  int lines = 0;
  qreal widest = 0;
  for (const Paragraph& paragraph : paragraphs) {
    auto layout = std::make_unique<QTextLayout>(paragraph.text, qfont, &image);
    layout->setTextOption(option);
    if (!paragraph.underlined.empty()) {
      QTextCharFormat underline;
      underline.setFontUnderline(true);
      QList<QTextLayout::FormatRange> ranges;
      for (int position : paragraph.underlined)
        ranges.append({position, 1, underline});
      layout->setFormats(ranges);
    }
    layout->beginLayout();
    for (;;) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(line_width);
      widest = std::max(widest, line.naturalTextWidth());
      int64_t x = 0;
      if ((format & DT_CENTER) != 0) {
        int64_t text_width =
            static_cast<int64_t>(std::ceil(line.naturalTextWidth()));
        x = (width - text_width) / 2;
      }
      line.setPosition(QPointF(static_cast<qreal>(x),
                               static_cast<qreal>(lines) * line_height));
      lines++;
    }
    layout->endLayout();
    layouts.push_back(std::move(layout));
  }

  int64_t top = rect.top;
  if (single && (format & DT_VCENTER) != 0)
    top += (static_cast<int64_t>(rect.bottom) - rect.top - line_height) / 2;
  int64_t height = static_cast<int64_t>(lines) * line_height;
  if (extent != nullptr) {
    // The whole pixels the widest line covers, and the lines' height.
    int64_t right = rect.left + static_cast<int64_t>(std::ceil(widest));
    int64_t bottom = rect.top + height;
    extent->right = static_cast<LONG>(std::min<int64_t>(right, INT32_MAX));
    extent->bottom = static_cast<LONG>(std::min<int64_t>(bottom, INT32_MAX));
    return static_cast<int>(std::clamp<int64_t>(height, INT_MIN, INT_MAX));
  }

  // The rectangle's part inside the image (right and bottom exclusive).
  int64_t clip_left = std::max<int64_t>(rect.left, 0);
  int64_t clip_top = std::max<int64_t>(rect.top, 0);
  int64_t clip_right = std::min<int64_t>(rect.right, image.width());
  int64_t clip_bottom = std::min<int64_t>(rect.bottom, image.height());
  QRect clip;
  if (clip_left < clip_right && clip_top < clip_bottom)
    clip = QRect(static_cast<int>(clip_left), static_cast<int>(clip_top),
                 static_cast<int>(clip_right - clip_left),
                 static_cast<int>(clip_bottom - clip_top));
  if (drawable && !clip.isEmpty()) {
    QPainter painter(&image);
    painter.setClipRect(clip);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(ColorOf(paint.color));
    QPointF origin(static_cast<qreal>(rect.left), static_cast<qreal>(top));
    for (const auto& layout : layouts) {
      if (paint.opaque) {
        for (int i = 0; i < layout->lineCount(); i++) {
          QTextLine line = layout->lineAt(i);
          painter.fillRect(QRectF(origin.x() + line.x(), origin.y() + line.y(),
                                  line.naturalTextWidth(), line_height),
                           ColorOf(paint.background));
        }
      }
      layout->draw(&painter, origin);
    }
    painter.end();
    // The toolkit writes opaque pixels (top byte 0xFF); the surface keeps
    // that byte zero.
    for (int y = clip.top(); y <= clip.bottom(); y++) {
      uint32_t* row =
          surface.pixels + static_cast<ptrdiff_t>(y) * surface.stride;
      for (int x = clip.left(); x <= clip.right(); x++) row[x] &= 0x00FFFFFFu;
    }
  }

  if (single && (format & DT_VCENTER) != 0) height += top - rect.top;
  return static_cast<int>(std::clamp<int64_t>(height, INT_MIN, INT_MAX));
}

}  // namespace glyphmere
