// The sheet's PNG writer, read back by libpng's own reader: every pixel of
// the picture must come back, whether the scanlines went through libpng one
// by one or were compressed in pieces of any size and joined into one
// stream, and a file that cannot be written must be reported at the end.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sheet/draw/encode.h"
#include "sheet/draw/png_writer.h"
#include "sheet/fonts/sources.h"
#include "sheet/pool.h"
#include "support/demo_sources.h"
#include "support/support.h"

namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 23;

// Flat runs (as the sheet has) and a pattern that every filter and match
// length must carry through.
std::vector<uint32_t> Picture() {
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
      pixels[y * kWidth + x] =
          y % 5 == 0 ? 0xF0F0F0u
                     : (static_cast<uint32_t>(x * 7 + y) & 0xFF) << 16 |
                           (static_cast<uint32_t>(x * y * 13) & 0xFF) << 8 |
                           (static_cast<uint32_t>(255 - x - y) & 0xFF);
  return pixels;
}

std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("glyphmere-png-test-") + name + ".png"))
      .string();
}

// The file's pixels as 0x00RRGGBB by libpng's simplified reader; empty when
// it cannot read the file.
std::vector<uint32_t> ReadBack(const std::string& path, int* width,
                               int* height) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  std::vector<uint32_t> pixels(rgb.size() / 3);
  for (size_t i = 0; i < pixels.size(); i++)
    pixels[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 |
                static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return pixels;
}

uint32_t BigEndian(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The file's chunks checked by their CRCs and its image data inflated to the
// stream's end, which checks the final block and the Adler-32 (a reader that
// stops at the last scanline checks neither); "" when all hold. `filters`,
// when given, gets each scanline's filter type.
std::string CheckStream(const std::string& path, size_t scanline_bytes,
                        std::vector<int>* filters = nullptr,
                        int height = kHeight) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  std::vector<unsigned char> data;
  size_t p = 8;
  while (p + 12 <= bytes.size()) {
    uint32_t length = BigEndian(&bytes[p]);
    if (p + 12 + length > bytes.size()) return "chunk past the end";
    const unsigned char* type = &bytes[p + 4];
    uLong crc = crc32(0, type, 4 + length);
    if (crc != BigEndian(&bytes[p + 8 + length])) return "bad chunk CRC";
    if (std::string(type, type + 4) == "IDAT")
      data.insert(data.end(), type + 4, type + 4 + length);
    p += 12 + length;
  }
  std::vector<unsigned char> out(scanline_bytes * height + 1);
  z_stream stream = {};
  inflateInit(&stream);
  stream.next_in = data.data();
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&stream, Z_FINISH);
  uLong total = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END)
    return "image data: zlib says " + std::to_string(result);
  if (total != scanline_bytes * height) return "image data of the wrong length";
  if (filters != nullptr)
    for (int y = 0; y < height; y++)
      filters->push_back(out[y * scanline_bytes]);
  return "";
}

struct WriteCase {
  const char* name;
  sheet::PngSettings settings;
  std::vector<int> pieces;  // scanlines a piece, in order; unused for rows
  bool above = false;       // each piece given the scanline above it
};

bool Write(std::FILE* file, const WriteCase& c,
           const std::vector<uint32_t>& pixels, std::string* error);

bool Write(const std::string& path, const WriteCase& c,
           const std::vector<uint32_t>& pixels) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = Write(file, c, pixels, nullptr);
  return std::fclose(file) == 0 && written;
}

// The same into an open file, which stays open; `error` gets the writer's
// reason for a failure.
bool Write(std::FILE* file, const WriteCase& c,
           const std::vector<uint32_t>& pixels, std::string* error) {
  sheet::PngWriter writer;
  if (!writer.Start(file, kWidth, kHeight, c.settings)) {
    if (error != nullptr) *error = writer.error();
    return false;
  }
  bool ok = true;
  if (!c.settings.pieces) {
    for (int y = 0; y < kHeight; y++)
      ok = writer.WriteRow(&pixels[y * kWidth]) && ok;
  } else {
    int y = 0;
    for (int count : c.pieces) {
      std::vector<const uint32_t*> rows;
      for (int i = 0; i < count; i++) rows.push_back(&pixels[(y + i) * kWidth]);
      const uint32_t* above =
          c.above && y > 0 ? &pixels[(y - 1) * kWidth] : nullptr;
      ok = writer.WritePiece(sheet::CompressScanlines(
               rows.data(), count, kWidth, c.settings, above)) &&
           ok;
      y += count;
    }
  }
  ok = writer.Finish() && ok;
  if (error != nullptr) *error = writer.error();
  return ok;
}

