// One glyph through the engine's chain as the dialog asks for it (the size,
// the charmap, the load, the render), with the bound checked between the
// load and the render, and placed as the dialog places it; the coverage is
// taken from the gray image the view would copy, so that the numbers
// describe the pixels drawn.
#include "sheet/glyphs/render.h"

#include <cstdio>

#include <algorithm>
#include <utility>

#include FT_OUTLINE_H

#include "engine/draw.h"
#include "engine/raster.h"

namespace sheet {

Glyph::~Glyph() {
  if (image != nullptr) DeleteObject(image);
}

Glyph::Glyph(Glyph&& other) noexcept
    : extents(other.extents),
      coverage(std::move(other.coverage)),
      image(other.image) {
  other.image = nullptr;
}

Glyph& Glyph::operator=(Glyph&& other) noexcept {
  if (this != &other) {
    if (image != nullptr) DeleteObject(image);
    extents = other.extents;
    coverage = std::move(other.coverage);
    image = other.image;
    other.image = nullptr;
  }
  return *this;
}

bool WithinBound(int size, long left, long top, long width, long rows,
                 long advance) {
  long leftmost = -(static_cast<long>(kBoundEmsLeft) * size + kBoundSlack);
  long rightmost = static_cast<long>(kBoundEmsRight) * size + kBoundSlack;
  long up_down = static_cast<long>(kBoundEmsUpDown) * size + kBoundSlack;
  auto within = [](long value, long low, long high) {
    return value >= low && value <= high;
  };
  return within(left, leftmost, rightmost) &&
         within(left + width, leftmost, rightmost) &&
         within(top, -up_down, up_down) &&
         within(top - rows, -up_down, up_down) &&
         within(advance, leftmost, rightmost);
}

namespace {

// The advance and bitmap box of a slot, as the view places them.
void PlaceAsDrawn(FT_GlyphSlot slot, Extents* extents) {
  GlyphImage placed = GetGlyphPlacement(slot);
  extents->advance = placed.advance;
  extents->left = placed.left;
  extents->top = placed.top;
  extents->width = placed.width;
  extents->rows = placed.rows;
}

// The box FreeType's renderer gives an outline: its control box rounded out
// to whole pixels.
void OutlineBox(const FT_Outline& outline, Extents* extents) {
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  long left = box.xMin >> 6, right = (box.xMax + 63) >> 6;
  long bottom = box.yMin >> 6, top = (box.yMax + 63) >> 6;
  // Clamped for the table: only a bounded glyph's box is ever this large.
  auto clamp = [](long v) {
    return static_cast<int>(
        std::min<long>(std::max<long>(v, -(1L << 30)), 1L << 30));
  };
  extents->left = clamp(left);
  extents->top = clamp(top);
  extents->width = clamp(right - left);
  extents->rows = clamp(top - bottom);
}

// The bound between the load and the render, and the render: a glyph past
// the bound keeps its index, advance and outline box, and is not rendered.
FT_GlyphSlot Finish(FT_GlyphSlot slot, int size, const RenderingMode& mode,
                    Extents* extents) {
  if (slot == nullptr) {
    extents->failed = true;
    return nullptr;
  }
  // A bitmap glyph (a strike) is placed already; an outline is placed by
  // its box until it is rendered.
  PlaceAsDrawn(slot, extents);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
    OutlineBox(slot->outline, extents);
  if (!WithinBound(size, extents->left, extents->top, extents->width,
                   extents->rows, extents->advance)) {
    extents->oversized = true;
    return nullptr;
  }
  if (RenderGlyphSlot(slot, mode.render_mode) == nullptr) {
    extents->failed = true;
    return nullptr;
  }
  PlaceAsDrawn(slot, extents);
  return slot;
}

// The coverage and gray image of a rendered slot.
void TakeImage(FT_GlyphSlot slot, Glyph* glyph) {
  if (slot == nullptr) return;
  const Extents& e = glyph->extents;
  glyph->coverage.assign(static_cast<size_t>(e.width) * e.rows, 0);
  // No image (nothing to draw, or a pixel mode the engine refuses): the view
  // shows no ink, and neither do the figures.
  glyph->image = ConvertToGrayscaleBitmap(slot->bitmap);
  if (glyph->image == nullptr) return;
  BITMAP object;
  if (GetObjectW(glyph->image, sizeof(object), &object) == 0 ||
      object.bmBits == nullptr)
    return;
  const BYTE* bits = static_cast<const BYTE*>(object.bmBits);
  for (int y = 0; y < e.rows; y++)
    for (int x = 0; x < e.width; x++)
      // The image is the complement of the coverage (ink dark).
      glyph->coverage[static_cast<size_t>(y) * e.width + x] =
          static_cast<uint8_t>(255 - bits[y * object.bmWidthBytes + x]);
}

// The size set for a glyph, as the view sets it, but with its result: a
// font of strikes only has no size between them, and a glyph must fail
// there rather than be drawn from the strike the face had before. Named on
// standard output as the engine names its failed calls.
bool SetSize(FT_Face face, int size) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0) return true;
  std::puts("FT_Set_Pixel_Sizes");
  return false;
}

}  // namespace

// clang-format off
const char* const kHintingNames[kHintings] = {"native", "none", "light", "mono", "auto"};

RenderingMode ModeOf(Hinting hinting) {
  switch (hinting) {
    case Hinting::kNative: return {FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL};
    case Hinting::kNone:   return {FT_LOAD_NO_HINTING,     FT_RENDER_MODE_NORMAL};
    case Hinting::kLight:  return {FT_LOAD_TARGET_LIGHT,   FT_RENDER_MODE_LIGHT};
    case Hinting::kMono:   return {FT_LOAD_TARGET_MONO,    FT_RENDER_MODE_MONO};
    case Hinting::kAuto:   return {FT_LOAD_FORCE_AUTOHINT, FT_RENDER_MODE_NORMAL};
  }
  return {};
}
// clang-format on

Glyph RenderGlyph(FT_Face face, int size, char16_t ch,
                  const RenderingMode& mode) {
  Glyph glyph;
  if (!SetSize(face, size)) {
    SelectCharmap(face);
    glyph.extents.glyph = GetGlyphIndex(face, static_cast<WCHAR>(ch));
    glyph.extents.failed = true;
    return glyph;
  }
  FT_GlyphSlot slot = LoadGlyphAt(face, size, static_cast<WCHAR>(ch),
                                  mode.load_flags, &glyph.extents.glyph);
  TakeImage(Finish(slot, size, mode, &glyph.extents), &glyph);
  return glyph;
}

Glyph RenderGlyphIndex(FT_Face face, int size, unsigned index,
                       const RenderingMode& mode) {
  Glyph glyph;
  glyph.extents.glyph = index;
  // The size is set again before the load, as the view does for every
  // glyph, so that a glyph program finds the state a fresh size gives.
  if (!SetSize(face, size)) {
    glyph.extents.failed = true;
    return glyph;
  }
  FT_GlyphSlot slot = LoadGlyphSlot(face, index, mode.load_flags);
  TakeImage(Finish(slot, size, mode, &glyph.extents), &glyph);
  return glyph;
}

}  // namespace sheet
