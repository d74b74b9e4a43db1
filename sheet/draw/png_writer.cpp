// PNG output through libpng. libpng reports errors by a long jump, so each
// call into it sits alone in a function with its own setjmp and nothing
// with a destructor in between; a failure is remembered and every later
// call does nothing. libpng's messages come to the writer, never to
// standard error: the run reports one line for a failure, with the reason.
// Pieces are raw deflate streams, each
// flushed to a byte boundary, so that written one after the other behind
// the zlib header they are one stream; its Adler-32 is combined from
// theirs (each computed by libdeflate, several times faster than zlib's).
#include "sheet/draw/png_writer.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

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

// 0x00RRGGBB as the word whose bytes in memory are R, G, B, 0.
inline uint32_t Rgb(uint32_t pixel) {
  return (pixel >> 16 & 0xFFu) | (pixel & 0xFF00u) | (pixel & 0xFFu) << 16;
}

// `width` pixels as R, G, B bytes at `out`, each through `take(x)`: four
// pixels as three words, so that a pixel costs one store in memory rather
// than three (the bytes' order in a word is the processor's).
template <typename Take>
inline void PackRgb(unsigned char* out, int width, Take take) {
  int x = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  for (; x + 4 <= width; x += 4, out += 12) {
    uint32_t a = Rgb(take(x)), b = Rgb(take(x + 1)), c = Rgb(take(x + 2)),
             d = Rgb(take(x + 3));
    // Three stores of their own: one wide store of words just written
    // would wait on forwarding them.
    const uint32_t first = a | b << 24, second = b >> 8 | c << 16,
                   third = c >> 16 | d << 8;
    std::memcpy(out, &first, 4);
    std::memcpy(out + 4, &second, 4);
    std::memcpy(out + 8, &third, 4);
  }
#endif
  for (; x < width; x++, out += 3) {
    uint32_t pixel = take(x);
    out[0] = static_cast<unsigned char>(pixel >> 16);
    out[1] = static_cast<unsigned char>(pixel >> 8);
    out[2] = static_cast<unsigned char>(pixel);
  }
}

// A scanline's pixels as R, G, B bytes at `out`, each its difference from
// the pixel above when `above` is given. May write up to 16 bytes past
// them (the caller leaves room).
void PackScanline(unsigned char* out, const uint32_t* row,
                  const uint32_t* above, int width) {
  if (above != nullptr)
    PackRgb(out, width,
            [&](int x) { return ByteDifferences(row[x], above[x]); });
  else
    PackRgb(out, width, [&](int x) { return row[x]; });
}

#if defined(__x86_64__) || defined(__i386__)
// The same, four pixels a step in one vector: the bytes' differences in
// one subtraction, then B, G, R, 0 of each reordered to R, G, B and the
// twelve bytes stored with four more that the next step writes over.
template <bool kUp>
__attribute__((target("ssse3"))) void PackScanlineSsse3(unsigned char* out,
                                                        const uint32_t* row,
                                                        const uint32_t* above,
                                                        int width) {
  const __m128i order =
      _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int x = 0;
  for (; x + 4 <= width; x += 4, out += 12) {
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    if (kUp)
      pixels = _mm_sub_epi8(
          pixels, _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(pixels, order));
  }
  PackScanline(out, row + x, kUp ? above + x : nullptr, width - x);
}

using PackFunction = void (*)(unsigned char*, const uint32_t*, const uint32_t*,
                              int);
// The vector version where the processor has it (every x86-64 of the last
// fifteen years), chosen once.
const PackFunction kPackUp =
    __builtin_cpu_supports("ssse3") ? PackScanlineSsse3<true> : PackScanline;
const PackFunction kPackNone =
    __builtin_cpu_supports("ssse3") ? PackScanlineSsse3<false> : PackScanline;
#else
const auto kPackUp = PackScanline;
const auto kPackNone = PackScanline;
#endif

// A piece's raw deflate stream, fed its filtered scanlines a few at a time
// and ended with a sync flush (an empty stored block, so that it ends on a
// byte boundary). A thread keeps one between its pieces, so that zlib's
// state and the buffers are not made (and their pages faulted in) for
// every piece: zlib's is reset, not made again, while the level and the
// strategy stay.
class PieceDeflater {
 public:
  PieceDeflater() = default;
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;
  ~PieceDeflater() { End(); }