TEST(SheetPng, EveryPixelComesBack) {
  // clang-format off
  const WriteCase cases[] = {
      {"libpng rows, level 1, no filter", {1, 0, 0x08, false}, {}},
      {"libpng rows, level 6, all filters", {6, 0, 0xF8, false}, {}},
      {"libpng rows, level 1, None or Up", {1, 0, 0x28, false}, {}},
      {"zlib, one piece, level 1", {1, 0, 0x08, true}, {23}},
      {"zlib, pieces of one, five and seventeen scanlines", {1, 0, 0x08, true}, {1, 5, 17}},
      {"zlib, a piece a scanline, level 9", {9, 0, 0x08, true}, std::vector<int>(23, 1)},
      {"zlib, pieces, run-length strategy", {1, 3, 0x08, true}, {10, 13}},
      {"zlib, pieces, stored (level 0)", {0, 0, 0x08, true}, {7, 7, 9}},
      {"zlib, pieces, Up", {1, 0, 0x28, true}, {1, 5, 17}},
      {"zlib, pieces, Up only in the mask", {1, 0, 0x20, true}, {10, 13}},
      {"zlib, a piece a scanline, Up against the one above", {1, 0, 0x28, true}, std::vector<int>(23, 1), true},
      {"zlib, pieces, Up against the scanline above each", {1, 0, 0x28, true}, {1, 5, 17}, true},
      {"zlib, pieces, Up, stored (level 0)", {0, 0, 0x28, true}, {7, 7, 9}},
      {"zlib, pieces, Up, the level's own matching", {1, 0, 0x28, true, {0, 0, 0}}, {1, 5, 17}},
      {"zlib, pieces, Up, level 6 searching further", {6, 0, 0x28, true, {32, 258, 256}}, {10, 13}},
  };
  // clang-format on
  const std::vector<uint32_t> pixels = Picture();
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempFile("pixels");
    ASSERT_TRUE(Write(path, c, pixels));
    EXPECT_EQ(CheckStream(path, 1 + 3 * kWidth), "");
    int width = 0, height = 0;
    std::vector<uint32_t> back = ReadBack(path, &width, &height);
    std::filesystem::remove(path);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    for (size_t i = 0; i < pixels.size(); i++)
      ASSERT_EQ(back[i], pixels[i])
          << "pixel " << i % kWidth << "," << i / kWidth;
  }
}

