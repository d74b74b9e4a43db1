// The sheet's geometry: a cell per size group and band large enough for
// every glyph of that size, advance box and outline included, so that every
// cell of a group shares one pen origin and every row one baseline.
#include "sheet/glyphs/layout.h"

#include <algorithm>

#include "sheet/cli/options.h"

namespace sheet {

int GroupLayout::Width() const {
  return columns * column_width + (columns - 1) * kColumnGap;
}

int GroupLayout::ColumnX(int column) const {
  return x + column * (column_width + kColumnGap);
}

int GroupLayout::CellX(int column) const {
  return ColumnX(column) + (column_width - box.Width() * zoom) / 2;
}

void Include(CellBox* box, const Extents& glyph, int size) {
  // The advance box spans -size..0 above the baseline; the outline is one
  // column wider than the advance. One pixel of margin all round.
  box->left = std::min({box->left, glyph.left - 1, -1});
  box->right =
      std::max({box->right, glyph.left + glyph.width + 1, glyph.advance + 2});
  box->top = std::min({box->top, -glyph.top - 1, -size - 1});
  box->bottom = std::max({box->bottom, -glyph.top + glyph.rows + 1, 1});
}

SheetLayout ComputeLayout(const std::vector<int>& weights,
                          const std::vector<int>& sizes,
                          const std::vector<int>& zooms,
                          const std::vector<std::vector<CellBox>>& boxes,
                          const std::vector<std::vector<int>>& labels,
                          int characters, int sources) {
  SheetLayout sheet;
  sheet.characters = characters;
  sheet.width = 900;  // room for the header and legend
  int y = HeaderHeight(sources);
  for (size_t b = 0; b < weights.size(); b++) {
    BandLayout band;
    band.band = static_cast<int>(b);
    band.weight = weights[b];
    band.y = y;
    int x = kMargin + kLabelWidth;
    int ascent = 0, descent = 0;
    for (size_t g = 0; g < sizes.size(); g++) {
      GroupLayout group;
      group.group = static_cast<int>(g);
      group.size = sizes[g];
      group.zoom = zooms[g];
      group.box = boxes[b][g];
      // Every source's cell, then an overlay of each other source.
      group.columns = sources + (sources - 1);
      group.column_width =
          std::max({kMinColumn, group.box.Width() * group.zoom, labels[b][g]});
      group.x = x;
      x += group.Width() + kGroupGap;
      ascent = std::max(ascent, -group.box.top * group.zoom);
      descent = std::max(descent, group.box.bottom * group.zoom);
      band.groups.push_back(group);
    }
    band.baseline = kRowPadding + ascent;
    band.row_height = 2 * kRowPadding + ascent + descent + kLineHeight;
    band.label_x = x;
    band.width = band.label_x + kLabelWidth + kMargin;
    sheet.width = std::max(sheet.width, band.width);
    y += band.Height(characters);
    sheet.bands.push_back(band);
  }
  sheet.height = y + kMargin;
  return sheet;
}

}  // namespace sheet
