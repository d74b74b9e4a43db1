// The font shaped with, a sub-font of hb-ft's, and the worker's fonts and
// buffer.
#include "sheet/text/shaper.h"

#include <hb-ft.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace sheet {

void DestroyShapers(ThreadShapers* shapers) {
  for (auto& fonts : shapers->shaping)
    for (hb_font_t* font : fonts)
      if (font != nullptr) hb_font_destroy(font);
  for (auto& fonts : shapers->font)
    for (hb_font_t* font : fonts)
      if (font != nullptr) hb_font_destroy(font);
  if (shapers->buffer != nullptr) hb_buffer_destroy(shapers->buffer);
  delete shapers;
}

namespace {

// The font shaped with is a sub-font of hb-ft's that asks FreeType for the
// glyphs' advances and extents itself, for two reasons. The advance must
// be the glyph's as FreeType loads it with the rendering's flags, the
// advance of the glyph drawn: hb-ft asks FT_Get_Advance, which for the
// light hinter gives the unhinted advance where the glyph loaded has a
// rounded one. And hb-ft (HarfBuzz 6.0.0) turns both from FreeType into
// HarfBuzz's int positions through a float, unchecked: a damaged font
// whose glyph advances past 32767 px (FT_Get_Advance gave 3.1e10 in 16.16
// for one at 20 px) makes that conversion undefined, and in practice a
// garbage advance; so both are clamped to kMaxPosition, far past any bound
// a glyph is drawn within. Everything else (the character map, the
// outlines' points, the names) is hb-ft's, through the parent.
constexpr int64_t kMaxPosition = int64_t{1} << 26;  // 26.6: 1048576 px

hb_position_t ClampPosition(int64_t value) {
  return static_cast<hb_position_t>(
      std::min(std::max(value, -kMaxPosition), kMaxPosition));
}

struct Measured {
  FT_Face face;
  FT_Int32 load_flags;
  // Advances asked for at this size, kept as hb-ft keeps them: a line asks
  // for each of its glyphs' several times.
  std::unordered_map<hb_codepoint_t, hb_position_t> advances;
};

void MeasuredAdvances(hb_font_t*, void* font_data, unsigned count,
                      const hb_codepoint_t* first_glyph, unsigned glyph_stride,
                      hb_position_t* first_advance, unsigned advance_stride,
                      void*) {
  Measured* measured = static_cast<Measured*>(font_data);
  const char* glyph = reinterpret_cast<const char*>(first_glyph);
  char* advance = reinterpret_cast<char*>(first_advance);
  for (unsigned i = 0; i < count; i++) {
    hb_codepoint_t index;
    std::memcpy(&index, glyph, sizeof(index));
    auto kept = measured->advances.find(index);
    hb_position_t value;
    if (kept != measured->advances.end()) {
      value = kept->second;
    } else {
      // 26.6; 0 when the glyph cannot be loaded, as in hb-ft.
      value = 0;
      if (FT_Load_Glyph(measured->face, index, measured->load_flags) == 0)
        value = ClampPosition(measured->face->glyph->advance.x);
      measured->advances.emplace(index, value);
    }
    std::memcpy(advance, &value, sizeof(value));
    glyph += glyph_stride;
    advance += advance_stride;
  }
}

hb_bool_t MeasuredExtents(hb_font_t*, void* font_data, hb_codepoint_t glyph,
                          hb_glyph_extents_t* extents, void*) {
  Measured* measured = static_cast<Measured*>(font_data);
  FT_Face face = measured->face;
  if (FT_Load_Glyph(face, glyph, measured->load_flags) != 0) return false;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  extents->x_bearing = ClampPosition(m.horiBearingX);
  extents->y_bearing = ClampPosition(m.horiBearingY);
  extents->width = ClampPosition(m.width);
  extents->height = ClampPosition(-static_cast<int64_t>(m.height));
  return true;
}

hb_font_funcs_t* MeasuredFuncs() {
  static hb_font_funcs_t* funcs = [] {
    hb_font_funcs_t* f = hb_font_funcs_create();
    hb_font_funcs_set_glyph_h_advances_func(f, MeasuredAdvances, nullptr,
                                            nullptr);
    hb_font_funcs_set_glyph_extents_func(f, MeasuredExtents, nullptr, nullptr);
    hb_font_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

// The worker's HarfBuzz font over `face`, told of the size just set.
hb_font_t* ShaperFor(ThreadShapers* shapers, FT_Face face, int source, int bold,
                     int size, FT_Int32 load_flags) {
  hb_font_t*& font = shapers->font[source][bold];
  hb_font_t*& shaping = shapers->shaping[source][bold];
  if (font == nullptr) {
    font = hb_ft_font_create_referenced(face);
    // Without them hb-ft loads unhinted: the points an anchor may name
    // would not be those of the glyphs drawn.
    hb_ft_font_set_load_flags(font, load_flags);
  } else if (shapers->size[source][bold] != size) {
    hb_ft_font_changed(font);
    // The sub-font took its scale from the font at the old size.
    hb_font_destroy(shaping);
    shaping = nullptr;
  }
  shapers->size[source][bold] = size;
  if (shaping == nullptr) {
    shaping = hb_font_create_sub_font(font);
    hb_font_set_funcs(shaping, MeasuredFuncs(),
                      new Measured{face, load_flags, {}},
                      [](void* data) { delete static_cast<Measured*>(data); });
  }
  return shaping;
}

}  // namespace sheet
