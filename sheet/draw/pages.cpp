// Cutting the glyph sheet into pages. Each page is ComputeLayout's sheet of
// its own sizes, bands and characters, its groups and bands then told which
// of the run's they draw: so a page is pixel for pixel the sheet a run of
// those sizes, weights and characters alone makes.
#include "sheet/draw/pages.h"

#include <algorithm>

#include "sheet/io/inputs.h"

namespace sheet {

std::string PageName(const std::string& path, int page) {
  if (page == 0) return path;
  const std::string suffix = "-" + std::to_string(page + 1);
  size_t slash = path.find_last_of('/');
  size_t name = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot <= name) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

namespace {

// The arguments of ComputeLayout for the whole sheet.
struct Sheet {
  const std::vector<int>& weights;
  const std::vector<int>& sizes;
  const std::vector<int>& zooms;
  const std::vector<std::vector<CellBox>>& boxes;
  const std::vector<std::vector<int>>& labels;
  int sources;
};

// The sheet of groups [g0, g1), bands [b0, b1) and characters [c0, c0 +
// count) alone, drawing the run's.
SheetLayout Slice(const Sheet& s, int g0, int g1, int b0, int b1, int c0,
                  int count) {
  std::vector<int> weights(s.weights.begin() + b0, s.weights.begin() + b1);
  std::vector<int> sizes(s.sizes.begin() + g0, s.sizes.begin() + g1);
  std::vector<int> zooms(s.zooms.begin() + g0, s.zooms.begin() + g1);
  std::vector<std::vector<CellBox>> boxes;
  std::vector<std::vector<int>> labels;
  for (int b = b0; b < b1; b++) {
    boxes.emplace_back(s.boxes[b].begin() + g0, s.boxes[b].begin() + g1);
    labels.emplace_back(s.labels[b].begin() + g0, s.labels[b].begin() + g1);
  }
  SheetLayout page =
      ComputeLayout(weights, sizes, zooms, boxes, labels, count, s.sources);
  page.first_character = c0;
  for (BandLayout& band : page.bands) {
    band.band += b0;
    for (GroupLayout& group : band.groups) group.group += g0;
  }
  return page;
}

std::string Px(int64_t length) { return std::to_string(length) + " px"; }

}  // namespace

bool GlyphPages(const std::vector<int>& weights, const std::vector<int>& sizes,
                const std::vector<int>& zooms,
                const std::vector<std::vector<CellBox>>& boxes,
                const std::vector<std::vector<int>>& labels, int characters,
                int sources, std::vector<SheetLayout>* pages, std::string* why,
                int side) {
  pages->clear();
  const Sheet sheet = {weights, sizes, zooms, boxes, labels, sources};
  const int groups = static_cast<int>(sizes.size());
  const int bands = static_cast<int>(weights.size());
  SheetLayout whole = Slice(sheet, 0, groups, 0, bands, 0, characters);
  if (whole.width <= side && whole.height <= side) {
    pages->push_back(std::move(whole));
    return true;
  }
  // Across: the groups of each page, as many as fit; the widest band sets a
  // page's width. One row of characters is enough to measure it.
  std::vector<std::pair<int, int>> across;
  for (int g0 = 0; g0 < groups;) {
    int g1 = g0 + 1;
    int width = Slice(sheet, g0, g1, 0, bands, 0, 1).width;
    if (width > side) {
      *why = "the cells of " + Px(sizes[g0]) + " make a page " + Px(width) +
             " wide, too large for a page (at most " + Px(side) + " a side)";
      return false;
    }
    while (g1 < groups &&
           Slice(sheet, g0, g1 + 1, 0, bands, 0, 1).width <= side)
      g1++;
    across.emplace_back(g0, g1);
    g0 = g1;
  }
  for (const auto& [g0, g1] : across) {
    SheetLayout all = Slice(sheet, g0, g1, 0, bands, 0, characters);
    if (all.height <= side) {
      pages->push_back(std::move(all));
      continue;
    }
    for (int b = 0; b < bands; b++) {
      SheetLayout band = Slice(sheet, g0, g1, b, b + 1, 0, characters);
      if (band.height <= side) {
        pages->push_back(std::move(band));
        continue;
      }
      // The band's rows in the fewest pages that hold them, as even as
      // whole rows make them.
      const int row = band.bands[0].row_height;
      const int room = band.height - characters * row;
      const int per_page = (side - room) / row;
      if (per_page < 1) {
        *why = "a row of the " + Px(sizes[g0]) + " to " + Px(sizes[g1 - 1]) +
               " cells is " + Px(row) +
               " tall, too large for a page (at most " + Px(side) + " a side)";
        return false;
      }
      const int count = (characters + per_page - 1) / per_page;
      const int rows = (characters + count - 1) / count;
      for (int c0 = 0; c0 < characters; c0 += rows)
        pages->push_back(Slice(sheet, g0, g1, b, b + 1, c0,
                               std::min(rows, characters - c0)));
    }
  }
  return true;
}

std::string SizesText(const std::vector<int>& sizes) {
  std::string text;
  for (size_t i = 0; i < sizes.size();) {
    size_t j = i;
    while (j + 1 < sizes.size() && sizes[j + 1] == sizes[j] + 1) j++;
    if (!text.empty()) text += ",";
    text += std::to_string(sizes[i]);
    if (j > i) text += "-" + std::to_string(sizes[j]);
    i = j + 1;
  }
  return text;
}

std::string WeightsText(const std::vector<int>& weights) {
  std::string text;
  for (int weight : weights) {
    if (!text.empty()) text += " and ";
    text += weight == 0 ? "regular" : "bold";
  }
  return text;
}

std::string GlyphPageHolds(const SheetLayout& page, int characters) {
  std::vector<int> sizes, weights;
  for (const GroupLayout& group : page.bands[0].groups)
    sizes.push_back(group.size);
  for (const BandLayout& band : page.bands) weights.push_back(band.weight);
  std::string holds = "sizes " + SizesText(sizes) + ", " + WeightsText(weights);
  if (page.characters < characters)
    holds += ", characters " + std::to_string(page.first_character + 1) + "-" +
             std::to_string(page.first_character + page.characters) + " of " +
             std::to_string(characters);
  return holds;
}

void PrintPages(std::FILE* stream, const std::string& picture,
                const std::vector<PageEntry>& pages) {
  if (pages.size() < 2) return;
  // The user's bytes escaped, as in every message.
  std::vector<std::string> paths;
  size_t name = 0;
  for (const PageEntry& page : pages) {
    paths.push_back(Escaped(page.path));
    name = std::max(name, paths.back().size());
  }
  // Pages past these that an earlier run made are the user's files now:
  // they are left as they were.
  std::fprintf(stream, "The %s in %zu pages of at most %d px a side:\n",
               picture.c_str(), pages.size(), kMaxPageSide);
  for (size_t p = 0; p < pages.size(); p++)
    std::fprintf(stream, "  %-*s  %d x %d px, %s\n", static_cast<int>(name),
                 paths[p].c_str(), pages[p].width, pages[p].height,
                 pages[p].holds.c_str());
}

}  // namespace sheet