// A piece's scanlines go to the compressor and the checksum a few at a
// time (about 64 KB of them) and its pixels three bytes each, four at a
// time: widths around a multiple of four, one so wide that each scanline
// goes alone, and pieces that end mid-way through such a group of
// scanlines.
TEST(SheetPng, WideScanlinesComeBackWhateverTheirParts) {
  constexpr int kRows = 40;
  // clang-format off
  const struct { const char* name; int width; } cases[] = {
      {"one pixel", 1},
      {"two pixels", 2},
      {"three pixels", 3},
      {"four pixels", 4},
      {"five pixels", 5},
      {"4,999 pixels (four scanlines a part)", 4999},
      {"5,002 pixels", 5002},
      {"30,000 pixels (a scanline a part)", 30000},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * kRows);
    for (int y = 0; y < kRows; y++)
      for (int x = 0; x < c.width; x++)
        pixels[static_cast<size_t>(y) * c.width + x] =
            y % 7 == 3 ? 0xF0F0F0u
                       : ((static_cast<uint32_t>(x) * 2654435761u) ^
                          static_cast<uint32_t>(y / 3) * 0x9E3779u) &
                             0xFFFFFFu;
    sheet::PngSettings settings;
    std::string path = TempFile("wide");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    sheet::PngWriter writer;
    bool ok = writer.Start(file, c.width, kRows, settings);
    for (int first : {0, 9}) {
      int count = first == 0 ? 9 : kRows - 9;
      std::vector<const uint32_t*> rows;
      for (int y = first; y < first + count; y++)
        rows.push_back(&pixels[static_cast<size_t>(y) * c.width]);
      ok = writer.WritePiece(sheet::CompressScanlines(
               rows.data(), count, c.width, settings,
               first > 0 ? rows[0] - c.width : nullptr)) &&
           ok;
    }
    ok = writer.Finish() && ok;
    EXPECT_EQ(std::fclose(file), 0);
    ASSERT_TRUE(ok) << writer.error();
    EXPECT_EQ(
        CheckStream(path, 1 + 3 * static_cast<size_t>(c.width), nullptr, kRows),
        "");
    int width = 0, height = 0;
    std::vector<uint32_t> back = ReadBack(path, &width, &height);
    std::filesystem::remove(path);
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, kRows);
    for (size_t i = 0; i < pixels.size(); i++)
      ASSERT_EQ(back[i], pixels[i])
          << "pixel " << i % c.width << "," << i / c.width;
  }
}

// A level zlib does not have makes no piece, and the writer says so.
TEST(SheetPng, ALevelZlibLacksIsRefused) {
  sheet::PngSettings settings;
  settings.level = 10;
  const std::vector<uint32_t> pixels = Picture();
  std::vector<const uint32_t*> rows;
  for (int y = 0; y < kHeight; y++) rows.push_back(&pixels[y * kWidth]);
  EXPECT_FALSE(
      sheet::CompressScanlines(rows.data(), kHeight, kWidth, settings).ok);
  std::string path = TempFile("refused");
  std::string error;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(Write(file, {"level 10", settings, {kHeight}}, pixels, &error));
  std::fclose(file);
  std::filesystem::remove(path);
  EXPECT_EQ(error, "compression failed");
}

// The longer search finds more of a line's repeated words than the level's
// own few strings, and holds for every piece a thread compresses: zlib's
// reset between pieces takes the level's matching back, so a thread's
// later pieces must come out as a new thread's first. Each word starts
// with the same pixel, so that a match is found by trying earlier words.
TEST(SheetPng, TheLongerSearchHoldsForEveryPiece) {
  constexpr int kLine = 6000;  // pixels
  std::vector<std::vector<uint32_t>> words(48, std::vector<uint32_t>(8));
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (auto& word : words) {
    word[0] = 0x102030;
    for (size_t i = 1; i < word.size(); i++) word[i] = next() >> 8;
  }
  std::vector<uint32_t> line;
  while (line.size() < kLine) {
    const auto& word = words[(next() >> 16) % words.size()];
    line.insert(line.end(), word.begin(), word.end());
  }
  const uint32_t* rows[] = {line.data()};
  auto size = [&](const sheet::PngSettings& settings) {
    sheet::PngPiece piece =
        sheet::CompressScanlines(rows, 1, kLine, settings, nullptr);
    EXPECT_TRUE(piece.ok);
    return piece.data.size();
  };
  const sheet::PngSettings longer;
  sheet::PngSettings own;
  own.match = {0, 0, 0};
  size_t fresh = 0;
  std::thread([&] { fresh = size(longer); }).join();
  const size_t own_size = size(own);
  EXPECT_LT(fresh, own_size);
  for (int piece = 0; piece < 2; piece++) EXPECT_EQ(size(longer), fresh);
}

