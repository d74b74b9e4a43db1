// render_view: the glyph view that the Linux program paints for one state of
// the dialog (source, weight, pixel size, character, client size), written
// as a PPM file. It opens the six faces as WinMain does, loads the character
// list from the program's resources and calls the program's own painter,
// DoPaint, on a pixel surface erased to the dialog's background colour.
// The Windows program's end-to-end suite compares its screenshots with
// these pictures.
//
//   render_view --fonts DIR --client WxH --source 0|1|2 [--bold]
//               --size N --index I --output FILE.ppm
//
// The painter reads the client rectangle and the controls through the
// dialog's window handle. Here there is no dialog: the link wraps those
// calls (-Wl,--wrap, see tools/CMakeLists.txt) and this file answers them
// for one window handle of its own, passing every other handle on to the
// layer.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "gdi_surface.h"

namespace {

// The dialog state the painter reads, as the controls would hold it.
struct ViewState {
  int width = 0;
  int height = 0;
  int source = 0;  // entry of the source list: 0 Win, 1 Ros, 2 Wine
  bool bold = false;
  int size = 0;  // the size box's integer
};

ViewState view;
// The window handle that stands for the dialog; never dereferenced.
int view_window_tag;
HWND const kViewWindow = reinterpret_cast<HWND>(&view_window_tag);

// Control identifiers of the dialog template.
constexpr int kSourceList = 0x470;  // cmb1
constexpr int kSizeBox = 0x480;     // edt1
constexpr int kBoldBox = 0x410;     // chx1

}  // namespace

extern "C" {

BOOL WINAPI __real_GetClientRect(HWND window, LPRECT rect);
UINT WINAPI __real_GetDlgItemInt(HWND dialog, int id, BOOL* translated,
                                 BOOL is_signed);
LRESULT WINAPI __real_SendDlgItemMessageW(HWND dialog, int id, UINT message,
                                          WPARAM wparam, LPARAM lparam);
UINT WINAPI __real_IsDlgButtonChecked(HWND dialog, int id);
LRESULT WINAPI __real_SendMessageW(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam);

BOOL WINAPI __wrap_GetClientRect(HWND window, LPRECT rect) {
  if (window != kViewWindow) return __real_GetClientRect(window, rect);
  rect->left = 0;
  rect->top = 0;
  rect->right = view.width;
  rect->bottom = view.height;
  return TRUE;
}

UINT WINAPI __wrap_GetDlgItemInt(HWND dialog, int id, BOOL* translated,
                                 BOOL is_signed) {
  if (dialog != kViewWindow)
    return __real_GetDlgItemInt(dialog, id, translated, is_signed);
  if (translated != nullptr) *translated = id == kSizeBox;
  return id == kSizeBox ? static_cast<UINT>(view.size) : 0;
}

LRESULT WINAPI __wrap_SendDlgItemMessageW(HWND dialog, int id, UINT message,
                                          WPARAM wparam, LPARAM lparam) {
  if (dialog != kViewWindow)
    return __real_SendDlgItemMessageW(dialog, id, message, wparam, lparam);
  if (id == kSourceList && message == CB_GETCURSEL) return view.source;
  return 0;
}

UINT WINAPI __wrap_IsDlgButtonChecked(HWND dialog, int id) {
  if (dialog != kViewWindow) return __real_IsDlgButtonChecked(dialog, id);
  return id == kBoldBox && view.bold ? BST_CHECKED : BST_UNCHECKED;
}

// The painter asks the dialog for its font only to write the notice shown
// when a glyph cannot be drawn; without a dialog there is none.
LRESULT WINAPI __wrap_SendMessageW(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) {
  if (window != kViewWindow)
    return __real_SendMessageW(window, message, wparam, lparam);
  return 0;
}

}  // extern "C"