  bool Start(const PngSettings& settings) {
    if (zlib_open_ && settings.level == level_ &&
        settings.strategy == strategy_) {
      if (deflateReset(&zlib_) != Z_OK) return false;
    } else {
      End();
      zlib_ = {};
      zlib_open_ = deflateInit2(&zlib_, settings.level, Z_DEFLATED, -15, 8,
                                settings.strategy) == Z_OK;
      level_ = settings.level;
      strategy_ = settings.strategy;
      if (!zlib_open_) return false;
    }
    // A reset takes the level's own matching back, so the tuning is given
    // again for every piece. zlib's "good" length matters only to lazy
    // matching (levels 4 and up); it is given as levels 1 to 4 have it.
    const PngSettings::Match& match = settings.match;
    if (match.insert == 0 && match.nice == 0 && match.chain == 0) return true;
    return deflateTune(&zlib_, 4, match.insert, match.nice, match.chain) ==
           Z_OK;
  }

  // Compresses `size` bytes at `data` onto out, from `*written` on, growing
  // it as needed: flat scanlines shrink a hundredfold, so a bound for the
  // worst case would hold far more than the piece. `last` flushes.
  bool Feed(const unsigned char* data, size_t size, bool last,
            std::vector<unsigned char>* out, size_t* written) {
    bool ok = true;
    zlib_.next_in = const_cast<unsigned char*>(data);
    zlib_.avail_in = static_cast<uInt>(size);
    do {
      Grow(out, *written);
      zlib_.next_out = out->data() + *written;
      zlib_.avail_out = static_cast<uInt>(out->size() - *written);
      int result = deflate(&zlib_, last ? Z_SYNC_FLUSH : Z_NO_FLUSH);
      *written = out->size() - zlib_.avail_out;
      ok = result == Z_OK || result == Z_BUF_ERROR;
      // Done once all is in and zlib had room left over (a flush is then
      // complete).
    } while (ok && (zlib_.avail_in != 0 || zlib_.avail_out == 0));
    return ok;
  }

  // The filtered scanlines' buffer, a few of them at a time, so that they
  // are still in the cache when the checksum and the compressor read them.
  std::vector<unsigned char>& buffer() { return buffer_; }

 private:
  static void Grow(std::vector<unsigned char>* out, size_t written) {
    if (out->size() - written < 4096)
      out->resize(std::max<size_t>(64 * 1024, 2 * out->size()));
  }

  void End() {
    if (zlib_open_) deflateEnd(&zlib_);
    zlib_open_ = false;
  }

  z_stream zlib_ = {};
  bool zlib_open_ = false;
  int level_ = 0, strategy_ = 0;
  std::vector<unsigned char> buffer_;
};

}  // namespace

PngPiece CompressScanlines(const uint32_t* const* rows, int count, int width,
                           const PngSettings& settings, const uint32_t* above) {
  thread_local PieceDeflater deflater;
  PngPiece piece;
  if (count <= 0 || width <= 0 || !deflater.Start(settings)) return piece;
  // With the Up filter a scanline is its difference from the one above,
  // byte by byte; a piece's first has the one above only when the caller
  // still holds it.
  const bool up = (settings.filters & PNG_FILTER_UP) != 0;
  // Each scanline: its filter type, then R, G, B a pixel; as many
  // scanlines at a time as fit in about 64 KB.
  const size_t line = 1 + static_cast<size_t>(width) * 3;
  const int at_once = static_cast<int>(std::max<size_t>(1, (64 * 1024) / line));
  std::vector<unsigned char>& buffer = deflater.buffer();
  // Room for the 16 bytes the packing may write past the last scanline.
  buffer.resize(line * static_cast<size_t>(std::min(at_once, count)) + 16);
  size_t written = 0;
  bool ok = true;
  for (int first = 0; first < count && ok; first += at_once) {
    const int n = std::min(at_once, count - first);
    for (int y = first; y < first + n; y++) {
      unsigned char* out =
          buffer.data() + line * static_cast<size_t>(y - first);
      const uint32_t* row = rows[y];
      if (y > 0) above = rows[y - 1];
      if (up && above != nullptr) {
        out[0] = PNG_FILTER_VALUE_UP;
        kPackUp(out + 1, row, above, width);
      } else {
        out[0] = PNG_FILTER_VALUE_NONE;
        kPackNone(out + 1, row, nullptr, width);
      }
    }
    const size_t size = line * static_cast<size_t>(n);
    piece.adler = libdeflate_adler32(static_cast<uint32_t>(piece.adler),
                                     buffer.data(), size);
    piece.length += size;
    ok = deflater.Feed(buffer.data(), size, first + n == count, &piece.data,
                       &written);
  }
  piece.data.resize(written);
  piece.data.shrink_to_fit();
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
