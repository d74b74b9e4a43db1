// The largest pictures the sheet makes, and the words for a size: libpng's
// own default limit on a side, where common readers stop too; and a strip
// of rows must fit in one DIB section (under 2 GiB).
#ifndef GLYPHMERE_SHEET_LIMITS_H
#define GLYPHMERE_SHEET_LIMITS_H

#include <cstdint>
#include <string>

namespace sheet {

constexpr int64_t kMaxPictureSide = 1000000;
constexpr int64_t kMaxStripBytes = INT32_MAX;

// "W x H px".
inline std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " px";
}

// Why a picture of this size cannot be made; empty when it can.
inline std::string TooLarge(int64_t width, int64_t height) {
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    return "a picture of " + SizeText(width, height) +
           " is too large (at most " + std::to_string(kMaxPictureSide) +
           " px a side)";
  return "";
}

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_LIMITS_H
