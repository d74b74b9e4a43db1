// PNG output through libpng. libpng reports errors by a long jump, so each
// call into it sits alone in a function with its own setjmp and nothing
// with a destructor in between; a failure is remembered and every later
// call does nothing. libpng's messages come to the writer, never to
// standard error: the run reports one line for a failure, with the reason.
// Pieces are raw deflate streams, each flushed to a byte boundary, so that
// written one after the other behind the zlib header they are one stream; its
// Adler-32 is combined from theirs (each computed by libdeflate, several
// times faster than zlib's).
#include "sheet/draw/png_writer.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
}

struct PngCallbacks {
  static void Error(png_structp png, png_const_charp message) {
    PngWriter* writer = static_cast<PngWriter*>(png_get_error_ptr(png));
    // A write error has its reason already.
    if (writer->error_.empty()) writer->error_ = message;
    png_longjmp(png, 1);
  }

  // The warnings libpng gives concern nothing the sheet writes; they are
  // dropped rather than printed raw.
  static void Warning(png_structp, png_const_charp) {}

  static void Write(png_structp png, png_bytep data, size_t length) {
    PngWriter* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, writer->file_) != length) {
      writer->error_ = std::strerror(errno != 0 ? errno : EIO);
      png_error(png, "write error");
    }
  }

  static void Flush(png_structp png) {
    PngWriter* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
    if (std::fflush(writer->file_) != 0) {
      writer->error_ = std::strerror(errno);
      png_error(png, "write error");
    }
  }
};

bool PngWriter::Start(std::FILE* file, int width, int height,
                      const PngSettings& settings) {
  if (file == nullptr || failed_) return false;
  file_ = file;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngCallbacks::Error,
                              &PngCallbacks::Warning);
  if (png == nullptr) {
    error_ = "libpng cannot start";
    return !(failed_ = true);
  }
  png_infop info = png_create_info_struct(png);
  png_ = png;
  info_ = info;
  if (info == nullptr) {
    error_ = "out of memory";
    return !(failed_ = true);
  }
  if (setjmp(png_jmpbuf(png)) != 0) return !(failed_ = true);
  pieces_ = settings.pieces;
  level_ = settings.level;
  png_set_write_fn(png, this, &PngCallbacks::Write, &PngCallbacks::Flush);
  // The picture's size is fixed before it is drawn (a page, at most
  // kMaxPageSide a side); libpng's own limit would refuse it only here.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_compression_level(png, settings.level);
  png_set_compression_strategy(png, settings.strategy);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filters);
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
  if (png_ == nullptr || failed_ || pieces_) return false;
  png_structp png = Png(png_);
  if (setjmp(png_jmpbuf(png)) != 0) return !(failed_ = true);
  png_write_row(png, reinterpret_cast<png_const_bytep>(pixels));
  return true;
}

bool PngWriter::Chunk(const char* name, const unsigned char* data,
                      size_t length) {
  if (png_ == nullptr || failed_) return false;
  png_structp png = Png(png_);
  if (setjmp(png_jmpbuf(png)) != 0) return !(failed_ = true);
  png_write_chunk(png, reinterpret_cast<png_const_bytep>(name), data, length);
  return true;
}

bool PngWriter::WritePiece(const PngPiece& piece) {
  if (!piece.ok) {
    if (error_.empty()) error_ = "compression failed";
    return !(failed_ = true);
  }
  if (first_piece_) {
    // The zlib header: deflate with a 32 KiB window, no dictionary, the
    // level's class in the check bits.
    unsigned header = 0x7800u | (level_ <= 1   ? 0u
                                 : level_ < 6  ? 1u
                                 : level_ == 6 ? 2u
                                               : 3u)
                                    << 6;
    header += 31 - header % 31;
    const unsigned char bytes[2] = {static_cast<unsigned char>(header >> 8),
                                    static_cast<unsigned char>(header)};
    if (!Chunk("IDAT", bytes, 2)) return false;
    first_piece_ = false;
  }
  adler_ =
      adler32_combine(adler_, piece.adler, static_cast<z_off_t>(piece.length));
  return piece.data.empty() ||
         Chunk("IDAT", piece.data.data(), piece.data.size());
}

