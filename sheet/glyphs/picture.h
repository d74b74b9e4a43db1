// The glyph sheet (--out): for each weight (a band) a row per character,
// and in each row, for each size (a group), every source's cell as the
// dialog's view draws the glyph and the overlay of each on the
// reference's, with the rows' labels; drawn and written a block of rows
// at a time, as pass 1 fixed the cells (sheet/glyphs/pass.h).
#ifndef GLYPHMERE_SHEET_GLYPH_PICTURE_H
#define GLYPHMERE_SHEET_GLYPH_PICTURE_H

#include <memory>
#include <string>

#include "sheet/glyphs/layout.h"

namespace sheet {

// Why the picture of `layout` cannot be made; empty when it can.
std::string PictureTooLarge(const SheetLayout& layout);

class Product;  // sheet/product.h
// The glyph picture as an output of the run, written to `path`.
std::unique_ptr<Product> MakeGlyphPicture(const std::string& path);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_GLYPH_PICTURE_H
