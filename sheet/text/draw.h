// The text sheet's pixels: one row's panes of one group (its line and the
// line's overlay on the reference's, the moved marks framed), a row's
// labels, the picture's header and a band's header, each drawn on a strip
// of the row's or header's own.
#ifndef GLYPHMERE_SHEET_TEXT_DRAW_H
#define GLYPHMERE_SHEET_TEXT_DRAW_H

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/draw/compose.h"
#include "sheet/fonts/fonts.h"
#include "sheet/glyphs/render.h"
#include "sheet/pool.h"
#include "sheet/text/glyph_cache.h"
#include "sheet/text/layout.h"

namespace sheet {

// The frame round a moved mark's bitmap, and the rule above each line's
// first row.
constexpr uint32_t kMovedFrame = 0xE00000;
constexpr uint32_t kLineRule = 0xD0D0D0;

// A new call to draw a picture: the workers' drawn glyphs kept for one
// call are forgotten by the next, whose fonts or rendering may differ.
uint64_t NewDrawingCall();

// Row `row_index` of `band` (line * sources + source), group
// `group_index`'s two panes, on a worker; glyph images come from `cache`
// (null for none) or are rendered again on the worker's own face with
// `rendering`. False when a glyph's canvas cannot be made.
bool DrawRowGroup(const TextSheetLayout& layout, const TextBandLayout& band,
                  int group_index, int row_index, const TextResults& results,
                  const ThreadFaces& faces, GlyphCache* cache,
                  const RenderingMode& rendering, uint64_t call, Strip* strip);
// A row's text: the rule above a line's first row (across its column), the
// line's number, the source's name, the moved marks' labels.
void DrawRowLabels(Strip* strip, const TextSheetLayout& layout,
                   const TextBandLayout& band, int row_index);
// The picture's header: the sources' fonts, the rendering, the legend.
void DrawTextHeader(Strip* strip, const std::vector<std::string>& sources,
                    const FontNames& names, int reference,
                    const std::u16string& mode, bool boxes);
// A band's captions over one of its columns at x: the weight, each
// group's size, zoom and panes' captions.
void DrawTextCaptions(Strip* strip, const TextBandLayout& band,
                      const std::string& reference, int x);
// A band's header over each of its columns: its captions, and in columns
// the column's lines.
void DrawTextBandHeader(Strip* strip, const TextBandLayout& band,
                        const std::string& reference, int lines);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_DRAW_H
