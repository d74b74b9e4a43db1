// render_view: the client area of the Linux program for one state of the
// dialog (source, weight, pixel size, character) at a given client size,
// written as a PPM file. It runs the program's own dialog headless on the
// six faces of a folder, resizes it and brings the controls to the state as
// a user would, so that the program repaints: the picture is what the
// program's painter draws on the dialog, over the background that BeginPaint
// erases. The Windows program's end-to-end suite compares its screenshots
// with these pictures. `--size fitted` keeps the size the program wrote for
// the client area; a number is typed into the size box.
//
//   QT_QPA_PLATFORM=offscreen render_view --fonts DIR --client WxH
//       --source 0|1|2 [--bold] --size N|fitted --index I --output FILE.ppm
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "support/support.h"

namespace {

int Usage() {
  std::fputs(
      "usage: render_view --fonts DIR --client WxH --source 0|1|2 [--bold]\n"
      "                   --size N|fitted --index I --output FILE.ppm\n",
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

bool WritePpm(const char* path, const support::Image& image) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
  std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
  for (int y = 0; y < image.height; y++) {
    for (int x = 0; x < image.width; x++) {
      uint32_t pixel = image.At(x, y);
      row[3 * x] = static_cast<unsigned char>(pixel >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(pixel);
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fonts;
  const char* output = nullptr;
  int width = 0, height = 0;
  bool have_client = false, have_source = false, have_size = false;
  bool have_index = false;
  support::ViewState state;
  for (int i = 1; i < argc; i++) {
    std::string option = argv[i];
    if (option == "--bold") {
      state.bold = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (option == "--fonts") {
      fonts = value;
    } else if (option == "--output") {
      output = value;
    } else if (option == "--client") {
      have_client = ParseClient(value, &width, &height);
      if (!have_client) return Usage();
    } else if (option == "--source") {
      have_source = ParseInt(value, &state.source) && state.source >= 0 &&
                    state.source <= 2;
      if (!have_source) return Usage();
    } else if (option == "--size") {
      state.typed_size = std::string(value) != "fitted";
      have_size = !state.typed_size || ParseInt(value, &state.size);
      if (!have_size) return Usage();
    } else if (option == "--index") {
      have_index = ParseInt(value, &state.character) && state.character >= 0;
      if (!have_index) return Usage();
    } else {
      return Usage();
    }
  }
  if (fonts.empty() || output == nullptr || !have_client || !have_source ||
      !have_size || !have_index)
    return Usage();

  if (!support::OpenFaces(support::FontsIn(fonts))) {
    std::fprintf(stderr, "render_view: cannot open the six fonts in %s\n",
                 fonts.c_str());
    return 1;
  }
  if (state.character >= cchText) {
    std::fprintf(stderr, "render_view: index %d outside the %d characters\n",
                 state.character, cchText);
    support::CloseFaces();
    return 2;
  }

  support::Image image;
  support::WithProgramDialog([&](HWND dialog) {
    if (support::ShowView(dialog, width, height, state))
      image = glyphmere::testing::CaptureSurface(dialog);
  });
  support::CloseFaces();
  // A glyph that cannot be drawn was named on standard output by the
  // painter, as in the program.
  std::fflush(stdout);

  if (image.width != width || image.height != height) {
    std::fprintf(stderr, "render_view: the dialog's client area is %dx%d\n",
                 image.width, image.height);
    return 1;
  }
  if (!WritePpm(output, image)) {
    std::fprintf(stderr, "render_view: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
