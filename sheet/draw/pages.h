// Pictures in pages: a picture wider or taller than common viewers open
// (kMaxPageSide) is made as several files, NAME.png, NAME-2.png, ..., each
// a whole picture with its own header and legend. The glyph sheet's pages
// hold whole size groups across and whole bands, or whole rows of one
// band, down; each page is laid out as the sheet of its sizes, weights and
// characters alone would be.
#ifndef GLYPHMERE_SHEET_PAGES_H
#define GLYPHMERE_SHEET_PAGES_H

#include <cstdio>
#include <string>
#include <vector>

#include "sheet/glyphs/layout.h"

namespace sheet {

// The largest side of a page: the largest a 16-bit signed coordinate
// holds, where cairo stops, and about where browsers, Pillow and
// ImageMagick's default limits refuse a picture.
constexpr int kMaxPageSide = 32767;

// The file of page `page` (0 the first) of the picture at `path`: the path
// itself, then "-2", "-3", ... before the file name's extension, or after
// the name when it has none ("sheet.png", "sheet-2.png"; "sheet",
// "sheet-2"; a leading dot starts no extension).
std::string PageName(const std::string& path, int page);

// The pages of the glyph sheet that ComputeLayout makes of the same
// arguments, within `side` a side: the sheet itself when it fits. Across,
// as many whole size groups as fit, in order; down, the bands together
// when they fit, else each band alone, else each band's rows split into as
// few pages as fit, as evenly as whole rows allow. False, with the reason
// in `why`, when one size group's columns or one row is larger than a page
// on its own: a run that cannot be drawn.
bool GlyphPages(const std::vector<int>& weights, const std::vector<int>& sizes,
                const std::vector<int>& zooms,
                const std::vector<std::vector<CellBox>>& boxes,
                const std::vector<std::vector<int>>& labels, int characters,
                int sources, std::vector<SheetLayout>* pages, std::string* why,
                int side = kMaxPageSide);

// Sizes as the options write them: runs of consecutive sizes as ranges,
// "1-40,48".
std::string SizesText(const std::vector<int>& sizes);
// Weights as "regular", "bold" or "regular and bold".
std::string WeightsText(const std::vector<int>& weights);

// What of the sheet a page holds, as the run lists it: "sizes 1-40,
// regular and bold", and ", characters 1-26 of 52" for a band's rows split.
std::string GlyphPageHolds(const SheetLayout& page, int characters);

// A page as the run lists it.
struct PageEntry {
  std::string path;
  int width = 0;
  int height = 0;
  std::string holds;  // what of the picture is on it
};

// The list of a picture's pages ("glyph sheet", "text sheet"), a line each
// under a line naming the picture; nothing for a picture of one page.
void PrintPages(std::FILE* stream, const std::string& picture,
                const std::vector<PageEntry>& pages);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_PAGES_H
