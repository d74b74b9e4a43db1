// The sheet's PNG file, written as it is composed: 8-bit RGB from the
// layer's 32-bit pixels, scanline by scanline, so that no whole picture is
// ever held. The scanlines go either through libpng one at a time, or
// compressed in pieces on the workers (one zlib stream cut at byte
// boundaries) that libpng writes as image data chunks in order.
#ifndef GLYPHMERE_SHEET_PNG_WRITER_H
#define GLYPHMERE_SHEET_PNG_WRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sheet/draw/png_settings.h"

namespace sheet {

// Scanlines compressed as one piece of the image data: raw deflate ending
// on a byte boundary, and the Adler-32 of its filtered bytes.
struct PngPiece {
  std::vector<unsigned char> data;
  unsigned long adler = 1;
  unsigned long length = 0;  // filtered bytes in
  bool ok = false;
};
// Any thread may compress pieces at once. `above` is the picture's
// scanline above the piece's first, which the Up filter takes it against;
// without it (null) the first scanline is unfiltered.
PngPiece CompressScanlines(const uint32_t* const* rows, int count, int width,
                           const PngSettings& settings,
                           const uint32_t* above = nullptr);

class PngWriter {
 public:
  PngWriter() = default;
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Writes the header to `file`, which stays the caller's; the rows follow.
  bool Start(std::FILE* file, int width, int height,
             const PngSettings& settings);
  // One scanline of `width` pixels 0x00RRGGBB (not with pieces).
  bool WriteRow(const uint32_t* pixels);
  // The next piece of scanlines (with pieces).
  bool WritePiece(const PngPiece& piece);
  // The end of the image, flushed to the file; false on any write error.
  bool Finish();
  // Why a call failed: libpng's message, or the file system's.
  const std::string& error() const { return error_; }

 private:
  bool Chunk(const char* name, const unsigned char* data, size_t length);
  // libpng's error, warning, write and flush callbacks.
  friend struct PngCallbacks;

  std::FILE* file_ = nullptr;
  void* png_ = nullptr;
  void* info_ = nullptr;
  bool failed_ = false;
  bool pieces_ = false;
  bool first_piece_ = true;
  unsigned long adler_ = 1;
  int level_ = 1;
  std::string error_;
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_PNG_WRITER_H