// Scanlines that repeat the one above are stored as Up differences (all
// zeros), except where a piece starts without the scanline above it at
// hand, which must then stand alone. The rows are one gradient repeated,
// which unfiltered is no run at all.
TEST(SheetPng, RepeatedScanlinesAreFilteredUp) {
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
      pixels[y * kWidth + x] = static_cast<uint32_t>(x * 0x060503 + 0x102030);
  const std::vector<int> pieces = {5, 18};
  for (bool above : {false, true}) {
    SCOPED_TRACE(above ? "the scanline above given" : "pieces alone");
    std::string path = TempFile("up");
    ASSERT_TRUE(Write(path, {"up", {1, 0, 0x28, true}, pieces, above}, pixels));
    std::vector<int> filters;
    EXPECT_EQ(CheckStream(path, 1 + 3 * kWidth, &filters), "");
    int width = 0, height = 0;
    std::vector<uint32_t> back = ReadBack(path, &width, &height);
    std::filesystem::remove(path);
    // 0 is None, 2 is Up: the picture's first scanline has none above it.
    std::vector<int> expected(kHeight, 2);
    expected[0] = 0;
    if (!above) expected[pieces[0]] = 0;
    EXPECT_EQ(filters, expected);
    EXPECT_EQ(back, pixels);
  }
}

// The scanlines encoded on the workers, each row overwritten as soon as the
// encoder lets it go (as the sheet clears its strips for the next block):
// every row is let go exactly once, and no piece reads a row above it that
// is gone, so the file holds the picture as it was. Wide enough for three
// scanlines a piece, so that there are many boundaries between pieces.
TEST(SheetPng, ScanlinesLetGoOnceAndNeverReadAfter) {
  constexpr int kWide = 100000, kRows = 31;
  ASSERT_EQ(sheet::PieceRows(kWide), 3);
  std::vector<uint32_t> picture(static_cast<size_t>(kWide) * kRows);
  for (int y = 0; y < kRows; y++)
    for (int x = 0; x < kWide; x++)
      picture[static_cast<size_t>(y) * kWide + x] =
          (static_cast<uint32_t>(x / 7) * 0x030201u +
           static_cast<uint32_t>(y / 2) * 0x0D0B09u) &
          0xFFFFFFu;
  std::vector<uint32_t> pixels = picture;
  std::vector<const uint32_t*> rows;
  for (int y = 0; y < kRows; y++)
    rows.push_back(&pixels[static_cast<size_t>(y) * kWide]);
  std::vector<std::atomic<int>> let_go(kRows);
  auto encoded = [&](size_t first, size_t count) {
    for (size_t y = first; y < first + count; y++) {
      let_go[y]++;
      std::fill_n(&pixels[y * kWide], kWide, 0xFF00FFu);
    }
  };
  sheet::WorkerPool pool(4, support::DemoSources());
  ASSERT_TRUE(pool.Ready());
  std::string path = TempFile("encoded");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  sheet::PngSettings settings;
  sheet::PngWriter writer;
  ASSERT_TRUE(writer.Start(file, kWide, kRows, settings));
  EXPECT_TRUE(
      sheet::EncodeScanlines(rows, kWide, settings, &writer, &pool, encoded));
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(std::fclose(file), 0);
  for (int y = 0; y < kRows; y++) EXPECT_EQ(let_go[y], 1) << "row " << y;
  int width = 0, height = 0;
  std::vector<uint32_t> back = ReadBack(path, &width, &height);
  std::filesystem::remove(path);
  ASSERT_EQ(width, kWide);
  ASSERT_EQ(height, kRows);
  for (size_t i = 0; i < picture.size(); i++)
    ASSERT_EQ(back[i], picture[i]) << "pixel " << i % kWide << "," << i / kWide;
}

// A write error is the writer's to report: its reason comes back, and
// nothing of libpng's reaches standard error.
TEST(SheetPng, AFullDeviceFailsAtTheEnd) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::vector<uint32_t> pixels = Picture();
  for (bool pieces : {false, true}) {
    SCOPED_TRACE(pieces ? "pieces" : "libpng rows");
    WriteCase c = {"full", {1, 0, 0x08, pieces}, {kHeight}};
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so that libpng's own writes meet the error.
    std::setvbuf(full, nullptr, _IONBF, 0);
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Write(full, c, pixels, &error));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error, std::strerror(ENOSPC));
    std::fclose(full);
  }
}

TEST(SheetPng, NoFileNoPicture) {
  sheet::PngWriter writer;
  EXPECT_FALSE(writer.Start(nullptr, kWidth, kHeight, sheet::PngSettings()));
  EXPECT_FALSE(writer.Finish());
}

}  // namespace
