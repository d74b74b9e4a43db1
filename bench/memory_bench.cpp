// Peak resident memory of one paint of a tall letter (lamed, U+05DC) in a
// 3840 x 2160 window: at the largest size the size box takes (9999 px) and
// at the size that fits the window, against the floor a paint cannot go
// below, FreeType's glyph bitmap plus the gray image made from it.
//
//   glyphmere_memory_bench [FONT]   (default: "Win" regular of the demo set)
//
// Each size is painted in a child process of its own, so that its peak
// (VmHWM) is its own; the window's surface is touched before the paint, as
// a shown window's is.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog/dialog.h"
#include "engine/geometry.h"
#include "platform/extensions/surface_dc.h"
#include "support/support.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr WCHAR kLamed = 0x05DC;
constexpr int kLargestSize = 9999;  // the size box's limit

// A /proc/self/status field in kB.
long StatusKb(const char* field) {
  FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return -1;
  char line[256];
  long value = -1;
  size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, file) != nullptr)
    if (std::strncmp(line, field, length) == 0 && line[length] == ':')
      value = std::atol(line + length + 1);
  std::fclose(file);
  return value;
}

struct Figures {
  long before_kb = 0, peak_kb = 0;
  size_t bitmap_bytes = 0, image_bytes = 0;
  unsigned width = 0, rows = 0;
  bool painted = false;
};

// In the child: the floor from FreeType directly (its bitmap's pitch times
// rows, the 8-bit image's four-byte-aligned stride times rows), measured on
// a face of its own after the paint, then the paint's figures.
Figures Measure(const std::string& font, int size) {
  Figures figures;
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, font.c_str(), 0, &face) != 0)
    return figures;
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0x00F0F0F0);
  glyphmere::PixelSurface surface{pixels.data(), kWidth, kHeight, kWidth};
  HDC hdc = glyphmere::CreateSurfaceDC(surface);
  figures.before_kb = StatusKb("VmRSS");
  RECT client = {0, 0, kWidth, kHeight};
  figures.painted =
      PaintGlyphView(hdc, &client, face, size, kLamed, NULL) != FALSE;
  figures.peak_kb = StatusKb("VmHWM");
  glyphmere::DeleteSurfaceDC(hdc);

  FT_Face reference;
  if (FT_New_Face(library, font.c_str(), 0, &reference) == 0 &&
      FT_Set_Pixel_Sizes(reference, 0, size) == 0 &&
      FT_Load_Char(reference, kLamed, FT_LOAD_RENDER) == 0) {
    const FT_Bitmap& bitmap = reference->glyph->bitmap;
    figures.width = bitmap.width;
    figures.rows = bitmap.rows;
    figures.bitmap_bytes = size_t(std::abs(bitmap.pitch)) * bitmap.rows;
    figures.image_bytes = size_t((bitmap.width + 3) & ~3u) * bitmap.rows;
  }
  FT_Done_FreeType(library);
  return figures;
}

bool Run(const std::string& font, const char* label, int size) {
  int channel[2];
  if (pipe(channel) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Figures figures = Measure(font, size);
    ssize_t written = write(channel[1], &figures, sizeof figures);
    _exit(written == sizeof figures ? 0 : 1);
  }
  close(channel[1]);
  Figures figures;
  bool read_all = read(channel[0], &figures, sizeof figures) == sizeof figures;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read_all || !figures.painted || figures.rows == 0) {
    std::printf("%-14s %5d px: no figures (the glyph did not paint)\n", label,
                size);
    return false;
  }
  double floor_mib = (figures.bitmap_bytes + figures.image_bytes) / 1048576.0;
  double paint_mib = (figures.peak_kb - figures.before_kb) / 1024.0;
  std::printf(
      "%-14s %5d px: bitmap %u x %u, floor %.1f MiB (bitmap %.1f + image "
      "%.1f); before the paint %.1f MiB, peak %.1f MiB, paint %.1f MiB = "
      "%.2f x floor\n",
      label, size, figures.width, figures.rows, floor_mib,
      figures.bitmap_bytes / 1048576.0, figures.image_bytes / 1048576.0,
      figures.before_kb / 1024.0, figures.peak_kb / 1024.0, paint_mib,
      paint_mib / floor_mib);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string font = argc > 1 ? argv[1] : support::DemoFonts().files[0][0];
  if (font.empty()) {
    std::fprintf(stderr, "no font: give one, or install the demo fonts\n");
    return 1;
  }
  RECT client = {0, 0, kWidth, kHeight};
  RECT area = GetDrawingArea(&client);
  int fitted = GetFittedSize(&area);
  std::printf("%s, lamed, %d x %d window\n", font.c_str(), kWidth, kHeight);
  bool ok = Run(font, "largest size", kLargestSize);
  ok = Run(font, "fitted size", fitted) && ok;
  return ok ? 0 : 1;
}
