// The text picture (--text-out): the text sheet laid out
// (sheet/text/layout.h) and drawn (sheet/text/draw.h) in strips of rows,
// streamed to the PNG writer as the glyph sheet is.
#ifndef GLYPHMERE_SHEET_TEXT_PICTURE_H
#define GLYPHMERE_SHEET_TEXT_PICTURE_H

#include <memory>
#include <string>

#include "sheet/draw/png_writer.h"
#include "sheet/fonts/fonts.h"
#include "sheet/glyphs/render.h"
#include "sheet/io/timing.h"
#include "sheet/pool.h"
#include "sheet/text/draw.h"
#include "sheet/text/glyph_cache.h"
#include "sheet/text/layout.h"
#include "sheet/text/measure.h"

namespace sheet {

// The text picture, streamed to `png` (started at the layout's size by the
// caller, and finished by it). Glyph images come from `cache` (null for
// none) or are rendered again on the worker's own face with `rendering`.
// False with the reason in `error` when a surface cannot be made; a write
// error is the writer's. `timings` (may be null) gains the time spent
// rendering, composing and writing.
bool DrawTextSheet(const TextSheetLayout& layout, const TextResults& results,
                   GlyphCache* cache, const RenderingMode& rendering,
                   const FontNames& names, const std::u16string& mode,
                   const PngSettings& settings, PngWriter* png,
                   WorkerPool* pool, Timings* timings, std::string* error);

class Product;  // sheet/product.h
// The text picture as an output of the run, written to `path`.
std::unique_ptr<Product> MakeTextPicture(const std::string& path);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_PICTURE_H