namespace {

// a - b in each of the four bytes, modulo 256, no borrow crossing a byte.
inline uint32_t ByteDifferences(uint32_t a, uint32_t b) {
  return ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
}

}  // namespace

PngPiece CompressScanlines(const uint32_t* const* rows, int count, int width,
                           const PngSettings& settings, const uint32_t* above) {
  PngPiece piece;
  z_stream stream = {};
  if (deflateInit2(&stream, settings.level, Z_DEFLATED, -15, 8,
                   settings.strategy) != Z_OK)
    return piece;
  // With the Up filter a scanline is its difference from the one above,
  // byte by byte; a piece's first has the one above only when the caller
  // still holds it.
  const bool up = (settings.filters & PNG_FILTER_UP) != 0;
  // Each scanline: its filter type, then R, G, B a pixel.
  std::vector<unsigned char> line(1 + static_cast<size_t>(width) * 3);
  // The output grows as it is needed: flat scanlines shrink a hundredfold,
  // and a bound for the worst case would hold far more than the piece.
  size_t written = 0;
  bool ok = true;
  for (int y = 0; y < count && ok; y++) {
    unsigned char* out = line.data() + 1;
    const uint32_t* row = rows[y];
    if (y > 0) above = rows[y - 1];
    if (up && above != nullptr) {
      line[0] = PNG_FILTER_VALUE_UP;
      for (int x = 0; x < width; x++) {
        uint32_t pixel = ByteDifferences(row[x], above[x]);
        out[3 * x] = static_cast<unsigned char>(pixel >> 16);
        out[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
        out[3 * x + 2] = static_cast<unsigned char>(pixel);
      }
    } else {
      line[0] = PNG_FILTER_VALUE_NONE;
      for (int x = 0; x < width; x++) {
        uint32_t pixel = row[x];
        out[3 * x] = static_cast<unsigned char>(pixel >> 16);
        out[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
        out[3 * x + 2] = static_cast<unsigned char>(pixel);
      }
    }
    piece.adler = libdeflate_adler32(static_cast<uint32_t>(piece.adler),
                                     line.data(), line.size());
    piece.length += line.size();
    stream.next_in = line.data();
    stream.avail_in = static_cast<uInt>(line.size());
    int flush = y + 1 == count ? Z_SYNC_FLUSH : Z_NO_FLUSH;
    do {
      if (piece.data.size() - written < 4096)
        piece.data.resize(std::max<size_t>(64 * 1024, 2 * piece.data.size()));
      stream.next_out = piece.data.data() + written;
      stream.avail_out = static_cast<uInt>(piece.data.size() - written);
      int result = deflate(&stream, flush);
      written = piece.data.size() - stream.avail_out;
      ok = result == Z_OK || result == Z_BUF_ERROR;
      // Done with this scanline once it is all in and, when flushing, once
      // zlib had room left over (the flush is then complete).
    } while (ok && (stream.avail_in != 0 || stream.avail_out == 0));
  }
  piece.data.resize(written);
  piece.data.shrink_to_fit();
  deflateEnd(&stream);
  piece.ok = ok;
  return piece;
}

bool PngWriter::Finish() {
  if (png_ != nullptr && !failed_ && pieces_) {
    // The stream's last block (empty, fixed codes) and its Adler-32, then
    // the end chunk; libpng's own end would ask for its own image data.
    const unsigned char end[6] = {0x03,
                                  0x00,
                                  static_cast<unsigned char>(adler_ >> 24),
                                  static_cast<unsigned char>(adler_ >> 16),
                                  static_cast<unsigned char>(adler_ >> 8),
                                  static_cast<unsigned char>(adler_)};
    if (first_piece_) {
      error_ = "no image data";
      failed_ = true;
    }
    Chunk("IDAT", end, sizeof(end));
    Chunk("IEND", nullptr, 0);
  } else if (png_ != nullptr && !failed_) {
    png_structp png = Png(png_);
    if (setjmp(png_jmpbuf(png)) != 0) {
      failed_ = true;
    } else {
      png_write_end(png, nullptr);
    }
  }
  bool ok = png_ != nullptr && !failed_;
  if (ok && std::fflush(file_) != 0) {
    error_ = std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace sheet
