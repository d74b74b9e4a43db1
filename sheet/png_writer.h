// The sheet's PNG file, written as it is composed: 8-bit RGB, one scanline
// at a time from the layer's 32-bit pixels, so that no whole picture is
// ever held.
#ifndef GLYPHMERE_SHEET_PNG_WRITER_H
#define GLYPHMERE_SHEET_PNG_WRITER_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace sheet {

// zlib's level 1 and no row filter: the picture is mostly flat runs, which
// deflate finds at once, and the filters cost more time than they save
// bytes here (bench/README.md has the measurements).
constexpr int kPngLevel = 1;

class PngWriter {
 public:
  PngWriter() = default;
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Creates the file; false when it cannot be created.
  bool Open(const std::string& path);
  // Writes the header; the rows follow.
  bool Start(int width, int height, int level = kPngLevel);
  // One scanline of `width` pixels 0x00RRGGBB.
  bool WriteRow(const uint32_t* pixels);
  // The end of the image, and the file closed; false on any write error.
  bool Finish();

 private:
  std::FILE* file_ = nullptr;
  void* png_ = nullptr;
  void* info_ = nullptr;
  bool failed_ = false;
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_PNG_WRITER_H
