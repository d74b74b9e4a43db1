// The largest strip of rows the sheet draws, and the words for a size: a
// strip must fit in one DIB section (under 2 GiB). The largest picture is
// a page (sheet/draw/pages.h).
#ifndef GLYPHMERE_SHEET_LIMITS_H
#define GLYPHMERE_SHEET_LIMITS_H

#include <cstdint>
#include <string>

namespace sheet {

constexpr int64_t kMaxStripBytes = INT32_MAX;

// "W x H px".
inline std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " px";
}

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_LIMITS_H
