// One glyph through the engine exactly as the dialog asks for it
// (RenderGlyphAt) and placed as the dialog places it; the coverage is taken
// from the gray image the view would copy, so that the numbers describe the
// pixels drawn.
#include "sheet/render.h"

#include <utility>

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

namespace {

FT_GlyphSlot Slot(FT_Face face, int size, char16_t ch, Extents* extents) {
  FT_GlyphSlot slot = RenderGlyphAt(face, size, static_cast<WCHAR>(ch));
  if (slot == nullptr) {
    extents->failed = true;
    return nullptr;
  }
  GlyphImage placed = GetGlyphPlacement(slot);
  extents->glyph = slot->glyph_index;
  extents->advance = placed.advance;
  extents->left = placed.left;
  extents->top = placed.top;
  extents->width = placed.width;
  extents->rows = placed.rows;
  return slot;
}

}  // namespace

Extents RenderExtents(FT_Face face, int size, char16_t ch) {
  Extents extents;
  Slot(face, size, ch, &extents);
  return extents;
}

Glyph RenderGlyph(FT_Face face, int size, char16_t ch) {
  Glyph glyph;
  FT_GlyphSlot slot = Slot(face, size, ch, &glyph.extents);
  if (slot == nullptr) return glyph;
  const Extents& e = glyph.extents;
  glyph.coverage.assign(static_cast<size_t>(e.width) * e.rows, 0);
  // No image (nothing to draw, or a pixel mode the engine refuses): the view
  // shows no ink, and neither do the figures.
  glyph.image = ConvertToGrayscaleBitmap(slot->bitmap);
  if (glyph.image == nullptr) return glyph;
  BITMAP object;
  if (GetObjectW(glyph.image, sizeof(object), &object) == 0 ||
      object.bmBits == nullptr)
    return glyph;
  const BYTE* bits = static_cast<const BYTE*>(object.bmBits);
  for (int y = 0; y < e.rows; y++)
    for (int x = 0; x < e.width; x++)
      // The image is the complement of the coverage (ink dark).
      glyph.coverage[static_cast<size_t>(y) * e.width + x] =
          static_cast<uint8_t>(255 - bits[y * object.bmWidthBytes + x]);
  return glyph;
}

}  // namespace sheet