namespace {

int Usage() {
  std::fputs(
      "usage: render_view --fonts DIR --client WxH --source 0|1|2 [--bold]\n"
      "                   --size N --index I --output FILE.ppm\n",
      stderr);
  return 2;
}

bool ParseInt(const char* text, int* value) {
  errno = 0;
  char* end = nullptr;
  long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != 0 || parsed < INT32_MIN ||
      parsed > INT32_MAX)
    return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool ParseClient(const char* text, int* width, int* height) {
  std::string client(text);
  size_t x = client.find('x');
  if (x == std::string::npos) return false;
  return ParseInt(client.substr(0, x).c_str(), width) &&
         ParseInt(client.substr(x + 1).c_str(), height) && *width > 0 &&
         *height > 0;
}

// The six faces under their local names, in WinMain's order.
bool OpenFonts(const std::string& folder) {
  struct Face {
    FT_Face* face;
    const char* name;
  };
  const Face faces[] = {
      {&win_face, "win-tahoma.ttf"},   {&win_bold_face, "win-tahomabd.ttf"},
      {&ros_face, "ros-tahoma.ttf"},   {&ros_bold_face, "ros-tahomabd.ttf"},
      {&wine_face, "wine-tahoma.ttf"}, {&wine_bold_face, "wine-tahomabd.ttf"},
  };
  for (const Face& face : faces) {
    std::string path = folder + "/" + face.name;
    if (LoadFace(face.face, path.c_str()) != 0) {
      std::fprintf(stderr, "render_view: cannot open %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

bool WritePpm(const char* path, const glyphmere::PixelSurface& surface) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", surface.width, surface.height);
  std::vector<unsigned char> row(static_cast<size_t>(surface.width) * 3);
  for (int y = 0; y < surface.height; y++) {
    const uint32_t* pixels =
        surface.pixels + static_cast<size_t>(y) * surface.stride;
    for (int x = 0; x < surface.width; x++) {
      row[3 * x] = static_cast<unsigned char>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(pixels[x]);
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fonts;
  const char* output = nullptr;
  int index = -1;
  bool have_client = false, have_source = false, have_size = false;
  for (int i = 1; i < argc; i++) {
    std::string option = argv[i];
    if (option == "--bold") {
      view.bold = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (option == "--fonts") {
      fonts = value;
    } else if (option == "--output") {
      output = value;
    } else if (option == "--client") {
      if (!ParseClient(value, &view.width, &view.height)) return Usage();
      have_client = true;
    } else if (option == "--source") {
      if (!ParseInt(value, &view.source) || view.source < 0 || view.source > 2)
        return Usage();
      have_source = true;
    } else if (option == "--size") {
      if (!ParseInt(value, &view.size)) return Usage();
      have_size = true;
    } else if (option == "--index") {
      if (!ParseInt(value, &index)) return Usage();
    } else {
      return Usage();
    }
  }
  if (fonts.empty() || output == nullptr || !have_client || !have_source ||
      !have_size || index < 0)
    return Usage();

  LoadStringW(nullptr, 1, szText, 128);
  cchText = lstrlenW(szText);
  if (index >= cchText) {
    std::fprintf(stderr, "render_view: index %d outside the %d characters\n",
                 index, cchText);
    return 2;
  }
  ich = index;

  if (FT_Init_FreeType(&freetype) != 0) return 1;
  if (!OpenFonts(fonts)) return 1;

  std::vector<uint32_t> pixels(static_cast<size_t>(view.width) * view.height,
                               glyphmere::GetSystemColor(COLOR_BTNFACE));
  // COLORREF is 0x00BBGGRR, a surface pixel 0x00RRGGBB.
  for (uint32_t& pixel : pixels)
    pixel = (pixel & 0xFF00) | ((pixel & 0xFF) << 16) | ((pixel >> 16) & 0xFF);
  glyphmere::PixelSurface surface;
  surface.pixels = pixels.data();
  surface.width = view.width;
  surface.height = view.height;
  surface.stride = view.width;

  HDC dc = glyphmere::CreateSurfaceDC(surface);
  if (dc == nullptr) {
    std::fputs("render_view: no device context for the surface\n", stderr);
    return 1;
  }
  DoPaint(kViewWindow, dc);
  glyphmere::DeleteSurfaceDC(dc);
  // A glyph that cannot be drawn was named on standard output by the
  // painter, as in the program.
  std::fflush(stdout);

  FT_Done_FreeType(freetype);
  if (!WritePpm(output, surface)) {
    std::fprintf(stderr, "render_view: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
