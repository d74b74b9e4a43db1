// Pictures of the program written to files: an image of the testing
// interface as an 8-bit RGB PNG (the README's screenshot). The picture goes
// to a temporary file beside the target, renamed over it once it is whole,
// so that a failed write leaves the file that was there.
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "support/support.h"

namespace support {

namespace {

bool WritePngTo(FILE* file, const Image& image);

}  // namespace

bool WritePng(const std::string& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  std::vector<char> temporary(path.begin(), path.end());
  for (char c : std::string(".XXXXXX")) temporary.push_back(c);
  temporary.push_back('\0');
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  mode_t mask = umask(0);
  umask(mask);
  FILE* file = fchmod(fd, 0666 & ~mask) == 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) close(fd);
  bool written = file != nullptr && WritePngTo(file, image);
  if (file != nullptr) written = std::fclose(file) == 0 && written;
  written = written && std::rename(temporary.data(), path.c_str()) == 0;
  if (!written) unlink(temporary.data());
  return written;
}

namespace {

bool WritePngTo(FILE* file, const Image& image) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
  bool written = false;
  // libpng reports its errors by a long jump back here; nothing with a
  // destructor may be created between setjmp and the writes.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; y++) {
      for (int x = 0; x < image.width; x++) {
        uint32_t pixel = image.At(x, y);  // 0x00RRGGBB
        row[3 * x] = static_cast<png_byte>(pixel >> 16);
        row[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
        row[3 * x + 2] = static_cast<png_byte>(pixel);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return written;
}

}  // namespace

}  // namespace support
