// PNG output through libpng. libpng reports errors by a long jump, so each
// call into it sits alone in a function with its own setjmp and nothing
// with a destructor in between; a failure is remembered and every later
// call does nothing.
#include "sheet/png_writer.h"

#include <png.h>

namespace sheet {

namespace {

png_structp Png(void* png) { return static_cast<png_structp>(png); }
png_infop Info(void* info) { return static_cast<png_infop>(info); }

}  // namespace

PngWriter::~PngWriter() {
  if (png_ != nullptr) {
    png_structp png = Png(png_);
    png_infop info = Info(info_);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
  if (file_ != nullptr) std::fclose(file_);
}

bool PngWriter::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

bool PngWriter::Start(int width, int height, int level) {
  if (file_ == nullptr || failed_) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return !(failed_ = true);
  png_infop info = png_create_info_struct(png);
  png_ = png;
  info_ = info;
  if (info == nullptr) return !(failed_ = true);
  if (setjmp(png_jmpbuf(png)) != 0) return !(failed_ = true);
  png_init_io(png, file_);
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The surfaces hold B, G, R and an unused byte in memory order: libpng
  // swaps to RGB and drops the fourth byte itself.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  return true;
}

bool PngWriter::WriteRow(const uint32_t* pixels) {
  if (png_ == nullptr || failed_) return false;
  png_structp png = Png(png_);
  if (setjmp(png_jmpbuf(png)) != 0) return !(failed_ = true);
  png_write_row(png, reinterpret_cast<png_const_bytep>(pixels));
  return true;
}

bool PngWriter::Finish() {
  if (png_ != nullptr && !failed_) {
    png_structp png = Png(png_);
    if (setjmp(png_jmpbuf(png)) != 0) {
      failed_ = true;
    } else {
      png_write_end(png, nullptr);
    }
  }
  bool ok = png_ != nullptr && !failed_;
  if (file_ != nullptr) {
    ok = std::fflush(file_) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
  }
  return ok;
}

}  // namespace sheet
